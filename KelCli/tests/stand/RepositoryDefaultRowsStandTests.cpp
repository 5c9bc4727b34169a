// The default rows the shipped definition files give a new repository, seen
// through the options they exist for: the code generation saves only update
// the rows they keep their values in, so a repository without the rows would
// drop the values without a word. Each form's repository is made from the
// shipped files on an empty stand database; one interactive session of the
// real program exports the options and imports them edited; the rows must
// then hold the edited values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;

std::string ReadExported(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets the current value of the first option whose XML element is `element`.
void SetDefaultRowCurrentValue(std::string& file, const std::string& element, const std::string& from,
                               const std::string& to)
{
    const std::size_t start = file.find("<" + element + " ");
    ASSERT_NE(start, std::string::npos) << element;
    const std::string current = "<CurrentValue>" + from + "</CurrentValue>";
    const std::size_t at = file.find(current, start);
    ASSERT_NE(at, std::string::npos) << element << " does not hold " << from;
    ASSERT_LT(at, file.find("</" + element + ">", start)) << element;
    file.replace(at, current.size(), "<CurrentValue>" + to + "</CurrentValue>");
}

}  // namespace

TEST(RepositoryDefaultRowsStand, CodeGenerationSavesFindTheirRowsInEachForm)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Stand::EmptyDatabase empty;
        const auto& stand = Stand::Stand();
        {
            LoginArguments login;
            login.Dsn = form.dsn;
            login.UserName = stand.user;
            login.Password = stand.password;
            login.Database = form.database;
            login.Architecture = 1;
            MetadataRepositoryOperations operations(login, Orvalin::Testing::NotCancelled, nullptr);
            operations.CreateTables({});
            std::ifstream rows = operations.OpenVqtFile(L"vql_meta");
            operations.RunVqtFileItems("meta data", rows,
                                       [](VqtFile::Item& item) { return item.kind == VqtFile::Sql; });
        }
        // The rows repository creation writes itself.
        Stand::OdbcConnection db(form.dsn, stand.user, stand.password);
        const std::wstring p = form.teradata ? form.database + L"." : L"";
        db.Execute(L"INSERT INTO " + p + L"vq_meta (meta_name, meta_type_code) VALUES ('Development', 'D')");
        db.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");

        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("default rows " + form.name);
        std::filesystem::create_directories(folder);
        const std::string exported = (folder / "exported.xml").string();
        const std::string edited = (folder / "edited.xml").string();
        std::vector<std::string> arguments{"interactive"};
        for (auto& option : KelCommandTest::StandLogin(form))
            arguments.push_back(std::move(option));
        KelCommandTest::TypedSession session(arguments);
        const auto step = [&](const std::string& line, const std::string& answer) {
            EXPECT_TRUE(session.WaitFor("\nKelCli>")) << line << "\n--- output:\n" << session.Seen();
            session.Type(line);
            EXPECT_TRUE(session.WaitFor(answer)) << line << "\n--- output:\n" << session.Seen();
        };
        step("options export --file-name \"" + exported + "\"", "Completed successfully.\n");
        std::string file = ReadExported(exported);
        SetDefaultRowCurrentValue(file, "Include_Update_Statement_for_Fact_Table", "true", "false");
        SetDefaultRowCurrentValue(file, "Stage_Table_Inserted_Rows_Threshold_for_Statistics", "1000", "500");
        std::ofstream(edited, std::ios::binary) << file;
        step("options import --file-name \"" + edited + "\"", "Completed successfully.\n");
        EXPECT_TRUE(session.WaitFor("\nKelCli>"));
        session.Type("exit");
        EXPECT_EQ(session.WaitForEnd(), 0);

        const auto genSpec =
            db.Scalar(L"SELECT ta_text_1 FROM " + p + L"vq_table_attributes WHERE ta_obj_key = -5 AND ta_type = 'M'");
        // The row starts without a specification (NULL): the save wrote one.
        ASSERT_TRUE(genSpec.has_value()) << session.Seen();
        EXPECT_FALSE(genSpec->empty());
        EXPECT_EQ(
            db.Scalar(L"SELECT ta_val_2 FROM " + p + L"vq_table_attributes WHERE ta_obj_key = -1 AND ta_type = 'G'"),
            L"500");
    }
}

}  // namespace Orvalin::KelCli
