// The exact SQL of the extended property scope table in each RDBMS form, and
// how absent values map when scopes are read and written.
#include <gtest/gtest.h>

#include "DaoLib/ExtendedProperties/ExtPropScopeTable.h"
#include "DaoLib/Rows/AdminRows.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RecordedFactory;
using Scope = IExtPropScopeTable::Scope;

// Stored: 1 a database connection scope, 2 an object type scope, 3 a
// database type scope whose connection type is an empty text.
void AnswerStoredScopes(RecordedFactory& r)
{
    r.AnswerNamed<ExtPropScopeTableRow>(L"SELECT eps_id",
                                        {{{L"eps_id", L"1"}, {L"eps_con_type", L"D"}},
                                         {{L"eps_id", L"2"}, {L"eps_obj_type", L"5"}},
                                         {{L"eps_id", L"3"}, {L"eps_con_type", L""}, {L"eps_db_type", L"7"}}});
}

TEST(ExtPropScopeTableSql, SelectAllMapsNullTypesToMinusOneAndNoConnectionTypeToZero)
{
    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        AnswerStoredScopes(r);
        auto table = r.factory.CreateExtPropScopeTable({});
        EXPECT_EQ(table->SelectAll(),
                  (std::vector<Scope>{{1, L'D', -1, -1, false}, {2, 0, 5, -1, false}, {3, 0, -1, 7, false}}));
        EXPECT_EQ(r.sql.Statements(),
                  std::vector<std::wstring>{
                      r.Sql(L"SELECT eps_id, eps_con_type, eps_obj_type, eps_db_type\nFROM $vq_ext_prop_scope\n")});
    }
}

// Stored identifiers are skipped whatever their types; 0 is written as NULL,
// -1 as itself; a quote as connection type is doubled; the stored list is read
// once, so a new identifier given twice is inserted twice.
TEST(ExtPropScopeTableSql, InsertAddsTheScopesNotYetStored)
{
    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        AnswerStoredScopes(r);
        auto table = r.factory.CreateExtPropScopeTable({});
        table->Insert({{1, L'O', 9, 9, true},
                       {4, L'D', 0, 0, false},
                       {5, 0, -1, -1, false},
                       {6, L'\'', 3, 0, false},
                       {4, L'W', 0, 2, false}});
        const std::wstring insert =
            L"INSERT INTO $vq_ext_prop_scope (eps_id, eps_con_type, eps_obj_type, eps_db_type) VALUES (";
        EXPECT_EQ(r.sql.Statements(), (std::vector<std::wstring>{
                                          r.Sql(L"SELECT eps_id, eps_con_type, eps_obj_type, eps_db_type\nFROM "
                                                L"$vq_ext_prop_scope\n"),
                                          r.Sql(insert + L"4, 'D', NULL, NULL)"),
                                          r.Sql(insert + L"5, NULL, -1, -1)"),
                                          r.Sql(insert + L"6, '''', 3, NULL)"),
                                          r.Sql(insert + L"4, 'W', NULL, 2)"),
                                      }));
    }
}

TEST(ExtPropScopeTableSql, EmptyTableAndEmptyInsert)
{
    RecordedFactory r(Testing::OracleForm);
    r.Answer<ExtPropScopeTableRow>(L"SELECT eps_id", {});
    auto table = r.factory.CreateExtPropScopeTable({});
    EXPECT_TRUE(table->SelectAll().empty());
    table->Insert({});
    EXPECT_EQ(r.sql.Statements().size(), 2u);
}

TEST(ExtPropScopeTableSql, NullIdentifierFails)
{
    RecordedFactory r(Testing::SqlServerForm);
    r.AnswerNamed<ExtPropScopeTableRow>(L"SELECT eps_id", {{{L"eps_con_type", L"D"}}});
    auto table = r.factory.CreateExtPropScopeTable({});
    EXPECT_EQ(ErrorOf([&] { table->SelectAll(); }), "Can't access null object");
}

}  // namespace
}  // namespace Orvalin::Dao
