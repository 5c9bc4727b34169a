// Files of three script language or extended property definitions given to
// the real program on a created repository in each form, whose second
// definition the repository refuses (a check the test adds to the table), so
// that the file's own checks pass and the failure comes only as the
// definitions are written. The file lands whole or not at all: nothing of it
// is written, the first definition neither, and the failure names the second
// definition. On Oracle, a second definition over the 4,000 bytes a text
// takes there is refused by the file's check, naming it, before anything is
// sent.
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

struct DefinitionCase {
    std::string verb;
    std::string (*file)(const std::string& second);
    std::string kind;
    std::string secondName;
    std::wstring table;
    std::wstring nameColumn;
};

const std::vector<DefinitionCase>& DefinitionCases()
{
    static const std::vector<DefinitionCase> cases{
        {"script-lang-definition add", HostDefinitionsFile, "host script language definition", "SecondLang",
         L"vq_script_language", L"sl_name"},
        {"script-lang-definition import", HostTransferFile, "host script language definition", "SecondLang",
         L"vq_script_language", L"sl_name"},
        {"ext-prop-definition add", ExtDefinitionsFile, "extended property definition", "Second_Var",
         L"vq_ext_prop_def", L"epd_variable_name"},
        {"ext-prop-definition import", ExtTransferFile, "extended property definition", "Second_Var",
         L"vq_ext_prop_def", L"epd_variable_name"},
    };
    return cases;
}

// The file's three definitions found in the repository.
std::size_t StoredOfFile(Stand::OdbcConnection& check, const std::wstring& prefix, const DefinitionCase& c)
{
    return check
        .Query(L"SELECT " + c.nameColumn + L" FROM " + prefix + c.table + L" WHERE " + c.nameColumn + L" IN ('" +
               (c.table == L"vq_script_language" ? L"FirstLang', 'SecondLang', 'ThirdLang"
                                                 : L"First_Var', 'Second_Var', 'Third_Var") +
               L"')")
        .size();
}

TEST(DefinitionFileStandProgram, AFileWhoseSecondDefinitionFailsWritesNothingAndNamesIt)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        SCOPED_TRACE(form.name);
        Stand::CreatedRepository created(form.dsn);
        const auto& stand = Stand::Stand();
        Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
        const std::wstring p = form.teradata ? form.database + L"." : L"";
        KelCommandTest::BatchFolder folder;
        // The repository refuses the second definition of each file.
        check.Execute(L"ALTER TABLE " + p +
                      L"vq_script_language ADD CONSTRAINT kel_test_refused CHECK (sl_name <> 'SecondLang')");
        check.Execute(L"ALTER TABLE " + p +
                      L"vq_ext_prop_def ADD CONSTRAINT kel_test_refused CHECK (epd_variable_name <> 'Second_Var')");
        const std::wstring links = L"SELECT COUNT(*) FROM " + p + L"vq_ext_prop_def_scope";
        const auto linkCount = [&] { return check.Query(links).at(0).at(0).value_or(L""); };
        const std::wstring linksBefore = linkCount();
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < DefinitionCases().size(); ++i) {
            const std::string path = (folder.path / ("file" + std::to_string(i) + ".json")).string();
            KelCommandTest::WriteFileText(path, DefinitionCases()[i].file("d"));
            lines.push_back(DefinitionCases()[i].verb + " -f " + path);
        }
        const std::string output = KelCommandTest::RunBatchOnStand(form, lines);
        for (const DefinitionCase& c : DefinitionCases()) {
            SCOPED_TRACE(c.verb);
            EXPECT_THAT(output, HasSubstr("The " + c.kind + " \"" + c.secondName +
                                          "\" could not be written, so none of the file's definitions were: "))
                << output;
            EXPECT_EQ(StoredOfFile(check, p, c), 0u) << "the first definition was written";
        }
        EXPECT_EQ(linkCount(), linksBefore) << "scope links were written";

        // Without the check the same files land whole.
        check.Execute(L"ALTER TABLE " + p + L"vq_script_language DROP CONSTRAINT kel_test_refused");
        check.Execute(L"ALTER TABLE " + p + L"vq_ext_prop_def DROP CONSTRAINT kel_test_refused");
        const std::string landed = KelCommandTest::RunBatchOnStand(form, {lines[0], lines[2]});
        EXPECT_THAT(landed, Not(HasSubstr("An error occurred"))) << landed;
        EXPECT_EQ(StoredOfFile(check, p, DefinitionCases()[0]), 3u);
        EXPECT_EQ(StoredOfFile(check, p, DefinitionCases()[2]), 3u);
    }
}

// Oracle's form: a description of 1,400 CJK characters, within its column's
// 4,000 UTF-16 units but over the 4,000 bytes an Oracle text takes, is
// refused by the file's check, naming the definition, and nothing is sent.
TEST(DefinitionFileStandProgram, OnOracleADefinitionOverFourThousandBytesIsRefusedByTheFilesCheck)
{
    for (const StandForm& form : Dao::Testing::StandForms()) {
        if (form.dsn != Stand::kOracleDsn)
            continue;
        Stand::CreatedRepository created(form.dsn);
        const auto& stand = Stand::Stand();
        Stand::OdbcConnection check(form.dsn, stand.user, stand.password);
        KelCommandTest::BatchFolder folder;
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < DefinitionCases().size(); ++i) {
            const std::string path = (folder.path / ("file" + std::to_string(i) + ".json")).string();
            KelCommandTest::WriteFileText(path, DefinitionCases()[i].file(Cjk(1400)));
            lines.push_back(DefinitionCases()[i].verb + " -f " + path);
        }
        const std::string output = KelCommandTest::RunBatchOnStand(form, lines);
        EXPECT_THAT(output, Not(HasSubstr("ORA-"))) << output;
        for (const DefinitionCase& c : DefinitionCases()) {
            SCOPED_TRACE(c.verb);
            const std::string column =
                c.table == L"vq_script_language" ? "vq_script_language.sl_description" : "vq_ext_prop_def.epd_desc";
            EXPECT_THAT(output, HasSubstr("The value of " + column +
                                          " is 4200 bytes long in UTF-8 (1400 characters, counted in UTF-16 units); "
                                          "an Oracle repository takes at most 4000 bytes in one text (the "
                                          "definition 2"))
                << output;
            EXPECT_EQ(StoredOfFile(check, L"", c), 0u);
        }
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
