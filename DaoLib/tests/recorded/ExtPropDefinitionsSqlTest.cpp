// The exact SQL of the extended property definitions, their scopes and the
// joins over them in each RDBMS form, and what the classes make of the
// driver's answers: keys read back, ticks, single keys and their faults.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DaoLib/ExtendedProperties/AllExtendedPropertyScopesJoin.h"
#include "DaoLib/ExtendedProperties/ExtPropDefScopeJoin.h"
#include "DaoLib/ExtendedProperties/ExtPropDefScopeTable.h"
#include "DaoLib/ExtendedProperties/ExtPropDefTable.h"
#include "DaoLib/ExtendedProperties/OrphanExtPropDefScopesJoin.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RdbmsForm;
using Testing::RecordedFactory;
using Scope = IExtPropScopeTable::Scope;

// Column list of the full-row SELECT in the order the expected text has it. The INSERT text spells
// its columns out separately, because whether epd_key belongs there depends on the RDBMS.
const std::wstring DefColumns = L"epd_key, epd_variable_name, epd_display_name, epd_desc, epd_mask, epd_order";

// How each RDBMS makes the key of a new definition and reads it back: SQL
// Server by its identity, the others by the definition's name.
struct DefinitionCase {
    const RdbmsForm& form;
    // Pasted directly in front of epd_variable_name, so a value here carries its own trailing
    // comma and space. It must stay paired with keyValue: in the Oracle form the INSERT becomes
    // "(epd_key, epd_variable_name, ...) VALUES (vq_ext_prop_def_seq.nextval, 'o''var', ...)", and
    // filling just one of the two would shift the values against the columns.
    std::wstring keyColumn;
    std::wstring keyValue;
    // Fragment that picks out the key query among the recorded statements. "SELECT epd_key FROM"
    // does not occur in the full-row SELECT, which continues with a comma after epd_key, so the
    // key answer and the row answers can be set up side by side.
    const wchar_t* keyPattern;
    std::wstring keyQuery;  // for the name o'var, "$" for the prefix
};

const DefinitionCase DefinitionCases[] = {
    {Testing::SqlServerForm, L"", L"", L"@@IDENTITY", L"SELECT @@IDENTITY"},
    {Testing::Db2Form, L"", L"", L"SELECT epd_key FROM",
     L"SELECT epd_key FROM $vq_ext_prop_def WHERE UPPER(epd_variable_name) = UPPER('o''var')"},
    {Testing::TeradataForm, L"epd_key, ", L"NULL, ", L"SELECT epd_key FROM",
     L"SELECT epd_key FROM $vq_ext_prop_def WHERE UPPER(epd_variable_name) = UPPER('o''var')"},
    {Testing::OracleForm, L"epd_key, ", L"vq_ext_prop_def_seq.nextval, ", L"SELECT epd_key FROM",
     L"SELECT epd_key FROM $vq_ext_prop_def WHERE UPPER(epd_variable_name) = UPPER('o''var')"},
};

// Runs the whole table interface once per RDBMS against prepared answers, then compares the
// complete list of statements. Return values are checked as the calls are made and the SQL at the
// end, so adding or moving a call means changing the expected list at the same position.
TEST(ExtPropDefTableSql, EveryStatementOfEachRdbmsClass)
{
    for (const auto& c : DefinitionCases) {
        SCOPED_TRACE(c.form.name);
        RecordedFactory r(c.form);
        // Both inserts below read their key back through this answer, which is why both return 41.
        r.AnswerInteger(c.keyPattern, {L"41"});
        // Two definitions answer the name: the first is the one.
        r.AnswerNamed<ExtPropDefTableRow>(L"UPPER('color')",
                                          {{{L"epd_key", L"7"}, {L"epd_variable_name", L"COLOR"}, {L"epd_mask", L"Y"}},
                                           {{L"epd_key", L"8"}, {L"epd_variable_name", L"Color"}}});
        // Serves GetAll and the lookup of "none" with no rows. The lookup of "color" contains this
        // text as well, so its own answer is registered ahead of this general one.
        r.Answer<ExtPropDefTableRow>(L"SELECT epd_key, epd_variable_name", {});
        // The change methods report whether a row was hit: one affected row makes Update return
        // true, while the no-data result on the next line makes Delete return false.
        r.sql.When(L"UPDATE").RowCount(1);
        r.sql.When(L"DELETE").NoData();
        auto table = r.factory.CreateExtPropDefTable({});

        // Quotes in all three texts check the doubling, and the order -3 shows that a negative
        // position is written unchanged.
        EXPECT_EQ(table->InsertWithOrder(L"o'var", L"Disp'lay", L"It's", true, -3), 41);
        // No order is passed here. The database works it out inside the INSERT as
        // MAX(epd_order)+1, so a highest order of 4 gives 5, and COALESCE turns the NULL of an
        // empty table into 0.
        EXPECT_EQ(table->InsertAtEnd(L"o'var", L"d", L"", false), 41);
        EXPECT_TRUE(table->GetAll()->WasEmpty());
        // The search text is lower case and the stored name upper case. They meet because the SQL
        // applies UPPER to both sides, and the name comes back as stored, not as searched.
        const auto found = table->GetByVariableName(L"color");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->epd_key.Value(), 7);
        EXPECT_EQ(Rdbms::ToWString(found->epd_variable_name), L"COLOR");
        EXPECT_FALSE(table->GetByVariableName(L"none").has_value());
        EXPECT_TRUE(table->Update(5, L"it's", L"D'", L"x'y", false, 0));
        EXPECT_FALSE(table->Delete(5));

        const std::wstring insert = L"INSERT INTO $vq_ext_prop_def (" + c.keyColumn +
                                    L"epd_variable_name, epd_display_name, epd_desc, epd_mask, epd_order) VALUES (" +
                                    c.keyValue;
        const std::wstring select = L"SELECT " + DefColumns + L"\nFROM $vq_ext_prop_def\n";
        // One entry per statement in call order. Each INSERT is followed directly by its key
        // query, since the key is fetched as part of the insert call.
        const std::vector<std::wstring> expected{
            r.Sql(insert + L"'o''var', 'Disp''lay', 'It''s', 'Y', -3)"),
            r.Sql(c.keyQuery),
            r.Sql(insert + L"'o''var', 'd', '', 'N', (SELECT COALESCE(MAX(epd_order)+1, 0) FROM $vq_ext_prop_def))"),
            r.Sql(c.keyQuery),
            r.Sql(select + L"ORDER BY epd_order"),
            r.Sql(select + L"WHERE UPPER(epd_variable_name) = UPPER('color')\n"),
            r.Sql(select + L"WHERE UPPER(epd_variable_name) = UPPER('none')\n"),
            r.Sql(L"UPDATE $vq_ext_prop_def SET     epd_variable_name = 'it''s',     epd_display_name = 'D''',     "
                  L"epd_desc = 'x''y',     epd_mask = 'N',     epd_order = 0 WHERE epd_key = 5"),
            r.Sql(L"DELETE FROM $vq_ext_prop_def WHERE epd_key = 5"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

// Separates the ways a key read can come back without a key. No row gives -1, whereas a row
// holding NULL raises an error. A missed name lookup and an update that hits nothing are ordinary
// results, not errors.
TEST(ExtPropDefTableSql, KeyReadBackLookupMissAndUnmatchedChanges)
{
    for (const auto& c : DefinitionCases) {
        SCOPED_TRACE(c.form.name);
        {
            // No row read back: -1, and the row stays.
            RecordedFactory r(c.form);
            r.AnswerInteger(c.keyPattern, {});
            r.Answer<ExtPropDefTableRow>(L"SELECT epd_key, epd_variable_name", {});
            r.sql.When(L"UPDATE").NoData();
            auto table = r.factory.CreateExtPropDefTable({});
            EXPECT_EQ(table->InsertWithOrder(L"o'var", L"", L"", false, 1), -1);
            EXPECT_FALSE(table->GetByVariableName(L"o'var").has_value());
            EXPECT_FALSE(table->Update(99, L"a", L"b", L"c", true, 1));
        }
        {
            RecordedFactory r(c.form);
            // Here the key query itself reports no data instead of returning an empty result set.
            // The caller gets -1 either way.
            r.sql.When(c.keyPattern).NoData();
            EXPECT_EQ(r.factory.CreateExtPropDefTable({})->InsertAtEnd(L"o'var", L"", L"", false), -1);
        }
        {
            RecordedFactory r(c.form);
            // A row does arrive, but its key is NULL. This is not treated like a missing row:
            // reading the value throws and the insert call passes the error on.
            r.AnswerInteger(c.keyPattern, {std::nullopt});
            auto table = r.factory.CreateExtPropDefTable({});
            EXPECT_EQ(ErrorOf([&] { table->InsertAtEnd(L"o'var", L"", L"", false); }), "Can't access null object");
        }
    }
}

TEST(ExtPropDefScopeTableSql, EveryStatementInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The pattern ends in AND, so it fits the delete by definition and scope but not the
        // delete by definition alone, whose text stops after "= 3". That one falls through to the
        // general DELETE answer and returns false. The prefix is added by hand because the "$"
        // shorthand is resolved by r.Sql.
        r.sql.When(L"DELETE FROM " + std::wstring(form.prefix) + L"vq_ext_prop_def_scope WHERE epds_def_key = 3 AND")
            .RowCount(1);
        r.sql.When(L"DELETE").NoData();
        r.Answer<ExtPropDefScopeTableRow>(L"epds_scope_id = 4", {{L"3", L"4"}});
        r.Answer<ExtPropDefScopeTableRow>(L"SELECT epds_def_key", {});
        auto table = r.factory.CreateExtPropDefScopeTable({});

        table->Insert(3, -1);
        // A list is written as one INSERT per identifier in the order given, here 4 and then 2.
        // The empty list on the next line sends no statement, so the expected text holds three
        // INSERTs in total.
        table->InsertAll(3, {4, 2});
        table->InsertAll(3, {});
        EXPECT_TRUE(table->Exists(3, 4));
        EXPECT_FALSE(table->Exists(3, 9));
        EXPECT_TRUE(table->GetByDefKey(3)->WasEmpty());
        EXPECT_FALSE(table->DeleteByDefKey(3));
        EXPECT_TRUE(table->Delete(3, 4));

        const std::wstring insert = L"INSERT INTO $vq_ext_prop_def_scope (epds_def_key, epds_scope_id) VALUES (";
        const std::wstring select = L"SELECT epds_def_key, epds_scope_id\nFROM $vq_ext_prop_def_scope\n";
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{
                                          r.Sql(insert + L"3, -1)"),
                                          r.Sql(insert + L"3, 4)"),
                                          r.Sql(insert + L"3, 2)"),
                                          r.Sql(select + L"WHERE epds_def_key = 3 AND epds_scope_id = 4"),
                                          r.Sql(select + L"WHERE epds_def_key = 3 AND epds_scope_id = 9"),
                                          r.Sql(select + L"WHERE epds_def_key = 3"),
                                          r.Sql(L"DELETE FROM $vq_ext_prop_def_scope WHERE epds_def_key = 3"),
                                          r.Sql(L"DELETE FROM $vq_ext_prop_def_scope WHERE epds_def_key = 3 AND "
                                                L"epds_scope_id = 4"),
                                      }));
    }
}

// The enabled-definition lookup of each kind of scope: the attribute of that
// kind compared, the other two required to be NULL.
std::wstring ScopeJoinSql(const std::wstring& conditions, const std::wstring& name)
{
    // Both arguments are pasted in unchanged. The conditions must bring their own indentation and
    // final line break, and the name must already have its quotes doubled, as in o''var. The "$"
    // marks stay in the result for r.Sql to replace.
    return L"   SELECT epd_key\n"
           L"     FROM $vq_ext_prop_def\n"
           L"     JOIN (SELECT *\n"
           L"             FROM $vq_ext_prop_scope\n"
           L"             JOIN $vq_ext_prop_def_scope\n"
           L"               ON eps_id = epds_scope_id\n" +
           conditions +
           L"          ) enabled_prop\n"
           L"       ON epd_key = epds_def_key\n"
           L"    WHERE UPPER(epd_variable_name) = UPPER('" +
           name + L"')\n";
}

// Passes one scope of each kind and checks that the scope's type decides which column is compared.
// Requiring NULL in the other two columns keeps a scope that also sets another attribute from
// matching.
TEST(ExtPropDefScopeJoinSql, EachKindOfScopeInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.AnswerInteger(L"= 'D'", {L"12"});
        // Fallback for the lookups that do not compare with 'D'. An empty result becomes nullopt
        // here, unlike the -1 of the definition inserts.
        r.AnswerInteger(L"SELECT epd_key", {});
        auto join = r.factory.CreateExtPropDefScopeJoin({});
        EXPECT_EQ(join->GetEnabledExtPropDefKeyByVariableName(L"o'var", ConnectionTypeScope{L'D'}), 12);
        EXPECT_EQ(join->GetEnabledExtPropDefKeyByVariableName(L"v", DatabaseTypeScope{5}), std::nullopt);
        EXPECT_EQ(join->GetEnabledExtPropDefKeyByVariableName(L"v", ObjectTypeScope{-2}), std::nullopt);
        // A quote as connection type stays inside its literal.
        join->GetEnabledExtPropDefKeyByVariableName(L"v", ConnectionTypeScope{L'\''});
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{
                                          r.Sql(ScopeJoinSql(L"            WHERE eps_con_type = 'D'\n"
                                                             L"              AND eps_db_type IS NULL\n"
                                                             L"              AND eps_obj_type IS NULL\n",
                                                             L"o''var")),
                                          r.Sql(ScopeJoinSql(L"            WHERE eps_con_type IS NULL\n"
                                                             L"              AND eps_db_type = 5\n"
                                                             L"              AND eps_obj_type IS NULL\n",
                                                             L"v")),
                                          r.Sql(ScopeJoinSql(L"            WHERE eps_con_type IS NULL\n"
                                                             L"              AND eps_db_type IS NULL\n"
                                                             L"              AND eps_obj_type = -2\n",
                                                             L"v")),
                                          r.Sql(ScopeJoinSql(L"            WHERE eps_con_type = ''''\n"
                                                             L"              AND eps_db_type IS NULL\n"
                                                             L"              AND eps_obj_type IS NULL\n",
                                                             L"v")),
                                      }));
    }
}

// A lookup by name and scope must give at most one key. Two rows, 12 and 13, raise an error
// instead of the first being taken, which differs from GetByVariableName on the definition table.
TEST(ExtPropDefScopeJoinSql, TwoMatchesOrANullKeyAreFaults)
{
    RecordedFactory r(Testing::TeradataForm);
    r.AnswerInteger(L"= 'D'", {L"12", L"13"});
    r.AnswerInteger(L"eps_db_type = 3", {std::nullopt});
    r.AnswerInteger(L"eps_obj_type = 5", {L"9"});
    // The same join object serves all three calls, so the last one shows that it still works after
    // two errors.
    auto join = r.factory.CreateExtPropDefScopeJoin({});
    EXPECT_EQ(ErrorOf([&] { join->GetEnabledExtPropDefKeyByVariableName(L"v", ConnectionTypeScope{L'D'}); }),
              "multiple rows found for variable name in IExtPropDefScopeJoin::GetEnabledExtPropDefKeyByVariableName()");
    EXPECT_EQ(ErrorOf([&] { join->GetEnabledExtPropDefKeyByVariableName(L"v", DatabaseTypeScope{3}); }),
              "Can't access null object");
    // Nothing of the failed reads stays on the statement.
    EXPECT_EQ(join->GetEnabledExtPropDefKeyByVariableName(L"v", ObjectTypeScope{5}), 9);
}

TEST(AllExtendedPropertyScopesJoinSql, EveryScopeWithItsTick)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Values follow the SELECT list: identifier, connection type, object type, database type,
        // tick. Row 2 leaves the tick out and row 3 has "0", and both come out unticked, while "1"
        // and "4" count as ticked. A NULL object or database type becomes -1, so the stored -1 of
        // row 4 reads the same as an absent one.
        r.Answer<AllExtendedPropertyScopesJoinRow>(L"LEFT OUTER JOIN", {{L"1", L"D", std::nullopt, std::nullopt, L"1"},
                                                                        {L"2", std::nullopt, L"5", std::nullopt},
                                                                        {L"3", L"", std::nullopt, L"7", L"0"},
                                                                        {L"4", L"O", L"-1", L"2", L"4"}});
        const auto scopes = r.factory.CreateAllExtendedPropertyScopesJoin({})->GetScopesForDefKey(-6);
        EXPECT_EQ(scopes,
                  (std::vector<Scope>{
                      {1, L'D', -1, -1, true}, {2, 0, 5, -1, false}, {3, 0, -1, 7, false}, {4, L'O', -1, 2, true}}));
        // The definition key is tested in the ON clause, not in a WHERE. Scopes without a link to
        // the definition therefore stay in the result with a NULL tick. Moved to a WHERE, the test
        // would drop them and the list would no longer show every scope.
        EXPECT_EQ(r.sql.Statements(),
                  std::vector<std::wstring>{
                      r.Sql(L"SELECT a.eps_id, a.eps_con_type, a.eps_obj_type, a.eps_db_type, b.epds_scope_id "
                            L"Ticked\nFROM $vq_ext_prop_scope a\nLEFT OUTER JOIN $vq_ext_prop_def_scope b ON\n"
                            L"b.epds_scope_id = a.eps_id AND b.epds_def_key = -6")});
    }
    RecordedFactory r(Testing::SqlServerForm);
    // The identifier is the one column that may not be NULL: there is no substitute value for it,
    // so the read throws.
    r.Answer<AllExtendedPropertyScopesJoinRow>(L"LEFT OUTER JOIN", {{std::nullopt, L"D"}});
    auto join = r.factory.CreateAllExtendedPropertyScopesJoin({});
    EXPECT_EQ(ErrorOf([&] { join->GetScopesForDefKey(1); }), "Can't access null object");
}

// Checks link rows whose definition or scope no longer exists. DISTINCT reports a key once however
// many link rows carry it.
TEST(OrphanExtPropDefScopesJoinSql, BothQueriesInEachRdbmsForm)
{
    for (const RdbmsForm& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<OrphanExtPropDefScopesJoinRow>(L"epds_def_key NOT IN", {{L"12"}, {L"7"}});
        r.Answer<OrphanExtPropDefScopesJoinRow>(L"epds_scope_id NOT IN", {});
        auto join = r.factory.CreateOrphanExtPropDefScopesJoin({});
        std::vector<std::int32_t> keys;
        // The definition key arrives in the field eps_id, although the query selects epds_def_key.
        // The rows are walked forward and keep the order of the answer, 12 before 7, as the SQL
        // asks for no sorting.
        for (auto rows = join->GetOrphanDefKeys(); !rows->AtEnd(); rows->MoveNext())
            keys.push_back(rows->Current().eps_id.Value());
        EXPECT_EQ(keys, (std::vector<std::int32_t>{12, 7}));
        EXPECT_TRUE(join->GetOrphanScopeIds()->WasEmpty());
        EXPECT_EQ(r.sql.Statements(),
                  (std::vector<std::wstring>{
                      r.Sql(L"SELECT DISTINCT epds_def_key\nFROM $vq_ext_prop_def_scope\nWHERE epds_def_key NOT IN "
                            L"(\n    SELECT epd_key FROM $vq_ext_prop_def\n)"),
                      r.Sql(L"SELECT DISTINCT epds_scope_id\nFROM $vq_ext_prop_def_scope\nWHERE epds_scope_id NOT "
                            L"IN (\n    SELECT eps_id FROM $vq_ext_prop_scope\n)"),
                  }));
    }
}

}  // namespace
}  // namespace Orvalin::Dao
