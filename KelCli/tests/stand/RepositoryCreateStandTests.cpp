// "repository create" run as a user would, on an empty stand database in each
// RDBMS form, in one batch with the commands that look at the result: the
// repository is there, a second create is refused, and the default
// connections are listed. The rows the creation wrote are checked directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace {

using KelCommandTest::HumanField;
using KelCommandTest::StandDescription;
using Orvalin::Dao::Testing::StandForm;
using testing::HasSubstr;
using testing::Not;

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The program's log files; each run writes one of its own.
std::set<std::string> ProgramLogFiles()
{
    std::set<std::string> files;
    const char* data = std::getenv("KEL_PROGRAM_DATA");
    const std::filesystem::path folder = std::filesystem::path(data ? data : "") / "Orvalin" / "Work";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind("VqlKelCli_", 0) == 0)
            files.insert(entry.path().string());
    }
    return files;
}

// The lines of the log files written since `before`.
std::vector<std::string> NewLogLines(const std::set<std::string>& before)
{
    std::vector<std::string> lines;
    for (const std::string& file : ProgramLogFiles()) {
        if (before.count(file) != 0)
            continue;
        std::ifstream stream(file);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
    }
    EXPECT_FALSE(lines.empty()) << "the program wrote no log";
    return lines;
}

}  // namespace

TEST(RepositoryCreateStand, EachFormCreatesARepositoryThatTheOtherCommandsFind)
{
    using namespace Orvalin::Stand;
    const StandInfo& stand = Stand();
    for (const StandForm& form : Orvalin::Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        EmptyDatabase empty;
        const std::string description = StandDescription(form);
        const std::set<std::string> logsBefore = ProgramLogFiles();
        const std::string out =
            KelCommandTest::RunBatchOnStand(form, {"repository create --tns tns_name --tdpid tdpid_name",
                                                   "repository exists", "repository create", "connection list-all"});
        // Every statement of the creation succeeded.
        for (const std::string& line : NewLogLines(logsBefore)) {
            EXPECT_THAT(line, Not(HasSubstr("Suffered"))) << line;
            EXPECT_THAT(line, Not(testing::ContainsRegex("[1-9][0-9]* (create |compile )?statements returned failure")))
                << line;
        }
        EXPECT_THAT(out, HasSubstr("Successfully created a new metadata repository at the DSN " + description));
        EXPECT_THAT(out, HasSubstr("The supplied applications were not installed: base_1, templates, dv2templates" +
                                   std::string(form.teradata ? "\n" : ", sbftemplates\n")));
        EXPECT_THAT(out, HasSubstr(HumanField("Exists", "true")));
        EXPECT_EQ(Occurrences(out, "A metadata repository already exists at the DSN " + description), 1u) << out;
        EXPECT_EQ(Occurrences(out, "Successfully created a new metadata repository"), 1u) << out;
        for (const char* name : {"DataWarehouse", "Tutorial (OLTP)", "Windows"})
            EXPECT_THAT(out, HasSubstr(HumanField("Name", name))) << out;

        OdbcConnection db(form.dsn, stand.user, stand.password);
        const std::wstring prefix = form.teradata ? form.database + L"." : L"";
        const auto scalar = [&](const std::wstring& query) {
            return Orvalin::Utf16ToUtf8(db.Scalar(query).value_or(L"NULL"));
        };
        // The settings row and the defaults row.
        const std::string expectedDatabase =
            form.teradata ? Orvalin::Utf16ToUtf8(form.database) : Orvalin::Utf16ToUtf8(form.dsn);
        EXPECT_EQ(scalar(L"SELECT meta_database FROM " + prefix + L"vq_meta"), expectedDatabase);
        EXPECT_EQ(scalar(L"SELECT meta_flags FROM " + prefix + L"vq_meta"), "~COY-Y-12CO;");
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_user_adm"), "1");
        EXPECT_EQ(
            scalar(L"SELECT ta_text_3 FROM " + prefix + L"vq_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'M'"),
            "<EOS>");
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_ext_prop_scope"), "29");
        // The function sets, the procedures, the connections with their objects.
        EXPECT_EQ(scalar(L"SELECT COUNT(DISTINCT mdf_set_name) FROM " + prefix + L"vq_meta_db_functions"), "10");
        EXPECT_NE(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_obj_object WHERE oo_type_key = 1"), "0");
        EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM " + prefix + L"vq_dbc_connect c JOIN " + prefix +
                         L"vq_obj_object o ON o.oo_obj_key = c.dc_obj_key AND o.oo_name = c.dc_name WHERE "
                         L"o.oo_type_key = 11"),
                  "3");
        // The warehouse connection names the server the RDBMS takes.
        const std::string warehouse =
            scalar(L"SELECT dc_database_id FROM " + prefix + L"vq_dbc_connect WHERE dc_name = 'DataWarehouse'");
        EXPECT_EQ(warehouse, form.name == "Oracle" ? "tns_name" : form.teradata ? "tdpid_name" : "");
    }
}
