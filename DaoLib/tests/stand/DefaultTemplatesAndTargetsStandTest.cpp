// The default templates of connections, the template lock query, the targets
// and the two target queries on the repository test stand, in each RDBMS
// form: rows written through the classes are stored, found, versioned,
// changed and deleted as their statements promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DaoLib/Connections/DbcDefaultTemplateTable.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "DaoLib/Connections/GetConnectionDbTypeFromTargetKeyJoin.h"
#include "DaoLib/Connections/GetExternalTargetsJoin.h"
#include "DaoLib/Templates/IsTemplateLockedForEditJoin.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::Collect;
using Testing::StandForm;
using Text = std::optional<std::wstring>;

// Connections 1 "Src" (database type 2) and 2 "Dw" (type 4); templates 10
// "tem_a", 11 "tem_o'b" and 12 "tem_c".
void WriteConnectionsAndTemplates(Testing::StandRepository& repo)
{
    const std::wstring& p = repo.prefix;
    // The connections get different database types, 2 and 4, so a query result can be told apart
    // by type alone; the target queries below count on that.
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_dbc_connect (dc_obj_key, dc_name, dc_db_type_ind) VALUES (1, 'Src', 2), (2, 'Dw', 4)");
    // The doubled quote stores the name tem_o'b. The user keys 3, 0 and NULL are the three states
    // the lock query must keep apart: a user, a zero and no value.
    repo.check.Execute(L"INSERT INTO " + p +
                       L"vq_tem_header (th_obj_key, th_name, th_user_key) VALUES (10, 'tem_a', 3), "
                       L"(11, 'tem_o''b', 0), (12, 'tem_c', NULL)");
}

using DefaultTemplate = std::tuple<std::int32_t, std::int32_t, std::int32_t, Text, Text, Text>;

// Every stored default template of the table (or its version copy), ordered.
std::vector<DefaultTemplate> Stored(Testing::StandRepository& repo, const std::wstring& condition = L"",
                                    const wchar_t* table = L"vq_dbc_default_template")
{
    std::vector<DefaultTemplate> rows;
    // The rows are read through the stand's own check object, not through the class under test.
    // The condition is put between the table name and ORDER BY, so it has to be empty or a whole
    // WHERE clause.
    for (const auto& row : repo.check.Query(
             L"SELECT ddt_connect_key, ddt_table_type_key, ddt_template_key, ddt_operation_type, ddt_table_subtype, "
             L"ddt_routine_type FROM " +
             repo.prefix + table + L" " + condition +
             L" ORDER BY ddt_connect_key, ddt_table_type_key, ddt_template_key")) {
        // The three keys are dereferenced without a test, so no stored row may have a NULL key.
        // The last three columns stay optional, which lets an expected row tell NULL from a text.
        rows.emplace_back(std::stoi(*row[0]), std::stoi(*row[1]), std::stoi(*row[2]), row[3], row[4], row[5]);
    }
    return rows;
}

// Reduces a joined row to its keys and its two names, so that a whole result compares as one list.
// The orphan queries, where one of the names is NULL, use lambdas of their own.
std::tuple<std::int32_t, std::int32_t, std::int32_t, std::wstring, std::wstring> Joined(
    const DbcDefaultTemplateTableRow& row)
{
    return {row.ddt_connect_key.Value(), row.ddt_table_type_key.Value(), row.ddt_template_key.Value(),
            Rdbms::ToWString(row.dc_name), Rdbms::ToWString(row.th_name)};
}

// One long sequence in which each step starts from the rows the step before left, so a step moved
// or removed changes the expected lists after it. Each form gets its own stand repository.
TEST(DefaultTemplatesStand, WrittenFoundVersionedAndDeleted)
{
    const Text none;
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(
            form, {L"vq_dbc_default_template", L"vq_dbc_default_template_v", L"vq_dbc_connect", L"vq_tem_header"});
        WriteConnectionsAndTemplates(repo);
        auto table = repo.Layer().GetDbcDefaultTemplateTable();

        // The codes are stored upper case, their first letter only.
        table->InsertByTemplateName(1, 5, L"detail", L"TEM_O'B", L"procedure", none);
        // The empty sub type comes back as NULL in each form, not as an empty text, and the codes
        // u and x come back as U and X.
        table->Insert(1, 6, L"", 10, L"u", L"x");
        table->InsertIfConnectionExists(2, 5, L"F", 10, L"C", none);
        // Connection 99 does not exist, so this call writes nothing and the list below has no row
        // for it.
        table->InsertIfConnectionExists(99, 5, L"F", 10, L"C", none);
        // A lower-case sub type, as another program may have stored it.
        repo.check.Execute(L"INSERT INTO " + repo.prefix +
                           L"vq_dbc_default_template (ddt_connect_key, ddt_table_type_key, ddt_template_key, "
                           L"ddt_operation_type, ddt_table_subtype) VALUES (2, 7, 12, 'P', 'd')");
        // Here detail has become D, procedure has become P, and TEM_O'B has been resolved to key
        // 11 in spite of its case. The row written by plain SQL keeps its lower-case d, which the
        // case checks below need.
        EXPECT_EQ(Stored(repo), (std::vector<DefaultTemplate>{
                                    {1, 5, 11, L"P", L"D", none},
                                    {1, 6, 10, L"U", none, L"X"},
                                    {2, 5, 10, L"C", L"F", none},
                                    {2, 7, 12, L"P", L"d", none},
                                }));

        using Found = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::wstring, std::wstring>;
        // Sorted because the test does not rely on the order in which the query gives its rows.
        auto found = Collect(table->GetByConnectionKey(1), Joined);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<Found>{{1, 5, 11, L"Src", L"tem_o'b"}, {1, 6, 10, L"Src", L"tem_a"}}));
        found = Collect(table->GetByTemplateKey(10), Joined);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<Found>{{1, 6, 10, L"Src", L"tem_a"}, {2, 5, 10, L"Dw", L"tem_a"}}));

        // The combination ignores letter case; the sub type query does not.
        EXPECT_EQ(Collect(table->GetByCombination(2, 7, L"D", L"p", none), Joined),
                  (std::vector<Found>{{2, 7, 12, L"Dw", L"tem_c"}}));
        // A missing sub type finds the row whose sub type is NULL, and x finds the stored X. With
        // Y in the next check the same keys find nothing, so the routine type takes part in the
        // match.
        EXPECT_EQ(Collect(table->GetByCombination(1, 6, none, L"U", L"x"), Joined),
                  (std::vector<Found>{{1, 6, 10, L"Src", L"tem_a"}}));
        EXPECT_TRUE(table->GetByCombination(1, 6, none, L"U", L"Y")->WasEmpty());
        EXPECT_TRUE(table->GetByConnectionKeyAndSubtype(2, L"D")->WasEmpty());
        EXPECT_EQ(Collect(table->GetByConnectionKeyAndSubtype(2, L"d"), Joined),
                  (std::vector<Found>{{2, 7, 12, L"Dw", L"tem_c"}}));

        // The fourth argument is the new template; the others pick the row. Row (1, 5) goes from
        // template 11 to 12 before the copy, so the version copy has to show 12.
        table->UpdateTemplateKey(1, 5, L"D", 12, L"P", none);
        // The version comes first, then the connection: both rows of connection 1 are copied as
        // version 4. Connection 99 has no rows, so version 5 stays empty and the total is 2.
        table->CopyToVersion(4, 1);
        table->CopyToVersion(5, 99);
        EXPECT_EQ(Stored(repo, L"WHERE ddt_version_no = 4", L"vq_dbc_default_template_v"),
                  (std::vector<DefaultTemplate>{{1, 5, 12, L"P", L"D", none}, {1, 6, 10, L"U", none, L"X"}}));
        EXPECT_EQ(Stored(repo, L"", L"vq_dbc_default_template_v").size(), 2u);

        // Template 12 goes: its rows leave the joins and become orphans,
        // except the one whose connection is gone too.
        repo.check.Execute(L"DELETE FROM " + repo.prefix + L"vq_tem_header WHERE th_obj_key = 12");
        // No connection 3 was written. Row (3, 1) lacks both its connection and its template 12;
        // row (3, 2) lacks the connection alone, as template 11 is still there.
        repo.check.Execute(L"INSERT INTO " + repo.prefix +
                           L"vq_dbc_default_template (ddt_connect_key, ddt_table_type_key, ddt_template_key, "
                           L"ddt_operation_type) VALUES (3, 1, 12, 'P'), (3, 2, 11, 'P')");
        EXPECT_EQ(Collect(table->GetByConnectionKey(1), Joined), (std::vector<Found>{{1, 6, 10, L"Src", L"tem_a"}}));
        // A template orphan must still have its connection: (1, 5) and (2, 7) are listed, (3, 1)
        // is not.
        auto orphans = Collect(table->GetOrphansByTemplate(), [](const DbcDefaultTemplateTableRow& row) {
            return std::tuple(row.ddt_connect_key.Value(), row.ddt_table_type_key.Value(), row.th_name.IsNull());
        });
        std::sort(orphans.begin(), orphans.end());
        EXPECT_EQ(orphans, (std::vector<std::tuple<std::int32_t, std::int32_t, bool>>{{1, 5, true}, {2, 7, true}}));
        // The mirror case: the template must exist and the connection be gone, which leaves (3, 2)
        // alone. A single row needs no sorting.
        orphans = Collect(table->GetOrphansByConnection(), [](const DbcDefaultTemplateTableRow& row) {
            return std::tuple(row.ddt_connect_key.Value(), row.ddt_table_type_key.Value(), row.dc_name.IsNull());
        });
        EXPECT_EQ(orphans, (std::vector<std::tuple<std::int32_t, std::int32_t, bool>>{{3, 2, true}}));

        // An empty sub type matches the stored NULL here, as the missing one did in the search
        // above. This removes (1, 6).
        table->DeleteByCombination(1, 6, L"", L"U", L"X");
        // Takes (1, 5), (2, 7) and (3, 1), whatever their connection. The delete for connection 3
        // then finds (3, 2), and (2, 5) is the one row that survives both.
        table->DeleteByTemplateKey(12);
        table->DeleteByConnectionKey(3);
        EXPECT_EQ(Stored(repo), (std::vector<DefaultTemplate>{{2, 5, 10, L"C", L"F", none}}));
        table->DeleteByConnectionKey(2);
        EXPECT_TRUE(Stored(repo).empty());
    }
}

// The query gives a row for each of the three templates, locked or not, so a lock shows in the
// user columns and not in whether a row comes back.
TEST(DefaultTemplatesStand, TemplateLockedForEditByItsUser)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_dbc_connect", L"vq_tem_header", L"vq_user_adm"});
        WriteConnectionsAndTemplates(repo);
        repo.check.Execute(L"INSERT INTO " + repo.prefix + L"vq_user_adm (ua_user_key, ua_name) VALUES (3, 'alice')");
        auto join = repo.Factory().CreateIsTemplateLockedForEditJoin({});
        // Both columns become optionals so that a user key of 0 and a NULL one stay different in
        // the comparison.
        const auto holder = [](const IsTemplateLockedForEditJoinRow& row) {
            return std::tuple(row.th_user_key.ToOptional(), Rdbms::ToOptionalWString(row.ua_name));
        };
        using Holder = std::tuple<std::optional<std::int32_t>, Text>;
        EXPECT_EQ(Collect(join->GetByTemplateKey(10), holder), (std::vector<Holder>{{3, L"alice"}}));
        // User 0 has no row in the user table, yet the template must still come back, with a NULL
        // name; an inner join would lose it.
        EXPECT_EQ(Collect(join->GetByTemplateKey(11), holder), (std::vector<Holder>{{0, std::nullopt}}));
        EXPECT_EQ(Collect(join->GetByTemplateKey(12), holder), (std::vector<Holder>{{std::nullopt, std::nullopt}}));
        EXPECT_TRUE(join->GetByTemplateKey(13)->WasEmpty());
    }
}

using StoredTarget = std::vector<Text>;

// Reads one target without the class under test. A key that is not stored gives an empty list,
// which the delete checks use, so an element may be taken by index only where the row is known to
// exist.
StoredTarget StoredTargetRow(Testing::StandRepository& repo, std::int32_t key)
{
    const auto rows = repo.check.Query(
        L"SELECT dt_name, dt_connect_key, dt_database, dt_schema, dt_work_url, "
        L"dt_work_dir, dt_tgt_attributes FROM " +
        repo.prefix + L"vq_dbc_target WHERE dt_target_key = " + std::to_wstring(key));
    return rows.size() == 1 ? rows[0] : StoredTarget{};
}

// Follows three targets through insert, search, update, rename and delete. The names of the first
// and third differ only in case but sit on different connections, so the calls by name also show
// that the connection key limits them.
TEST(TargetsStand, InsertedWithTheirKeysFoundChangedAndDeleted)
{
    const Text none;
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_dbc_target", L"vq_dbc_connect", L"vq_tem_header"});
        WriteConnectionsAndTemplates(repo);
        auto table = repo.Layer().GetDbcTargetTable();

        // A column left unset is inserted as NULL; one set to an empty text is stored as the form
        // stores empty texts, which EmptyText() gives. The attributes column is here to keep the
        // two apart.
        IDbcTargetTable::OptionalColumns schemaAndAttributes;
        schemaAndAttributes.dt_schema = L"it's";
        schemaAndAttributes.dt_tgt_attributes = L"";
        IDbcTargetTable::OptionalColumns database;
        database.dt_database = L"sales";
        // The same name on two connections: each insert reads back its own key.
        const std::int32_t first = table->Insert(1, L"Tgt'1", {});
        const std::int32_t second = table->Insert(1, L"Second", schemaAndAttributes);
        const std::int32_t third = table->Insert(2, L"tgt'1", database);
        EXPECT_GT(first, 0);
        // A set of three means that no two inserts gave the same key; the rows read by these keys
        // then show that each key belongs to its own insert.
        EXPECT_EQ(std::set<std::int32_t>({first, second, third}).size(), 3u);
        EXPECT_EQ(StoredTargetRow(repo, first), (StoredTarget{L"Tgt'1", L"1", none, none, none, none, none}));
        EXPECT_EQ(StoredTargetRow(repo, second),
                  (StoredTarget{L"Second", L"1", none, L"it's", none, none, form.EmptyText()}));
        EXPECT_EQ(StoredTargetRow(repo, third), (StoredTarget{L"tgt'1", L"2", L"sales", none, none, none, none}));

        const auto key = [](const DbcTargetTableRow& row) { return row.dt_target_key.Value(); };
        EXPECT_EQ(Collect(table->GetByConnectionKeyAndName(1, L"TGT'1"), key), std::vector<std::int32_t>{first});
        auto keys = Collect(table->GetByConnectionKey(1), key);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::int32_t>{std::min(first, second), std::max(first, second)}));
        {
            auto rows = table->GetByTargetKey(second);
            const auto* row = GetOnlyRow(rows);
            // A failed ASSERT returns from the test, so a null pointer is not read below; the
            // forms still to come are then not run either.
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(Rdbms::ToWString(row->dt_schema), L"it's");
            EXPECT_TRUE(row->dt_database.IsNull());
            EXPECT_EQ(Rdbms::ToOptionalWString(row->dt_tgt_attributes), form.EmptyText());
        }

        IDbcTargetTable::OptionalColumns workFolder;
        workFolder.dt_work_dir = L"/work/o'b";
        // An update writes the columns that are set and leaves the rest: the schema stays as
        // inserted while the folder is added. With no column set, the call must change nothing.
        table->Update(second, workFolder);
        table->Update(second, {});
        EXPECT_EQ(StoredTargetRow(repo, second),
                  (StoredTarget{L"Second", L"1", none, L"it's", none, L"/work/o'b", form.EmptyText()}));

        // Only the target of that connection is renamed.
        table->Rename(1, L"TGT'1", L"Renamed");
        EXPECT_EQ(StoredTargetRow(repo, first)[0], Text(L"Renamed"));
        EXPECT_EQ(StoredTargetRow(repo, third)[0], Text(L"tgt'1"));

        // Finds the name the rename has just given, again in another case. The second target of
        // the same connection has to stay.
        table->DeleteByConnectionKeyAndName(1, L"renamed");
        EXPECT_TRUE(StoredTargetRow(repo, first).empty());
        EXPECT_FALSE(StoredTargetRow(repo, second).empty());
        // Takes what is left of connection 1, the second target; the third belongs to connection
        // 2.
        table->DeleteByConnectionKey(1);
        EXPECT_TRUE(StoredTargetRow(repo, second).empty());
        EXPECT_FALSE(StoredTargetRow(repo, third).empty());
    }
}

TEST(TargetsStand, TargetQueriesReadTheConnectionOfATarget)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_dbc_target", L"vq_dbc_connect", L"vq_tem_header"});
        WriteConnectionsAndTemplates(repo);
        // Targets 21 and 22 of "Src", 23 of "Dw", 24 of a connection that is gone.
        repo.check.Execute(L"INSERT INTO " + repo.prefix +
                           L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (21, 1, 'zeta'), "
                           L"(22, 1, 'alpha'), (23, 2, 'main'), (24, 77, 'lost')");
        // The argument is a database type to leave out, and 0 leaves out none: 2 drops the targets
        // of Src, 4 the one of Dw. Target 24 is in no list because its connection 77 does not
        // exist.
        auto external = repo.Layer().GetGetExternalTargetsJoin();
        const auto targetAndType = [](const GetExternalTargetsJoinRow& row) {
            return std::pair(row.dt_target_key.Value(), row.dc_db_type_ind.Value());
        };
        using Target = std::pair<std::int32_t, std::int32_t>;
        // By connection name, then target name.
        EXPECT_EQ(Collect(external->GetExternalTargets(0), targetAndType),
                  (std::vector<Target>{{23, 4}, {22, 2}, {21, 2}}));
        EXPECT_EQ(Collect(external->GetExternalTargets(2), targetAndType), (std::vector<Target>{{23, 4}}));
        EXPECT_EQ(Collect(external->GetExternalTargets(4), targetAndType), (std::vector<Target>{{22, 2}, {21, 2}}));

        auto connection = repo.Layer().GetGetConnectionDbTypeFromTargetKeyJoin();
        const auto keyAndType = [](const GetConnectionDbTypeFromTargetKeyJoinRow& row) {
            return std::pair(row.dc_obj_key.Value(), row.dc_db_type_ind.Value());
        };
        EXPECT_EQ(Collect(connection->GetByTargetKey(23), keyAndType), (std::vector<Target>{{2, 4}}));
        EXPECT_EQ(Collect(connection->GetByTargetKey(21), keyAndType), (std::vector<Target>{{1, 2}}));
        // Target 24 exists but its connection does not, and target 25 does not exist at all. Both
        // give no row, so the result does not tell which of the two is absent.
        EXPECT_TRUE(connection->GetByTargetKey(24)->WasEmpty());
        EXPECT_TRUE(connection->GetByTargetKey(25)->WasEmpty());
    }
}

}  // namespace
}  // namespace Orvalin::Dao
