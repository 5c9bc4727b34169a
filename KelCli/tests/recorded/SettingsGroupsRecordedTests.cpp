// The option groups kept in the repository's settings rows (privacy,
// check-out, scheduler, metadata versioning, other) on a recorded repository:
// the statement each group saves with in every RDBMS form, and a whole model
// loaded from stored values and saved back in model order, or stopped at the
// check-out group while an object is checked out.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "KelCli/tests/recorded/RecordedOptions.h"
#include "KelOptions/Groups/CheckInCheckOutOptions.h"
#include "KelOptions/Groups/MetadataVersioningOptions.h"
#include "KelOptions/Groups/OtherOptions.h"
#include "KelOptions/Groups/SchedulerOptions.h"
#include "KelOptions/OptionsContext.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;
using RecordedTesting::AnswerLoadRows;
using RecordedTesting::FixedCheckOuts;
using RecordedTesting::Layers;

// The column list of the read that comes before a change of meta_flags. The order is part of the
// expected statement, so a change in the columns read for the row has to be repeated here.
const std::wstring SettingsRowColumns =
    L"meta_name, meta_type_code, meta_type_desc, meta_tables, meta_database, meta_dss_schema, meta_satellite_ind, "
    L"meta_parent_schema, meta_version_table_delete, meta_version_table_create, meta_version_script_delete, "
    L"meta_version_script_save, meta_version_proc_delete, meta_version_proc_compile, meta_version_connect_delete, "
    L"meta_version_connect_save, meta_version_template_save, meta_version_index_delete, meta_icon_set, "
    L"meta_flags, meta_wizard_set_key, meta_version_template_delete";

// Builds the groups directly from settings, without a model, saves them through one options layer
// and compares the complete log. Reads therefore count as much as updates, and so does their
// order.
TEST(SettingsGroupsSql, EachGroupSavesWithItsUpdateInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Other items of meta_flags stay as they are, quotes and all.
        r.AnswerNamed<Dao::MetaTableRow>(L"SELECT meta_name", {{{L"meta_flags", L"~LK1;it's~CON-N-12CO;x"}}});
        Layers layers(r);
        // The querier is handed to the context by address, so it is declared first and outlives
        // the context.
        FixedCheckOuts querier;
        InternalOptionsContext context;
        // The context is filled before the groups that take it are built, and it carries the RDBMS
        // type of the form under test.
        context.Fill({L"Maker", L"dbo", L"", form.rdbmsType, 2}, &querier, nullptr, [](const std::wstring&) {});

        Dao::IMetaTable::VersioningSettings versioning;
        // One flag is set in each of three different pairs, table, script and template, so a
        // mix-up of save and delete or of two neighbouring columns would show in the expected
        // update.
        versioning.tableDelete = versioning.scriptSave = versioning.templateDelete = true;
        MetadataVersioningOptions(versioning).SaveToRepository(layers.options);
        // The retention period of 2 years and 6 months is stored in months, 2 * 12 + 6 = 30, and
        // the two true flags become Y, which gives the item ~COY-Y-30CO.
        CheckInCheckOutOptions(context, Dao::IMetaTable::CheckOutSettings{true, true, 2, 6})
            .SaveToRepository(layers.options);
        Dao::MetaTableRow authenticated;
        authenticated.meta_satellite_ind = Dao::TextColumn(L"A");
        SchedulerOptions(context, authenticated).SaveToRepository(layers.options);
        // A row without the indicator is saved as an empty string and not skipped, so turning the
        // option off overwrites an earlier A.
        SchedulerOptions(context, Dao::MetaTableRow{}).SaveToRepository(layers.options);
        Dao::TableAttributesTableRow attributes;
        // The lower-case y is read as set and written back as Y.
        attributes.ta_ind_4 = Dao::TextColumn(L"y");
        OtherOptions(attributes).SaveToRepository(layers.options);

        // The $ stands for the table prefix of the form. Only the check-out group reads before it
        // writes: meta_flags is shared with other items, so the current text is fetched, the one
        // item ~CON-N-12CO is replaced, and ~LK1;it's and x are put back with the quote doubled.
        const std::vector<std::wstring> expected{
            r.Sql(L"UPDATE $vq_meta SET\nmeta_version_table_create = 'N', meta_version_table_delete = 'Y', "
                  L"meta_version_script_save = 'Y', meta_version_script_delete = 'N', meta_version_proc_compile = 'N', "
                  L"meta_version_proc_delete = 'N', meta_version_connect_save = 'N', meta_version_connect_delete = "
                  L"'N', meta_version_template_save = 'N', meta_version_template_delete = 'Y', "
                  L"meta_version_index_delete = 'N'"),
            r.Sql(L"SELECT " + SettingsRowColumns + L"\nFROM $vq_meta"),
            r.Sql(L"UPDATE $vq_meta SET meta_flags = '~LK1;it''s~COY-Y-30CO;x'"),
            r.Sql(L"UPDATE $vq_meta\nSET meta_satellite_ind = 'A'"),
            r.Sql(L"UPDATE $vq_meta\nSET meta_satellite_ind = ''"),
            r.Sql(L"UPDATE $vq_table_attributes SET\n    ta_ind_4 = 'Y'\nWHERE ta_obj_key = 0 AND ta_type = 'M'"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

// What each changing statement of a save belongs to; statements of other
// groups are left out.
std::vector<std::string> SavedGroups(const std::vector<std::wstring>& statements, std::vector<std::wstring>& own)
{
    // Each group is listed with the prefixes dbo and Scott, the two forms this is used with. The
    // line breaks matter, as several groups update vq_meta and differ only in where SET stands and
    // in the first column. No entry is the beginning of another, so a statement is given one group
    // at most.
    const std::pair<const wchar_t*, const char*> starts[] = {
        {L"UPDATE dbo.vq_meta\nSET meta_name", "identification"},
        {L"UPDATE Scott.vq_meta\nSET meta_name", "identification"},
        {L"INSERT INTO dbo.vq_meta_admin", "privacy"},
        {L"INSERT INTO Scott.vq_meta_admin", "privacy"},
        {L"UPDATE dbo.vq_meta SET meta_flags", "check-out"},
        {L"UPDATE Scott.vq_meta SET meta_flags", "check-out"},
        {L"UPDATE Scott.vq_meta\nSET meta_satellite_ind", "scheduler"},
        {L"UPDATE dbo.vq_meta\nSET meta_satellite_ind", "scheduler"},
        {L"UPDATE dbo.vq_meta SET\nmeta_version", "versioning"},
        {L"UPDATE Scott.vq_meta SET\nmeta_version", "versioning"},
        {L"UPDATE dbo.vq_table_attributes SET\n    ta_ind_4 = ", "other"},
        {L"UPDATE Scott.vq_table_attributes SET\n    ta_ind_4 = ", "other"},
    };
    std::vector<std::string> groups;
    for (const std::wstring& statement : statements) {
        for (const auto& [start, group] : starts) {
            if (statement.starts_with(start)) {
                groups.push_back(group);
                // The full text is kept only for the groups this file is about; identification and
                // privacy just take their place in the order. Statements are added to own without
                // clearing it, so callers pass an empty list.
                if (groups.back() != "identification" && groups.back() != "privacy")
                    own.push_back(statement);
            }
        }
    }
    return groups;
}

// Takes stored values through a load, the model's option texts and a save, so both directions of
// each conversion are checked on the same data.
TEST(SettingsGroupsSql, StoredValuesLoadAndSaveBackInModelOrder)
{
    // These two forms differ in the save: the scheduler group writes its update for Oracle but not
    // for SQL Server.
    const Dao::Testing::RdbmsForm* forms[] = {&Dao::Testing::SqlServerForm, &Dao::Testing::OracleForm};
    for (const Dao::Testing::RdbmsForm* form : forms) {
        SCOPED_TRACE(form->name);
        RecordedFactory r(*form);
        AnswerLoadRows(r, true, true,
                       {{L"meta_version_index_delete", L"y"},
                        {L"meta_version_table_create", L"1"},
                        {L"meta_satellite_ind", L"A"},
                        {L"meta_flags", L"~COY-N-18CO;"}},
                       {{L"ta_ind_4", L"y"}, {L"ta_ind_7", L"Y"}});
        Layers layers(r);
        FixedCheckOuts querier;
        std::atomic<bool> cancel{false};
        InternalOptionsContext context;
        LoadOptionsFromRepository(context, {L"Maker", L"dbo", L"", form->rdbmsType, 2}, layers.options, querier, cancel,
                                  [](const std::wstring&) {});
        std::map<std::wstring, std::wstring> values;
        // Options are looked up by their full path. An option without a value is entered as
        // "(none)", and a path that is not in the model reads as an empty string, so a renamed
        // option fails its check too.
        for (const IterateAndSearchEntry& entry : context.Model()->IterateAndSearchContainer())
            values[entry.path] = entry.option->GetCurrentValueTextUnchecked().value_or(L"(none)");
        // The flags are true for y in either case but not for other texts: the stored y gives true
        // here, while the stored 1 of the table option below gives false.
        EXPECT_EQ(values[L"Metadata Versioning/Metadata Versioning/Auto-Version before Index Delete"], L"true");
        EXPECT_EQ(values[L"Metadata Versioning/Metadata Versioning/Auto-Version before Table Alter/Create"], L"false");
        // The scheduler option is loaded from the A in both forms, although only one of them saves
        // it again.
        EXPECT_EQ(values[L"Scheduler/General/Scheduler Logon Uses Authenticated User"], L"true");
        EXPECT_EQ(values[L"Check-Out and Check-In/Check out/Enabled"], L"true");
        // The 18 months in ~COY-N-18CO are split into whole years and the rest: 18 / 12 = 1 and 18
        // % 12 = 6.
        EXPECT_EQ(values[L"Check-Out and Check-In/Retention Period/Years"], L"1");
        EXPECT_EQ(values[L"Check-Out and Check-In/Retention Period/Months"], L"6");
        EXPECT_EQ(values[L"Other/Diagrams/Remove Diagram Shadow"], L"true");
        EXPECT_EQ(values[L"Repository Privacy Settings/Username and Password Settings/Meta Login Method"], L"Any");
        EXPECT_EQ(values[L"Repository Privacy Settings/Extract User Password Settings/Mask Extract User Password"],
                  L"true");

        // Drops the statements of the load, so that what follows comes from the save alone.
        r.sql.ClearLog();
        context.Model()->SaveToRepository(layers.options);
        std::vector<std::wstring> own;
        const bool oracle = form->rdbmsType == 5;
        // Privacy stands here twice because its save sends two inserts into vq_meta_admin.
        std::vector<std::string> expectedGroups{"identification", "privacy", "privacy", "check-out"};
        if (oracle)
            expectedGroups.push_back("scheduler");
        expectedGroups.insert(expectedGroups.end(), {"versioning", "other"});
        EXPECT_EQ(SavedGroups(r.sql.Statements(), own), expectedGroups);
        // The check-out item comes back unchanged, as 1 year and 6 months are joined to 18 months
        // again.
        std::vector<std::wstring> expectedOwn{r.Sql(L"UPDATE $vq_meta SET meta_flags = '~COY-N-18CO;'")};
        if (oracle)
            expectedOwn.push_back(r.Sql(L"UPDATE $vq_meta\nSET meta_satellite_ind = 'A'"));
        // Saving writes each flag as Y or N whatever was stored: the y of the index column returns
        // as Y, and the 1 of the table-create column, which was read as false, returns as N.
        expectedOwn.push_back(
            r.Sql(L"UPDATE $vq_meta SET\nmeta_version_table_create = 'N', meta_version_table_delete = 'N', "
                  L"meta_version_script_save = 'N', meta_version_script_delete = 'N', meta_version_proc_compile = "
                  L"'N', meta_version_proc_delete = 'N', meta_version_connect_save = 'N', "
                  L"meta_version_connect_delete = 'N', meta_version_template_save = 'N', "
                  L"meta_version_template_delete = 'N', meta_version_index_delete = 'Y'"));
        expectedOwn.push_back(
            r.Sql(L"UPDATE $vq_table_attributes SET\n    ta_ind_4 = 'Y'\nWHERE ta_obj_key = 0 AND ta_type = 'M'"));
        EXPECT_EQ(own, expectedOwn);
    }
}

// The groups before the check-out group are saved; from the check-out group
// on nothing is.
TEST(SettingsGroupsSql, ACheckedOutObjectStopsTheSaveAtTheCheckOutGroup)
{
    RecordedFactory r(Dao::Testing::SqlServerForm);
    // Check-out is turned off in the stored item, yet the save must still be refused, because what
    // counts is the checked-out object reported by the querier.
    AnswerLoadRows(r, true, true, {{L"meta_flags", L"~CON-N-12CO;"}});
    Layers layers(r);
    FixedCheckOuts querier(true);
    std::atomic<bool> cancel{false};
    InternalOptionsContext context;
    LoadOptionsFromRepository(context, {L"Maker", L"dbo", L"", 2, 2}, layers.options, querier, cancel,
                              [](const std::wstring&) {});
    r.sql.ClearLog();
    // The whole model is saved in one call. The error leaves that call at the check-out group, so
    // the later groups get no turn, while the statements of the earlier ones have already been
    // sent.
    EXPECT_EQ(ErrorOf([&] { context.Model()->SaveToRepository(layers.options); }),
              "Access to option is forbidden by \"Item Checked Out\"");
    std::vector<std::wstring> own;
    EXPECT_EQ(SavedGroups(r.sql.Statements(), own), (std::vector<std::string>{"identification", "privacy", "privacy"}));
    // SavedGroups passes over statements it does not know, so the log is searched once more for
    // any update that touches meta_flags. Only updates are looked at, since a read of the settings
    // row names that column as well.
    for (const std::wstring& statement : r.sql.Statements()) {
        if (statement.starts_with(L"UPDATE")) {
            EXPECT_EQ(statement.find(L"meta_flags"), std::wstring::npos) << Utf16ToUtf8(statement);
        }
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions
