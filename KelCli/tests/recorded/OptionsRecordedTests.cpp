// The repository side of the options on a recorded repository in each RDBMS
// form: the privacy settings rows read and written, the identification row
// saved, the fixed order of a load's reads, the generated code statistics
// row, and options files read with their version check.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/MetaAdminTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Load/DisabledLoadTypeMappingsTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"
#include "KelCli/tests/recorded/RecordedOptions.h"
#include "KelObjectType/GenSpec.h"
#include "KelOptions/ForwardingDataAccessLayer.h"
#include "KelOptions/Groups/AvailableLoadTypesOptions.h"
#include "KelOptions/Groups/CodeGenerationOptions.h"
#include "KelOptions/Groups/RepositoryIdentificationOptions.h"
#include "KelOptions/OptionGroupHelpers.h"
#include "KelOptions/OptionsContext.h"
#include "KelOptions/OptionsModel.h"
#include "KelOptions/PrivacySettings.h"

namespace Orvalin::KelOptions {
namespace {

using Dao::Testing::ErrorOf;
using Dao::Testing::RecordedFactory;

// One ma_type plus twelve texts, twelve indicators and twelve values make 37 columns. The SELECT
// reads them and the INSERT fills them in this same order, so the VALUES list expected below has
// to hold 37 values too.
const std::wstring MetaAdminColumns =
    L"ma_type, ma_text_1, ma_text_2, ma_text_3, ma_text_4, ma_text_5, ma_text_6, ma_text_7, ma_text_8, ma_text_9, "
    L"ma_text_10, ma_text_11, ma_text_12, ma_ind_1, ma_ind_2, ma_ind_3, ma_ind_4, ma_ind_5, ma_ind_6, ma_ind_7, "
    L"ma_ind_8, ma_ind_9, ma_ind_10, ma_ind_11, ma_ind_12, ma_val_1, ma_val_2, ma_val_3, ma_val_4, ma_val_5, "
    L"ma_val_6, ma_val_7, ma_val_8, ma_val_9, ma_val_10, ma_val_11, ma_val_12";

// The whole exception text, compared exactly. It is expected wherever a lookup that allows at most
// one row finds two: reading row "E", writing it, and reading the generated code statistics row.
constexpr const char* MoreRows =
    "The metadata contains more rows than we expected to find. Try validating the metadata.\n"
    "(RowSet had more than one row)";

using RecordedTesting::AnswerLoadRows;
using RecordedTesting::Layers;
using NoCheckOuts = RecordedTesting::FixedCheckOuts;

// WriteRepositoryPrivacySettings looks each row up before writing it, so the recorded answers
// decide between UPDATE and INSERT. Row "C" is answered with one row and row "E" with none, which
// takes both paths in a single call.
TEST(PrivacySettingsSql, AnExistingRowIsUpdatedAndAMissingOneInsertedInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The stored type is a small "c" on purpose: both sides of the comparison go through
        // UPPER, and the expected UPDATE leaves ma_type itself alone.
        r.AnswerNamed<Dao::MetaAdminTableRow>(L"UPPER('C')", {{{L"ma_type", L"c"}}});
        r.Answer<Dao::MetaAdminTableRow>(L"UPPER('E')", {});
        Layers layers(r);

        RepositoryPrivacySettings settings;
        // Both parts are optional and have to be emplaced before they can be filled. The eight
        // masks end up in ma_ind_1 to ma_ind_8 as Y or N.
        settings.maskingAndEditing.emplace().maskInput = {true, false, true, false, false, false, false, true};
        settings.maskingAndEditing->editingDisabled = {0, 1, 0, 0, 0, 0, 1, 0};
        // This part belongs to row "E": the eight encrypt flags go to ma_val_1 to ma_val_8, the
        // login method to ma_val_11 and the exclude flag to ma_val_12, hence the ending "0, 0, 4,
        // 1" in the INSERT.
        settings.encryptionAndLogin.emplace().encrypt = {1, 1, 0, 0, 0, 0, 0, 1};
        settings.encryptionAndLogin->loginMethod = 4;
        settings.encryptionAndLogin->excludeUserDetails = 1;
        WriteRepositoryPrivacySettings(settings, *layers.options.GetMetaAdminTable());

        const std::wstring selectC =
            r.Sql(L"SELECT " + MetaAdminColumns + L"\nFROM $vq_meta_admin\nWHERE UPPER(ma_type) = UPPER('C')");
        const std::wstring selectE =
            r.Sql(L"SELECT " + MetaAdminColumns + L"\nFROM $vq_meta_admin\nWHERE UPPER(ma_type) = UPPER('E')");
        // The UPDATE sets all 36 columns after ma_type, the unused ones too, so the expected text
        // is built in loops. Texts are written as empty strings, never left out.
        std::wstring updateC = L"UPDATE $vq_meta_admin SET\n";
        for (int n = 1; n <= 12; ++n)
            updateC += L"ma_text_" + std::to_wstring(n) + L" = '',\n";
        // Eight masks are given but there are twelve indicator columns; the last four are written
        // as empty strings, not as N.
        const wchar_t* masks[] = {L"Y", L"N", L"Y", L"N", L"N", L"N", L"N", L"Y", L"", L"", L"", L""};
        for (int n = 1; n <= 12; ++n)
            updateC += L"ma_ind_" + std::to_wstring(n) + L" = '" + masks[n - 1] + L"',\n";
        // Unlike the indicators, the four value columns without a setting are written as 0.
        const int editing[] = {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
        for (int n = 1; n <= 12; ++n)
            updateC +=
                L"ma_val_" + std::to_wstring(n) + L" = " + std::to_wstring(editing[n - 1]) + (n < 12 ? L",\n" : L"\n");
        updateC += L"WHERE UPPER(ma_type) = UPPER('C')";
        // Order counts here: each row's SELECT comes directly before its own write, and row "C" is
        // finished before row "E" is looked up.
        const std::vector<std::wstring> expected{
            selectC,
            r.Sql(updateC),
            selectE,
            r.Sql(L"INSERT INTO $vq_meta_admin (" + MetaAdminColumns +
                  L") VALUES ('E', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', "
                  L"'', '', '', 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 4, 1)"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);

        // A record without parts writes nothing.
        r.sql.ClearLog();
        // The whole log is checked, not only the changes, so an absent part must not even cause
        // its lookup.
        WriteRepositoryPrivacySettings({}, *layers.options.GetMetaAdminTable());
        EXPECT_TRUE(r.sql.Statements().empty());
    }
}

// The values of the two rows and what reading makes of them.
TEST(PrivacySettingsSql, WhatReadingMakesOfTheStoredValues)
{
    using Values = std::map<std::wstring, std::optional<std::wstring>>;
    // The rows to store for "C" and "E", and the outcome: either the values read, in the notation
    // below, or the text of the exception.
    struct Case {
        const char* name;
        std::vector<Values> c, e;
        std::string expected;
    };
    // "masks/editing/encrypt/login/exclude", a part absent as "-".
    const Case cases[] = {
        {"no rows", {}, {}, "-/-/-/-/-"},
        {"a small y masks, other texts do not",
         {{{L"ma_ind_1", L"y"}, {L"ma_ind_2", L"Y"}, {L"ma_ind_3", L"1"}, {L"ma_ind_4", L" "}}},
         {},
         "YYNNNNNN/00000000/-/-/-"},
        {"any value but 0 and NULL is 1",
         {{{L"ma_val_3", L"7"}, {L"ma_val_4", L"-1"}, {L"ma_val_5", L"0"}}},
         {{{L"ma_val_1", L"2"}, {L"ma_val_8", L"-5"}, {L"ma_val_12", L"9"}}},
         "NNNNNNNN/00110000/10000001/0/1"},
        {"login method 4", {}, {{{L"ma_val_11", L"4"}}}, "-/-/00000000/4/0"},
        {"login method 5 reads as 0", {}, {{{L"ma_val_11", L"5"}}}, "-/-/00000000/0/0"},
        {"login method -1 reads as 0", {}, {{{L"ma_val_11", L"-1"}}}, "-/-/00000000/0/0"},
        {"two E rows", {}, {{{L"ma_val_1", L"1"}}, {{L"ma_val_1", L"1"}}}, MoreRows},
    };
    // For example, ma_val_3 = 7, ma_val_4 = -1 and ma_val_5 = 0 give the editing part 00110000,
    // where the columns not named in the row also read as 0. A login method of 4 is kept, while 5
    // and -1 fall back to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedFactory r(Dao::Testing::SqlServerForm);
        r.AnswerNamed<Dao::MetaAdminTableRow>(L"UPPER('C')", c.c);
        r.AnswerNamed<Dao::MetaAdminTableRow>(L"UPPER('E')", c.e);
        Layers layers(r);
        // Declared outside the lambda so that the text built there can still be compared after
        // ErrorOf returns.
        std::string read;
        const std::string error = ErrorOf([&] {
            const RepositoryPrivacySettings settings =
                ReadRepositoryPrivacySettings(*layers.options.GetMetaAdminTable());
            if (const auto& part = settings.maskingAndEditing) {
                for (const bool mask : part->maskInput)
                    read += mask ? "Y" : "N";
                read += "/";
                for (const int value : part->editingDisabled)
                    read += std::to_string(value);
                read += "/";
            } else {
                // An absent first part stands for two fields, masks and editing, so that the login
                // fields keep their places in the text.
                read += "-/-/";
            }
            if (const auto& part = settings.encryptionAndLogin) {
                for (const int value : part->encrypt)
                    read += std::to_string(value);
                read += "/" + std::to_string(part->loginMethod) + "/" + std::to_string(part->excludeUserDetails);
            } else {
                read += "-/-/-";
            }
        });
        // ErrorOf answers "no error" when nothing was thrown; only then is the built text the
        // outcome, otherwise the message is.
        EXPECT_EQ(error == "no error" ? read : error, c.expected);
    }

    // Writing fails with the same text once row "C" is written.
    RecordedFactory r(Dao::Testing::SqlServerForm);
    r.Answer<Dao::MetaAdminTableRow>(L"UPPER('C')", {});
    // Two rows without any named values are enough, because the failure depends on the number of
    // rows and not on what they hold.
    r.AnswerNamed<Dao::MetaAdminTableRow>(L"UPPER('E')", {{}, {}});
    Layers layers(r);
    RepositoryPrivacySettings both;
    both.maskingAndEditing.emplace();
    both.encryptionAndLogin.emplace();
    EXPECT_EQ(ErrorOf([&] { WriteRepositoryPrivacySettings(both, *layers.options.GetMetaAdminTable()); }), MoreRows);
    // The three statements are the SELECT and INSERT of row "C" and the SELECT of row "E". The
    // failure comes before anything is written for "E".
    ASSERT_EQ(r.sql.Statements().size(), 3u);
    // The first 32 characters reach just into the column list, enough to tell the table and the
    // kind of statement without repeating all the columns.
    EXPECT_EQ(r.sql.Statements()[1].substr(0, 32), L"INSERT INTO dbo.vq_meta_admin (m");
}

// The group is built from a row made here, not from the stored one, so the saved values can only
// come from the group. The SELECT names every column listed below, while the UPDATE sets just the
// name, the type code and the schema.
TEST(RepositoryIdentificationSql, SavingUpdatesTheRowInEachForm)
{
    const std::wstring metaColumns =
        L"meta_name, meta_type_code, meta_type_desc, meta_tables, meta_database, meta_dss_schema, meta_satellite_ind, "
        L"meta_parent_schema, meta_version_table_delete, meta_version_table_create, meta_version_script_delete, "
        L"meta_version_script_save, meta_version_proc_delete, meta_version_proc_compile, meta_version_connect_delete, "
        L"meta_version_connect_save, meta_version_template_save, meta_version_index_delete, meta_icon_set, "
        L"meta_flags, meta_wizard_set_key, meta_version_template_delete";
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // The stored name and type code differ from those saved below, so an UPDATE built from the
        // stored row would show up in the comparison.
        r.AnswerNamed<Dao::MetaTableRow>(L"SELECT meta_name", {{{L"meta_name", L"Old"}, {L"meta_type_code", L"D"}}});
        Layers layers(r);
        InternalOptionsContext context;
        context.Fill({L"Maker", L"dbo", L"", form.rdbmsType, 2}, nullptr, nullptr, [](const std::wstring&) {});
        Dao::MetaTableRow row;
        // Quotes are doubled in the SQL text: O'Brien's becomes 'O''Brien''s' and dw'x becomes
        // 'dw''x'. The type code is also wrapped in UPPER by the statement itself.
        row.meta_name = Dao::TextColumn(L"O'Brien's");
        row.meta_type_code = Dao::TextColumn(L"T");
        row.meta_dss_schema = Dao::TextColumn(L"dw'x");
        RepositoryIdentificationOptions group(context, row);
        group.SaveToRepository(layers.options);
        const std::vector<std::wstring> expected{
            r.Sql(L"SELECT " + metaColumns + L"\nFROM $vq_meta"),
            r.Sql(L"UPDATE $vq_meta\nSET meta_name = 'O''Brien''s', meta_type_code = UPPER('T'), "
                  L"meta_dss_schema = 'dw''x'"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }

    // With no vq_meta row, saving does not insert one. It throws after the lookup, which leaves
    // that single SELECT in the log.
    RecordedFactory r(Dao::Testing::OracleForm);
    r.Answer<Dao::MetaTableRow>(L"SELECT meta_name", {});
    Layers layers(r);
    InternalOptionsContext context;
    context.Fill({}, nullptr, nullptr, [](const std::wstring&) {});
    const RepositoryIdentificationOptions group(context, Dao::MetaTableRow{});
    EXPECT_EQ(ErrorOf([&] { group.SaveToRepository(layers.options); }),
              "The Repository Identification options were not found in the Metadata Repository");
    EXPECT_EQ(r.sql.Statements().size(), 1u) << "nothing written";
}

TEST(GeneratedCodeStatisticsSql, NoneOneOrTooManyRows)
{
    // The rows are given by position here: the object key first, then the type. The expected text
    // is "none", the key and type read, or the exception's message.
    struct Case {
        std::vector<std::vector<std::optional<std::wstring>>> rows;
        std::string expected;
    };
    for (const Case& c :
         {Case{{}, "none"}, Case{{{L"-1", L"G"}}, "-1 G"}, Case{{{L"-1", L"G"}, {L"-1", L"G"}}, MoreRows}}) {
        RecordedFactory r(Dao::Testing::TeradataForm);
        r.Answer<Dao::TableAttributesTableRow>(L"vq_table_attributes", c.rows);
        Layers layers(r);
        std::string read;
        const std::string error = ErrorOf([&] {
            // The result tests as false when there is no row, which is not an error for this
            // reader; a second row is.
            const auto row = ReadGeneratedCodeStatisticsRow(layers.options);
            read = row ? std::to_string(row->ta_obj_key.Value()) + " " + Utf16ToUtf8(Rdbms::ToWString(row->ta_type))
                       : "none";
        });
        EXPECT_EQ(error == "no error" ? read : error, c.expected);
        // Checked for all three cases, the failing one included. Searching for the FROM and WHERE
        // part leaves the column list open, while the ending semicolon and the DW prefix belong to
        // the Teradata form used here.
        EXPECT_NE(r.sql.Statements().at(0).find(L"\nFROM DW.vq_table_attributes\nWHERE ta_obj_key = -1 AND "
                                                L"ta_type = 'G';"),
                  std::wstring::npos);
    }
}

// The table each statement reads, in order.
std::vector<std::wstring> TablesRead(const std::vector<std::wstring>& statements)
{
    std::vector<std::wstring> tables;
    for (const std::wstring& statement : statements) {
        // The prefix is that of the SQL Server form, so this helper suits only logs recorded in
        // that form. Statements without it are passed over, and only the first match in each
        // counts.
        const std::size_t from = statement.find(L"FROM dbo.");
        if (from == std::wstring::npos)
            continue;
        // Nine is the length of "FROM dbo.", so the name starts right after it. From "FROM
        // dbo.vq_meta\nWHERE" this takes "vq_meta"; a name that ends the statement is taken to the
        // end.
        const std::size_t start = from + 9;
        tables.push_back(statement.substr(start, statement.find_first_of(L" \n;", start) - start));
    }
    return tables;
}

TEST(OptionsLoadSql, ReadsInItsFixedOrderAndNeedsItsRows)
{
    {
        // All required rows are answered here, so this block follows a load that succeeds; the
        // loop further down takes away one condition at a time.
        RecordedFactory r(Dao::Testing::SqlServerForm);
        AnswerLoadRows(r);
        Layers layers(r);
        NoCheckOuts querier;
        std::atomic<bool> cancel{false};
        std::vector<std::wstring> progress;
        InternalOptionsContext context;
        LoadOptionsFromRepository(context, {L"Maker", L"dbo", L"Software\\Maker\\Product", 2, 2}, layers.options,
                                  querier, cancel, [&](const std::wstring& text) { progress.push_back(text); });
        ASSERT_NE(context.Model(), nullptr);
        // The groups read their own rows after these.
        const std::vector<std::wstring> read = TablesRead(r.sql.Statements());
        // Repeated names are separate reads, so this pins how often a table is read as well as the
        // order. A read added to or moved within the load has to be reflected here.
        const std::vector<std::wstring> loadReads{
            L"vq_meta_admin", L"vq_meta_admin", L"vq_obj_type",   L"vq_meta_names",
            L"vq_meta",       L"vq_meta",       L"vq_meta_names", L"vq_table_attributes"};
        // This must stop the test when there are fewer than eight reads, since the range built on
        // the next line would otherwise run past the end.
        ASSERT_GE(read.size(), loadReads.size());
        EXPECT_EQ(std::vector<std::wstring>(read.begin(), read.begin() + loadReads.size()), loadReads);
        EXPECT_EQ(progress.front(), L"Loading RepositoryIdentification options from metadata");

        // The text is in capitals while the names are not, so the search ignores case by default.
        // Only option names are searched, and each result gives its full path through category and
        // group.
        FindOptions request;
        request.text = L"REPOSITORY";
        request.searchNames = true;
        const auto found = context.Find(request);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].path, L"Repository Identification/Repository/Repository Name");
        EXPECT_EQ(found[1].path, L"Repository Identification/Repository/Repository Type");
        // With mode 1 a text with an unclosed bracket makes Find throw instead of returning
        // nothing. Just the fact of an error is checked, not its wording.
        request.mode = 1;
        request.text = L"[unbalanced";
        EXPECT_NE(ErrorOf([&] { context.Find(request); }), "no error");
    }
    // Which of the two required rows exist, and whether the load is cancelled. Each case breaks
    // one condition only, so the message can be traced to it.
    struct Case {
        bool identification, generalAttributes, cancelled;
        const char* expected;
    };
    for (const Case c :
         {Case{false, true, false, "The Repository Identification options were not found in the Metadata Repository"},
          Case{true, false, false, "The general purpose metadata attributes were not found in the Metadata Repository"},
          Case{true, true, true, "Operation has been cancelled"}}) {
        SCOPED_TRACE(c.expected);
        RecordedFactory r(Dao::Testing::SqlServerForm);
        AnswerLoadRows(r, c.identification, c.generalAttributes);
        Layers layers(r);
        NoCheckOuts querier;
        // The flag is set before the load starts, so the cancelled case does not depend on timing.
        std::atomic<bool> cancel{c.cancelled};
        InternalOptionsContext context;
        EXPECT_EQ(ErrorOf([&] {
                      LoadOptionsFromRepository(context, {}, layers.options, querier, cancel,
                                                [](const std::wstring&) {});
                  }),
                  c.expected);
        // The context receives a model only from a completed load; after a failure or a
        // cancellation it still has none.
        EXPECT_EQ(context.Model(), nullptr);
    }
}

// The statements that change rows, in order.
std::vector<std::wstring> Changes(const std::vector<std::wstring>& statements)
{
    // Whatever does not begin with SELECT counts as a change, so a statement of an unforeseen kind
    // turns up in the comparison instead of being dropped.
    std::vector<std::wstring> changes;
    for (const std::wstring& statement : statements)
        if (!statement.starts_with(L"SELECT"))
            changes.push_back(statement);
    return changes;
}

// Saving the Code Generation and Available Load Types groups as loaded: the
// general settings' columns, each type's specification over its stored one,
// the statistics row and the switched-off load types replaced.
TEST(CodeGenerationSql, SavesEachSettingsRowInEachForm)
{
    for (const auto& form : Dao::Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        // Inserts report one changed row. No rule here gives the updates one, which is why the
        // expected list has an INSERT after the UPDATE for both the dimension's specification and
        // the statistics row.
        r.sql.When(L"INSERT").RowCount(1);
        // The dimension's stored specification has a build type and a
        // version that no option shows.
        r.AnswerNamed<Dao::TableAttributesTableRow>(
            L"ta_obj_key = -6 AND",
            {{{L"ta_text_1", L"Version:07000~;sbtype:Merge~;sansijoin~;Update~;Update_Hint:x~;"}}});
        // Only two of the statistics values are stored. Saving must keep them, with the quotes
        // doubled, and write 1000 for the value columns not given.
        r.AnswerNamed<Dao::TableAttributesTableRow>(L"ta_obj_key = -1 AND",
                                                    {{{L"ta_text_2", L"stats 'stage'"}, {L"ta_val_2", L"5"}}});
        r.Answer<Dao::DisabledLoadTypeMappingsTableRow>(L"WHERE ta_type = 'Y'",
                                                        {{L"2", L"4", L"-1", L"7"}, {L"12", L"1", L"-1", L"1"}});
        // The catch-all for other reads comes after the specific answers, so that it does not take
        // the statements meant for them.
        r.Answer<Dao::TableAttributesTableRow>(L"SELECT", {});
        Layers layers(r);
        InternalOptionsContext context;
        context.Fill({L"Maker", L"dbo", L"", form.rdbmsType, 2}, nullptr, nullptr, [](const std::wstring&) {});

        // Just two columns are filled. The others in the expected UPDATE, such as '<EOS>' and the
        // Y and N indicators, are what the group puts in place of missing values.
        Dao::TableAttributesTableRow general;
        general.ta_text_1 = Dao::TextColumn(L"SSIS 2016");
        general.ta_text_4 = Dao::TextColumn(L"64");
        const CodeGenerationOptions codeGeneration(context, layers.options, general,
                                                   *layers.options.GetDisabledLoadTypeMappingsTable());
        const AvailableLoadTypesOptions loadTypes(context, layers.options);
        // Building the two groups has already read from the repository; clearing the log here
        // leaves only what saving sends.
        r.sql.ClearLog();
        codeGeneration.SaveToRepository(layers.options);
        loadTypes.SaveToRepository(layers.options);

        // The Teradata form saves two more general settings, ta_text_2 and ta_ind_6, so the
        // expected UPDATE is put together from parts.
        const bool teradata = form.rdbmsType == 4;
        std::vector<std::wstring> expected{
            L"UPDATE $vq_table_attributes SET\n    ta_text_1 = 'SSIS 2016', \n" +
            std::wstring(teradata ? L"    ta_text_2 = 'FastLoad', \n" : L"") +
            L"    ta_text_3 = '<EOS>', \n    ta_text_4 = '64', \n    ta_ind_1 = 'Y', \n    ta_ind_2 = 'N'" +
            (teradata ? L", \n    ta_ind_6 = 'N'" : L"") + L"\nWHERE ta_obj_key = 0 AND ta_type = 'M'"};
        // Each type's specification is stored under its negated key, so 5 becomes ta_obj_key = -5.
        // The order of the keys is the order of the statements.
        for (const std::int32_t key : {5, 6, 7, 26, 27, 28, 29, 30, 31, 32}) {
            // Key 6 has a stored specification, and saving merges into it: Version and sbtype stay
            // where they were, Update_Hint keeps its x, and the missing Select_Hint, Insert_Hint
            // and Merge_Hint are added. The other keys have nothing stored, so their text is
            // simply the default format.
            const std::wstring spec =
                key == 6
                    ? L"Version:07000~;sbtype:Merge~;sansijoin~;Select_Hint:~;Update~;Update_Hint:x~;Insert_Hint:" +
                          KelObjectType::GenSpec(6, form.rdbmsType).InsertHint.Get() + L"~;Merge_Hint:~;"
                    : KelObjectType::GenSpec(key, form.rdbmsType).Format();
            expected.push_back(L"UPDATE $vq_table_attributes SET\n    ta_text_1 = '" + spec +
                               L"'\nWHERE ta_obj_key = -" + std::to_wstring(key) + L" AND ta_type = 'M'");
            // The recorded repository has none of the rows: the one whose
            // specification is not what a missing row reads as is made.
            if (key == 6)
                expected.push_back(
                    L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, \n    ta_text_1) VALUES (-6, "
                    L"'M', \n    '" +
                    spec + L"')");
        }
        expected.push_back(
            L"UPDATE $vq_table_attributes SET\n    ta_text_1 = '', \n    ta_text_2 = 'stats ''stage''', \n    "
            L"ta_text_3 = '', \n    ta_text_4 = '', \n    ta_text_5 = '', \n    ta_val_1 = 1000, \n    ta_val_2 = 5, "
            L"\n    ta_val_3 = 1000, \n    ta_val_4 = 1000\nWHERE ta_obj_key = -1 AND ta_type = 'G'");
        // The same nine values as in the UPDATE before it, now together with the key and the type.
        expected.push_back(
            L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, \n    ta_text_1, \n    ta_text_2, "
            L"\n    ta_text_3, \n    ta_text_4, \n    ta_text_5, \n    ta_val_1, \n    ta_val_2, \n    "
            L"ta_val_3, \n    ta_val_4) VALUES (-1, 'G', \n    '', \n    'stats ''stage''', \n    '', "
            L"\n    '', \n    '', \n    1000, \n    5, \n    1000, \n    1000)");
        // The old rows are removed before the new ones go in, so a load type that is no longer
        // switched off does not stay behind. The restriction to negative keys leaves other rows of
        // this type alone.
        expected.push_back(L"DELETE FROM $vq_table_attributes\nWHERE ta_type = 'Y' AND ta_obj_key < 0");
        std::vector<std::wstring> inForm = Dao::Testing::SqlIn(form, expected);
        const std::vector<std::wstring> changes = Changes(r.sql.Statements());
        // The extra statement is the INSERT of the switched-off load types. It is left out of the
        // exact comparison and checked by its values below.
        ASSERT_EQ(changes.size(), inForm.size() + 1) << Utf16ToUtf8(changes.back());
        EXPECT_EQ(std::vector<std::wstring>(changes.begin(), changes.end() - 1), inForm);
        // The stored (2, 4, 7) again, the one of Tabular targets gone.
        EXPECT_NE(changes.back().find(L"'Y', -1, 2, 4, -1, 7"), std::wstring::npos) << Utf16ToUtf8(changes.back());
        // The row written has the key -1; a second one would be expected under -2. Its absence
        // shows that the mapping stored with 12 was not written back.
        EXPECT_EQ(changes.back().find(L"-2"), std::wstring::npos) << Utf16ToUtf8(changes.back());
    }
}

// An options file of the given version text whose repository name is "Filed".
std::string OptionsFile(const std::string& version, bool withTools = true)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KelOptions xmlns=\"" + std::string(OptionsNamespaceUri) + "\">";
    // An empty version leaves the element out altogether, which is the "no version" case, as
    // opposed to an element with no text.
    if (!version.empty())
        text += "<KelOptionsVersion>" + version + "</KelOptionsVersion>";
    // The unrelated Other element comes first, so finding the repository name also shows that it
    // is passed over.
    if (withTools)
        text +=
            "<Tools><Other/><Repository_Identification><Repository><Repository_Name><CurrentValue>Filed"
            "</CurrentValue></Repository_Name></Repository></Repository_Identification></Tools>";
    return text + "</KelOptions>";
}

TEST(OptionsFile, VersionsAndElementsAFileMustHave)
{
    struct Case {
        const char* name;
        std::string content;
        std::string expected;  // the repository name read, or the failure
    };
    const Case cases[] = {
        {"1.0.0.0", OptionsFile("1.0.0.0"), "Filed"},
        {"older", OptionsFile("0.9.9.9"), "Filed"},
        {"words around", OptionsFile("version 1.0.0.0 of the file"), "Filed"},
        {"newer", OptionsFile("1.0.0.1"),
         "Unsupported Kel Options version [1.0.0.1]. This executable supports up to version [1.0.0.0] (the file "
         "\"{}\")"},
        {"next major", OptionsFile("2.0.0.0"),
         "Unsupported Kel Options version [2.0.0.0]. This executable supports up to version [1.0.0.0] (the file "
         "\"{}\")"},
        {"two parts", OptionsFile("1.0"), "Invalid 4 part version number (the file \"{}\")"},
        {"no version", OptionsFile(""),
         "Caught an XML parser error \"The file '{}' has no element '/KelOptions/KelOptionsVersion'\""},
        {"another root", "<?xml version=\"1.0\"?><Options xmlns=\"urn:orvalin:kel:files\"/>",
         "Caught an XML parser error \"The file '{}' has the root element 'Options' where 'KelOptions' belongs\""},
        {"no Tools", OptionsFile("1.0.0.0", false),
         "The XML data does not contain an element named 'Tools' (the file \"{}\")"},
        {"not well-formed", "<KelOptions>", "Unable to load the XML file "},
    };
    RecordedFactory r(Dao::Testing::SqlServerForm);
    AnswerLoadRows(r);
    Layers layers(r);
    NoCheckOuts querier;
    std::atomic<bool> cancel{false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "options.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the load opens it. Every case reuses the same path and replaces the
        // content of the one before.
        std::ofstream(path, std::ios::binary) << c.content;
        std::string read;
        const std::string error = ErrorOf([&] {
            OptionsContextSettings settings;
            settings.rdbmsType = 2;
            const auto context = LoadOptionsFromXmlFile(settings, Utf8ToUtf16(path.string()), layers.options, querier,
                                                        cancel, [](const std::wstring&) {});
            // Position 1 is where the model lists the repository name, the one value OptionsFile
            // sets. A change in the order of the options would make this read another one.
            read = Utf16ToUtf8(*context->Model()->IterateAndSearchContainer()[1].option->GetCurrentValueText());
        });
        const std::string outcome = error == "no error" ? read : error;
        std::string expected = c.expected;
        // Only the first "{}" is replaced, so an expected text can name the path once.
        if (const std::size_t at = expected.find("{}"); at != std::string::npos)
            expected.replace(at, 2, path.string());
        // An expected text that ends in a blank is a beginning to which the path is added, as in
        // the case that is not well-formed; the message must end with that path.
        if (c.expected.ends_with(' '))
            EXPECT_EQ(outcome, c.expected + path.string());
        else
            EXPECT_EQ(outcome, expected);
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions
