// The token texts, the prefix families they form, and the two token patterns.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Deployment/StatementTokens.h"
#include "Deployment/XmlOptionNames.h"

namespace Orvalin::Deployment {
namespace {

// The texts are compared as a sequence, so a changed spelling, a token moved to another place and
// an added one all fail here. The order is not a plain sort: _VQ&SUB_1_ to _VQ&SUB_3_ stand before
// _VQ&SUB_ itself.
TEST(StatementTokens, TheSixtyThreeTexts)
{
    const std::vector<std::wstring_view> expected = {
        L"_VQ&CONN_OBJKEY_",
        L"_VQ&CONNECTION_",
        L"_VQ&CUBE_",
        L"_VQ&CUBE_CD_",
        L"_VQ&CUBE_CH_",
        L"_VQ&CUBE_DB_",
        L"_VQ&CUBE_DD_",
        L"_VQ&DATABASE_",
        L"_VQ&DEP",
        L"_VQ&DEPENDS",
        L"_VQ&FILTER_",
        L"_VQ&GROUP",
        L"_VQ&HIE",
        L"_VQ&HIEKEY_CURRENT_",
        L"_VQ&JOBKEY_CURRENT_",
        L"_VQ&JOBKEY_NEXT_",
        L"_VQ&JOBNAME",
        L"_VQ&LOAD_TYPE_",
        L"_VQ&LOAD_TYPE_ELSE_",
        L"_VQ&LOAD_TYPE_HOST_",
        L"_VQ&LOAD_TYPE_ODBC_",
        L"_VQ&OBJKEY_COLUMN_",
        L"_VQ&OBJKEY_CURRENT_",
        L"_VQ&OBJKEY_NEXT_",
        L"_VQ&OLAP_",
        L"_VQ&OLAP_ACT_",
        L"_VQ&OLAP_ATT_",
        L"_VQ&OLAP_COL_",
        L"_VQ&OLAP_DBK_",
        L"_VQ&OLAP_DIM_",
        L"_VQ&OLAP_HIE_",
        L"_VQ&OLAP_KEY_",
        L"_VQ&OLAP_MEA_",
        L"_VQ&OLAP_MGP_",
        L"_VQ&OLAP_ODR_",
        L"_VQ&OLAP_OHI_",
        L"_VQ&OLAP_SCR_",
        L"_VQ&PARAMETER_",
        L"_VQ&POST_",
        L"_VQ&PROJECT",
        L"_VQ&SCH",
        L"_VQ&SCHEDULERNAME_",
        L"_VQ&SCHEMA_",
        L"_VQ&SCRIPTLANG_",
        L"_VQ&SQL_",
        L"_VQ&SUB_1_",
        L"_VQ&SUB_2_",
        L"_VQ&SUB_3_",
        L"_VQ&SUB_",
        L"_VQ&SUB_C_",
        L"_VQ&SUB_M_",
        L"_VQ&SUB_MC_",
        L"_VQ&SUB_P_",
        L"_VQ&SUB_S_",
        L"_VQ&SUB_T_",
        L"_VQ&SUB_TKEY_",
        L"_VQ&TABLEPARTITION_",
        L"_VQ&TABLEPARTITION_NAME",
        L"_VQ&TABLESPACE_",
        L"_VQ&TARGET_",
        L"_VQ&TASK",
        L"_VQ&TASKJOB",
        L"_VQ&TGT_",
    };
    ASSERT_EQ(expected.size(), 63u);
    EXPECT_EQ(std::vector<std::wstring_view>(Tokens::All.begin(), Tokens::All.end()), expected);
    // A set drops duplicates, so a size of 63 again proves that no two tokens share a text.
    EXPECT_EQ(std::set<std::wstring_view>(Tokens::All.begin(), Tokens::All.end()).size(), 63u);

    // The tokens other code names, by their constants.
    EXPECT_EQ(Tokens::Sql, L"_VQ&SQL_");
    EXPECT_EQ(Tokens::Database, L"_VQ&DATABASE_");
    EXPECT_EQ(Tokens::Target, L"_VQ&TARGET_");
    EXPECT_EQ(Tokens::ObjKeyCurrent, L"_VQ&OBJKEY_CURRENT_");
    EXPECT_EQ(Tokens::SubMc, L"_VQ&SUB_MC_");
    EXPECT_EQ(Tokens::TablePartitionName, L"_VQ&TABLEPARTITION_NAME");

    // These three have constants but are not among the 63 texts above, so a loop over Tokens::All
    // does not meet them.
    EXPECT_EQ(Tokens::JobGroupProject, L"_VQ&JOBGROUPPROJECT");
    EXPECT_EQ(Tokens::ObjGroupProject, L"_VQ&OBJGROUPPROJECT");
    EXPECT_EQ(Tokens::ParameterGroupProject, L"_VQ&PARAMETERGROUPPROJECT");
}

// A search for a shorter token finds the longer tokens that begin with it.
TEST(StatementTokens, PrefixFamilies)
{
    // The search accepts a hit at any position, yet a hit can only lie at the start: the prefixes
    // begin with _VQ& and the tokens hold that mark once, at their front. So _VQ&HIE does not find
    // _VQ&OLAP_HIE_. The token itself is left out of its own family.
    const auto membersOf = [](std::wstring_view prefix) {
        std::set<std::wstring_view> members;
        for (std::wstring_view token : Tokens::All) {
            if (token != prefix && token.find(prefix) != std::wstring_view::npos)
                members.insert(token);
        }
        return members;
    };
    using Set = std::set<std::wstring_view>;
    EXPECT_EQ(membersOf(Tokens::Dep), Set{Tokens::Depends});
    EXPECT_EQ(membersOf(Tokens::Hie), Set{Tokens::HieKeyCurrent});
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma between the members would otherwise split the macro's arguments.
    EXPECT_EQ(membersOf(Tokens::Sch), (Set{Tokens::SchedulerName, Tokens::Schema}));
    EXPECT_EQ(membersOf(Tokens::Task), Set{Tokens::TaskJob});
    EXPECT_EQ(membersOf(Tokens::TablePartition), Set{Tokens::TablePartitionName});
    EXPECT_EQ(membersOf(Tokens::Cube), (Set{Tokens::CubeCd, Tokens::CubeCh, Tokens::CubeDb, Tokens::CubeDd}));
    EXPECT_EQ(membersOf(Tokens::LoadType), (Set{Tokens::LoadTypeElse, Tokens::LoadTypeHost, Tokens::LoadTypeOdbc}));
    // The large families are checked by size alone. A new token beginning with _VQ&OLAP_ or
    // _VQ&SUB_ changes these numbers as well as the list of 63.
    EXPECT_EQ(membersOf(Tokens::Olap).size(), 12u);
    EXPECT_EQ(membersOf(Tokens::Sub).size(), 10u);
    for (std::wstring_view token : Tokens::All)
        EXPECT_TRUE(token.starts_with(L"_VQ&")) << std::wstring(token);
}

TEST(StatementTokens, SchedulerNameTokenPatternTakesTheFirstName)
{
    const Regex& pattern = SchedulerNameTokenPattern();
    // The lazy group stops at the first # after the name. A greedy one would run on to the last #
    // of the statement and return the WHERE clause with the name.
    EXPECT_EQ(pattern.Pattern(), L"_VQ&SCHEDULERNAME_#(.+?)#");
    const auto match = pattern.Search(L"UPDATE t SET s = '_VQ&SCHEDULERNAME_#Night Run#' WHERE k = '#2#'");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Str(1), L"Night Run");
    // The group needs at least one character, so an empty name between the marks is no match. The
    // next check shows that the token is matched in its own case only.
    EXPECT_FALSE(pattern.Contains(L"_VQ&SCHEDULERNAME_##"));
    EXPECT_FALSE(pattern.Contains(L"_vq&schedulername_#x#"));
    // Both calls return the same object, so callers may hold the reference and the pattern is not
    // built anew for each statement.
    EXPECT_EQ(&pattern, &SchedulerNameTokenPattern());
}

TEST(StatementTokens, ConnectionLinePattern)
{
    const Regex& pattern = ConnectionLinePattern();
    // The digits and one capital letter are required, and what follows may be empty, as "12;S"
    // shows. The refused lines have a small letter, no digits, and a letter among the digits.
    EXPECT_EQ(pattern.Pattern(), L"^([0-9]+);([A-Z])(.*)$");
    EXPECT_TRUE(pattern.MatchWhole(L"12;S"));
    EXPECT_FALSE(pattern.MatchWhole(L"12;sSales"));
    EXPECT_FALSE(pattern.MatchWhole(L";SSales"));
    EXPECT_FALSE(pattern.MatchWhole(L"1x;SSales"));
}

TEST(StatementTokens, FixedNames)
{
    EXPECT_EQ(FileUrlPrefix, L"file:///");
    EXPECT_EQ(ApplicationLoadOptionsName, L"Application_Load_Options");
    EXPECT_EQ(StorageOptionName, L"Storage");
    // Both suffixes carry their own underscore, so none has to be put in front of them when they
    // are appended.
    EXPECT_EQ(StorageInSuffix, L"_IN");
    EXPECT_EQ(StorageOutSuffix, L"_OUT");
}

}  // namespace
}  // namespace Orvalin::Deployment
