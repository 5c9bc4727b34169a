// Files of several script language or extended property definitions given
// to the real program on a created repository in the Oracle form, whose
// second definition the repository cannot take (a description of 1,400 CJK
// characters: within its column's 4,000 UTF-16 units, over Oracle's 4,000
// bytes), so that the file's own checks pass and the failure comes only as
// the definitions are written. The file lands whole or not at all: nothing
// of it is written, the first definition neither, and the failure names the
// second definition.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/OptionsStandSession.h"
#include "KelCli/tests/stand/StandProgram.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::KelCli {
namespace {

using Dao::Testing::StandForm;
using testing::HasSubstr;
using testing::Not;

std::string Cjk(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "\xE4\xB8\xAD";
    return text;
}

// Three definitions named First, Second and Third in each file kind; the
// second's description is `second`.
std::string HostDefinitionsFile(const std::string& second)
{
    std::string text = "{\"Host Script Language Definitions\": [";
    const char* names[] = {"FirstLang", "SecondLang", "ThirdLang"};
    for (int i = 0; i < 3; ++i)
        text += std::string(i ? ", " : "") + "{\"Key\": " + std::to_string(i + 1) + ", \"Name\": \"" + names[i] +
                "\", \"Rename\": \"\", \"Description\": \"" + (i == 1 ? second : "d") +
                "\", \"File Extension\": \"x\", \"Command\": \"run $SCRIPT_NAME$\"}";
    return text + "]}";
}

std::string HostTransferFile(const std::string& second)
{
    std::string text = "{\"fileFormat\": 1, \"definitions\": [";
    const char* names[] = {"FirstLang", "SecondLang", "ThirdLang"};
    for (int i = 0; i < 3; ++i)
        text += std::string(i ? ", " : "") + "{\"command\": \"run\", \"description\": \"" + (i == 1 ? second : "d") +
                "\", \"fileExtension\": \"x\", \"name\": \"" + names[i] + "\"}";
    return text + "]}";
}

std::string ExtDefinitionsFile(const std::string& second)
{
    std::string text = "{\"Extended Property Definitions\": [";
    const char* names[] = {"First_Var", "Second_Var", "Third_Var"};
    for (int i = 0; i < 3; ++i)
        text += std::string(i ? ", " : "") + "{\"Description\": \"" + (i == 1 ? second : "d") +
                "\", \"Display Name\": \"" + names[i] + "\", \"Is Masked\": false, \"Key\": " + std::to_string(i + 1) +
                ", \"Order\": " + std::to_string(i) + ", \"Scopes\": [\"Windows\"], \"Variable Name\": \"" + names[i] +
                "\", \"Variable Rename\": \"\"}";
    return text + "]}";
}

std::string ExtTransferFile(const std::string& second)
{
    std::string text = "{\"fileFormat\": 1, \"definitions\": [";
    const char* names[] = {"First_Var", "Second_Var", "Third_Var"};
    for (int i = 0; i < 3; ++i)
        text += std::string(i ? ", " : "") + "{\"description\": \"" + (i == 1 ? second : "d") +
                "\", \"displayName\": \"" + names[i] + "\", \"masked\": false, \"scopes\": [], \"variableName\": \"" +
                names[i] + "\"}";
    return text + "]}";
}

TEST(DefinitionFileStandProgram, AFileWhoseSecondDefinitionFailsWritesNothingAndNamesIt)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        if (form.dsn != Stand::kOracleDsn)
            continue;
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);
        const auto& stand = Stand::Stand();
        Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
        KelCommandTest::BatchFolder folder;
        struct Case {
            std::string verb;
            std::string (*file)(const std::string& second);
            std::string failure;
            std::wstring rows;
        };
        const std::vector<Case> cases{
            {"script-lang-definition add", HostDefinitionsFile,
             "The host script language definition \"SecondLang\" could not be written",
             L"SELECT sl_name FROM vq_script_language WHERE sl_name LIKE '%Lang'"},
            {"script-lang-definition import", HostTransferFile,
             "The host script language definition \"SecondLang\" could not be written",
             L"SELECT sl_name FROM vq_script_language WHERE sl_name LIKE '%Lang'"},
            {"ext-prop-definition add", ExtDefinitionsFile,
             "The extended property definition \"Second_Var\" could not be written",
             L"SELECT epd_variable_name FROM vq_ext_prop_def WHERE epd_variable_name LIKE '%_Var'"},
            {"ext-prop-definition import", ExtTransferFile,
             "The extended property definition \"Second_Var\" could not be written",
             L"SELECT epd_variable_name FROM vq_ext_prop_def WHERE epd_variable_name LIKE '%_Var'"},
        };
        const std::wstring links = L"SELECT COUNT(*) FROM vq_ext_prop_def_scope";
        const auto linkCount = [&] { return check.Query(links).at(0).at(0).value_or(L""); };
        const std::wstring linksBefore = linkCount();
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::string path = (folder.path / ("file" + std::to_string(i) + ".json")).string();
            KelCommandTest::WriteFileText(path, cases[i].file(Cjk(1400)));
            lines.push_back(cases[i].verb + " -f " + path);
        }
        const std::string output = KelCommandTest::RunBatchOnStand(form, lines);
        EXPECT_THAT(output, Not(HasSubstr("ORA-"))) << output;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.verb);
            EXPECT_THAT(output, HasSubstr(c.failure + ", so none of the file's definitions were: The value of "))
                << output;
            EXPECT_TRUE(check.Query(c.rows).empty()) << "the first definition was written";
        }
        EXPECT_EQ(linkCount(), linksBefore) << "scope links were written";

        // The same files with a description the repository takes land whole.
        lines.clear();
        for (std::size_t i : {0u, 2u}) {
            const std::string path = (folder.path / ("good" + std::to_string(i) + ".json")).string();
            KelCommandTest::WriteFileText(path, cases[i].file(Cjk(1333)));
            lines.push_back(cases[i].verb + " -f " + path);
        }
        const std::string landed = KelCommandTest::RunBatchOnStand(form, lines);
        EXPECT_THAT(landed, Not(HasSubstr("An error occurred"))) << landed;
        EXPECT_EQ(check.Query(cases[0].rows).size(), 3u);
        EXPECT_EQ(check.Query(cases[2].rows).size(), 3u);
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
