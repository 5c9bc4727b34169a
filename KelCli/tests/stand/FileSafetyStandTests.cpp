// The files of the real program's exports and imports on the repository test
// stand: an export that fails part-way (here at a file size limit, as on a
// full disk) leaves the file it was to replace whole and nothing beside it;
// an export without --force never writes through a link found at its name;
// a NUL character in an imported file's text is refused before it reaches a
// statement; an import that cannot read its file names the user's file, never
// the working copy it read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "DaoLib/tests/stand/StandForms.h"
#include "KelCli/tests/stand/StandChecks.h"
#include "KelCli/tests/stand/StandProgram.h"

namespace Orvalin::KelCli {
namespace {

namespace fs = std::filesystem;
using Dao::Testing::StandForm;
using Dao::Testing::StandRepository;
using KelCommandTest::RunOnStand;
using KelTest::ProgramResult;
using Orvalin::Testing::ReadBytes;
using Orvalin::Testing::TempDir;
using Orvalin::Testing::WriteBytes;
using ::testing::HasSubstr;
using ::testing::Not;

// A run of the program that may write no file beyond `limit` bytes. The
// program is not killed at the limit: the write that reaches it fails.
ProgramResult RunWithFileSizeLimit(const StandForm& form, const std::vector<std::string>& arguments, rlim_t limit)
{
    struct rlimit saved {};
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Starts from the saved values so that the hard limit stays as it was. Only the soft limit is
    // lowered, and a process without privileges may raise that again up to the hard one.
    struct rlimit limited = saved;
    limited.rlim_cur = limit;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The program's own disposition counts, not one it inherits.
    const auto previous = std::signal(SIGXFSZ, SIG_DFL);
    // The started program inherits the limit. Until it is put back, the test process is under it
    // too, with the signal's default action, which ends a process; nothing else that writes files
    // belongs between these lines.
    const ProgramResult result = RunOnStand(form, arguments);
    std::signal(SIGXFSZ, previous);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    return result;
}

// Gives the names directly inside the folder, subfolders included but not entered. A set makes the
// comparison independent of the order in which the file system lists them.
std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Each test gets a new instance, and with it a repository and a temporary folder of its own, so
// rows and files of one test do not reach the next. The commands run as separate processes through
// Run, and Rows looks at what they left in the tables.
class FileSafetyStand : public ::testing::Test {
protected:
    FileSafetyStand()
        : m_form(Dao::Testing::StandForms().front()),
          m_repository(m_form, {L"vq_meta", L"vq_table_attributes", L"vq_kel_api_audit_log", L"vq_obj_object",
                                L"vq_pro_header", L"vq_pro_line", L"vq_obj_versions", L"vq_ui_config"})
    {
        const std::wstring& p = m_repository.prefix;
        // The repository is given its two starting rows here, before a test runs its first
        // command.
        m_repository.check.Execute(L"INSERT INTO " + p +
                                   L"vq_meta (meta_name, meta_type_code, meta_dss_schema) VALUES ('Stand', 'T', NULL)");
        m_repository.check.Execute(L"INSERT INTO " + p + L"vq_table_attributes (ta_obj_key, ta_type) VALUES (0, 'M')");
    }

    ProgramResult Run(const std::vector<std::string>& arguments) const { return RunOnStand(m_form, arguments); }

    // Counts over the test's own connection, apart from the program. COUNT(*) yields a row even
    // for an empty table, so the result can be dereferenced. The table name is joined into the
    // statement as it is and has to be a plain name.
    std::int64_t Rows(const std::wstring& table) const
    {
        return std::stoll(*m_repository.check.Scalar(L"SELECT COUNT(*) FROM " + m_repository.prefix + table));
    }

    // Members are initialised in the order they are declared, and the repository is built from the
    // form, so the form has to stay first.
    StandForm m_form;
    StandRepository m_repository;
    TempDir m_folder;
};

TEST_F(FileSafetyStand, AnExportThatFailsPartWayLeavesTheOldFileWhole)
{
    // A procedure of some 120 KB, and the options document of the repository.
    std::string big = "-- big\n";
    for (int line = 0; line < 2000; ++line) {
        big += "select '" + std::string(50, 'x') + "' from dual; -- " + std::to_string(line) + "\n";
    }
    WriteBytes(m_folder / "big.sql", big);
    ASSERT_THAT(Run({"procedure", "import-file", "-f", (m_folder / "big.sql").string()}).out,
                HasSubstr("Completed successfully"));
    const fs::path exports = m_folder / "exports";
    fs::create_directories(exports);
    const std::string options = (exports / "options.xml").string();
    ASSERT_THAT(Run({"options", "export", "-f", options}).out, HasSubstr("Completed successfully"));
    // The limited run proves something only if the document does not fit under the limit. Should
    // the options ever shrink to 16384 bytes or less, the test stops here and does not pass or
    // fail for the wrong reason.
    ASSERT_GT(fs::file_size(options), 16384u);
    const std::string procedure = (exports / "big.sql").string();
    // The good export is overwritten by a short text, so a file that was replaced, cut short or
    // emptied differs from what was there before.
    WriteBytes(options, "the old options\n");
    WriteBytes(procedure, "the old procedure\n");

    struct Case {
        std::vector<std::string> arguments;
        std::string path;
        std::string failure;
    } cases[] = {
        {{"options", "export", "--force", "-f", options}, options, "Unable to save the XML file \"" + options + "\""},
        {{"procedure", "export", "--force", "-n", "big", "-f", procedure},
         procedure,
         "Unable to write the file " + procedure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const std::string before = ReadBytes(c.path);
        const ProgramResult result = RunWithFileSizeLimit(m_form, c.arguments, 16384);
        // Had the limit's signal ended the program, the old file would also be whole, but without
        // the program having handled the failed write. The checks after this one would then mean
        // little.
        ASSERT_TRUE(result.exited) << "the file size limit killed the program";
        EXPECT_THAT(result.out, HasSubstr(c.failure));
        EXPECT_THAT(result.out, Not(HasSubstr("Completed successfully")));
        // Compared byte for byte with what was read just before the run.
        EXPECT_EQ(ReadBytes(c.path), before);
    }
    EXPECT_EQ(Entries(exports), (std::set<std::string>{"big.sql", "options.xml"})) << "no temporary file is left";

    // Without the limit the same exports replace the files whole.
    ASSERT_THAT(Run({"procedure", "export", "--force", "-n", "big", "-f", procedure}).out,
                HasSubstr("Completed successfully"));
    // The round trip gives back the imported text exactly, which also shows that the failures
    // above came from the limit and not from the procedure.
    EXPECT_EQ(ReadBytes(procedure), big);
}

TEST_F(FileSafetyStand, AnExportWithoutForceNeverWritesThroughALinkAtItsName)
{
    WriteBytes(m_folder / "p.sql", "select 1;\n");
    ASSERT_THAT(Run({"procedure", "import-file", "-f", (m_folder / "p.sql").string()}).out,
                HasSubstr("Completed successfully"));
    // The folder does not exist yet when the links into it are made, and the files they name are
    // not created at all. A check that follows a link would therefore find nothing and take the
    // name for free.
    const fs::path planted = m_folder / "planted";
    for (const std::string name : {"options.xml", "p.sql"}) {
        fs::create_symlink(planted / name, m_folder / ("link-" + name));
    }
    const std::string optionsLink = (m_folder / "link-options.xml").string();
    const std::string procedureLink = (m_folder / "link-p.sql").string();
    // The folder has to exist before the exports run. Without it, a write through a link would
    // fail for want of the folder, and the test would pass without showing anything.
    fs::create_directories(planted);
    struct Case {
        std::vector<std::string> arguments;
        std::string failure;
    } cases[] = {
        {{"options", "export", "-f", optionsLink},
         "The file system item " + optionsLink + " already exists and is not a file"},
        {{"procedure", "export", "-n", "p", "-f", procedureLink},
         "The file system item " + procedureLink + " already exists and is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const ProgramResult result = Run(c.arguments);
        EXPECT_THAT(result.out, HasSubstr(c.failure));
        EXPECT_THAT(result.out, Not(HasSubstr("Completed successfully")));
    }
    // Looked at after both exports, because the messages alone would not show a file that was
    // created before the refusal.
    EXPECT_TRUE(fs::is_empty(planted)) << "a file was made where a link points";
}

TEST_F(FileSafetyStand, ANulCharacterInAnImportedFileIsRefusedBeforeAnyStatement)
{
    WriteBytes(m_folder / "nul.sql", std::string("select 1;\nselect '") + '\0' + "' from dual;\n");
    const std::string procedure = (m_folder / "nul.sql").string();
    // In a raw string the escape stays as six plain characters, so the file itself holds no NUL
    // byte. The character appears only once the JSON is parsed, so looking through the file's
    // bytes would not find it.
    WriteBytes(m_folder / "nul.json",
               R"({"uiConfigName":"a\u0000b","uiConfigType":"ColumnProperties","uiConfigDescription":"",)"
               R"("uiConfigFields":[{"name":"w","type":"numeric","displayName":"W","page":"P","group":"G",)"
               R"("required":true,"masked":false,"description":"d","order":1,"documentation":false,)"
               R"("numericSettings":{"defaultValue":2}}]})");
    const std::string uiConfig = (m_folder / "nul.json").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string failure;
    } cases[] = {
        {{"procedure", "import-file", "-f", procedure},
         "The value of line 2 of the file " + procedure + " holds a NUL character"},
        {{"ui-config", "import-file", "-f", uiConfig},
         "The value of \"uiConfigName\" in the UIConfig document holds a NUL character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const ProgramResult result = Run(c.arguments);
        EXPECT_THAT(result.out, HasSubstr(c.failure));
        EXPECT_THAT(result.out, Not(HasSubstr("Completed successfully")));
    }
    // These tables start empty in the test's repository, so a single row in one of them would mean
    // that part of an import was stored. The first line of nul.sql is valid, and it must not be
    // kept either.
    for (const wchar_t* table : {L"vq_obj_object", L"vq_pro_header", L"vq_pro_line", L"vq_ui_config"}) {
        EXPECT_EQ(Rows(table), 0) << Utf16ToUtf8(table);
    }
}

TEST_F(FileSafetyStand, AnImportThatCannotReadItsFileNamesTheUsersFile)
{
    WriteBytes(m_folder / "broken.xml", "this is no XML");
    const std::string broken = (m_folder / "broken.xml").string();
    // Both imports get a real folder for their other argument, so that the broken file is the only
    // thing left to fail on.
    const std::string mappings = std::string(KEL_BINARY_DIR) + "/bin/Administrator/Data Type Mappings";
    const std::string functions = KEL_DFS_INSTALLED_FOLDER;
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"dtm", "import", "-n", "Mine", "-f", broken, "-d", mappings},
             {"dfs", "import", "-f", broken, "-d", functions},
         }) {
        SCOPED_TRACE(arguments[0]);
        const ProgramResult result = Run(arguments);
        EXPECT_THAT(result.out, HasSubstr("Unable to load the XML file"));
        EXPECT_THAT(result.out, HasSubstr(broken));
        // This text is part of the working copy's path; its absence, together with the user's path
        // found above, shows which of the two files the message names.
        EXPECT_THAT(result.out, Not(HasSubstr("/import-")));
        EXPECT_THAT(result.out, Not(HasSubstr("Completed successfully")));
        // Checked after each run, since a failed import has to remove its working copy just as a
        // successful one does.
        EXPECT_TRUE(KelCommandTest::NoPrivateCopiesLeft());
    }
}

}  // namespace
}  // namespace Orvalin::KelCli
