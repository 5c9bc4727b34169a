// The connections, extended property scopes, repository settings,
// administration settings, users and installed applications written and read
// back on the stand, in each RDBMS form, through the data-access layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "DaoLib/Admin/AppTable.h"
#include "DaoLib/Admin/MetaAdminTable.h"
#include "DaoLib/Admin/MetaTable.h"
#include "DaoLib/Admin/UserAdmTable.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/ExtendedProperties/ExtPropScopeTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/tests/stand/StandForms.h"

namespace Orvalin::Dao {
namespace {

using Testing::StandForm;

// Rows are written through the table interfaces and read back from a real database, once for each
// stand form. A test names the tables it needs to a StandRepository, takes the table object from
// its layer and works on it in sequence, so later checks rely on rows that earlier steps left
// behind. Values with quotes, searches in another case and keys that match nothing are mixed in
// throughout. This helper turns a connection row set into its names so that results can be
// compared as lists.
std::vector<std::wstring> Names(const IDbcConnectTable::RowSet& rows)
{
    std::vector<std::wstring> names;
    // Reading moves the row set to its end, so a result can be listed only once. An empty result
    // gives an empty list.
    for (; !rows->AtEnd(); rows->MoveNext())
        names.push_back(Rdbms::ToWString(rows->Current().dc_name));
    return names;
}

// Four connections with different columns set are searched, changed, copied, renamed and deleted.
// The order of the steps matters: the version copy must follow the update, and the last count
// expects one row fewer than was inserted.
TEST(AdminTablesStand, ConnectionsRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        // The second table is needed as the target of CopyToVersion.
        Testing::StandRepository repo(form, {L"vq_dbc_connect", L"vq_dbc_connect_v"});
        auto table = repo.Layer().GetDbcConnectTable();

        // Columns that are not set here stay NULL in the new row, as the check of dc_method shows.
        IDbcConnectTable::OptionalColumns warehouse;
        warehouse.dc_type = L"D";
        warehouse.dc_db_type_ind = 3;
        warehouse.dc_attributes = L"Check;DataWarehouse;";
        warehouse.dc_wizard_set_key = 9;
        warehouse.dc_doc_16 = L"it's the last";
        warehouse.dc_authentication = L"Kerberos";
        IDbcConnectTable::OptionalColumns odbc;
        odbc.dc_type = L"O";
        odbc.dc_db_type_ind = 3;
        IDbcConnectTable::OptionalColumns remote;
        remote.dc_type = L"U";
        table->Insert(101, L"O'Hare Src", warehouse);
        table->Insert(102, L"Other", odbc);
        table->Insert(103, L"Ftp", remote);
        // A row with just key and name is valid. It turns up in SelectAll and by key, but in none
        // of the searches by type.
        table->Insert(104, L"Bare", {});

        {
            // The name is found whatever its case, and the row gives back the spelling it was
            // stored with.
            auto rows = table->SelectByName(L"o'HARE src");
            ASSERT_FALSE(rows->AtEnd());
            const auto& row = rows->Current();
            EXPECT_EQ(row.dc_obj_key.Value(), 101);
            EXPECT_EQ(Rdbms::ToWString(row.dc_name), L"O'Hare Src");
            EXPECT_EQ(Rdbms::ToWString(row.dc_type), L"D");
            EXPECT_EQ(row.dc_db_type_ind.Value(), 3);
            EXPECT_EQ(row.dc_wizard_set_key.Value(), 9);
            EXPECT_EQ(Rdbms::ToWString(row.dc_doc_16), L"it's the last");
            EXPECT_EQ(Rdbms::ToWString(row.dc_authentication), L"Kerberos");
            EXPECT_TRUE(row.dc_method.IsNull());
            // A second step must reach the end, which proves that the search matched one row only.
            rows->MoveNext();
            EXPECT_TRUE(rows->AtEnd());
        }
        EXPECT_EQ(Names(table->SelectByKey(104)), std::vector<std::wstring>{L"Bare"});
        EXPECT_EQ(Names(table->SelectAll()).size(), 4u);
        // This method promises no order, so the names are sorted before the comparison. The
        // ordered variant below is compared as it comes.
        auto byTypes = Names(table->SelectByTypes({L"O", L"D"}));
        std::sort(byTypes.begin(), byTypes.end());
        EXPECT_EQ(byTypes, (std::vector<std::wstring>{L"O'Hare Src", L"Other"}));
        // An empty type list finds nothing; it does not mean that the filter is dropped.
        EXPECT_TRUE(table->SelectByTypes({})->WasEmpty());
        EXPECT_EQ(Names(table->SelectByTypesOrderByName({L"U", L"O", L"D"})),
                  (std::vector<std::wstring>{L"Ftp", L"O'Hare Src", L"Other"}));
        EXPECT_TRUE(table->SelectByTypesOrderByName({})->WasEmpty());
        // A lone quote is handled as a type value that no row has, and the statement remains
        // valid.
        EXPECT_TRUE(table->SelectByTypesOrderByName({L"'"})->WasEmpty());
        // Rows 101 and 102 both have database type 3, so it takes the name to single out one of
        // them.
        EXPECT_EQ(Names(table->SelectByNameAndDbType(L"OTHER", 3)), std::vector<std::wstring>{L"Other"});
        EXPECT_TRUE(table->SelectByNameAndDbType(L"Other", 4)->WasEmpty());
        // Ftp was inserted without a database type, and such a row is not found under 0.
        EXPECT_TRUE(table->SelectByNameAndDbType(L"ftp", 0)->WasEmpty());
        EXPECT_EQ(Names(table->SelectByWizardSetKey(9)), std::vector<std::wstring>{L"O'Hare Src"});
        // The count agrees with the search above, and a key that no row uses counts as 0.
        EXPECT_EQ(table->CountByWizardSetKey(9), 1);
        EXPECT_EQ(table->CountByWizardSetKey(77), 0);
        EXPECT_EQ(Names(table->SelectDataWarehouse()), std::vector<std::wstring>{L"O'Hare Src"});

        // An update writes the given columns only.
        IDbcConnectTable::OptionalColumns change;
        change.dc_method = L"m'x";
        change.dc_db_type_ind = 4;
        table->Update(101, change);
        // An update with no column set is accepted and leaves the row alone: the method and type
        // from the call before are still there.
        table->Update(101, {});
        {
            auto rows = table->SelectByKey(101);
            ASSERT_FALSE(rows->AtEnd());
            EXPECT_EQ(Rdbms::ToWString(rows->Current().dc_method), L"m'x");
            EXPECT_EQ(rows->Current().dc_db_type_ind.Value(), 4);
            EXPECT_EQ(Rdbms::ToWString(rows->Current().dc_type), L"D");
        }

        // The version copy holds the row as it was, under its number.
        table->CopyToVersion(1, 101);
        // Copying a key that does not exist adds nothing, so the version table ends up with one
        // row and not two.
        table->CopyToVersion(2, 999);
        // The version table is read with a direct query, because the interface is used here only
        // to write it. The values arrive as text, so version 1 is compared as a string. The method
        // is m'x because the update ran before the copy.
        const auto versions =
            repo.check.Query(L"SELECT dc_version_no, dc_obj_key, dc_name, dc_method, dc_doc_16 FROM " + repo.prefix +
                             L"vq_dbc_connect_v");
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(versions[0], (Stand::Row{L"1", L"101", L"O'Hare Src", L"m'x", L"it's the last"}));

        // The old name is matched without regard to case, while the new one is stored exactly as
        // given.
        table->Rename(L"O'HARE SRC", L"Renamed'");
        EXPECT_EQ(Names(table->SelectByName(L"RENAMED'")), std::vector<std::wstring>{L"Renamed'"});
        EXPECT_TRUE(table->SelectByName(L"O'Hare Src")->WasEmpty());

        // The result tells whether a row was changed. The first call clears row 101, so the second
        // finds no row with key 9 and returns false.
        EXPECT_TRUE(table->ClearWizardSetKey(9));
        EXPECT_FALSE(table->ClearWizardSetKey(9));
        EXPECT_EQ(table->CountByWizardSetKey(9), 0);

        // Delete goes by key and takes one row of the four, leaving three.
        table->Delete(101);
        EXPECT_TRUE(table->SelectByKey(101)->WasEmpty());
        EXPECT_EQ(Names(table->SelectAll()).size(), 3u);
    }
}

// Checks how unset scope fields are stored and how Insert treats identifiers that are already
// there.
TEST(AdminTablesStand, ExtendedPropertyScopesRoundTrip)
{
    using Scope = IExtPropScopeTable::Scope;
    // SelectAll is not relied on for order. The list is taken by value, so sorting it leaves the
    // caller's list alone.
    const auto sorted = [](std::vector<Scope> scopes) {
        std::sort(scopes.begin(), scopes.end(),
                  [](const Scope& a, const Scope& b) { return a.identifier < b.identifier; });
        return scopes;
    };
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_ext_prop_scope"});
        auto table = repo.Layer().GetExtPropScopeTable();
        EXPECT_TRUE(table->SelectAll().empty());
        // A scope lists identifier, connection type, object type, database type and mark. An
        // object or database type of 0 means unset and reads back as -1, so {2, 0, 5, 0} returns
        // as {2, 0, 5, -1}. An unset connection type stays 0.
        table->Insert({{1, L'D', 0, 0, false}, {2, 0, 5, 0, false}, {3, 0, 0, 7, false}});
        // A stored identifier is kept as it is; -1 is written as itself.
        table->Insert({{1, L'W', 9, 9, false}, {4, L'\'', -1, -1, false}});
        // Five scopes were passed in but four are stored: the second identifier 1 is skipped, and
        // the new one in the same list still goes in.
        const auto scopes = sorted(table->SelectAll());
        ASSERT_EQ(scopes.size(), 4u);
        const Scope expected[] = {
            {1, L'D', -1, -1, false}, {2, 0, 5, -1, false}, {3, 0, -1, 7, false}, {4, L'\'', -1, -1, false}};
        // The fields are compared one by one, so a failure names both the scope's index and the
        // field.
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(scopes[i].identifier, expected[i].identifier);
            EXPECT_EQ(scopes[i].connectionType, expected[i].connectionType);
            EXPECT_EQ(scopes[i].objectType, expected[i].objectType);
            EXPECT_EQ(scopes[i].databaseType, expected[i].databaseType);
            EXPECT_FALSE(scopes[i].marked);
        }
    }
}

// Works on the single settings row: first missing, then inserted, then changed by several methods
// that must each leave the others' columns as they are.
TEST(AdminTablesStand, RepositorySettingsRoundTrip)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_meta"});
        auto table = repo.Layer().GetMetaTable();
        // Without a settings row both reads return no value, which a caller can tell apart from
        // settings that are switched off.
        EXPECT_FALSE(table->ReadCheckOutSettings().has_value());
        EXPECT_FALSE(table->ReadVersioningSettings().has_value());

        IMetaTable::InsertValues row;
        row.meta_name = L"Repo's";
        row.meta_type_code = L"W";
        row.meta_type_desc = L"Warehouse";
        row.meta_database = L"DW";
        row.meta_dss_schema = L"dss";
        row.meta_satellite_ind = L"";
        row.meta_version_table_delete = L"Y";
        // The lower-case y counts as yes, as the tableCreate check below shows.
        row.meta_version_table_create = L"y";
        row.meta_version_script_delete = L"N";
        row.meta_version_script_save = L"Y";
        row.meta_version_proc_delete = L"N";
        row.meta_version_proc_compile = L"N";
        row.meta_version_connect_delete = L"N";
        row.meta_version_connect_save = L"Y";
        row.meta_version_template_save = L"N";
        row.meta_version_index_delete = L"Y";
        row.meta_icon_set = 2;
        // The settings sit in a list of items ended by semicolons. In the check-out item the first
        // Y is the enabled flag, the second the mandatory reason, and 12 the period in months,
        // which reads back as 1 year and 0 months.
        row.meta_flags = L"X;~COY-Y-12CO;Z;";
        row.meta_version_template_delete = L"N";
        table->Insert(row);

        const auto checkOut = table->ReadCheckOutSettings();
        ASSERT_TRUE(checkOut.has_value());
        EXPECT_TRUE(checkOut->enabled);
        EXPECT_TRUE(checkOut->mandatoryReason);
        EXPECT_EQ(checkOut->years, 1u);
        EXPECT_EQ(checkOut->months, 0u);

        // Only the check-out item changes; the other items stay.
        table->WriteCheckOutSettings({false, true, 2, 3});
        const auto stored = ZeroOrOneRow(table->SelectAll());
        ASSERT_TRUE(stored.has_value());
        // The period is written in months again: 2 years and 3 months give 2 * 12 + 3 = 27. The
        // item is replaced where it stands, so X and Z keep their places around it.
        EXPECT_EQ(Rdbms::ToWString(stored->meta_flags), L"X;~CON-Y-27CO;Z;");
        const auto written = table->ReadCheckOutSettings();
        ASSERT_TRUE(written.has_value());
        EXPECT_FALSE(written->enabled);
        EXPECT_EQ(written->years, 2u);
        EXPECT_EQ(written->months, 3u);

        auto versioning = table->ReadVersioningSettings();
        ASSERT_TRUE(versioning.has_value());
        EXPECT_TRUE(versioning->tableDelete);
        EXPECT_TRUE(versioning->tableCreate);
        EXPECT_FALSE(versioning->scriptDelete);
        EXPECT_TRUE(versioning->scriptSave);
        EXPECT_TRUE(versioning->connectSave);
        EXPECT_TRUE(versioning->indexDelete);
        EXPECT_FALSE(versioning->templateDelete);
        // The write takes the whole set of settings. Changing the copy just read, and not a new
        // one, is what carries the untouched ones such as tableCreate through.
        versioning->tableDelete = false;
        versioning->templateDelete = true;
        versioning->procCompile = true;
        table->WriteVersioningSettings(*versioning);
        const auto rewritten = table->ReadVersioningSettings();
        ASSERT_TRUE(rewritten.has_value());
        EXPECT_FALSE(rewritten->tableDelete);
        EXPECT_TRUE(rewritten->templateDelete);
        EXPECT_TRUE(rewritten->procCompile);
        EXPECT_TRUE(rewritten->tableCreate);

        table->SetSchedulerAuthenticatedUser(true);
        // The type code is stored in upper case, x as X. Only the columns passed in change, so the
        // type description and icon set keep the values from the insert.
        table->UpdateIdentification(L"New'Name", L'x', L"dss'2");
        auto after = ZeroOrOneRow(table->SelectAll());
        ASSERT_TRUE(after.has_value());
        // The scheduler switch is kept in this column: on is stored as A, and switching it off
        // makes the column read as empty text.
        EXPECT_EQ(Rdbms::ToWString(after->meta_satellite_ind), L"A");
        EXPECT_EQ(Rdbms::ToWString(after->meta_name), L"New'Name");
        EXPECT_EQ(Rdbms::ToWString(after->meta_type_code), L"X");
        EXPECT_EQ(Rdbms::ToWString(after->meta_dss_schema), L"dss'2");
        EXPECT_EQ(Rdbms::ToWString(after->meta_type_desc), L"Warehouse");
        EXPECT_EQ(after->meta_icon_set.Value(), 2);

        table->SetSchedulerAuthenticatedUser(false);
        // A missing type code leaves the stored X in place, while the name is always given and
        // replaced.
        table->UpdateIdentification(L"Plain", std::nullopt, std::nullopt);
        after = ZeroOrOneRow(table->SelectAll());
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(Rdbms::ToWString(after->meta_satellite_ind), L"");
        EXPECT_EQ(Rdbms::ToWString(after->meta_name), L"Plain");
        EXPECT_EQ(Rdbms::ToWString(after->meta_type_code), L"X");
    }
}

TEST(AdminTablesStand, AdministrationSettingsRoundTrip)
{
    // These arrays live outside the loop over the forms, so changes made for one form would reach
    // the next unless they are put back.
    IMetaAdminTable::Texts texts;
    IMetaAdminTable::Indicators indicators;
    IMetaAdminTable::Values values;
    for (std::size_t i = 0; i < 12; ++i) {
        // Index i belongs to the column numbered i + 1. Index 0 gives text '1, N and -5, and index
        // 11 gives text '12, Y and 6.
        texts[i] = L"text '" + std::to_wstring(i + 1);
        indicators[i] = i % 2 ? L"Y" : L"N";
        values[i] = static_cast<std::int32_t>(i) - 5;
    }
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_meta_admin"});
        auto table = repo.Layer().GetMetaAdminTable();
        table->Insert(L"C", texts, indicators, values);
        // Empty arguments still make a complete row, whose texts read as empty and whose values
        // read as 0.
        table->Insert(L"E", {}, {}, {});
        {
            const auto row = ZeroOrOneRow(table->SelectByType(L"c"));
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(Rdbms::ToWString(row->ma_type), L"C");
            EXPECT_EQ(Rdbms::ToWString(row->ma_text_1), L"text '1");
            EXPECT_EQ(Rdbms::ToWString(row->ma_text_12), L"text '12");
            EXPECT_EQ(Rdbms::ToWString(row->ma_ind_2), L"Y");
            EXPECT_EQ(row->ma_val_1.Value(), -5);
            EXPECT_EQ(row->ma_val_12.Value(), 6);
        }
        texts[2] = L"changed";
        values[11] = 99;
        // An update replaces the whole set of twelve texts, indicators and values, so the arrays
        // carry the unchanged entries along. The type is matched without regard to case.
        table->UpdateByType(L"c", texts, indicators, values);
        // No row has type Z, and the call passes without an error.
        table->UpdateByType(L"Z", texts, indicators, values);
        {
            const auto row = ZeroOrOneRow(table->SelectByType(L"C"));
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(Rdbms::ToWString(row->ma_text_3), L"changed");
            EXPECT_EQ(row->ma_val_12.Value(), 99);
        }
        table->DeleteByType(L"c");
        EXPECT_TRUE(table->SelectByType(L"C")->WasEmpty());
        // The delete removed type C alone; the row of type E is still found.
        const auto other = ZeroOrOneRow(table->SelectByType(L"e"));
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(Rdbms::ToWString(other->ma_text_1), L"");
        EXPECT_EQ(other->ma_val_6.Value(), 0);
        // Puts the two changed entries back to what the first loop gave them, as the next form
        // again expects ma_val_12 to be 6.
        texts[2] = L"text '3";
        values[11] = 6;
    }
}

// Each RDBMS form makes the key its own way and tells it back.
TEST(AdminTablesStand, UsersRoundTripWithTheirKeys)
{
    // The parts of the time differ from one another, so two of them exchanged on the way would
    // show up in the checks.
    const SQL_TIMESTAMP_STRUCT login = Testing::At(2024, 3, 5, 7, 8, 9);
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_user_adm"});
        auto table = repo.Layer().GetUserAdmTable();
        // Insert returns the key of the new row. The later steps use the returned keys, as their
        // values may differ between forms.
        const std::int32_t first = table->Insert(L"O'Neil", L"O'N", L"8.6.1.0");
        const std::int32_t second = table->Insert(L"Ann", L"AB", L"8.6.1.0");
        EXPECT_GT(first, 0);
        EXPECT_GT(second, 0);
        EXPECT_NE(first, second);

        {
            const auto row = ZeroOrOneRow(table->SelectByName(L"o'neil"));
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(row->ua_user_key.Value(), first);
            EXPECT_EQ(Rdbms::ToWString(row->ua_initials), L"O'N");
            EXPECT_EQ(Rdbms::ToWString(row->ua_version), L"8.6.1.0");
            // Insert fills in the last login by itself, without an argument for it, and leaves the
            // settings NULL.
            EXPECT_FALSE(row->ua_last_login.IsNull());
            EXPECT_TRUE(row->ua_settings.IsNull());
        }
        {
            const auto row = ZeroOrOneRow(table->SelectByKey(second));
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(Rdbms::ToWString(row->ua_name), L"Ann");
        }
        // Keys without a user, such as 999, are left out of the result without an error. Found and
        // expected pairs are both sorted, by key first, because the keys' order is not fixed in
        // advance.
        auto names = table->SelectNamesByKeys({first, second, 999});
        std::sort(names.begin(), names.end());
        auto expected = std::vector<std::pair<std::int32_t, std::wstring>>{{first, L"O'Neil"}, {second, L"Ann"}};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_TRUE(table->SelectNamesByKeys({}).empty());

        // The result tells whether a user of that name was found; the name may differ in case. An
        // unknown name returns false.
        EXPECT_TRUE(table->UpdateByName(L"O'NEIL", L"XY", L"9.0", login));
        EXPECT_FALSE(table->UpdateByName(L"nobody", L"XY", L"9.0", login));
        const auto row = ZeroOrOneRow(table->SelectByKey(first));
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(Rdbms::ToWString(row->ua_initials), L"XY");
        EXPECT_EQ(Rdbms::ToWString(row->ua_version), L"9.0");
        const auto stamp = row->ua_last_login.Value();
        EXPECT_EQ(stamp.year, 2024);
        EXPECT_EQ(stamp.day, 5);
        EXPECT_EQ(stamp.hour, 7);
        EXPECT_EQ(stamp.second, 9);
    }
}

// Two applications that share a name and version but have different identifiers get keys of their
// own. One of them is then updated by its key.
TEST(AdminTablesStand, InstalledApplicationsRoundTripWithTheirKeys)
{
    for (const StandForm& form : Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Testing::StandRepository repo(form, {L"vq_app"});
        auto table = repo.Layer().GetAppTable();
        const std::int32_t first = table->Insert(L"ID'1", L"1.0", L"App", L"It's an app", L"Partial Install");
        const std::int32_t second = table->Insert(L"ID2", L"1.0", L"App", L"", L"Partial Install");
        EXPECT_GT(first, 0);
        EXPECT_NE(first, second);
        // The maximum-plus-one forms start at 1.
        if (form.dsn != Stand::kSqlServerDsn) {
            // In an empty table there is no maximum to add to, so the first key has to come out as
            // 1 and the second as 1 + 1 = 2. The SQL Server form is held only to a positive first
            // key and a different second one.
            EXPECT_EQ(first, 1);
            EXPECT_EQ(second, 2);
        }
        {
            const auto row = ZeroOrOneRow(table->SelectByKey(first));
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(Rdbms::ToWString(row->ap_identifier), L"ID'1");
            EXPECT_EQ(Rdbms::ToWString(row->ap_description), L"It's an app");
            EXPECT_EQ(Rdbms::ToWString(row->ap_status), L"Partial Install");
            // The installation time is set by Insert itself, while the counts stay NULL until the
            // first status update.
            EXPECT_FALSE(row->ap_installed.IsNull());
            EXPECT_TRUE(row->ap_add_count.IsNull());
        }
        // The six counts are, in order, add, replace, create, alter, compile and delete. Different
        // numbers reveal two columns that were exchanged, and -6 shows that the sign is kept.
        EXPECT_TRUE(table->UpdateStatusAndCounts(first, L"Install'd", 1, 2, 3, 4, 5, -6));
        // A key without a row changes nothing and is reported as false.
        EXPECT_FALSE(table->UpdateStatusAndCounts(999, L"", 0, 0, 0, 0, 0, 0));
        const auto row = ZeroOrOneRow(table->SelectByKey(first));
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(Rdbms::ToWString(row->ap_status), L"Install'd");
        EXPECT_EQ(row->ap_add_count.Value(), 1);
        EXPECT_EQ(row->ap_replace_count.Value(), 2);
        EXPECT_EQ(row->ap_create_count.Value(), 3);
        EXPECT_EQ(row->ap_alter_count.Value(), 4);
        EXPECT_EQ(row->ap_compile_count.Value(), 5);
        EXPECT_EQ(row->ap_delete_count.Value(), -6);
        // The status update leaves the user key alone, so it is still NULL as after the insert.
        EXPECT_TRUE(row->ap_user_key.IsNull());
        EXPECT_TRUE(ZeroOrOneRow(table->SelectByKey(second)).has_value());
    }
}

}  // namespace
}  // namespace Orvalin::Dao
