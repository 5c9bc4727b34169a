// The exact SQL of the repository settings row (vq_meta) and of the
// administration settings rows (vq_meta_admin) in each RDBMS form, and how the
// check-out settings and versioning switches are read from the row.
#include <gtest/gtest.h>

#include "DaoLib/Admin/MetaAdminTable.h"
#include "DaoLib/Admin/MetaTable.h"
#include "DaoLib/tests/recorded/RecordedFactory.h"

namespace Orvalin::Dao {
namespace {

using Testing::ErrorOf;
using Testing::RecordedFactory;

// These are the 22 columns of the SELECT. The INSERT names 21 of them, without
// meta_wizard_set_key, so this list cannot be used for it.
const std::wstring MetaColumns =
    L"meta_name, meta_type_code, meta_type_desc, meta_tables, meta_database, meta_dss_schema, meta_satellite_ind, "
    L"meta_parent_schema, meta_version_table_delete, meta_version_table_create, meta_version_script_delete, "
    L"meta_version_script_save, meta_version_proc_delete, meta_version_proc_compile, meta_version_connect_delete, "
    L"meta_version_connect_save, meta_version_template_save, meta_version_index_delete, meta_icon_set, meta_flags, "
    L"meta_wizard_set_key, meta_version_template_delete";

// Each of the ten versioning columns gets a different character, so two swapped columns would show
// in the text. They are not the Y or N that the readers look for, which also shows that Insert
// writes them as given.
IMetaTable::InsertValues NewRepositoryRow()
{
    IMetaTable::InsertValues v;
    v.meta_name = L"Repo's";
    v.meta_type_code = L"W";
    v.meta_type_desc = L"Warehouse";
    v.meta_tables = L"";
    v.meta_database = L"DW";
    v.meta_dss_schema = L"dss";
    v.meta_satellite_ind = L"A";
    v.meta_parent_schema = L"parent";
    v.meta_version_table_delete = L"1";
    v.meta_version_table_create = L"2";
    v.meta_version_script_delete = L"3";
    v.meta_version_script_save = L"4";
    v.meta_version_proc_delete = L"5";
    v.meta_version_proc_compile = L"6";
    v.meta_version_connect_delete = L"7";
    v.meta_version_connect_save = L"8";
    v.meta_version_template_save = L"9";
    v.meta_version_index_delete = L"0";
    v.meta_icon_set = -3;
    v.meta_flags = L"~COY-Y-12CO;";
    v.meta_version_template_delete = L"N";
    return v;
}

// The methods that read the row all send the same full SELECT, so one answer serves them, and the
// order of the calls is the order of the expected list.
TEST(MetaTableSql, EveryStatementInEachRdbmsForm)
{
    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<MetaTableRow>(L"SELECT meta_name", {});
        auto table = r.factory.CreateMetaTable({});

        table->Insert(NewRepositoryRow());
        EXPECT_TRUE(table->SelectAll()->WasEmpty());
        // No row is not an error for the two readers: they give an empty optional, which the
        // caller has to test for.
        EXPECT_FALSE(table->ReadCheckOutSettings().has_value());
        EXPECT_FALSE(table->ReadVersioningSettings().has_value());
        // The switch is kept as text in meta_satellite_ind: true writes 'A' and false writes an
        // empty string.
        table->SetSchedulerAuthenticatedUser(true);
        table->SetSchedulerAuthenticatedUser(false);
        // The type code is sent as given and turned to upper case by the database, hence
        // UPPER('w') in the text.
        table->UpdateIdentification(L"Repo's", L'w', L"dss'x");
        // An empty optional leaves its column out of SET, so the stored value stays. Only the name
        // is written in every case.
        table->UpdateIdentification(L"R", std::nullopt, std::nullopt);
        table->UpdateIdentification(L"R", L'\'', std::nullopt);
        // The period is stored in months: 1 year and 12 months make 1 * 12 + 12 = 24. The flags
        // are read first so that the rest can be kept; with no row there is nothing to keep, and
        // the item is written alone.
        table->WriteCheckOutSettings({true, false, 1, 12});
        // The eleven switches alternate between on and off, so create and delete of the same kind
        // would show if they were swapped. Writing them needs no read first, as each has a column
        // to itself.
        table->WriteVersioningSettings({true, false, true, false, true, false, true, false, true, false, true});

        const std::wstring select = r.Sql(L"SELECT " + MetaColumns + L"\nFROM $vq_meta");
        // None of the UPDATE statements has a WHERE, so they change every row of vq_meta and rely
        // on the table holding just one. The first three SELECTs belong to the three reads, and
        // the fourth comes from writing the check-out settings.
        const std::vector<std::wstring> expected{
            r.Sql(L"INSERT INTO $"
                  L"vq_meta (meta_name, meta_type_code, meta_type_desc, meta_tables, meta_database, meta_dss_schema, "
                  L"meta_satellite_ind, meta_parent_schema, meta_version_table_delete, meta_version_table_create, "
                  L"meta_version_script_delete, meta_version_script_save, meta_version_proc_delete, "
                  L"meta_version_proc_compile, meta_version_connect_delete, meta_version_connect_save, "
                  L"meta_version_template_save, meta_version_index_delete, meta_icon_set, meta_flags, "
                  L"meta_version_template_delete) VALUES ('Repo''s', 'W', 'Warehouse', '', 'DW', 'dss', 'A', 'parent', "
                  L"'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', -3, '~COY-Y-12CO;', 'N')"),
            select,
            select,
            select,
            r.Sql(L"UPDATE $vq_meta\nSET meta_satellite_ind = 'A'"),
            r.Sql(L"UPDATE $vq_meta\nSET meta_satellite_ind = ''"),
            r.Sql(L"UPDATE $vq_meta\nSET meta_name = 'Repo''s', meta_type_code = UPPER('w'), "
                  L"meta_dss_schema = 'dss''x'"),
            r.Sql(L"UPDATE $vq_meta\nSET meta_name = 'R'"),
            r.Sql(L"UPDATE $vq_meta\nSET meta_name = 'R', meta_type_code = UPPER('''')"),
            select,
            r.Sql(L"UPDATE $vq_meta SET meta_flags = '~COY-N-24CO;'"),
            r.Sql(
                L"UPDATE $"
                L"vq_meta SET\nmeta_version_table_create = 'Y', meta_version_table_delete = 'N', "
                L"meta_version_script_save = 'Y', meta_version_script_delete = 'N', meta_version_proc_compile = 'Y', "
                L"meta_version_proc_delete = 'N', meta_version_connect_save = 'Y', meta_version_connect_delete = 'N', "
                L"meta_version_template_save = 'Y', meta_version_template_delete = 'N', "
                L"meta_version_index_delete = 'Y'"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

TEST(MetaTableSql, CheckOutSettingsAreReadFromTheItemAnywhereInTheFlags)
{
    // An empty error means that the read is to succeed, and then settings says what it gives.
    struct Case {
        std::optional<std::wstring> flags;
        std::optional<IMetaTable::CheckOutSettings> settings;
        std::string error;
    };
    // The number is split by 12: 29 months give 2 years and 5 months, and 2147483647 gives
    // 178956970 years and 7 months. One more does not fit an int and raises an error. In the
    // second case the broken start ~COX- is passed over, and the first complete item wins over the
    // later one. An item fails to match with a small y, without digits or without the closing
    // semicolon.
    const Case cases[] = {
        {L"~COY-Y-12CO;", IMetaTable::CheckOutSettings{true, true, 1, 0}, ""},
        {L"X;~COX-~CON-Y-29CO;~COY-N-1CO;", IMetaTable::CheckOutSettings{false, true, 2, 5}, ""},
        {L"~CON-N-0CO;", IMetaTable::CheckOutSettings{false, false, 0, 0}, ""},
        {L"~COY-N-2147483647CO;", IMetaTable::CheckOutSettings{true, false, 178956970, 7}, ""},
        {L"~COY-N-2147483648CO;", std::nullopt, "stoi argument out of range"},
        // No item (or a malformed one) reads as no settings, as no row does.
        {L"~COy-N-5CO;~COY-N-CO;~COY-N-5CO", std::nullopt, ""},
        {L"", std::nullopt, ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags ? *c.flags : L"NULL");
        RecordedFactory r(Testing::SqlServerForm);
        r.AnswerNamed<MetaTableRow>(L"SELECT meta_name", {{{L"meta_name", L"Repo"}, {L"meta_flags", c.flags}}});
        auto table = r.factory.CreateMetaTable({});
        if (!c.error.empty()) {
            // An error leaves no settings to compare, so the loop goes on with the next case.
            EXPECT_EQ(ErrorOf([&] { table->ReadCheckOutSettings(); }), c.error);
            continue;
        }
        const auto settings = table->ReadCheckOutSettings();
        // This has to hold before the members are compared, because the expected optional is
        // dereferenced below.
        ASSERT_EQ(settings.has_value(), c.settings.has_value());
        if (settings) {
            EXPECT_EQ(settings->enabled, c.settings->enabled);
            EXPECT_EQ(settings->mandatoryReason, c.settings->mandatoryReason);
            EXPECT_EQ(settings->years, c.settings->years);
            EXPECT_EQ(settings->months, c.settings->months);
        }
    }
}

// The check-out item is replaced in place: whatever else meta_flags holds
// stays, quotes included; a value without the item gets it at its end.
TEST(MetaTableSql, WritingCheckOutSettingsKeepsTheRestOfTheFlags)
{
    struct Case {
        std::optional<std::wstring> stored;
        IMetaTable::CheckOutSettings settings;
        std::wstring written;
    };
    // Months above 11 are accepted and added to the years: 1 and 12 are written as 24, which would
    // read back as 2 years and 0 months. In the first case the text on both sides of the item
    // stays, and the quote in it is doubled for the SQL literal, though the stored value has just
    // one.
    const Case cases[] = {
        {L"A'b;~COY-Y-12CO;Z;", {false, true, 0, 5}, L"A''b;~CON-Y-5CO;Z;"},
        {L"~COY-Y-12CO;", {true, true, 1, 12}, L"~COY-Y-24CO;"},
        {L"W;", {true, false, 0, 0}, L"W;~COY-N-0CO;"},
        {std::nullopt, {true, true, 2, 0}, L"~COY-Y-24CO;"},
    };
    for (const auto& c : cases) {
        RecordedFactory r(Testing::TeradataForm);
        r.AnswerNamed<MetaTableRow>(L"SELECT meta_name", {{{L"meta_flags", c.stored}}});
        auto table = r.factory.CreateMetaTable({});
        table->WriteCheckOutSettings(c.settings);
        const auto statements = r.sql.Statements();
        // The first statement is the SELECT that fetches the present flags, the second the UPDATE
        // built from them.
        ASSERT_EQ(statements.size(), 2u);
        EXPECT_EQ(statements[1], L"UPDATE DW.vq_meta SET meta_flags = '" + c.written + L"';");
    }
}

TEST(MetaTableSql, VersioningSwitchesAreOnForExactlyYOrLowerY)
{
    RecordedFactory r(Testing::Db2Form);
    // The answer names its columns, so their order does not matter. meta_version_index_delete is
    // not named and so reads as NULL.
    r.AnswerNamed<MetaTableRow>(L"SELECT meta_name", {{
                                                         {L"meta_version_table_create", L"Y"},
                                                         {L"meta_version_table_delete", L"y"},
                                                         {L"meta_version_script_save", L"N"},
                                                         {L"meta_version_script_delete", L""},
                                                         {L"meta_version_proc_compile", L"y"},
                                                         {L"meta_version_proc_delete", L"n"},
                                                         {L"meta_version_connect_save", L"Y"},
                                                         {L"meta_version_connect_delete", L"1"},
                                                         {L"meta_version_template_save", L"Y"},
                                                         {L"meta_version_template_delete", L"Y"},
                                                     }});
    auto table = r.factory.CreateMetaTable({});
    // Anything but Y or y is off: N, an empty text, 1 and NULL all give false and raise no error.
    const auto s = table->ReadVersioningSettings();
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->tableCreate);
    EXPECT_TRUE(s->tableDelete);
    EXPECT_FALSE(s->scriptSave);
    EXPECT_FALSE(s->scriptDelete);
    EXPECT_TRUE(s->procCompile);
    EXPECT_FALSE(s->procDelete);
    EXPECT_TRUE(s->connectSave);
    EXPECT_FALSE(s->connectDelete);
    EXPECT_TRUE(s->templateSave);
    EXPECT_TRUE(s->templateDelete);
    EXPECT_FALSE(s->indexDelete);  // NULL
}

TEST(MetaTableSql, ASecondRowFailsTheReads)
{
    RecordedFactory r(Testing::SqlServerForm);
    // The first row holds a valid item and the second has no column set. The reads must still
    // fail, as they cannot know which of the two rows counts.
    r.AnswerNamed<MetaTableRow>(L"SELECT meta_name", {{{L"meta_flags", L"~COY-Y-12CO;"}}, {}});
    auto table = r.factory.CreateMetaTable({});
    const std::string moreRows =
        "The metadata contains more rows than we expected to find. Try validating the metadata.\n"
        "(RowSet had more than one row)";
    EXPECT_EQ(ErrorOf([&] { table->ReadCheckOutSettings(); }), moreRows);
    EXPECT_EQ(ErrorOf([&] { table->ReadVersioningSettings(); }), moreRows);
    // The write fails with the same message because it starts with a read of the row.
    EXPECT_EQ(ErrorOf([&] { table->WriteCheckOutSettings({}); }), moreRows);
}

// The type comes first, then twelve texts, twelve indicators and twelve values, 37 columns in all.
// INSERT and SELECT share the list.
const std::wstring MetaAdminColumns =
    L"ma_type, ma_text_1, ma_text_2, ma_text_3, ma_text_4, ma_text_5, ma_text_6, ma_text_7, ma_text_8, ma_text_9, "
    L"ma_text_10, ma_text_11, ma_text_12, ma_ind_1, ma_ind_2, ma_ind_3, ma_ind_4, ma_ind_5, ma_ind_6, ma_ind_7, "
    L"ma_ind_8, ma_ind_9, ma_ind_10, ma_ind_11, ma_ind_12, ma_val_1, ma_val_2, ma_val_3, ma_val_4, ma_val_5, "
    L"ma_val_6, ma_val_7, ma_val_8, ma_val_9, ma_val_10, ma_val_11, ma_val_12";

TEST(MetaAdminTableSql, EveryStatementInEachRdbmsForm)
{
    // The empty third argument style used here matters: one text is empty and one holds a quote,
    // and both must be written as literals, '' and 'it''s'.
    const IMetaAdminTable::Texts texts{L"t1", L"",   L"it's", L"t4",  L"t5",  L"t6",
                                       L"t7", L"t8", L"t9",   L"t10", L"t11", L"t12"};
    const IMetaAdminTable::Indicators indicators{L"Y", L"N", L"", L"'", L"Y", L"Y", L"Y", L"Y", L"N", L"N", L"N", L"Z"};
    // The last two are the largest and the smallest 32-bit integers. The smallest is written as a
    // difference because 2147483648 on its own does not fit an int.
    const IMetaAdminTable::Values values{1, 0, -3, 4, 5, 6, 7, 8, 9, 10, 2147483647, -2147483647 - 1};
    for (const auto& form : Testing::AllForms) {
        SCOPED_TRACE(form.name);
        RecordedFactory r(form);
        r.Answer<MetaAdminTableRow>(L"SELECT ma_type", {});
        auto table = r.factory.CreateMetaAdminTable({});

        table->Insert(L"C", texts, indicators, values);
        // Empty braces give twelve empty strings for each text group and twelve zeros. They are
        // written as '' and 0, not as NULL.
        table->Insert(L"E", {}, {}, {});
        // The type is compared through UPPER on both sides, so c would find a row stored as C.
        // Insert, in contrast, stores the type just as it is given.
        EXPECT_TRUE(table->SelectByType(L"c'")->WasEmpty());
        // The type only selects the rows to change and is not part of SET, so an update cannot
        // rename a row.
        table->UpdateByType(L"C", texts, indicators, values);
        table->DeleteByType(L"e");

        // The UPDATE sets the 36 columns after ma_type in the order of the column list, one on
        // each line, while the DELETE stays on one line.
        const std::vector<std::wstring> expected{
            r.Sql(L"INSERT INTO $vq_meta_admin (" + MetaAdminColumns +
                  L") VALUES ('C', 't1', '', 'it''s', 't4', 't5', 't6', 't7', 't8', 't9', 't10', 't11', 't12', 'Y', "
                  L"'N', '', '''', 'Y', 'Y', 'Y', 'Y', 'N', 'N', 'N', 'Z', 1, 0, -3, 4, 5, 6, 7, 8, 9, 10, 2147483647, "
                  L"-2147483648)"),
            r.Sql(L"INSERT INTO $vq_meta_admin (" + MetaAdminColumns +
                  L") VALUES ('E', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', "
                  L"'', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
            r.Sql(L"SELECT " + MetaAdminColumns + L"\nFROM $vq_meta_admin\nWHERE UPPER(ma_type) = UPPER('c''')"),
            r.Sql(L"UPDATE $"
                  L"vq_meta_admin SET\nma_text_1 = 't1',\nma_text_2 = '',\nma_text_3 = 'it''s',\nma_text_4 = 't4',\n"
                  L"ma_text_5 = 't5',\nma_text_6 = 't6',\nma_text_7 = 't7',\nma_text_8 = 't8',\nma_text_9 = 't9',\n"
                  L"ma_text_10 = 't10',\nma_text_11 = 't11',\nma_text_12 = 't12',\nma_ind_1 = 'Y',\nma_ind_2 = 'N',\n"
                  L"ma_ind_3 = '',\nma_ind_4 = '''',\nma_ind_5 = 'Y',\nma_ind_6 = 'Y',\nma_ind_7 = 'Y',\n"
                  L"ma_ind_8 = 'Y',\nma_ind_9 = 'N',\nma_ind_10 = 'N',\nma_ind_11 = 'N',\nma_ind_12 = 'Z',\n"
                  L"ma_val_1 = 1,\nma_val_2 = 0,\nma_val_3 = -3,\nma_val_4 = 4,\nma_val_5 = 5,\nma_val_6 = 6,\n"
                  L"ma_val_7 = 7,\nma_val_8 = 8,\nma_val_9 = 9,\nma_val_10 = 10,\nma_val_11 = 2147483647,\n"
                  L"ma_val_12 = -2147483648\nWHERE UPPER(ma_type) = UPPER('C')"),
            r.Sql(L"DELETE FROM $vq_meta_admin WHERE UPPER(ma_type) = UPPER('e')"),
        };
        EXPECT_EQ(r.sql.Statements(), expected);
    }
}

}  // namespace
}  // namespace Orvalin::Dao
