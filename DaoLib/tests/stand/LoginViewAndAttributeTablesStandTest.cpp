// User logins, application objects, the runner settings row, view
// definitions and replications, and the object and column attribute tables
// written and read back on the stand in each RDBMS form.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Admin/ApplicationObjectTable.h"
#include "DaoLib/Admin/ScriptProcRunnerTable.h"
#include "DaoLib/Admin/UserLoginTable.h"
#include "DaoLib/Attributes/ColumnAttributesTable.h"
#include "DaoLib/Attributes/ObjectAttributesTable.h"
#include "DaoLib/Attributes/ObjectAttributesVTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Objects/ViewReplTable.h"
#include "DaoLib/Objects/ViewTabTable.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Orvalin::Testing::ErrorOf;
using Rdbms::ToWString;
using Testing::Collect;
using Testing::StandForm;
using Testing::StandRepository;

TEST(LoginTablesStand, LoginsTakeTheUsersLastLoginTime)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_user_login", L"vq_user_adm"});
        const std::wstring& p = repository.prefix;
        // Teradata finds the new login again by a login time not before now.
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_user_adm (ua_user_key, ua_name, ua_last_login) VALUES "
                                 L"(7, 'ann', '2099-01-02 03:04:05'), (8, 'bob', '2020-05-06 07:08:09')");
        auto logins = repository.Factory().CreateUserLoginTable({});
        EXPECT_TRUE(logins->SelectAll()->WasEmpty());

        const std::int32_t key = logins->Insert(7, L"dbo", L"O'Neil", L"host's", L"");
        EXPECT_GT(key, 0);
        const std::int32_t earlier = logins->Insert(8, L"sa", L"bob", L"h", L"00:11");
        if (form.teradata)
            EXPECT_EQ(earlier, -1);
        else
            EXPECT_GT(earlier, key);

        using Login = std::tuple<std::int32_t, std::wstring, std::wstring, std::wstring, std::wstring>;
        auto rows = Collect(logins->SelectAll(), [](const UserLoginTableRow& row) {
            return Login{row.ul_user_key.Value(), Testing::Text(row.ul_login_ts.Value()), ToWString(row.ul_os_user),
                         ToWString(row.ul_host_name), ToWString(row.ul_mac_address)};
        });
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<Login>{{7, L"2099-01-02 03:04:05", L"O'Neil", L"host's", L""},
                                            {8, L"2020-05-06 07:08:09", L"bob", L"h", L"00:11"}}));
        EXPECT_EQ(repository.check.Scalar(L"SELECT ul_user_key FROM " + p + L"vq_user_login WHERE ul_login_key = " +
                                          std::to_wstring(key)),
                  L"7");
    }
}

TEST(LoginTablesStand, ApplicationObjectsInOneStatement)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_app_obj"});
        auto objects = repository.Factory().CreateApplicationObjectTable({});
        objects->InsertAll({});
        ApplicationObjectTableRow bare;
        bare.ao_app_key.Set(6);
        objects->InsertAll({MakeApplicationObjectTableRow(5, L"Dim'Customer", L"Add"),
                            MakeApplicationObjectTableRow(5, L"Stage Customer", L"Replace"), bare});
        const auto rows = repository.check.Query(L"SELECT ao_app_key, ao_object, ao_action FROM " + repository.prefix +
                                                 L"vq_app_obj ORDER BY ao_app_key, ao_object");
        EXPECT_EQ(rows, (std::vector<Stand::Row>{{L"5", L"Dim'Customer", L"Add"},
                                                 {L"5", L"Stage Customer", L"Replace"},
                                                 {L"6", form.EmptyText(), form.EmptyText()}}));
    }
}

TEST(LoginTablesStand, RunnerSettingsReplaceTheirRowOnly)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_table_attributes"});
        const std::wstring& p = repository.prefix;
        // Attributes of other types and objects are not the runner's.
        repository.check.Execute(
            L"INSERT INTO " + p +
            L"vq_table_attributes (ta_obj_key, ta_type, ta_val_1) VALUES (0, 'T', 1), (5, 'R', 2)");
        auto runner = repository.Factory().CreateScriptProcRunnerTable({});
        const ScriptProcRunnerTableRow none = runner->Select();
        for (int i = 0; i < 12; ++i) {
            EXPECT_TRUE(none.ta_val[i].IsNull());
            EXPECT_TRUE(none.ta_text[i].IsNull());
        }

        ScriptProcRunnerTableRow settings;
        settings.ta_val[2].Set(7);
        settings.ta_text[2] = TextColumn(L"abc");
        settings.ta_text[5] = TextColumn(L"it's");
        settings.ta_val[11].Set(-4);
        runner->Save(settings);
        settings.ta_val[2].Set(8);
        runner->Save(settings);
        const ScriptProcRunnerTableRow stored = runner->Select();
        EXPECT_EQ(stored.ta_val[2].Value(), 8);
        EXPECT_EQ(ToWString(stored.ta_text[2]), L"abc");
        EXPECT_EQ(ToWString(stored.ta_text[5]), L"it's");
        EXPECT_TRUE(stored.ta_val[5].IsNull());
        EXPECT_EQ(stored.ta_val[11].Value(), -4);
        EXPECT_TRUE(stored.ta_text[11].IsNull());
        EXPECT_EQ(repository.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_table_attributes"), L"3");

        // No slot with both a value and a text: the stored row goes.
        ScriptProcRunnerTableRow valuesOnly;
        valuesOnly.ta_val[0].Set(1);
        runner->Save(valuesOnly);
        EXPECT_TRUE(runner->Select().ta_val[2].IsNull());
        EXPECT_EQ(repository.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_table_attributes"), L"2");
    }
}

TEST(ViewTablesStand, DefinitionsAndReplicationsOfAView)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_view_tab", L"vq_view_repl"});
        const std::wstring& p = repository.prefix;
        repository.check.Execute(L"INSERT INTO " + p +
                                 L"vq_view_tab (vt_obj_key, vt_table_name, vt_description, vt_created) VALUES "
                                 L"(40, 'customer_v', 'Customers'' view', '2026-03-04 05:06:07')");
        for (const wchar_t* values : {L"40, 1, 'customer_v1', 100", L"40, 2, 'customer_v2', 101",
                                      L"40, 3, 'customer_v3', 102", L"41, 4, 'other_v', 100"}) {
            repository.check.Execute(L"INSERT INTO " + p +
                                     L"vq_view_repl (vr_obj_key, vr_repl_key, vr_view_name, vr_target_key) VALUES (" +
                                     values + L")");
        }
        auto views = repository.Factory().CreateViewTabTable({});
        const auto view = ZeroOrOneRow(views->GetByObjectKey(40));
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(ToWString(view->vt_table_name), L"customer_v");
        EXPECT_EQ(ToWString(view->vt_description), L"Customers' view");
        EXPECT_EQ(Testing::Text(view->vt_created.Value()), L"2026-03-04 05:06:07");
        EXPECT_TRUE(view->vt_updated.IsNull());
        EXPECT_TRUE(views->GetByObjectKey(41)->WasEmpty());

        auto replications = repository.Factory().CreateViewReplTable({});
        const auto replicationKey = [](const ViewReplTableRow& row) { return row.vr_repl_key.Value(); };
        auto keys = Collect(replications->GetByObjectKey(40), replicationKey);
        std::sort(keys.begin(), keys.end());
        ASSERT_EQ(keys, (std::vector<std::int32_t>{1, 2, 3}));
        for (const std::int32_t key : keys) {
            const auto replication = ZeroOrOneRow(replications->GetByReplicationKey(key));
            ASSERT_TRUE(replication.has_value());
            EXPECT_EQ(ToWString(replication->vr_view_name), L"customer_v" + std::to_wstring(key));
            EXPECT_EQ(replication->vr_target_key.Value(), 99 + key);
        }
        EXPECT_TRUE(replications->GetByReplicationKey(5)->WasEmpty());
    }
}

TEST(AttributeTablesStand, ObjectAndColumnAttributes)
{
    const std::wstring longJson = L"[\"" + std::wstring(40000 - 4, L'x') + L"\"]";
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_object_attributes", L"vq_column_attributes"});
        auto objects = repository.Factory().CreateObjectAttributesTable({});
        EXPECT_TRUE(objects->GetAll()->WasEmpty());
        objects->Insert(9, L"Load's", L"{\"a\": \"it's\"}");
        objects->Insert(3, L"Wide", longJson);

        const auto found = objects->GetByKeyAndType(9, L"LOAD'S");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(ToWString(found->oat_att_type), L"Load's");
        EXPECT_EQ(ToWString(found->oat_att_values_json), L"{\"a\": \"it's\"}");
        EXPECT_EQ(ToWString(objects->GetByKeyAndType(3, L"wide")->oat_att_values_json), longJson);
        EXPECT_FALSE(objects->GetByKeyAndType(9, L"Wide").has_value());
        EXPECT_EQ(
            Collect(objects->GetAll(), [](const ObjectAttributesTableRow& row) { return row.oat_obj_key.Value(); }),
            (std::vector<std::int32_t>{3, 9}));

        // Changes compare the type exactly.
        objects->Update(9, L"LOAD'S", L"{}");
        EXPECT_EQ(ToWString(objects->GetByKeyAndType(9, L"Load's")->oat_att_values_json), L"{\"a\": \"it's\"}");
        objects->Update(9, L"Load's", L"{'b': 1}");
        EXPECT_EQ(ToWString(objects->GetByKeyAndType(9, L"Load's")->oat_att_values_json), L"{'b': 1}");
        objects->Insert(9, L"LOAD'S", L"{}");
        EXPECT_EQ(ErrorOf([&] { objects->GetByKeyAndType(9, L"load's"); }),
                  "The metadata contains more rows than we expected to find. Try validating the metadata.\n"
                  "(RowSet had more than one row)");
        objects->Delete(9, L"LOAD'S");
        objects->Delete(3, L"Wide");
        EXPECT_EQ(
            Collect(objects->GetAll(), [](const ObjectAttributesTableRow& row) { return ToWString(row.oat_att_type); }),
            std::vector<std::wstring>{L"Load's"});

        auto columns = repository.Factory().CreateColumnAttributesTable({});
        columns->Insert(9, 2, L"Load's", L"{\"c\": \"o'k\"}");
        columns->Insert(9, 1, L"Load's", longJson);
        columns->Insert(4, 1, L"Load's", L"[]");
        const auto column = columns->GetByKeysAndType(9, 2, L"load'S");
        ASSERT_TRUE(column.has_value());
        EXPECT_EQ(ToWString(column->ca_att_values_json), L"{\"c\": \"o'k\"}");
        EXPECT_EQ(ToWString(columns->GetByKeysAndType(9, 1, L"Load's")->ca_att_values_json), longJson);
        EXPECT_FALSE(columns->GetByKeysAndType(9, 3, L"Load's").has_value());
        EXPECT_EQ(Collect(columns->GetAll(), [](const ColumnAttributesTableRow& row) { return row.ca_obj_key.Value(); })
                      .front(),
                  4);
        columns->Update(9, 2, L"Load's", L"{\"c\": 1}");
        columns->Update(9, 1, L"LOAD'S", L"{}");
        EXPECT_EQ(ToWString(columns->GetByKeysAndType(9, 2, L"Load's")->ca_att_values_json), L"{\"c\": 1}");
        EXPECT_EQ(ToWString(columns->GetByKeysAndType(9, 1, L"Load's")->ca_att_values_json), longJson);
        columns->Delete(9, 1, L"Load's");
        columns->Delete(9, 2, L"LOAD'S");
        EXPECT_FALSE(columns->GetByKeysAndType(9, 1, L"Load's").has_value());
        EXPECT_TRUE(columns->GetByKeysAndType(9, 2, L"Load's").has_value());
    }
}

// Texts with quotes are written escaped: the statement stays the one the
// caller meant.
TEST(AttributeTablesStand, VersionedObjectAttributes)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        StandRepository repository(form, {L"vq_object_attributes_v"});
        const std::wstring& p = repository.prefix;
        for (const wchar_t* values :
             {L"1, 9, 'Load''s', '{}'", L"2, 9, 'Load''s', '{}'", L"3, 9, 'Load''s', '{}'", L"1, 9, 'Other', '[1]'"}) {
            repository.check.Execute(L"INSERT INTO " + p +
                                     L"vq_object_attributes_v (oat_version_no, oat_obj_key, oat_att_type, "
                                     L"oat_att_values_json) VALUES (" +
                                     values + L")");
        }
        auto versions = repository.Factory().CreateObjectAttributesVTable({});
        const auto version = [](const ObjectAttributesVTableRow& row) { return row.oat_version_no.Value(); };
        auto numbers = Collect(versions->GetByKeyAndType(9, L"Load's"), version);
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_TRUE(versions->GetByKeyAndType(9, L"LOAD'S")->WasEmpty());

        EXPECT_TRUE(versions->Update(9, 4, L"Load's", L"{\"it's\": 1}"));
        EXPECT_FALSE(versions->Update(9, 4, L"Load' OR 'a' = 'a", L"{}"));
        const auto rows = repository.check.Query(L"SELECT oat_version_no, oat_att_values_json FROM " + p +
                                                 L"vq_object_attributes_v WHERE oat_att_type = 'Load''s'");
        EXPECT_EQ(rows, (std::vector<Stand::Row>(3, Stand::Row{L"4", L"{\"it's\": 1}"})));
        EXPECT_EQ(repository.check.Scalar(L"SELECT oat_att_values_json FROM " + p +
                                          L"vq_object_attributes_v WHERE oat_att_type = 'Other'"),
                  L"[1]");

        EXPECT_TRUE(versions->Delete(9, L"Load's"));
        EXPECT_FALSE(versions->Delete(9, L"Load's"));
        EXPECT_FALSE(versions->Delete(9, L"x' OR oat_obj_key = 9 OR 'a' = 'b"));
        EXPECT_EQ(repository.check.Scalar(L"SELECT COUNT(*) FROM " + p + L"vq_object_attributes_v"), L"1");
    }
}

}  // namespace
}  // namespace Orvalin::Dao
