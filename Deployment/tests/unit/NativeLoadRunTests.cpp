// The native load of a run: the set-up of its folder and data files or the
// way back to ODBC, the procedure and script lines diverted into the data
// files (the Teradata batches among them) or into the pending routine text,
// and the batch files run at the end with their result file read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/PlantedNames.h"
#include "Deployment/DeployerController.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::Deployment {
namespace {

namespace fs = std::filesystem;

// Plays the repository. It keeps the routine texts handed over for saving, answers with settable
// database and server names, and can make objects appear while a run is going on. The one-letter
// kind selects the RDBMS: 'S' SQL Server, 'O' Oracle, 'D' Db2, 'T' Teradata.
class LoadAccess : public Testing::ScriptedDataAccess {
public:
    // Procedures and scripts share one list, so a test can also check the order in which they were
    // saved.
    std::vector<std::wstring> saved;  // "procedure|script key: text"
    CString database = L"kel_meta";
    CString server;
    bool SaveProcedureLines(int key, const CString& text) override
    {
        saved.push_back(L"procedure " + std::to_wstring(key) + L": " + text);
        return true;
    }
    bool SaveScriptLines(int key, const CString& text) override
    {
        saved.push_back(L"script " + std::to_wstring(key) + L": " + text);
        return true;
    }
    // Objects the repository makes when a statement inserts them: name, key.
    std::vector<std::pair<CString, int>> madeOnInsert;
    // The object is entered before the base class handles the statement, so a key lookup made
    // afterwards finds it. The match is on the name within single quotes anywhere in the
    // statement: 'load_product' matches, the same word inside a longer literal does not. A second
    // match sets the same key again.
    MetaSqlResult ExecuteMetaSql(const CString& sql) override
    {
        for (const auto& [name, key] : madeOnInsert)
            if (sql.find(L"'" + name + L"'") != CString::npos)
                objects[name] = {key, 1, L""};
        return ScriptedDataAccess::ExecuteMetaSql(sql);
    }
    CString GetMetaDatabaseName() override { return database; }
    CString GetMetaServerName() override { return server; }
    std::pair<std::wstring, std::wstring> GetStatementAffixes() override
    {
        // 'T' gives the pair "DW." and ";", 'O' two empty texts, 'S' and 'D' an empty prefix and
        // ";".
        return {kind == 'T' ? L"DW." : L"", kind == 'O' ? L"" : L";"};
    }
};

// Opens the controller's options and execution context to the tests, which call single steps of a
// deployment without running a whole one.
class LoadController : public DeployerController {
public:
    using DeployerController::DeployerController;
    DeploymentOptions& Options() { return m_options; }
    ExecuteContext& Context()
    {
        // The context is made on first use and kept, so a NewObjectKeyText set by a test is still
        // there for the statements that follow. It points at the controller's own options, so a
        // change made through Options() shows in both.
        if (!m_context) {
            m_context = std::make_unique<ExecuteContext>();
            m_context->Options = &m_options;
        }
        return *m_context;
    }
};

// A command interpreter for the tests: it writes the result file beside the
// batch file it is given (". '<batch>'") and notes each batch in "runs".
fs::path ResultWritingInterpreter(const std::string& result)
{
    // Numbers the scripts, so that a second interpreter made in the same process does not
    // overwrite the first.
    static int counter = 0;
    const fs::path path = fs::path(KelTest::ScratchFolder()) / ("interpreter" + std::to_string(++counter) + ".sh");
    // The second argument arrives as ". '/x/app_sql.bat'"; the two expansions cut the leading ".
    // '" and the closing quote and leave /x/app_sql.bat. The result passes through printf, so a
    // caller's "8\\r\\n" reaches the file as 8 with CR and LF; it must not hold a single quote or
    // a percent sign. An empty result writes no app_sql.err.
    std::ofstream(path) << "#!/bin/sh\n"
                           "batch=${2#\". '\"}; batch=${batch%\"'\"}; folder=$(dirname \"$batch\")\n"
                           "echo \"$batch\" >> \"$folder/runs\"\n"
                        << (result.empty() ? "" : "printf '" + result + "' > \"$folder/app_sql.err\"\n");
    // A new file has no execute permission, and the script could not be started without it. The
    // temporary stream above has closed the file by now.
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// One controller with its collaborators, ready for a native load. ComSpec and PATH belong to the
// whole process, so two runs alive at the same time would disturb each other; the tests let one
// end before the next needs its own settings, or use the first no further.
struct LoadRun {
    // The default interpreter /bin/true accepts a batch and does nothing, which is enough where a
    // test looks at the written files alone.
    explicit LoadRun(char kind, const std::string& interpreter = "/bin/true")
        : controller(&model, &access, &log, &types, L"", &cancel, L"version_user")
    {
        access.kind = kind;
        model.Reset(true, 1);
        model.SetMetaLogin(L"MetaDsn", L"meta_user", L"", 1);
        if (kind == 'T' || kind == 'D')
            model.SetMetaSchemaPrefix(L"DW.");
        controller.SetView(&view);
        InitialiseDeploymentOptions(controller.Options(), access.GetRdbmsType(), false);
        // Set after the options are initialised, so that the initial values cannot replace it.
        // SetUpNativeLoad may still switch it off.
        controller.Options().NativeProcedureLoad.Value = true;
        // Copied into a string, because the pointer from getenv may no longer hold after a later
        // setenv.
        if (const char* path = std::getenv("PATH"))
            m_path = path;
        // An empty name removes ComSpec altogether, which is the state in which the set-up must
        // fall back to ODBC.
        if (interpreter.empty())
            ::unsetenv("ComSpec");
        else
            ::setenv("ComSpec", interpreter.c_str(), 1);
    }
    // The interpreter and the search path as they were.
    ~LoadRun()
    {
        ::unsetenv("ComSpec");
        ::setenv("PATH", m_path.c_str(), 1);
    }
    // The controller was given the addresses of its sibling members; a copy would keep pointing
    // into the first object.
    LoadRun(const LoadRun&) = delete;
    LoadRun& operator=(const LoadRun&) = delete;

    void Execute(const CString& statement) { controller.ExecuteSqlOnRdbms(statement, controller.Context()); }
    fs::path Folder() const { return fs::path(controller.NativeLoadFiles().Folder); }
    // Read in binary, so CR LF stays visible to the comparisons. A file that cannot be opened
    // reads as empty, so an empty text does not show that the file exists.
    std::string File(const std::wstring& path) const
    {
        std::ifstream in(fs::path(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Compares whole log lines; a part of a line does not count.
    bool Traced(const std::wstring& text) const
    {
        return std::find(log.lines.begin(), log.lines.end(), text) != log.lines.end();
    }

    // The members up to the view come before the controller because it is given their addresses:
    // they are built before it and destroyed after it, so they are still there when its destructor
    // runs.
    DeployerModel model;
    LoadAccess access;
    Testing::KeptLog log;
    Testing::FixedTypeNames types;
    std::atomic<bool> cancel{false};
    Testing::ScriptedView view;
    LoadController controller;

private:
    std::string m_path;
};

// The head of the Teradata data file, ahead of the first insert. Tests compare it in full or cut
// it off by its length.
const std::string TeradataSettings =
    ".Set Underline Off\n.Set Titledashes Off\n.Set RecordMode Off\n.Set Format Off\n.Set Pagebreak Off\n"
    ".Set EchoReq Off\n.Set Quiet On\n";

// The text goes into the literal as it is, so the caller must double its quotes: ''y'' stands for
// 'y'. The object key is fixed at 5.
std::wstring TeradataLine(int number, const std::wstring& text)
{
    return L"insert into DW.vq_zt_pro_line (pl_obj_key, pl_line_no, pl_line) values (5, " + std::to_wstring(number) +
           L", '" + text + L"')";
}

TEST(NativeLoadRunTest, TheSetUpMakesAPrivateFolderAndItsDataFiles)
{
    LoadRun run('S');
    run.controller.SetUpNativeLoad();
    ASSERT_TRUE(run.controller.Options().NativeProcedureLoad.Value);
    const fs::path folder = run.Folder();
    // rfind with position 0 tests for a prefix: it gives 0 when the name starts with "kel-" and
    // npos otherwise.
    EXPECT_EQ(folder.parent_path().filename().string().rfind("kel-", 0), 0u);
    EXPECT_EQ(folder.filename().string().substr(0, 3), "adm");
    // Exactly the owner's permissions, with none for group or others, because the data files hold
    // procedure text.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(run.model.GetProcedureLineInsertPrefix(), L"insert into vq_pro_line (");
    EXPECT_EQ(run.model.GetScriptLineInsertPrefix(), L"insert into vq_scr_line (");
    EXPECT_EQ(run.view.information.back(),
              (std::vector<CString>{L"**NOTE**",
                                    L"*** Native bulk procedure/script metadata loading is using "
                                    L"directory " +
                                        folder.wstring()}));
    // The full list shows that the set-up opens the two data files and no batch or format file;
    // those come with the run at the end.
    EXPECT_EQ(run.view.Progress(),
              (std::vector<std::wstring>{L"Setting up for a Native Load",
                                         L"Opening '" + (folder / "app_sql.sql").wstring() + L"'",
                                         L"Opening '" + (folder / "app_sql_scr.sql").wstring() + L"'"}));

    // Teradata lines go to tables of other names, with the schema in front. The controller must
    // know these prefixes before the first line arrives, or it could not tell a line from an
    // ordinary statement.
    LoadRun teradata('T');
    teradata.controller.SetUpNativeLoad();
    EXPECT_EQ(teradata.model.GetProcedureLineInsertPrefix(), L"insert into DW.vq_zt_pro_line (");
    EXPECT_EQ(teradata.model.GetScriptLineInsertPrefix(), L"insert into DW.vq_zt_scr_line (");
}

TEST(NativeLoadRunTest, EachReasonRevertsToTheOdbcLoad)
{
    // Each row breaks one condition and leaves the others met, so the note can name one reason.
    // There is no password row for 'T': its batch file names environment variables in place of the
    // login.
    const struct {
        char kind;
        std::string interpreter;
        bool duplicates;
        std::wstring password;
        std::wstring reason;
    } cases[] = {
        {'S', "", false, L"", L"no command interpreter is named by ComSpec"},
        {'T', "/bin/true", true, L"", L"the application holds duplicate procedures or scripts"},
        {'S', "/bin/true", false, L"pw", L"bcp would be given the repository password on its command line"},
        {'O', "/bin/true", false, L"pw", L"sqlldr would be given the repository password on its command line"},
        {'D', "/bin/true", false, L"pw", L"the Db2 command file would hold the repository password"},
    };
    for (const auto& c : cases) {
        LoadRun run(c.kind, c.interpreter);
        run.model.SetHasDuplicateObjects(c.duplicates);
        // Replaces the login with the empty password from the constructor. It has to come before
        // the set-up, which decides on the password.
        run.model.SetMetaLogin(L"MetaDsn", L"meta_user", c.password, 1);
        run.controller.SetUpNativeLoad();
        const std::wstring text =
            L"Native bulk procedure/script loading is not available: " + c.reason + L". Reverting to ODBC load";
        // Comparing the whole list also shows that the operator gets one note and not a second one
        // about a folder.
        EXPECT_EQ(run.view.information, (std::vector<std::vector<CString>>{{L"**NOTE**", text}})) << c.reason;
        EXPECT_TRUE(run.Traced(text));
        EXPECT_FALSE(run.controller.Options().NativeProcedureLoad.Value);
        EXPECT_TRUE(run.controller.NativeLoadFiles().Folder.empty());

        // The lines then take the ODBC way: kept as pending routine text.
        run.Execute(L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (5, 1, 'a')");
        // The same statement without a schema is recognised for the four kinds here, even 'T' and
        // 'D' with their DW. prefix. The literal 'a' is unquoted and ends in a line feed.
        EXPECT_EQ(run.model.GetPendingLoad().Text, L"a\n");
    }
}

// Statements of one batch are joined by putting the next "insert" on the line of the previous
// semicolon. BTEQ then sends them as one request, as it ends a request at a semicolon that closes
// a line.
TEST(NativeLoadRunTest, TeradataLinesGoOutInBatchesOfStatements)
{
    LoadRun run('T');
    run.controller.SetUpNativeLoad();
    run.Execute(TeradataLine(1, L"select 1"));
    run.Execute(TeradataLine(2, L"from t"));
    run.Execute(TeradataLine(3, L"where x = ''y''"));
    EXPECT_EQ(run.controller.Context().PendingLoadText,
              L"into DW.vq_zt_pro_line (pl_obj_key, pl_line_no, pl_line) values (5, 3, 'where x = ''y'''||X'0A')");
    EXPECT_TRUE(run.access.statements.empty());
    // Ends the open batch with a plain semicolon; without this call the third line would stay in
    // the context and miss the file.
    run.controller.RunNativeLoad();

    EXPECT_EQ(run.File(run.controller.NativeLoadFiles().Sql),
              TeradataSettings +
                  "insert into DW.vq_zt_pro_line (pl_obj_key, pl_line_no, pl_line) values (5, 1, 'select "
                  "1'||X'0A');insert\n"
                  "into DW.vq_zt_pro_line (pl_obj_key, pl_line_no, pl_line) values (5, 2, 'from t'||X'0A');insert\n"
                  "into DW.vq_zt_pro_line (pl_obj_key, pl_line_no, pl_line) values (5, 3, 'where x = "
                  "''y'''||X'0A');\n");
}

TEST(NativeLoadRunTest, ATeradataBatchIsWrittenOnceItPassesSixtyThousandCharacters)
{
    LoadRun run('T');
    run.controller.SetUpNativeLoad();
    const std::wstring text(19'930, L'x');
    for (int line = 1; line <= 4; ++line)
        run.Execute(TeradataLine(line, text));
    run.controller.RunNativeLoad();

    // Cuts off the settings. If the file is shorter than they are, substr throws and the test
    // fails here.
    const std::string data = run.File(run.controller.NativeLoadFiles().Sql).substr(TeradataSettings.size());
    const std::string line = "(pl_obj_key, pl_line_no, pl_line) values (5, ";
    const std::string value = std::string(19'930, 'x') + "'||X'0A')";
    EXPECT_EQ(data, "insert into DW.vq_zt_pro_line " + line + "1, '" + value + ";insert\n" + "into DW.vq_zt_pro_line " +
                        line + "2, '" + value + ";\n" + "insert into DW.vq_zt_pro_line " + line + "3, '" + value +
                        ";insert\n" + "into DW.vq_zt_pro_line " + line + "4, '" + value + ";\n");
}

TEST(NativeLoadRunTest, SqlServerLinesAndScriptLinesGoToTheirDataFiles)
{
    LoadRun run('S', ResultWritingInterpreter(""));
    run.controller.SetUpNativeLoad();
    // The data file is read by bcp, which cannot evaluate IDENT_CURRENT, so the key of the new
    // object has to be written in its place.
    run.controller.Context().NewObjectKeyText = L"42";
    run.Execute(
        L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (IDENT_CURRENT('vq_obj_object'), "
        L"1, 'select ''a''')");
    run.Execute(
        L"insert into vq_scr_line (sl_obj_key, sl_line_no, sl_line) values (IDENT_CURRENT('vq_obj_object'), "
        L"1, 'echo \u00e9')");
    // The line prefix occurs here inside a literal and not at the start, so the statement must go
    // to the repository and not into the data file.
    run.Execute(L"update t set a = 'insert into vq_pro_line (x)'");
    EXPECT_EQ(run.access.statements, std::vector<CString>{L"update t set a = 'insert into vq_pro_line (x)'"});
    EXPECT_TRUE(run.model.IsScriptPresent());
    run.controller.RunNativeLoad();

    const NativeLoadPaths& paths = run.controller.NativeLoadFiles();
    // The value loses its outer quotes and the closing bracket, and doubled quotes become single:
    // 'select ''a''' ends up as select 'a'. The blank before the 1 comes from the statement.
    EXPECT_EQ(run.File(paths.Sql), "42, 1,select 'a'\r\n");
    EXPECT_EQ(run.File(paths.ScriptSql), "42, 1,echo \xc3\xa9\r\n");
    // The two blanks after -T are where the server option would stand; the server name is empty in
    // this run. -T makes bcp log in with the Windows account, so the line needs no password.
    EXPECT_EQ(run.File(paths.Bat), "@echo off\r\ncd " + Utf16ToUtf8(paths.Folder) +
                                       "\r\nbcp kel_meta..vq_pro_line in " + Utf16ToUtf8(paths.Sql) + " -T  -f " +
                                       Utf16ToUtf8(paths.Fmt) + " >> " + Utf16ToUtf8(paths.Log) + "\r\nexit\r\n");
    EXPECT_NE(run.File(paths.ScriptBat).find("bcp kel_meta..vq_scr_line in "), std::string::npos);
    // The number after the version counts the field lines that follow: four for procedures, three
    // for scripts.
    EXPECT_EQ(run.File(paths.Fmt).substr(0, 10), "8.0\r\r\n4\r\r\n");
    EXPECT_EQ(run.File(paths.ScriptFmt).substr(0, 10), "8.0\r\r\n3\r\r\n");
    // Both batches ran, the procedures first.
    EXPECT_EQ(run.File((run.Folder() / "runs").wstring()),
              Utf16ToUtf8(paths.Bat) + "\n" + Utf16ToUtf8(paths.ScriptBat) + "\n");
    EXPECT_TRUE(run.Traced(L"Spawning a process to run the native load. Batch file is \"" + paths.Bat + L"\""));
}

TEST(NativeLoadRunTest, WithoutDivertedLinesNoBatchIsWrittenOrRun)
{
    // This interpreter would report failure 8 and leave a "runs" file, so a batch started by
    // mistake could not go unnoticed.
    LoadRun run('S', ResultWritingInterpreter("8\\r\\n"));
    run.controller.SetUpNativeLoad();
    run.controller.RunNativeLoad();
    EXPECT_FALSE(fs::exists(run.controller.NativeLoadFiles().Bat));
    EXPECT_FALSE(fs::exists(run.Folder() / "runs"));
    EXPECT_TRUE(run.Traced(L"Native load is enabled. About to execute SQL command files."));
}

// The folder holds the text of every procedure loaded: it goes when the run
// ends, loaded, failed or never loaded, unless the operator keeps it.
TEST(NativeLoadRunTest, TheFolderGoesWithTheRunUnlessKept)
{
    // Gives back the path after the run has been destroyed, so the caller sees what is left on
    // disk. A failing run leaves by an exception, and the destructors then work during unwinding.
    const auto folderAfter = [](bool load, bool fail) {
        fs::path folder;
        try {
            LoadRun run('T', ResultWritingInterpreter(fail ? "8\\r\\n" : "0\\r\\n"));
            run.controller.SetUpNativeLoad();
            folder = run.Folder();
            EXPECT_TRUE(fs::is_directory(folder));
            run.Execute(TeradataLine(1, L"select 1"));
            if (load)
                run.controller.RunNativeLoad();
            // After a load the data file must still be there while the run lives; without a load
            // nothing is asked of it.
            EXPECT_TRUE(fs::exists(folder / "app_sql.sql") || !load);
            if (fail)
                throw std::runtime_error("the run failed");
        } catch (const std::runtime_error&) {
        }
        return folder;
    };
    // Loaded, loaded and then failed, failed before loading: the folder must go in all three.
    for (const auto& [load, fail] : {std::pair{true, false}, {true, true}, {false, true}}) {
        SCOPED_TRACE(std::to_string(load) + std::to_string(fail));
        const fs::path folder = folderAfter(load, fail);
        ASSERT_FALSE(folder.empty());
        EXPECT_FALSE(fs::exists(folder));
    }

    ::setenv("KEL_KEEP_NATIVE_LOAD_FILES", "1", 1);
    // The run begins and ends inside this call, so the variable can be removed directly afterwards
    // without changing the outcome.
    const fs::path kept = folderAfter(true, false);
    ::unsetenv("KEL_KEEP_NATIVE_LOAD_FILES");
    EXPECT_TRUE(fs::exists(kept / "app_sql.sql"));
    // The run has left the folder in place, so the test has to clear it away itself.
    fs::remove_all(kept);
}

// Whatever another user (or an earlier mistake) put at the name of the
// private temporary folder first, the load goes on in a private folder of
// its own, and what holds the name is left as it was. The rows of another
// user's folder need root, to give the folder to uid 65534.
TEST(NativeLoadRunTest, APlantedPrivateFolderNameIsPassedOverAndTheLoadRunsInAFolderOfItsOwn)
{
    const bool root = ::geteuid() == 0;
    // Handed to the planting code and checked at the end of each row: a load that followed a
    // planted name to this folder would leave something in it.
    const fs::path elsewhere = fs::path(KelTest::ScratchFolder()) / "planted-target";
    fs::create_directories(elsewhere);
    const auto kinds = Orvalin::Testing::PlantedNameKinds(elsewhere);
    // The name the planted object takes, built from the effective user id: "kel-1000" for user
    // 1000.
    const std::string name = "kel-" + std::to_string(::geteuid());
    int tried = 0;
    for (const auto& kind : kinds) {
        if (kind.needsRoot && !root)
            continue;
        SCOPED_TRACE(kind.what);
        ++tried;
        // Each kind gets a temporary folder of its own, so a private folder made for one row
        // cannot serve the next.
        const fs::path tmp = fs::path(KelTest::ScratchFolder()) / ("shared-tmp-" + std::to_string(tried));
        fs::create_directories(tmp);
        ::chmod(tmp.c_str(), 01777);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        const fs::path planted = tmp / name;
        kind.plant(planted);
        struct stat before {};
        // lstat looks at the planted name itself; stat would follow a symbolic link and describe
        // its target.
        ASSERT_EQ(::lstat(planted.c_str(), &before), 0);

        // Declared outside the block below, because the path is still needed once the run has
        // ended and taken its folder with it.
        fs::path folder;
        {
            LoadRun run('T', ResultWritingInterpreter("0\\r\\n"));
            run.controller.SetUpNativeLoad();
            EXPECT_TRUE(run.controller.Options().NativeProcedureLoad.Value);
            folder = run.Folder();
            ASSERT_FALSE(folder.empty());
            // The load folder lies two levels down: the temporary folder, then the private folder,
            // then the load's own.
            EXPECT_EQ(folder.parent_path().parent_path(), tmp);
            // The private folder carries the planted name with a dash and an ending, for example
            // "kel-1000-" and more, so it is a different entry from the one already taken.
            EXPECT_EQ(folder.parent_path().filename().string().rfind(name + "-", 0), 0u) << folder;
            EXPECT_EQ(fs::status(folder.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
            run.Execute(TeradataLine(1, L"select 1"));
            run.controller.RunNativeLoad();
            EXPECT_EQ(run.view.Progress().back(), L"Read 1 lines from '" + run.controller.NativeLoadFiles().Err + L"'");
            EXPECT_TRUE(fs::exists(folder / "runs")) << "the batch ran";
        }
        EXPECT_FALSE(fs::exists(folder));
        struct stat after {};
        ASSERT_EQ(::lstat(planted.c_str(), &after), 0);
        // Same mode, owner and inode: the planted entry was neither given other permissions or
        // another owner nor deleted and made anew.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (S_ISDIR(after.st_mode)) {
            EXPECT_TRUE(fs::is_empty(planted));
        }
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
    // Keeps the test from passing on an empty or nearly empty list of kinds.
    EXPECT_GE(tried, 4);
    // Placed after the loop, so the kinds that need no root have been checked by now; the skip
    // merely reports that the others were not.
    if (!root)
        GTEST_SKIP() << "the rows of another user's folder need root (to give the folder to uid 65534); the other "
                        "kinds were tried";
}

TEST(NativeLoadRunTest, TheResultFileReportsAFailedLoad)
{
    // The first character of the result decides which branch below applies.
    for (const std::string result : {"0\\r\\n", "8\\r\\n"}) {
        LoadRun run('T', ResultWritingInterpreter(result));
        run.controller.SetUpNativeLoad();
        run.Execute(TeradataLine(1, L"select 1"));
        run.controller.RunNativeLoad();
        const NativeLoadPaths& paths = run.controller.NativeLoadFiles();
        const std::wstring failure = L"Unexpected failure when issuing the following DOS batch file command\n" +
                                     paths.Bat + L"\nThe result returned was 8";
        const auto progress = run.view.Progress();
        if (result[0] == '0') {
            EXPECT_EQ(progress.back(), L"Read 1 lines from '" + paths.Err + L"'");
            EXPECT_FALSE(run.Traced(failure));
        } else {
            EXPECT_EQ(run.view.information.back(), std::vector<CString>{failure});
            EXPECT_TRUE(run.Traced(failure));
            // On a failure the progress stops at opening the result file; the "Read 1 lines"
            // message of the good case must not follow.
            EXPECT_EQ(progress.back(), L"Opening '" + paths.Err + L"'");
        }
        // Same batch in both cases. It names the login variables and leaves their expansion to the
        // interpreter, so the file holds no password. The last line writes the exit code of bteq
        // to the file that is read back after the run. Without a Tdpid nothing stands before the
        // slash.
        EXPECT_EQ(run.File(paths.Bat),
                  "@echo off\r\n(echo .Logon  /%KEL_META_USER%,%KEL_META_PWD%; && echo .run file " +
                      Utf16ToUtf8(paths.Sql) + " ) | bteq > " + Utf16ToUtf8(paths.Log) +
                      " 2>&1\r\necho %errorlevel% > " + Utf16ToUtf8(paths.Err) + "\r\n");
    }
}

TEST(NativeLoadRunTest, WithoutTheNativeLoadLinesBecomeThePendingRoutine)
{
    LoadRun run('S');
    // Switched off directly and without a set-up, so no folder or data file exists and the lines
    // have to be collected in memory.
    run.controller.Options().NativeProcedureLoad.Value = false;
    run.controller.Context().NewObjectKeyText = L"42";
    // The pending routine for key 42, with kind 1 and no text yet; the lines below are added to
    // it.
    run.model.SetPendingLoad({42, 1, L""});
    // The value holds doubled quotes and a comma, so the text has to be taken as one literal and
    // not cut at the commas.
    const CString first =
        L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values "
        L"(IDENT_CURRENT('vq_obj_object'), 1, 'select ''a'', b')";
    run.Execute(first);
    run.Execute(
        L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (IDENT_CURRENT('vq_obj_object'), "
        L"2, 'from t')");
    run.Execute(L"select 'insert into vq_pro_line (' from t");
    EXPECT_EQ(run.access.statements, std::vector<CString>{L"select 'insert into vq_pro_line (' from t"});
    EXPECT_EQ(run.model.GetPendingLoad().Text, L"select 'a', b\nfrom t\n");
    EXPECT_TRUE(run.Traced(L"Not executing the generated DDL; saving it in memory for later processing. SQL begins \"" +
                           DeployerController::StatementExcerpt(first) + L"...\""));

    // The call matters even with the native load off: it saves the routine still pending, which no
    // later object insert would do.
    run.controller.RunNativeLoad();
    EXPECT_EQ(run.access.saved, std::vector<std::wstring>{L"procedure 42: select 'a', b\nfrom t\n"});
    // Kind -1 means that nothing is pending, so the same text cannot be saved a second time.
    EXPECT_EQ(run.model.GetPendingLoad().Kind, -1);
    EXPECT_TRUE(run.Traced(L"Native load is disabled. Skipping the execution of SQL command files."));
}

TEST(NativeLoadRunTest, APendingProcedureIsSavedWhenTheNextObjectIsInserted)
{
    LoadRun run('S');
    run.controller.Options().NativeProcedureLoad.Value = false;
    // The keys appear when the inserts below run, so the controller has to look them up by name
    // after each insert.
    run.access.madeOnInsert = {{L"update_fact_sales", 71}, {L"load_product", 72}};
    const auto insertObject = [&](const std::wstring& name, int type) {
        run.Execute(
            L"insert into vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_active) values "
            L"(IDENT_CURRENT('vq_obj_object')+1, '" +
            name + L"', " + std::to_wstring(type) + L", 'Y')");
    };
    insertObject(L"update_fact_sales", 1);
    run.Execute(
        L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (IDENT_CURRENT('vq_obj_object'), 1, "
        L"'create procedure update_fact_sales')");
    run.Execute(
        L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (IDENT_CURRENT('vq_obj_object'), 2, "
        L"'as select 1')");
    // More lines could still follow, so nothing may be saved before the next object or the end of
    // the run.
    EXPECT_TRUE(run.access.saved.empty());
    insertObject(L"load_product", 8);
    // The text is saved under 71, the object it was collected for, although the insert that
    // triggers the saving makes object 72.
    EXPECT_EQ(run.access.saved,
              std::vector<std::wstring>{L"procedure 71: create procedure update_fact_sales\nas select 1\n"});
    // Only the two object inserts reached the repository.
    EXPECT_EQ(run.access.statements.size(), 2u);
    run.controller.RunNativeLoad();
    // load_product received no lines, so the end of the run adds no empty text for it.
    EXPECT_EQ(run.access.saved.size(), 1u);
}

// ------------------------------------------ the stand-in interpreter and loaders

// The batch files run by the stand-in interpreter, the loaders on PATH, the
// repository login in the variables the batch files read.
struct StandInLoad : LoadRun {
    explicit StandInLoad(char kind, int loaderExit = 0) : LoadRun(kind, KEL_BATCH_STANDIN)
    {
        static int counter = 0;
        // Lies outside the load folder and has a number of its own, so records of different runs
        // do not mix.
        record = fs::path(KelTest::ScratchFolder()) / ("loader" + std::to_string(++counter) + ".record");
        ::setenv("PATH", (std::string(KEL_LOADER_STANDIN_FOLDER) + ":" + std::getenv("PATH")).c_str(), 1);
        ::setenv("KEL_LOADER_RECORD", record.c_str(), 1);
        ::setenv("KEL_LOADER_EXIT", std::to_string(loaderExit).c_str(), 1);
        ::setenv("KEL_META_USER", "meta_user", 1);
        ::setenv("KEL_META_PWD", "s3cret", 1);
    }
    // Removes what this constructor added; the base destructor then takes care of ComSpec and
    // PATH.
    ~StandInLoad()
    {
        for (const char* name : {"KEL_LOADER_RECORD", "KEL_LOADER_EXIT", "KEL_META_USER", "KEL_META_PWD"})
            ::unsetenv(name);
    }
    std::string Record() const { return File(record.wstring()); }
    // The log lies in the load folder and goes with it, so it has to be read while the run is
    // alive.
    std::string Commands() const { return File((Folder() / "batch-commands.log").wstring()); }

    fs::path record;
};

TEST(NativeLoadStandInTest, TeradataPipesItsLogonIntoBteqAndReadsTheExitCode)
{
    for (const int exitCode : {0, 8}) {
        StandInLoad run('T', exitCode);
        // Set before the load, so that the name appears in front of the slash in the logon line.
        run.model.SetTdpid(L"tdp1");
        run.controller.SetUpNativeLoad();
        run.Execute(TeradataLine(1, L"select 1"));
        run.controller.RunNativeLoad();
        const NativeLoadPaths& paths = run.controller.NativeLoadFiles();
        const std::string sql = Utf16ToUtf8(paths.Sql);

        // What the loader received: the variables are expanded and the password is masked in the
        // record, so the logon did reach bteq through its input.
        EXPECT_EQ(run.Record(),
                  "program bteq\n"
                  "KEL_META_USER set, KEL_META_PWD set\n"
                  "stdin .Logon  tdp1/meta_user,********; \n"
                  "stdin .run file " +
                      sql + " \nexit " + std::to_string(exitCode) + "\n");
        // The batch as written never holds the password.
        EXPECT_EQ(run.Commands(), "@echo off\n(echo .Logon  tdp1/%KEL_META_USER%,%KEL_META_PWD%; && echo .run file " +
                                      sql + " ) | bteq > " + Utf16ToUtf8(paths.Log) + " 2>&1\necho %errorlevel% > " +
                                      Utf16ToUtf8(paths.Err) + "\n");
        // The blank comes from the batch line, where echo also prints the space before the
        // redirection. The reader has to take "8 " with CR LF as 8.
        EXPECT_EQ(run.File(paths.Err), std::to_string(exitCode) + " \r\n");
        const std::wstring failure = L"Unexpected failure when issuing the following DOS batch file command\n" +
                                     paths.Bat + L"\nThe result returned was 8";
        EXPECT_EQ(run.Traced(failure), exitCode == 8);
        // Expected for both exit codes: the last command of the batch is an echo, so the batch
        // itself returns 0 even when bteq ends with 8. The failure can be learnt from the result
        // file alone.
        EXPECT_NE(
            std::find(run.view.information.begin(), run.view.information.end(),
                      std::vector<CString>{L"Command Exited", L"The DOS batch file command returned the value 0"}),
            run.view.information.end());
    }
}

TEST(NativeLoadStandInTest, SqlServerRunsBcpWithItsFormatFilesAndNoPassword)
{
    StandInLoad run('S');
    // With a server name the batch gains -Sdb1 between -T and -f.
    run.access.server = L"db1";
    run.controller.SetUpNativeLoad();
    run.controller.Context().NewObjectKeyText = L"42";
    run.Execute(
        L"insert into vq_pro_line (pl_obj_key, pl_line_no, pl_line) values (IDENT_CURRENT('vq_obj_object'), "
        L"1, 'select 1')");
    run.Execute(
        L"insert into vq_scr_line (sl_obj_key, sl_line_no, sl_line) values (IDENT_CURRENT('vq_obj_object'), "
        L"1, 'echo 1')");
    run.controller.RunNativeLoad();
    const NativeLoadPaths& paths = run.controller.NativeLoadFiles();
    const auto path = [](const std::wstring& text) { return Utf16ToUtf8(text); };
    // The first two fields end at a comma and the third at CR LF, so commas inside a procedure
    // line do not split it.
    const std::string formatLines =
        "  1\tSQLCHAR\t0\t4\t\",\"\t1\tpl_obj_key\t\"\"\r\r\n"
        "  2\tSQLCHAR\t0\t4\t\",\"\t2\tpl_line_no\t\"\"\r\r\n"
        "  3\tSQLCHAR\t0\t4000\t\"\\r\\n\"\t3\tpl_line\t\tSQL_Latin1_General_CP1_CI_AS\r\r\n";
    // The script columns differ in their prefix alone. After a replacement the search goes on from
    // the same place, which now reads "sl_", so the loop moves forward and ends.
    std::string scriptFormatLines = formatLines;
    for (std::size_t at = scriptFormatLines.find("pl_"); at != std::string::npos;
         at = scriptFormatLines.find("pl_", at))
        scriptFormatLines.replace(at, 3, "sl_");
    // One record for both loader runs, the procedures before the scripts. The fourth procedure
    // field, pl_auto, has table column 0, which tells bcp to load nothing into it; the script
    // table has no such field.
    EXPECT_EQ(run.Record(), "program bcp\nargument kel_meta..vq_pro_line\nargument in\nargument " + path(paths.Sql) +
                                "\nargument -T\nargument -Sdb1\nargument -f\nargument " + path(paths.Fmt) +
                                "\nKEL_META_USER set, KEL_META_PWD set\nfile " + path(paths.Fmt) +
                                "\n  8.0\r\r\n  4\r\r\n" + formatLines +
                                "  4\tSQLCHAR\t0\t0\t\"\"\t0\tpl_auto\t\t\"\"\r\r\nexit 0\n"
                                "program bcp\nargument kel_meta..vq_scr_line\nargument in\nargument " +
                                path(paths.ScriptSql) + "\nargument -T\nargument -Sdb1\nargument -f\nargument " +
                                path(paths.ScriptFmt) + "\nKEL_META_USER set, KEL_META_PWD set\nfile " +
                                path(paths.ScriptFmt) + "\n  8.0\r\r\n  3\r\r\n" + scriptFormatLines + "exit 0\n");
}

}  // namespace
}  // namespace Orvalin::Deployment
