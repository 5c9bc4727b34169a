// The per-object-type option lookups, the DDL recording file byte for byte,
// the native-load lines, and batch files run as real /bin/sh scripts with
// their information and trace lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "Deployment/DeploymentOptionLookups.h"
#include "Deployment/tests/unit/ScriptedDeployment.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::Deployment {
// Named, so that its helpers meet no other file's in a unity batch.
namespace controller_files_tests {

using ::testing::ElementsAre;
using Testing::ScriptedDeployment;

// The counter goes up on each call, so two calls return two folders ("files1", then "files2"). A
// test that needs the same place twice must keep the path it got. The counter is atomic, so calls
// from several threads still get different numbers.
std::filesystem::path FilesFolder()
{
    static std::atomic<int> counter{0};
    const auto folder = std::filesystem::path(KelTest::ScratchFolder()) / ("files" + std::to_string(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

// Reads in binary mode, so CR LF pairs and zero bytes reach the comparison unchanged. A file that
// is absent gives the empty string, the same as an empty file, so an expected "" says nothing
// about whether the file exists.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// ------------------------------------------------------------ option lookups

TEST(DeploymentOptionLookups, TheOptionsTypeOfAnObject)
{
    struct Case {
        int type;
        const wchar_t* stageType;
        bool versioning;
        int expected;
    };
    // Three rules show in the table. Type 7 becomes 99 when the stage type is exactly "p" or "P",
    // while "pp" leaves it 7. Type 2 becomes 5 with or without versioning. Type 22 becomes 21 with
    // versioning and stays 22 without. The other rows return the type they were given, even with a
    // stage type or the versioning flag set.
    const Case cases[] = {
        {7, L"p", false, 99}, {7, L"P", true, 99}, {7, L"", false, 7},   {7, L"pp", false, 7}, {2, L"", false, 5},
        {2, L"", true, 5},    {22, L"", true, 21}, {22, L"", false, 22}, {21, L"", false, 21}, {18, L"p", false, 18},
        {12, L"", true, 12},  {33, L"", true, 33}, {5, L"p", false, 5},  {6, L"", false, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionsObjectType(c.type, c.stageType, c.versioning), c.expected)
            << c.type << " '" << Utf16ToUtf8(c.stageType) << "' " << c.versioning;
}

// Each lookup reads its own entry of the type's record, or answers nothing.
TEST(DeploymentOptionLookups, EachLookupReadsItsEntry)
{
    DeploymentOptions options;
    // The int entries have four different values (1, 0, 4, 3), so a lookup that read a neighbour's
    // entry would give the wrong number. The zeros and falses matter as well: an empty optional
    // does not equal 0 or false, so a lookup that took a stored zero for a missing entry would
    // fail here.
    ObjectTypeDeploymentOptions& full = options.ObjectKindOptions[5];
    full.New = DeploymentOption<int>{L"a", L"b", 1};
    full.VersionNew = DeploymentOption<bool>{L"a", L"b", false};
    full.IndexNew = DeploymentOption<int>{L"a", L"b", 0};
    full.Exists = DeploymentOption<int>{L"a", L"b", 4};
    full.VersionExisting = DeploymentOption<bool>{L"a", L"b", true};
    full.IndexExists = DeploymentOption<int>{L"a", L"b", 3};
    full.ColumnDrop = DeploymentOption<bool>{L"a", L"b", true};
    full.AllowSuspectDdl = DeploymentOption<bool>{L"a", L"b", false};
    // Type 12 gets a record with a single entry, and type 40 gets no record. The loop below asks
    // both, so an entry missing from a record and a missing record must give the same answer,
    // nullopt.
    options.ObjectKindOptions[12].VersionExisting = DeploymentOption<bool>{L"a", L"b", false};

    EXPECT_EQ(NewObjectOption(options, 5), 1);
    EXPECT_EQ(VersionNewOption(options, 5), false);
    EXPECT_EQ(NewIndexOption(options, 5), 0);
    EXPECT_EQ(ExistingObjectOption(options, 5), 4);
    EXPECT_EQ(VersionExistingOption(options, 5), true);
    EXPECT_EQ(ExistingIndexOption(options, 5), 3);
    EXPECT_EQ(ColumnDropOption(options, 5), true);
    EXPECT_EQ(AllowSuspectDdlOption(options, 5), false);

    EXPECT_EQ(VersionExistingOption(options, 12), false);
    for (const int type : {12, 40}) {
        EXPECT_EQ(NewObjectOption(options, type), std::nullopt);
        EXPECT_EQ(VersionNewOption(options, type), std::nullopt);
        EXPECT_EQ(NewIndexOption(options, type), std::nullopt);
        EXPECT_EQ(ExistingObjectOption(options, type), std::nullopt);
        EXPECT_EQ(ExistingIndexOption(options, type), std::nullopt);
        EXPECT_EQ(ColumnDropOption(options, type), std::nullopt);
        EXPECT_EQ(AllowSuspectDdlOption(options, type), std::nullopt);
    }
    // Asked outside the loop, because type 12 does have this entry and answers false where type 40
    // answers nothing.
    EXPECT_EQ(VersionExistingOption(options, 40), std::nullopt);
}

// The questions the run asks, with the default options of a SQL Server
// repository: what each answers for the objects it meets.
TEST(DeploymentOptionLookups, TheRunsQuestionsOnTheDefaultOptions)
{
    DeploymentOptions options;
    InitialiseDeploymentOptions(options, 2, false);
    using Lookup = std::function<std::optional<int>(int)>;
    // Lets the lookups that answer a bool share one table with those that answer an int: true
    // becomes 1, false becomes 0, and no answer stays no answer.
    const auto asInt = [](std::optional<bool> value) -> std::optional<int> {
        return value ? std::optional<int>(*value ? 1 : 0) : std::nullopt;
    };
    struct Case {
        const char* name;
        Lookup lookup;
        int type;
        std::optional<int> expected;
    };
    // The lambdas hold options by reference, so the table must not outlive it. Some rows run both
    // steps of a real question: OptionsObjectType picks the record, then the lookup reads it. A
    // stage table of type 7 answers 3 from its own record, but with stage type "P" it goes to
    // record 99 and answers 2. A type 22 object reaches record 21 and answers 1 with versioning,
    // and finds nothing without.
    const Case cases[] = {
        {"a new load table is created", [&](int t) { return NewObjectOption(options, t); }, 8, 1},
        {"a new KPI fact table under the fact options", [&](int t) { return NewObjectOption(options, t); },
         OptionsObjectType(2, L""), 1},
        {"a new view is created", [&](int t) { return NewObjectOption(options, t); }, 18, 1},
        {"a cube has no table option", [&](int t) { return NewObjectOption(options, t); }, 15, std::nullopt},
        {"an existing stage table is recreated", [&](int t) { return ExistingObjectOption(options, t); }, 7, 3},
        {"an existing permanent stage table is altered", [&](int t) { return ExistingObjectOption(options, t); },
         OptionsObjectType(7, L"P"), 2},
        {"an existing dimension is altered", [&](int t) { return ExistingObjectOption(options, t); }, 6, 2},
        {"an existing view is recreated", [&](int t) { return ExistingObjectOption(options, t); }, 18, 3},
        {"a dimension's columns may be dropped", [&](int t) { return asInt(ColumnDropOption(options, t)); }, 6, 1},
        {"a load table has no column-drop option", [&](int t) { return asInt(ColumnDropOption(options, t)); }, 8,
         std::nullopt},
        {"no type allows suspect DDL", [&](int t) { return asInt(AllowSuspectDdlOption(options, t)); }, 5,
         std::nullopt},
        {"a new index of a fact table is created", [&](int t) { return NewIndexOption(options, t); }, 5, 1},
        {"an existing index of a fact table is recreated", [&](int t) { return ExistingIndexOption(options, t); }, 5,
         3},
        {"a dimension view has no index options", [&](int t) { return NewIndexOption(options, t); }, 12, std::nullopt},
        {"a view has no existing-index option", [&](int t) { return ExistingIndexOption(options, t); }, 18,
         std::nullopt},
        {"a replaced object is versioned", [&](int t) { return asInt(VersionExistingOption(options, t)); }, 9, 1},
        {"a replaced retro copy under the retro options",
         [&](int t) { return asInt(VersionExistingOption(options, t)); }, OptionsObjectType(22, L"", true), 1},
        {"a retro copy outside the versioning loops has no record",
         [&](int t) { return asInt(VersionExistingOption(options, t)); }, OptionsObjectType(22, L""), std::nullopt},
        {"a new object is not versioned", [&](int t) { return asInt(VersionNewOption(options, t)); }, 1, 0},
        {"a type without a record answers nothing", [&](int t) { return asInt(VersionNewOption(options, t)); }, 33,
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(c.type), c.expected) << c.name;
}

// ------------------------------------------------------------ DDL recording

struct DdlCase {
    const char* name;
    // Runs after the defaults are set and DDL logging is switched on, so a case can undo either of
    // them.
    std::function<void(DeploymentOptions&)> set;
    // Written one after another into the same file, so expected holds the bytes of the whole file.
    std::vector<std::wstring> statements;
    std::string expected;
};

// Correct for ASCII alone, where the high byte of each unit is zero: "A;" becomes 41 00 3B 00. No
// byte-order mark is put in front, so the cases that use it also check that the DDL file starts
// without one.
std::string Utf16Le(const std::string& ascii)
{
    std::string bytes;
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(DeployerControllerWriteDdl, RecordsByteForByte)
{
    const auto none = [](DeploymentOptions&) {};
    // A statement loses its outer white space and one closing semicolon, and then come a line
    // break, the terminator, a line break and a blank line. "  DROP TABLE t ;" with breaks after
    // it is stored as "DROP TABLE t", then ";" on its own line. A semicolon followed by a comment
    // is no closing one and stays. White space alone still writes a terminator, whereas an empty
    // statement writes nothing.
    const DdlCase cases[] = {
        {"default options", none, {L"CREATE TABLE t (c int);"}, "CREATE TABLE t (c int)\r\n;\r\n\r\n"},
        {"the header and a statement",
         none,
         {L"Deployment Application DDL File", L"DROP TABLE t"},
         "Deployment Application DDL File\r\n;\r\n\r\nDROP TABLE t\r\n;\r\n\r\n"},
        {"a semicolon with line breaks and blanks after it",
         none,
         {L"  DROP TABLE t ;\r\n  \n\t \r\n\r\n"},
         "DROP TABLE t\r\n;\r\n\r\n"},
        {"a semicolon before a comment stays",
         none,
         {L"DROP TABLE t; -- gone\n"},
         "DROP TABLE t; -- gone\r\n;\r\n\r\n"},
        {"lines of a statement",
         none,
         {L"CREATE VIEW v AS\r\nSELECT 1\r\n\r\n"},
         "CREATE VIEW v AS\r\nSELECT 1\r\n;\r\n\r\n"},
        {"white space only", none, {L" \r\n\t "}, ";\r\n\r\n"},
        {"a lone semicolon", none, {L";"}, ";\r\n\r\n"},
        {"an empty statement writes nothing", none, {L""}, ""},
        {"an empty terminator",
         [](DeploymentOptions& o) { o.DdlTerminator.Value.clear(); },
         {L"DROP TABLE t;", L"X"},
         "DROP TABLE t\r\n\r\n\r\nX\r\n\r\n\r\n"},
        {"a terminator of its own",
         [](DeploymentOptions& o) { o.DdlTerminator.Value = L"GO"; },
         {L"DROP TABLE t"},
         "DROP TABLE t\r\nGO\r\n\r\n"},
        {"line feeds only", [](DeploymentOptions& o) { o.DdlCrlf.Value = false; }, {L"A\r\nB;\n"}, "A\nB\n;\n\n"},
        {"UTF-8", none, {L"SELECT '\u00e9\u20ac'"}, "SELECT '\xc3\xa9\xe2\x82\xac'\r\n;\r\n\r\n"},
        {"encoding 1: narrow text, each line feed of the stream as CR LF",
         [](DeploymentOptions& o) { o.DdlEncoding.Value = 1; },
         {L"A\nB;"},
         "A\r\r\nB\r\r\n;\r\r\n\r\r\n"},
        {"encoding 1 without CR LF",
         [](DeploymentOptions& o) {
             // Two settings add carriage returns independently. The stream of encoding 1 turns
             // each line feed into CR LF, and DdlCrlf has by then made each line end CR LF, which
             // gives \r\r\n in the case above. With DdlCrlf off, the stream's own conversion is
             // left and the line ends are plain \r\n.
             o.DdlEncoding.Value = 1;
             o.DdlCrlf.Value = false;
         },
         {L"A \u00e9;"},
         "A \xc3\xa9\r\n;\r\n\r\n"},
        {"encoding 0: UTF-16LE",
         [](DeploymentOptions& o) { o.DdlEncoding.Value = 0; },
         {L"A;"},
         Utf16Le("A\r\n;\r\n\r\n")},
        {"encoding 3 without CR LF",
         [](DeploymentOptions& o) {
             // Encoding 3 is expected to give the same UTF-16LE units as encoding 0. With DdlCrlf
             // off the line ends are single line feeds, as no stream conversion applies to it.
             o.DdlEncoding.Value = 3;
             o.DdlCrlf.Value = false;
         },
         {L"A;"},
         Utf16Le("A\n;\n\n")},
        {"Log_DDL off writes nothing", [](DeploymentOptions& o) { o.LogDdl.Value = false; }, {L"DROP TABLE t;"}, ""},
    };
    for (const DdlCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDeployment deployment;
        DeploymentOptions options;
        InitialiseDeploymentOptions(options, 2, false);
        // Set before the case's own change, so that the case which turns logging off has the last
        // word.
        options.LogDdl.Value = true;
        c.set(options);
        const auto path = FilesFolder() / "deploy.ddl";
        // The second argument opens the file in text mode, where line feeds are expanded. It must
        // agree with the encoding: without it the cases of encoding 1 would lose their extra
        // carriage return, and with it the UTF-16 and UTF-8 cases would gain one.
        deployment.controller.DdlFile().Open(Utf8ToUtf16(path.string()), options.DdlEncoding.Value == 1);
        for (const std::wstring& statement : c.statements)
            deployment.controller.WriteDdl(options, statement);
        // The bytes reach the path when the file is closed, so the comparison has to come after
        // this call.
        deployment.controller.DdlFile().Close();
        EXPECT_EQ(ReadBytes(path), c.expected);
    }
}

TEST(DeployerControllerWriteDdl, DefaultsAndAFailedWrite)
{
    DeploymentOptions options;
    InitialiseDeploymentOptions(options, 5, false);
    EXPECT_FALSE(options.LogDdl.Value);
    EXPECT_TRUE(options.DdlCrlf.Value);
    EXPECT_EQ(options.DdlEncoding.Value, 2);
    EXPECT_EQ(options.DdlTerminator.Value, L";");
    ScriptedDeployment deployment;
    // Log_DDL off never touches the file, open or not.
    deployment.controller.WriteDdl(options, L"DROP TABLE t;");
    // With logging on, the same call now needs an open file, and throws because none was opened on
    // this controller.
    options.LogDdl.Value = true;
    EXPECT_THROW(deployment.controller.WriteDdl(options, L"DROP TABLE t;"), CFileException);
    // The folder "absent" does not exist. Open reports that itself and does not leave it to a
    // later write or the close.
    const auto missing = FilesFolder() / "absent" / "deploy.ddl";
    EXPECT_THROW(deployment.controller.DdlFile().Open(Utf8ToUtf16(missing.string()), false), CFileException);
    // A pipe (or a device) named as the DDL file stays what it is.
    const auto pipe = FilesFolder() / "deploy.ddl";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A try block takes the place of EXPECT_THROW because the text of the error is checked as well
    // as its type.
    try {
        deployment.controller.DdlFile().Open(Utf8ToUtf16(pipe.string()), false);
        ADD_FAILURE() << "a pipe was taken for the DDL file";
    } catch (const CFileException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The file system item " + pipe.string() + " already exists and is not a file");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    // FilesFolder gave this pipe a folder of its own, so a count of one proves that the refused
    // Open left no other file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pipe.parent_path()), {}), 1);
}

// The line is written as UTF-8 with nothing added: no terminator, no line end and no change of
// line feeds. "\n" stays one byte, "\r\n" stays two, and an empty line leaves no trace between its
// neighbours.
TEST(DeployerControllerWriteNativeLoadLine, WritesTheBytesOnly)
{
    const auto path = FilesFolder() / "load.bat";
    {
        // The file has a block of its own and no call of Close. It is finished when the block
        // ends, which has to happen before the bytes are read back.
        CStdioFile file;
        file.Open(Utf8ToUtf16(path.string()), false);
        DeployerController::WriteNativeLoadLine(L"bcp \"x\u00e9\"\n", file);
        DeployerController::WriteNativeLoadLine(L"", file);
        DeployerController::WriteNativeLoadLine(L"no line end", file);
        DeployerController::WriteNativeLoadLine(L"\r\n", file);
    }
    EXPECT_EQ(ReadBytes(path), "bcp \"x\xc3\xa9\"\nno line end\r\n");
}

// Writes are gathered into blocks: a file of many writes, far larger than a
// block, holds them all in their order, text and bytes mixed, and appears
// only when it is closed.
TEST(DeployerControllerStdioFile, ManyWritesReachTheFileInTheirOrderWhenItIsClosed)
{
    const auto path = FilesFolder() / "lines.sql";
    std::string expected;
    {
        CStdioFile file;
        file.Open(Utf8ToUtf16(path.string()), true);
        // A round writes 11 bytes and the digits of i, which makes 308,890 bytes over the 20,000
        // rounds. A block lost or swapped at any boundary would show in the comparison.
        for (int i = 0; i < 20000; ++i) {
            file.WriteString(L"line " + std::to_wstring(i) + L" \u00e9\n");
            file.Write("|");
            expected += "line " + std::to_string(i) + " \xc3\xa9\r\n|";
        }
        EXPECT_FALSE(std::filesystem::exists(path));
        file.Close();
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(ReadBytes(path), expected);
}

// ------------------------------------------------------------ batch files

std::wstring Script(const std::filesystem::path& folder, const std::string& name, const std::string& body)
{
    const auto path = folder / name;
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before its path is handed out. It gets no execute permission, so it has to be run
    // through a shell.
    std::ofstream(path) << body;
    return Utf8ToUtf16(path.string());
}

struct BatchCase {
    const char* name;
    std::string body;
    // What is expected after the first line, which announces the command. That line is the same
    // for the cases, so the test adds it itself.
    std::vector<std::wstring> information;
    std::vector<std::wstring> trace;
};

// The exit code decides what follows the announcement: 0 gives just the returned value, 1 adds a
// warning and 8 adds an error. Both of those point to the log directory passed in, and the trace
// repeats the hint without its heading.
TEST(DeployerControllerRunBatchFile, ReportsHowTheScriptEnded)
{
    const auto folder = FilesFolder();
    const std::wstring log = L"/var/log/native";
    const std::wstring check = L"Please check the log file in the directory /var/log/native";
    const BatchCase cases[] = {
        {"exit 0", "true\n", {L"Command Exited | The DOS batch file command returned the value 0"}, {}},
        {"exit 1",
         "exit 1\n",
         {L"Command Exited | The DOS batch file command returned the value 1", L"**WARNING** | " + check},
         {check}},
        {"exit 8",
         "echo started\nexit 8\n",
         {L"Command Exited | The DOS batch file command returned the value 8", L"**ERROR** | " + check},
         {check}},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDeployment deployment;
        deployment.model.TraceEnabled = true;
        // The case name puts blanks into the file name, as in "run exit 8.sh", so the path has to
        // reach the shell as one argument.
        const std::wstring script = Script(folder, std::string("run ") + c.name + ".sh", "cd /\n" + c.body);
        deployment.controller.RunBatchFile(script, log);
        std::vector<std::wstring> information{L"Issuing DOS batch file command | " + script};
        information.insert(information.end(), c.information.begin(), c.information.end());
        EXPECT_EQ(deployment.view.Starting(L"info: "), information);
        EXPECT_EQ(deployment.view.Progress(), std::vector<std::wstring>{L"Launching the process '" + script + L"'"});
        std::vector<std::wstring> trace{L"Issuing DOS batch file command: " + script};
        trace.insert(trace.end(), c.trace.begin(), c.trace.end());
        EXPECT_EQ(deployment.log.lines, trace);
    }
}

TEST(DeployerControllerRunBatchFile, ABlankPathStartsNothing)
{
    // A blank path ends as an error line in the view and the trace, and RunBatchFile returns
    // normally. The path is shown as it was given, so the second round expects three blanks after
    // the bar.
    for (const std::wstring path : {L"", L"   "}) {
        ScriptedDeployment deployment;
        deployment.model.TraceEnabled = true;
        deployment.controller.RunBatchFile(path, L"/logs");
        const std::wstring message =
            L"Unhandled exception. Please check the log file in the directory /logs. Error message: Invalid command "
            L"line";
        EXPECT_THAT(deployment.view.Starting(L"info: "),
                    ElementsAre(L"Issuing DOS batch file command | " + path, L"**ERROR** | " + message));
        EXPECT_THAT(deployment.log.lines, ElementsAre(L"Issuing DOS batch file command: " + path, message));
    }
}

// A process that has ended but is not yet reaped (a zombie) no longer runs.
bool ProcessRuns(const std::filesystem::path& pidFile)
{
    std::ifstream in(pidFile);
    int pid = 0;
    // A pid file that is absent, empty or without a positive number counts as a process that does
    // not run.
    if (!(in >> pid) || pid <= 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    // The stat line reads "pid (name) state ...", and the name may itself hold blanks and
    // brackets. Searching from the right finds the bracket that closes it: in "12 (a) b) Z 1" the
    // state is two places after the last ")", here Z.
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

// The script's pid and its child's, written where the test reads them.
std::string LongScript(const std::filesystem::path& folder)
{
    // $$ is the shell's own pid and $! that of the sleep it started in the background. The wait
    // keeps the shell alive with its child, so both run for 30 seconds unless they are ended.
    // child.pid is written last, so once it exists script.pid does too.
    return "echo $$ > '" + (folder / "script.pid").string() + "'\nsleep 30 &\necho $! > '" +
           (folder / "child.pid").string() + "'\nwait\n";
}

// Waits at most 500 times 10 ms, about 5 seconds, and returns in silence either way. It looks for
// the file itself, not for content in it.
void AwaitFile(const std::filesystem::path& path)
{
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(DeployerControllerRunBatchFile, ATimedOutScriptIsEndedWithItsChildren)
{
    const auto folder = FilesFolder();
    ScriptedDeployment deployment;
    deployment.model.TraceEnabled = true;
    // The limit must run out well before the script's 30 seconds, or the script would end by
    // itself and report an exit code.
    deployment.controller.SetBatchFileTimeout(700);
    const std::wstring script = Script(folder, "long.sh", LongScript(folder));
    deployment.controller.RunBatchFile(script, L"/logs");
    const std::wstring message =
        L"The DOS batch file command has not exited. Please check the log file in the directory /logs";
    EXPECT_THAT(deployment.view.Starting(L"info: "),
                ElementsAre(L"Issuing DOS batch file command | " + script, L"**ERROR** | " + message));
    EXPECT_THAT(deployment.log.lines, ElementsAre(L"Issuing DOS batch file command: " + script, message));
    // Gives the processes that were ended a moment to leave the running state before /proc is
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(ProcessRuns(folder / "script.pid"));
    // Checked apart from the shell, because ending the shell alone would leave the sleep running
    // in the background.
    EXPECT_FALSE(ProcessRuns(folder / "child.pid"));
}

TEST(DeployerControllerRunBatchFile, ACancelDuringTheWaitEndsTheScriptAndItsChildren)
{
    const auto folder = FilesFolder();
    ScriptedDeployment deployment;
    deployment.model.TraceEnabled = true;
    const std::wstring script = Script(folder, "long.sh", LongScript(folder));
    // RunBatchFile blocks the test's own thread, so the cancel has to come from another. The
    // thread uses folder and deployment by reference, which is why it is joined before they go out
    // of scope.
    std::thread canceller([&] {
        // Without this wait the flag could be set before the script has started, and the test
        // would not reach the cancel during the wait.
        AwaitFile(folder / "child.pid");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        deployment.cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    deployment.controller.RunBatchFile(script, L"/logs");
    canceller.join();
    // The bound lies between the two outcomes: the canceller needs about 5.3 seconds at worst, and
    // the script left alone would take 30.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The cancel is written as an error line and does not leave RunBatchFile as an exception.
    const std::wstring message =
        L"Unhandled exception. Please check the log file in the directory /logs. Error "
        L"message: Operation has been cancelled";
    EXPECT_THAT(deployment.view.Starting(L"info: "),
                ElementsAre(L"Issuing DOS batch file command | " + script, L"**ERROR** | " + message));
    EXPECT_THAT(deployment.log.lines, ElementsAre(L"Issuing DOS batch file command: " + script, message));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(ProcessRuns(folder / "script.pid"));
    EXPECT_FALSE(ProcessRuns(folder / "child.pid"));
}

// The repository login reaches the script, and only the script.
TEST(DeployerControllerRunBatchFile, TheScriptGetsTheRepositoryLogin)
{
    const auto folder = FilesFolder();
    // The checks at the end need this start: had the variable been set already, they could not
    // tell whether the run had put it into the test's own environment.
    ASSERT_EQ(std::getenv("KEL_META_PWD"), nullptr);
    // Alive for the whole run, since the login the script receives comes from it. The password
    // contains a blank, to show that it arrives in one piece.
    KelCli::MetaSessionIdentity identity(L"MetaDsn", L"meta_user", L"s3cret pass", L"", L"", 2, 1);
    ScriptedDeployment deployment;
    const auto seen = folder / "seen.txt";
    const std::wstring script =
        Script(folder, "login.sh", "printf '%s|%s' \"$KEL_META_USER\" \"$KEL_META_PWD\" > '" + seen.string() + "'\n");
    deployment.controller.RunBatchFile(script, L"/logs");
    EXPECT_EQ(ReadBytes(seen), "meta_user|s3cret pass");
    // The variables are given to the script's process; that of the test must be as it was before.
    EXPECT_EQ(std::getenv("KEL_META_PWD"), nullptr);
    EXPECT_EQ(std::getenv("KEL_META_USER"), nullptr);
}

}  // namespace controller_files_tests
}  // namespace Orvalin::Deployment
