// Texts at and over their column's width, given to one batch of the real
// program on a created repository in the SQL Server form: a value whose
// last character lies outside the Basic Multilingual Plane, so that its
// UTF-16 units, which the columns count, are one more than its code points.
// At the width it is written; one unit over it is refused, naming the
// table's field, its width and the value's length, and nothing is written:
// the table still reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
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
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// A character outside the Basic Multilingual Plane: two UTF-16 units.
const std::string Astral = "\xF0\x9F\x98\x80";

// A text of `units` UTF-16 units ending in that character.
std::string EndingAstral(std::size_t units, char fill)
{
    return std::string(units - 2, fill) + Astral;
}

const std::string Database = "--con-type Database --odbc-source SalesDsn --db-type \"SQL Server\" --disable-versioning";

std::string Refusal(const std::string& field, std::size_t width)
{
    return "The value of " + field + " is " + std::to_string(width + 1) +
           " characters long, counted in UTF-16 units; the column takes at most " + std::to_string(width);
}

TEST(ColumnWidthStandProgram, ATextOneUnitOverItsColumnIsRefusedByNameAndTheTableStillReads)
{
    // SQL Server's form: Oracle takes no literal of more than 4000 bytes, so
    // that a value of 4000 characters the program writes inline cannot be
    // written there at any width.
    for (const StandForm& form : Dao::Testing::StandForms()) {
        if (form.dsn != Stand::kSqlServerDsn)
            continue;
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);
        const auto& stand = Stand::Stand();
        Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
        check.Execute(L"INSERT INTO vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (900000, 'Customer', 6)");
        KelCommandTest::BatchFolder folder;
        const auto file = [&](const std::string& name) { return (folder.path / name).string(); };

        const std::string prepared = KelCommandTest::RunBatchOnStand(
            form, {"ext-prop-definition generate-file -f " + file("defs.json"),
                   "ext-prop-definition add -f " + file("defs.json"),
                   "options export --file-name " + file("options.xml"), "connection add --name Raw " + Database,
                   "connection add --name Kept " + Database, "connection add --name Other " + Database});
        EXPECT_THAT(prepared, Not(HasSubstr("rror"))) << prepared;
        const std::string options = KelCommandTest::ReadFileText(file("options.xml"));
        const std::string nameElement = KelCommandTest::OptionElement(options, "Repository_Name");
        ASSERT_FALSE(nameElement.empty()) << options;
        const std::size_t current = nameElement.find("<CurrentValue>");
        ASSERT_NE(current, std::string::npos) << nameElement;
        const auto withName = [&](const std::string& name) {
            std::string element = nameElement;
            const std::size_t end = element.find("</CurrentValue>", current);
            element.replace(current, end - current, "<CurrentValue>" + name);
            std::string text = options;
            text.replace(text.find(nameElement), nameElement.size(), element);
            return text;
        };

        struct Case {
            std::string what;
            std::string field;
            std::size_t width;
            // The command line with the value.
            std::string (*line)(const std::string& value, const std::string& folder);
            std::string listing;
            std::string listed;
            // The column's values.
            std::wstring stored;
        };
        const std::vector<Case> cases{
            {"a parameter's value", "dss_parameter.dss_parameter_value", 4000,
             [](const std::string& value, const std::string&) {
                 return "parameter add -n " + std::string(value[0] == 'a' ? "atValue" : "overValue") + " -v " + value;
             },
             "parameter list-all", "Listing all parameters succeeded",
             L"SELECT dss_parameter_value FROM dss_parameter"},
            {"a parameter's name", "dss_parameter.dss_parameter_name", 256,
             [](const std::string& value, const std::string&) { return "parameter add -n " + value + " -v 1"; },
             "parameter list-all", "Listing all parameters succeeded", L"SELECT dss_parameter_name FROM dss_parameter"},
            {"an extended property value", "vq_ext_prop_value.epv_value", 4000,
             [](const std::string& value, const std::string&) {
                 return "ext-prop-value modify --obj-name Customer --value-name ilog_diagram_threshold --value-data " +
                        value;
             },
             "ext-prop-value list-all -n customer", "Ilog_Diagram_Threshold",
             L"SELECT epv_value FROM vq_ext_prop_value"},
            {"the options' repository name", "vq_meta.meta_name", 64,
             [](const std::string& value, const std::string& folder) {
                 return "options import --file-name " + folder + "/" + std::to_string(value.size()) + ".xml";
             },
             "options list-all", "Listing all options succeeded", L"SELECT meta_name FROM vq_meta"},
            // The connection's row is renamed before its object's.
            {"a connection's new name", "vq_dbc_connect.dc_name", 64,
             [](const std::string& value, const std::string&) {
                 return "connection rename --old-name " + std::string(value[0] == 'a' ? "Raw" : "Kept") +
                        " --new-name " + value;
             },
             "connection list-all", "Listing all connections succeeded", L"SELECT dc_name FROM vq_dbc_connect"},
            {"a target's name", "vq_dbc_target.dt_name", 64,
             [](const std::string& value, const std::string&) { return "target add --con-name Other --name " + value; },
             "target list-all --con-name Other", "Listing all targets succeeded", L"SELECT dt_name FROM vq_dbc_target"},
        };
        std::vector<std::string> lines;
        for (const Case& c : cases) {
            const std::string at = EndingAstral(c.width, 'a');
            const std::string over = EndingAstral(c.width + 1, 'b');
            for (const std::string& value : {at, over})
                KelCommandTest::WriteFileText(file(std::to_string(value.size()) + ".xml"), withName(value));
            lines.insert(lines.end(),
                         {c.line(at, folder.path.string()), c.line(over, folder.path.string()), c.listing});
        }
        const std::string output = KelCommandTest::RunBatchOnStand(form, lines);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string at = EndingAstral(c.width, 'a');
            const std::string over = EndingAstral(c.width + 1, 'b');
            EXPECT_THAT(output, HasSubstr(Refusal(c.field, c.width))) << output.substr(0, 20000);
            EXPECT_THAT(output, HasSubstr(c.listed));
            std::vector<std::wstring> values;
            for (const auto& row : check.Query(c.stored))
                values.push_back(row[0].value_or(L""));
            EXPECT_THAT(values, Contains(Utf8ToUtf16(at)));
            EXPECT_THAT(values, Not(Contains(Utf8ToUtf16(over))));
        }
        // The refused lines failed, and only they.
        std::size_t failed = 0;
        for (std::size_t at = output.find("An error occurred."); at != std::string::npos;
             at = output.find("An error occurred.", at + 1))
            ++failed;
        EXPECT_EQ(failed, cases.size()) << output.substr(0, 20000);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
