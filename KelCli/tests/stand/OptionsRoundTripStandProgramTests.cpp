// The options backed up and restored through the real program, on a created
// repository in each form: an export imported unchanged into the repository
// it came from leaves every object type, documentation and table attribute
// row as it was, so a second export is the same file; imported into another
// created repository it gives the same export again. Edits of an export come
// back in the next export and in their rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/OptionsStandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using Rows = std::vector<std::vector<std::optional<std::wstring>>>;

std::wstring TablePrefix(const StandForm& form)
{
    return form.teradata ? form.database + L"." : L"";
}

// Every column of the object types' and the documentation rows, in key
// order; with the table attributes too, every row the options keep (an
// import writes there the settings a created repository leaves NULL, as the
// export shows them).
Rows OptionRows(const StandForm& form, bool withTableAttributes = false)
{
    const auto& stand = Stand::Stand();
    Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
    const std::wstring p = TablePrefix(form);
    Rows rows = check.Query(L"SELECT * FROM " + p + L"vq_obj_type ORDER BY ot_type_key");
    for (auto& row : check.Query(L"SELECT * FROM " + p + L"vq_meta_doc ORDER BY md_obj_type_key"))
        rows.push_back(std::move(row));
    if (withTableAttributes) {
        for (auto& row : check.Query(L"SELECT * FROM " + p + L"vq_table_attributes ORDER BY ta_obj_key, ta_type"))
            rows.push_back(std::move(row));
    }
    return rows;
}

// The one value a query of one row and column reads; "(no row)" without one.
std::string StoredValue(const StandForm& form, const std::wstring& query)
{
    const auto& stand = Stand::Stand();
    Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
    const auto rows = check.Query(query);
    if (rows.empty())
        return "(no row)";
    return rows[0][0] ? Utf16ToUtf8(*rows[0][0]) : "NULL";
}

// The option element's current value; "(none)" when it has none.
std::string CurrentValueOf(const std::string& file, const std::string& element)
{
    const std::string text = KelCommandTest::OptionElement(file, element);
    const std::size_t open = text.find("<CurrentValue>");
    if (open == std::string::npos)
        return "(none)";
    const std::size_t start = open + std::string("<CurrentValue>").size();
    return text.substr(start, text.find("</CurrentValue>", start) - start);
}

// The file with the option element's current value set: replaced, or added
// before the element's end when it has none.
std::string WithCurrentValue(const std::string& file, const std::string& element, const std::string& value)
{
    const std::string text = KelCommandTest::OptionElement(file, element);
    EXPECT_FALSE(text.empty()) << element;
    if (text.empty())
        return file;
    std::string edited = text;
    const std::size_t open = edited.find("<CurrentValue>");
    if (open != std::string::npos) {
        const std::size_t end = edited.find("</CurrentValue>", open);
        edited.replace(open, end - open, "<CurrentValue>" + value);
    } else {
        edited.insert(edited.rfind("</"), "<CurrentValue>" + value + "</CurrentValue>");
    }
    std::string out = file;
    out.replace(out.find(text), text.size(), edited);
    return out;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What a failure shows of two files that differ: how many lines differ and
// the first few of them, not the whole files.
std::string Difference(const std::string& expected, const std::string& actual)
{
    const std::vector<std::string> a = Lines(expected), b = Lines(actual);
    std::string shown;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "(none)", right = i < b.size() ? b[i] : "(none)";
        if (left != right && ++differing <= 5)
            shown += "line " + std::to_string(i + 1) + ": " + left + "\n   now: " + right + "\n";
    }
    return std::to_string(differing) + " of " + std::to_string(a.size()) + " lines differ\n" + shown;
}

// The rows that differ, as text.
std::string Difference(const Rows& expected, const Rows& actual)
{
    const auto text = [](const std::vector<std::optional<std::wstring>>& row) {
        std::string line;
        for (const auto& value : row)
            line += (value ? Utf16ToUtf8(*value) : std::string("NULL")) + "|";
        return line;
    };
    std::string shown;
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string left = i < expected.size() ? text(expected[i]) : "(none)";
        const std::string right = i < actual.size() ? text(actual[i]) : "(none)";
        if (left != right)
            shown += "was: " + left + "\nnow: " + right + "\n";
    }
    return shown;
}

TEST(OptionsRoundTripStandProgram, AnUnchangedExportImportedLeavesTheRowsAndExportsTheSameFile)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        KelCommandTest::BatchFolder folder;
        const std::string first = (folder.path / "first.xml").string();
        const std::string second = (folder.path / "second.xml").string();
        const std::string third = (folder.path / "third.xml").string();
        Rows created;
        {
            Stand::CreatedRepository repository(form.dsn);
            created = OptionRows(form);
            KelCommandTest::StandSession session(form);
            session.Step("options export --file-name \"" + first + "\"", KelCommandTest::ExportedAnswer(form, first));
            session.Step("options import --file-name \"" + first + "\"", KelCommandTest::ImportedAnswer(form, first));
            const Rows imported = OptionRows(form);
            EXPECT_TRUE(imported == created) << Difference(created, imported);
            // A second import of it changes no row at all.
            const Rows afterFirst = OptionRows(form, true);
            session.Step("options import --file-name \"" + first + "\"", KelCommandTest::ImportedAnswer(form, first));
            const Rows afterSecond = OptionRows(form, true);
            EXPECT_TRUE(afterSecond == afterFirst) << Difference(afterFirst, afterSecond);
            session.Step("options export --file-name \"" + second + "\"", KelCommandTest::ExportedAnswer(form, second));
            EXPECT_EQ(session.Exit(), 0);
        }
        const std::string exported = KelCommandTest::ReadFileText(first);
        const std::string again = KelCommandTest::ReadFileText(second);
        EXPECT_TRUE(again == exported) << Difference(exported, again);
        {
            Stand::CreatedRepository repository(form.dsn);
            KelCommandTest::StandSession session(form);
            session.Step("options import --file-name \"" + first + "\"", KelCommandTest::ImportedAnswer(form, first));
            session.Step("options export --file-name \"" + third + "\"", KelCommandTest::ExportedAnswer(form, third));
            EXPECT_EQ(session.Exit(), 0);
            const Rows restored = OptionRows(form);
            EXPECT_TRUE(restored == created) << Difference(created, restored);
        }
        const std::string restoredExport = KelCommandTest::ReadFileText(third);
        EXPECT_TRUE(restoredExport == exported) << Difference(exported, restoredExport);
    }
}

// In one import: the optional CREATE clauses of types whose repository has
// no clause row, one of them 256 UTF-16 units long with a character beyond
// the Basic Multilingual Plane; the labels of fields 1 and 2 of the
// dimension and of its columns, which their shared row keeps in one column
// each, both copies given the edit; field 6, which on Teradata the object
// alone holds; on Oracle, a statistics command, whose row a created
// repository lacks. Then, each in an import of its own, values one UTF-16
// unit too long: refused by name, the value before them kept.
TEST(OptionsRoundTripStandProgram, EditsOfAnExportComeBackInTheNextExportAndTheirRows)
{
    struct Case {
        std::string element;
        std::string value;
        std::wstring column;
        std::wstring where;
        // The one form the option is offered in; empty: every form.
        std::string onlyIn = {};
        // A form that has not the option.
        std::string notIn = {};
        // Set: the import is refused naming the option so (its name with
        // the spaces and quotes its element leaves out), with this fault,
        // and the value stays.
        std::string refusedOption = {};
        std::string refusal = {};
    };
    const std::string smiley = "\xF0\x9F\x98\x80";
    const std::string tooLong = "String length is outside of the acceptable range. Minimum is 0. Maximum is ";
    const std::vector<Case> cases{
        {"Default_Optional_CREATE_Clause_for_Fact_Table", "WITH (DATA_COMPRESSION = PAGE)", L"ta_text_1",
         L"vq_table_attributes WHERE ta_obj_key = -5 AND ta_type = 'O'"},
        {"Default_Optional_CREATE_Clause_for_Dimension", std::string(254, 'c') + smiley, L"ta_text_1",
         L"vq_table_attributes WHERE ta_obj_key = -6 AND ta_type = 'O'"},
        {"Dimension_Documentation_2_Label", "Konzept", L"md_label_2", L"vq_meta_doc WHERE md_obj_type_key = 6"},
        {"Dimension_Column_Documentation_2_Label", "Konzept", L"md_label_2", L"vq_meta_doc WHERE md_obj_type_key = 6"},
        {"Dimension_Documentation_1_Label", "Zweck", L"md_label_1", L"vq_meta_doc WHERE md_obj_type_key = 6"},
        {"Dimension_Column_Documentation_1_Label", "Zweck", L"md_label_1", L"vq_meta_doc WHERE md_obj_type_key = 6"},
        {"Dimension_Documentation_6_Label", "Sechs", L"md_label_6", L"vq_meta_doc WHERE md_obj_type_key = 6"},
        {"Dimension_Column_Documentation_6_Label", "Sechs", L"md_label_6", L"vq_meta_doc WHERE md_obj_type_key = 6", "",
         "Teradata"},
        {"Dimension_Documentation_6_Order", "60", L"md_order_6", L"vq_meta_doc WHERE md_obj_type_key = 6"},
        {"Dimension_Column_Documentation_6_Order", "60", L"md_order_6", L"vq_meta_doc WHERE md_obj_type_key = 6", "",
         "Teradata"},
        {"Statistics_Command_for_Table_Analyze_Full", "ANALYZE TABLE $TABLE$ COMPUTE STATISTICS", L"ta_text_5",
         L"vq_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'S'", "Oracle"},
        {"Default_Optional_CREATE_Clause_for_Fact_Table", std::string(255, 'c') + smiley, L"ta_text_1",
         L"vq_table_attributes WHERE ta_obj_key = -5 AND ta_type = 'O'", "", "",
         "Default 'Optional CREATE Clause' for Fact Table", tooLong + "256."},
        {"Dimension_Documentation_2_Name", std::string(23, 'n') + smiley, L"md_short_2",
         L"vq_meta_doc WHERE md_obj_type_key = 6", "", "", "Dimension Documentation 2 Name", tooLong + "24."},
    };
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        const auto offered = [&](const Case& c) {
            return (c.onlyIn.empty() || c.onlyIn == form.name) && c.notIn != form.name;
        };
        KelCommandTest::BatchFolder folder;
        const std::string first = (folder.path / "first.xml").string();
        const std::string edited = (folder.path / "edited.xml").string();
        const std::string second = (folder.path / "second.xml").string();
        const std::string refused = (folder.path / "refused.xml").string();
        const std::string third = (folder.path / "third.xml").string();
        Stand::CreatedRepository repository(form.dsn);
        KelCommandTest::StandSession session(form);
        session.Step("options export --file-name \"" + first + "\"", KelCommandTest::ExportedAnswer(form, first));
        std::string text = KelCommandTest::ReadFileText(first);
        const std::string otherObjectLabel = CurrentValueOf(text, "Dimension_Documentation_3_Label");
        for (const Case& c : cases) {
            if (offered(c) && c.refusal.empty())
                text = WithCurrentValue(text, c.element, c.value);
        }
        KelCommandTest::WriteFileText(edited, text);
        session.Step("options import --file-name \"" + edited + "\"", KelCommandTest::ImportedAnswer(form, edited));
        session.Step("options export --file-name \"" + second + "\"", KelCommandTest::ExportedAnswer(form, second));
        const std::string exported = KelCommandTest::ReadFileText(second);
        for (const Case& c : cases) {
            if (!offered(c) || !c.refusal.empty())
                continue;
            SCOPED_TRACE(c.element);
            EXPECT_EQ(CurrentValueOf(exported, c.element), c.value);
            EXPECT_EQ(StoredValue(form, L"SELECT " + c.column + L" FROM " + TablePrefix(form) + c.where), c.value);
        }
        // The column's label shares the object's field 1; the object's
        // other fields stay as they were.
        EXPECT_EQ(CurrentValueOf(exported, "Dimension_Documentation_1_Label"), "Zweck");
        EXPECT_EQ(CurrentValueOf(exported, "Dimension_Documentation_3_Label"), otherObjectLabel);

        for (const Case& c : cases) {
            if (!offered(c) || c.refusal.empty())
                continue;
            SCOPED_TRACE(c.element);
            const std::wstring query = L"SELECT " + c.column + L" FROM " + TablePrefix(form) + c.where;
            const std::string before = StoredValue(form, query);
            KelCommandTest::WriteFileText(refused, WithCurrentValue(exported, c.element, c.value));
            session.Step("options import --file-name \"" + refused + "\"",
                         "The option \"" + c.refusedOption + "\" in the file \"" + refused + "\": " + c.refusal);
            EXPECT_EQ(StoredValue(form, query), before);
        }
        session.Step("options export --file-name \"" + third + "\"", KelCommandTest::ExportedAnswer(form, third));
        EXPECT_EQ(session.Exit(), 0);
        const std::string afterRefusals = KelCommandTest::ReadFileText(third);
        EXPECT_TRUE(afterRefusals == exported) << Difference(exported, afterRefusals);
    }
}

// An edit of an export whose row the repository lacks, one row at a time:
// rows that the options may make (an object type's among them) are made and
// the edit comes back; rows that they may not (a documentation or naming
// row, an object type row of another class) or without which no option is
// read (the general row, vq_meta) refuse the import in words that name the
// value and the row, and nothing of the file lands, an edit beside it
// neither. An edit of one of two options that show one setting is refused so
// too.
TEST(OptionsRoundTripStandProgram, AnEditWhoseRowIsMissingComesBackOrIsRefusedNamingTheRow)
{
    struct Case {
        std::string name;
        // The rows taken away: a table and a condition.
        std::wstring table;
        std::wstring where;
        // The edits: element, value.
        std::vector<std::pair<std::string, std::string>> edits;
        // Empty: the edits come back and the rows are there again;
        // otherwise the refusal after "An error occurred. ": "option|value|
        // reason" of a value not saved, "=" and the words of a load that
        // fails, or "~" and the end of the words.
        std::string refusal = {};
        // The one form the case is played in; empty: every form.
        std::string onlyIn = {};
        // Set: the row is not taken away but given this class.
        std::wstring otherClass = {};
    };
    const auto refusedFor = [](const std::string& option, const std::string& value, const std::string& reason) {
        return [=](const std::string& file) {
            return "The option \"" + option + "\" in the file \"" + file + "\" has the value \"" + value +
                   "\", which was not saved: " + reason + ". Nothing of the file was imported.";
        };
    };
    const std::vector<Case> cases{
        {"the documentation row of an object type",
         L"vq_meta_doc",
         L"md_obj_type_key = 5",
         {{"Fact_Table_Documentation_1_Label", "Zweck"}, {"Fact_Table_Column_Documentation_1_Label", "Zweck"}},
         "Fact Table Documentation 1 Label|Zweck|the repository has no documentation row of Fact Table (vq_meta_doc, "
         "object type key 5)"},
        {"the documentation row, a column documentation name edited",
         L"vq_meta_doc",
         L"md_obj_type_key = 5",
         {{"Fact_Table_Column_Documentation_2_Name", "Idee"}},
         "Fact Table Column Documentation 2 Name|Idee|the repository has no documentation row of Fact Table "
         "(vq_meta_doc, object type key 5)"},
        {"the naming row of fact table indexes",
         L"vq_meta_names",
         L"mn_object = 'fact_index'",
         {{"Fact_Table_Index_Suffix", "_ix"}},
         "Fact Table Index Suffix|_ix|the repository has no naming row \"fact_index\" (vq_meta_names)"},
        {"the naming row of fact table update procedures",
         L"vq_meta_names",
         L"mn_object = 'fact_update'",
         {{"Fact_Table_Update_Procedure_Prefix", "upd_"}},
         "Fact Table Update Procedure Prefix|upd_|the repository has no naming row \"fact_update\" (vq_meta_names)"},
        {"the statistics commands' row",
         L"vq_table_attributes",
         L"ta_obj_key = 0 AND ta_type = 'S'",
         {{"Statistics_Command_for_Table_Analyze_Full", "ANALYZE TABLE $TABLE$ COMPUTE STATISTICS"}},
         "",
         "Oracle"},
        {"the generated code statistics row",
         L"vq_table_attributes",
         L"ta_obj_key = -1 AND ta_type = 'G'",
         {{"Fact_Table_Inserted_Rows_Threshold_for_Statistics", "2024"}}},
        {"the default procedure settings of fact tables",
         L"vq_table_attributes",
         L"ta_obj_key = -5 AND ta_type = 'M'",
         {{"Update_Hint", "WITH (ROWLOCK)"}}},
        {"the DSS name row of the update time",
         L"vq_meta_names",
         L"mn_object = 'dss_update_time'",
         {{"dss_update_time", "dss_changed_at"}}},
        {"the data vault hash key row",
         L"vq_database_type_attributes",
         L"dta_key = 'dss_change_hash Data Type'",
         {{"Hash_Key_Data_Type", "BINARY(16)"}}},
        {"the privacy row of masking and editing",
         L"vq_meta_admin",
         L"ma_type = 'C'",
         {{"Enable_Extract_User_ID_Editing", "true"}}},
        {"the general row",
         L"vq_table_attributes",
         L"ta_obj_key = 0 AND ta_type = 'M'",
         {{"Remove_Diagram_Shadow", "false"}},
         "=The general purpose metadata attributes were not found in the Metadata Repository"},
        {"the repository identification row",
         L"vq_meta",
         L"1 = 1",
         {{"Remove_Diagram_Shadow", "false"}},
         "=The Repository Identification options were not found in the Metadata Repository"},
        {"the object type row of fact tables",
         L"vq_obj_type",
         L"ot_type_key = 5",
         {{"Foreign_Key_Index_Type_for_Fact_Table", "COVERING"}},
         "",
         "SQL Server"},
        {"the object type row of fact tables",
         L"vq_obj_type",
         L"ot_type_key = 5",
         {{"Foreign_Key_Index_Type_for_Fact_Table", "COVERING"}},
         "",
         "Oracle"},
        {"the object type row of fact tables, of another class",
         L"vq_obj_type",
         L"ot_type_key = 5",
         {{"Fact_Table_Index_Suffix", "_ix"}},
         "~, which was not saved: the repository's row of Fact Table (vq_obj_type, object type key 5) is of class "
         "\"S\", not one of the repository's own object types. Nothing of the file was imported.",
         "",
         L"S"},
        {"no row missing, one of two options of one setting edited",
         L"",
         L"",
         {{"Dimension_Column_Documentation_3_Label", "Drei"}},
         "Dimension Documentation 3 Label|<Dimension_Documentation_3_Label>|it is one setting with \"Dimension Column "
         "Documentation 3 "
         "Label\", field 3 of the documentation row of Dimension, which the file gives the value \"Drei\""},
    };
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        KelCommandTest::BatchFolder folder;
        const std::string exported = (folder.path / "exported.xml").string();
        const std::string edited = (folder.path / "edited.xml").string();
        const std::string after = (folder.path / "after.xml").string();
        Stand::CreatedRepository repository(form.dsn);
        KelCommandTest::RepositoryRows rows(form);
        KelCommandTest::StandSession session(form);
        session.Step("options export --file-name \"" + exported + "\"", KelCommandTest::ExportedAnswer(form, exported));
        const std::string base = KelCommandTest::ReadFileText(exported);
        rows.Keep();
        const auto& stand = Stand::Stand();
        Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
        for (const Case& c : cases) {
            if (!c.onlyIn.empty() && c.onlyIn != form.name)
                continue;
            SCOPED_TRACE(c.name);
            const std::wstring rowQuery = L"SELECT COUNT(*) FROM " + TablePrefix(form) + c.table + L" WHERE " + c.where;
            if (!c.otherClass.empty())
                check.Execute(L"UPDATE " + TablePrefix(form) + c.table + L" SET ot_class = '" + c.otherClass +
                              L"' WHERE " + c.where);
            else if (!c.table.empty())
                check.Execute(L"DELETE FROM " + TablePrefix(form) + c.table + L" WHERE " + c.where);
            // A refusal by the row's name is of an export of the repository
            // without the row: its other values are what that repository
            // holds, and only the edit is not.
            const bool refusedByRow =
                !c.refusal.empty() && c.refusal[0] != '=' && c.refusal[0] != '~' && !c.table.empty();
            if (refusedByRow)
                session.Step("options export --force --file-name \"" + after + "\"",
                             KelCommandTest::ExportedAnswer(form, after));
            const std::string original = refusedByRow ? KelCommandTest::ReadFileText(after) : base;
            std::string text = original;
            for (const auto& [element, value] : c.edits)
                text = WithCurrentValue(text, element, value);
            // An edit beside them, which lands with them or not at all.
            const std::string beside = "Remove_Diagram_Shadow";
            const std::string besideValue = CurrentValueOf(original, beside) == "true" ? "false" : "true";
            text = WithCurrentValue(text, beside, besideValue);
            KelCommandTest::WriteFileText(edited, text);
            const auto before = rows.Take();
            if (c.refusal.empty()) {
                session.Step("options import --file-name \"" + edited + "\"",
                             KelCommandTest::ImportedAnswer(form, edited));
                EXPECT_NE(StoredValue(form, rowQuery), "0");
            } else {
                std::string refusal = c.refusal.substr(1);
                if (c.refusal[0] != '=' && c.refusal[0] != '~') {
                    const std::size_t first = c.refusal.find('|'), second = c.refusal.find('|', first + 1);
                    std::string value = c.refusal.substr(first + 1, second - first - 1);
                    if (value.front() == '<')
                        value = CurrentValueOf(original, value.substr(1, value.size() - 2));
                    refusal = refusedFor(c.refusal.substr(0, first), value, c.refusal.substr(second + 1))(edited);
                }
                session.Step("options import --file-name \"" + edited + "\"",
                             (c.refusal[0] == '~' ? "" : "An error occurred. ") + refusal + "\n");
                const auto unchanged = rows.Take();
                EXPECT_TRUE(unchanged == before) << rows.Changed(before, unchanged);
                if (!c.table.empty() && c.otherClass.empty()) {
                    EXPECT_EQ(StoredValue(form, rowQuery), "0");
                }
            }
            if (c.refusal.empty()) {
                session.Step("options export --force --file-name \"" + after + "\"",
                             KelCommandTest::ExportedAnswer(form, after));
                const std::string now = KelCommandTest::ReadFileText(after);
                for (const auto& [element, value] : c.edits)
                    EXPECT_EQ(CurrentValueOf(now, element), value) << element;
                EXPECT_EQ(CurrentValueOf(now, beside), besideValue);
            }
            std::filesystem::remove(after);
            rows.Restore();
        }
        EXPECT_EQ(session.Exit(), 0);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
