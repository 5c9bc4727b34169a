// Sub type codes: their meaning per object type and repository database, the
// codes each object type offers, and the default codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "KelObjectType/ObjectSubTypes.h"

namespace Orvalin {
namespace {

using Testing::ErrorOf;
using OT = ObjectType;
using ST = ObjectSubType;
using Repo = MetadataRepositoryType;

// The order matters: the lists of offered codes further down have one column per repository and
// are read with the same index.
constexpr Repo kAllRepositories[] = {Repo::SqlServer, Repo::Db2, Repo::Teradata, Repo::Oracle};

// The sub type as its text, or the failure.
std::string SubTypeOf(Repo repository, OT type, wchar_t code)
{
    // Filled inside the lambda, so it stays empty when the look-up throws and the error text is
    // returned instead.
    std::string result;
    const std::string error = ErrorOf([&] {
        const std::wstring text = ObjectSubTypeToString(GetObjectSubType(repository, type, code));
        // Narrowing character by character is enough, since the sub type names expected here are
        // plain ASCII.
        result.assign(text.begin(), text.end());
    });
    // ErrorOf answers "no error" when nothing was thrown; any other text is the message of the
    // failure.
    return error == "no error" ? result : error;
}

TEST(ObjectSubTypesTest, CodesMeanWhatTheirObjectTypeAndRepositorySay)
{
    // The code '\0' stands for no sub type and reads as the type's own meaning, Fact for a fact
    // table. A code unknown to the whole table, such as Z, is treated the same way, but a known
    // code that does not fit the type, such as A for a load table, fails. A procedure has no
    // meaning even for '\0'. A bad object type is reported as such before any code is looked at.
    const struct {
        Repo repository;
        OT type;
        wchar_t code;
        const char* expected;
    } cases[] = {
        {Repo::SqlServer, OT::Fact, L'\0', "Fact"},
        {Repo::Teradata, OT::Fact, L'\0', "Fact"},
        {Repo::Teradata, OT::Dim, L'\0', "ModelTable"},
        {Repo::Oracle, OT::Dim, L'\0', "Dimension"},
        {Repo::Teradata, OT::Dim, L'T', "Time"},
        {Repo::SqlServer, OT::Dim, L'T', "TimeDimension"},
        {Repo::Db2, OT::Dim, L'T', "TimeDimension"},
        {Repo::Oracle, OT::Dim, L'T', "TimeDimension"},
        {Repo::Teradata, OT::View, L'M', "ModelView"},
        {Repo::Oracle, OT::View, L'M', "MappingView"},
        // On Teradata only the dimensions and views read D, M and T their own way.
        {Repo::Teradata, OT::Fact, L'D', "Detail"},
        {Repo::Teradata, OT::Agg, L'D', "DimensionJoinTable"},
        {Repo::SqlServer, OT::Export, L'S', "ScriptBasedExport"},
        {Repo::SqlServer, OT::Normal, L'N', "Normalized"},
        {Repo::SqlServer, OT::View, L'V', "View"},
        {Repo::SqlServer, OT::DimView, L'V', "DimensionView"},
        // A code the table does not hold reads as no sub type.
        {Repo::SqlServer, OT::Load, L'Z', "LoadTable"},
        {Repo::SqlServer, OT::Load, L'A', "Combination of meta repo type, object type and sub object type is invalid"},
        {Repo::SqlServer, OT::Procedure, L'\0',
         "Combination of meta repo type, object type and sub object type is invalid"},
        {Repo::SqlServer, static_cast<OT>(34), L'D', "Invalid object type"},
        {Repo::SqlServer, OT::None, L'D', "Invalid object type"},
    };
    // The enum values and the code go into the message as numbers, because a code of '\0' would
    // not show as text.
    for (const auto& c : cases)
        EXPECT_EQ(SubTypeOf(c.repository, c.type, c.code), c.expected)
            << static_cast<int>(c.repository) << " " << static_cast<int>(c.type) << " " << static_cast<int>(c.code);

    const auto load = LookupObjectSubType(L'Z', Repo::SqlServer, OT::Load);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(load.has_value());
    EXPECT_EQ(*load, (ObjectSubTypeEntry{OT::Load, L"Load Table", ST::LoadTable}));
    // The look-up answers a misfitting code with an empty optional, where GetObjectSubType throws
    // for the same input.
    EXPECT_FALSE(LookupObjectSubType(L'A', Repo::SqlServer, OT::Load).has_value());
    // Any repository type reads the common meanings.
    EXPECT_EQ(LookupObjectSubType(L'R', static_cast<Repo>(9), OT::Fact)->displayName, L"Rollup");
}

TEST(ObjectSubTypesTest, EveryTypeOffersItsCodesPerRepository)
{
    // Types not listed here are expected to offer no codes at all. Only the Teradata column
    // differs much: facts offer just D, aggregates add F and J in place of A, and views add F. Db2
    // differs in the facts alone, which lack E.
    const struct {
        OT type;
        const wchar_t* codes[4];  // SQL Server, Db2, Teradata, Oracle
    } lists[] = {
        {OT::Fact, {L"DRWE", L"DRW", L"D", L"DRWE"}},
        {OT::Dim, {L"DCPRTMW", L"DCPRTMW", L"DCPRHTW", L"DCPRTMW"}},
        {OT::Stage, {L"SDW", L"SDW", L"SDW", L"SDW"}},
        {OT::Agg, {L"ASW", L"ASW", L"DFJSW", L"ASW"}},
        {OT::DimView, {L"VFOWU", L"VFOWU", L"VFOWU", L"VFOWU"}},
        {OT::View, {L"VWU", L"VWU", L"VWUF", L"VWU"}},
        {OT::Join, {L"J", L"J", L"J", L"J"}},
        {OT::Retro, {L"DCW", L"DCW", L"DCW", L"DCW"}},
        {OT::RetroCopy, {L"DCW", L"DCW", L"DCW", L"DCW"}},
        {OT::Ods, {L"DH", L"DH", L"DH", L"DH"}},
        {OT::Custom1, {L"DH", L"DH", L"DH", L"DH"}},
        {OT::Custom2, {L"DH", L"DH", L"DH", L"DH"}},
        {OT::Normal, {L"NH", L"NH", L"NH", L"NH"}},
        {OT::Hub, {L"D", L"D", L"D", L"D"}},
        {OT::Link, {L"D", L"D", L"D", L"D"}},
        {OT::Satellite, {L"H", L"H", L"H", L"H"}},
    };
    // Runs over every valid key and not just the listed ones, so a type that starts to offer codes
    // without a row above is noticed.
    for (int key = 1; key <= 33; ++key) {
        const auto type = static_cast<OT>(key);
        for (std::size_t r = 0; r < 4; ++r) {
            std::wstring expected;
            for (const auto& list : lists)
                if (list.type == type)
                    expected = list.codes[r];
            const auto& codes = GetObjectSubTypesForRepositoryType(kAllRepositories[r], type);
            // Comparing whole strings checks the order of the codes as well as their presence.
            EXPECT_EQ(std::wstring(codes.begin(), codes.end()), expected) << key << " " << r;
        }
    }
    EXPECT_EQ(ErrorOf([] { GetObjectSubTypesForRepositoryType(Repo::Db2, static_cast<OT>(34)); }),
              "Invalid object type");
    // This list needs a known repository, whereas LookupObjectSubType above accepts the unknown
    // value 9.
    EXPECT_EQ(ErrorOf([] { GetObjectSubTypesForRepositoryType(static_cast<Repo>(7), OT::Fact); }),
              "Invalid metadata repository type");
    // With both arguments bad, the object type is reported, so it is checked first.
    EXPECT_EQ(ErrorOf([] { GetObjectSubTypesForRepositoryType(static_cast<Repo>(7), static_cast<OT>(0)); }),
              "Invalid object type");
}

TEST(ObjectSubTypesTest, SubTypesFindTheirOneCodeInTheOfferedList)
{
    // The search goes only through the codes offered for the type and repository.
    // DimensionJoinTable therefore has the code D on Teradata and fails on SQL Server, where
    // aggregates offer A, S and W. Load tables offer nothing, so even their own LoadTable has no
    // code.
    const struct {
        Repo repository;
        OT type;
        ST subType;
        const char* expected;
    } cases[] = {
        {Repo::Teradata, OT::Agg, ST::Summary, "S"},
        {Repo::SqlServer, OT::Agg, ST::DimensionJoinTable,
         "Combination of meta repo type, object type and sub object type is invalid"},
        {Repo::Teradata, OT::Agg, ST::DimensionJoinTable, "D"},
        {Repo::Teradata, OT::Dim, ST::ModelTable, "D"},
        {Repo::SqlServer, OT::Dim, ST::MappingTable, "M"},
        {Repo::Oracle, OT::Fact, ST::Rollup, "R"},
        {Repo::Oracle, OT::View, ST::View, "V"},
        {Repo::Db2, OT::Load, ST::LoadTable,
         "Combination of meta repo type, object type and sub object type is invalid"},
        {static_cast<Repo>(1), OT::Fact, ST::Detail, "Invalid metadata repository type"},
    };
    for (const auto& c : cases) {
        std::string result;
        // The code is put into a one-character string so that codes and error texts can share the
        // expected column.
        const std::string error = ErrorOf(
            [&] { result = std::string(1, static_cast<char>(GetObjectSubTypeCode(c.repository, c.type, c.subType))); });
        EXPECT_EQ(error == "no error" ? result : error, c.expected) << static_cast<int>(c.subType);
    }
}

TEST(ObjectSubTypesTest, DisplayNamesFindTheLowestCode)
{
    // This search is not limited to the offered codes. Both Q and R mean Rollup for a fact table,
    // and the lower Q is returned although facts offer only R. Names match without regard to case.
    // On Teradata the code D of a dimension is found by its common name, Dimension, and by the
    // Teradata name, Model Table.
    const struct {
        Repo repository;
        OT type;
        const wchar_t* name;
        std::optional<wchar_t> expected;
    } cases[] = {
        {Repo::SqlServer, OT::Fact, L"rollup", L'Q'},
        {Repo::Teradata, OT::Fact, L"ROLLUP", L'Q'},
        {Repo::SqlServer, OT::Fact, L"Detail", L'D'},
        // No sub type is never answered.
        {Repo::SqlServer, OT::Fact, L"Fact", std::nullopt},
        {Repo::Teradata, OT::Dim, L"Dimension", L'D'},
        {Repo::Teradata, OT::Dim, L"Model Table", L'D'},
        {Repo::SqlServer, OT::Dim, L"Model Table", std::nullopt},
        // Not in the SQL Server list of aggregates, found all the same.
        {Repo::SqlServer, OT::Agg, L"Dimension Join Table", L'D'},
        {Repo::SqlServer, OT::Normal, L"edw 3nf", std::nullopt},
        {Repo::SqlServer, OT::Normal, L"normalized", L'N'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindObjectSubTypeCodeByName(c.repository, c.type, c.name), c.expected) << std::wstring(c.name).size();
    EXPECT_EQ(ErrorOf([] { FindObjectSubTypeCodeByName(Repo::SqlServer, OT::None, L"Detail"); }),
              "Invalid object type");
}

TEST(ObjectSubTypesTest, DefaultCodesFollowTheLastRepositorySetUp)
{
    // The default codes are shared by the whole process and changed by the calls below, so the
    // test resets them before it starts and again at the end. That keeps it independent of the
    // order in which tests run.
    ResetDefaultObjectSubTypeCodes();
    // The length must be given, because the text contains null characters and the constructor
    // would otherwise stop at the first one and yield an empty string. There is one character per
    // key from 0 to 33: position 5 is D for facts, position 7 is S for stage tables.
    const std::wstring starting(L"\0\0SW\0DDSDA\0\0VF\0\0\0\0V\0JDD\0\0\0DNDHDDD\0", 34);
    std::wstring codes;
    // Appending a single character also keeps '\0', so each position in the string stays equal to
    // its key. Key 0 is accepted here, unlike in the sub type look-ups.
    for (int key = 0; key < ObjectTypeRowCount; ++key)
        codes += DefaultObjectSubTypeCode(static_cast<OT>(key));
    EXPECT_EQ(codes, starting);

    ApplyRepositoryDefaultObjectSubTypeCodes(4);
    EXPECT_EQ(DefaultObjectSubTypeCode(OT::Dim), L'M');
    EXPECT_EQ(DefaultObjectSubTypeCode(OT::Agg), L'S');
    EXPECT_EQ(DefaultObjectSubTypeCode(OT::Stage), L'D');
    // The second call replaces what the first one set for dimensions and aggregates, M and S
    // becoming D and A. Stage tables get D from both calls.
    ApplyRepositoryDefaultObjectSubTypeCodes(2);
    EXPECT_EQ(DefaultObjectSubTypeCode(OT::Dim), L'D');
    EXPECT_EQ(DefaultObjectSubTypeCode(OT::Agg), L'A');
    EXPECT_EQ(DefaultObjectSubTypeCode(OT::Stage), L'D');
    EXPECT_EQ(DefaultObjectSubTypeCode(OT::Fact), L'D');
    EXPECT_EQ(ErrorOf([] { DefaultObjectSubTypeCode(static_cast<OT>(34)); }), "Invalid object type");
    ResetDefaultObjectSubTypeCodes();
    // The starting code S of stage tables returns only through the reset; neither repository call
    // restores it.
    EXPECT_EQ(DefaultObjectSubTypeCode(OT::Stage), L'S');
}

}  // namespace
}  // namespace Orvalin
