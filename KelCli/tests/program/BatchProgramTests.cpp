// Batch files through the real program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "KelCli/tests/TextCount.h"
#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/program/ProgramRunner.h"

using KelTest::Count;
using KelTest::ProgramRun;
using KelTest::RunProgram;
namespace fs = std::filesystem;

namespace {

using KelCommandTest::BatchFolder;
using KelCommandTest::RecordedRepository;

KelTest::ProgramResult RunBatch(std::vector<std::string> arguments)
{
    ProgramRun run;
    run.arguments = std::move(arguments);
    auto result = RunProgram(run);
    EXPECT_TRUE(result.exited && result.exitCode == 0) << result.out << result.err;
    return result;
}

}  // namespace

TEST(BatchProgram, GeneratedExampleFileIsValidJsonOnOneLine)
{
    BatchFolder folder;
    const std::string file = (folder.path / "example batch.json").string();
    const auto result = RunBatch({"batch", "generate-file", "-f", file});
    EXPECT_EQ(result.out, "Completed successfully.\nCreated the file \"" + file + "\"\n");
    std::ifstream stream(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find("{\"Commands\":[\"ext-prop-definition list-all\""), 0u);
    EXPECT_EQ(content.find('\n'), content.size() - 1);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");

    const auto folderResult = RunBatch({"batch", "generate-file", "-f", folder.path.string()});
    EXPECT_EQ(folderResult.out,
              "A non-file object already exists in the file system named \"" + folder.path.string() + "\"");
}

// A file the program writes in place of one planted in a folder every user
// may write (the sticky bit keeps each to their own entries) never takes a
// setuid or setgid bit, and never the bits of a file another user owns: it
// gets a new file's bits through the umask. The user's own file keeps its
// bits less those two. One interactive run per umask writes every planted
// file; the rows of a file of another user's need root, to give the file to
// uid 65534.
TEST(BatchProgram, AGeneratedFileNeverTakesAnotherUsersBitsNorSetuidOrSetgid)
{
    const bool root = ::geteuid() == 0;
    BatchFolder folder;
    ASSERT_EQ(::chmod(folder.path.c_str(), 01777), 0);
    for (const mode_t mask : {0022, 0077}) {
        struct Planted {
            fs::path file;
            mode_t mode;
            uid_t owner;
        };
        std::vector<Planted> planted;
        std::string lines;
        for (const mode_t mode : {04777, 02777, 0666, 0644}) {
            for (const uid_t owner : {::geteuid(), uid_t{65534}}) {
                if (owner != ::geteuid() && !root)
                    continue;
                char octal[8];
                std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
                const fs::path file =
                    folder.Write(std::string("planted-") + octal + "-uid" + std::to_string(owner) + ".json", "planted");
                ASSERT_EQ(::chown(file.c_str(), owner, owner), 0);
                ASSERT_EQ(::chmod(file.c_str(), mode), 0);
                planted.push_back({file, mode, owner});
                lines += "batch generate-file -f \"" + file.string() + "\"\n";
            }
        }
        ProgramRun run;
        run.arguments = {"interactive"};
        run.stdinText = lines + "exit\n";
        const mode_t before = ::umask(mask);
        const auto result = RunProgram(run);
        ::umask(before);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.out << result.err;
        for (const Planted& p : planted) {
            SCOPED_TRACE(p.file.filename().string() + ", umask 0" + std::to_string(mask >> 3 & 7) +
                         std::to_string(mask & 7));
            struct stat status {};
            ASSERT_EQ(::lstat(p.file.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, ::geteuid());
            EXPECT_EQ(status.st_mode & (S_ISUID | S_ISGID), 0u);
            EXPECT_EQ(status.st_mode & 07777, p.owner == ::geteuid() ? p.mode & 0777 : 0666 & ~mask);
            std::ifstream stream(p.file);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}).find("{\"Commands\":"), 0u);
        }
        for (const Planted& p : planted)
            fs::remove(p.file);
    }
    if (!root)
        GTEST_SKIP() << "the rows of a file another user owns need root (to give the file to uid 65534); only the "
                        "user's own files were tried";
}

TEST(BatchProgram, UnusableFilesRunNoLine)
{
    BatchFolder folder;
    const std::string missing = (folder.path / "none.json").string();
    struct Case {
        std::string file;
        std::string text;
    };
    const std::vector<Case> cases{
        {missing, "No file exists named \"" + missing + "\""},
        {folder.Write("text.json", "connection list-all\n"), ""},
        {folder.Write("types.json", "{\"Metadata Repository\": {\"meta-dsn\": 1}, \"Commands\": [\"--version\"]}"),
         "The member \"meta-dsn\" of the member \"Metadata Repository\" of the batch file \"" +
             (folder.path / "types.json").string() + "\" is not a string"},
        {folder.Write("nul.json",
                      "{\"Metadata Repository\": {\"meta-dsn\": \"KelBatch\\u0000Repository\", \"meta-dsn-arch\": "
                      "\"64\"}, \"Commands\": [\"version\"]}"),
         "The value of \"meta-dsn\" in the batch file holds a NUL character"},
        {folder.Write("nodsn.json",
                      "{\"Metadata Repository\": {\"meta-dsn\": \"KelNoSuchDsn\", \"meta-dsn-arch\": \"64\"}, "
                      "\"Commands\": [\"version\"]}"),
         "KelNoSuchDsn"},
    };
    for (const auto& c : cases) {
        const auto result = RunBatch({"batch", "execute", "-f", c.file});
        EXPECT_NE(result.out.find(c.text), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("Versions"), std::string::npos) << "a line ran: " << result.out;
        EXPECT_EQ(result.out.find("Finished executing the file"), std::string::npos);
    }
}

namespace {

// Checks that the parts appear in this order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t at = 0;
    for (const auto& part : parts) {
        const auto found = text.find(part, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "missing in order: [" << part << "] in:\n" << text;
        }
        at = found + part.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(BatchProgram, LinesRunInOrderOnOneConnection)
{
    RecordedRepository repository;
    const auto result = repository.Execute(repository.BatchFile(
        {"version", "", "show-connection-info", "output-mode", "log-level 2", "--help", "exit-on-error"}));
    EXPECT_TRUE(InOrder(result.out, {
                                        "Showing the version succeeded\n",
                                        "Field \"ODBC DSN\" -> [KelBatchRepository]",
                                        "Field \"Password\" -> [(supplied)]",
                                        "Field \"Identified RDBMS as\" -> [SQL Server]",
                                        "Output mode is currently Human\n",
                                        "log level was changed to 2, which is 'warning' logging\n",
                                        "Unexpected command. Use --help for more information.\n",
                                        "Exit on error is currently false\n",
                                        "Completed successfully.\nFinished executing the file \"",
                                    }));
    EXPECT_EQ(result.out.find("secret"), std::string::npos) << "the password is never shown";
}

TEST(BatchProgram, ExitOnErrorStopsTheRestOfTheBatch)
{
    RecordedRepository repository;
    const std::vector<std::string> lines{"exit-on-error", "deployment show", "version"};

    const auto goesOn = repository.Execute(repository.BatchFile(lines, "{\"exit-on-error\": false}"));
    EXPECT_TRUE(
        InOrder(goesOn.out, {"Exit on error is currently false\n",
                             "An error occurred. The option --app-dir is required when deploying a VQT application",
                             "Showing the version succeeded\n", "Finished executing the file"}));

    const auto stops = repository.Execute(repository.BatchFile(lines, "{\"exit-on-error\": true}"));
    EXPECT_TRUE(
        InOrder(stops.out, {"Exit on error is currently true\n",
                            "An error occurred. The option --app-dir is required when deploying a VQT application",
                            "An exception occurred during batch processing; exit-on-error is enabled. Exiting the "
                            "application."}));
    EXPECT_EQ(stops.out.find("Showing the version succeeded"), std::string::npos) << stops.out;
    EXPECT_EQ(stops.out.find("Finished executing the file"), std::string::npos);
}

TEST(BatchProgram, CancelTypedWhileTheBatchRunsStopsIt)
{
    RecordedRepository repository;
    constexpr std::size_t LineCount = 100000;
    const std::string file = repository.BatchFile(std::vector<std::string>(LineCount, "exit-on-error"));
    KelCommandTest::TypedSession session({"batch", "execute", "-f", file}, repository.Environment());
    ASSERT_TRUE(session.WaitFor("Exit on error is currently false\n")) << session.Seen();
    session.Type("CANCEL ");
    EXPECT_EQ(session.WaitForEnd(), 0);
    EXPECT_TRUE(session.Seen().ends_with("Operation has been cancelled"))
        << session.Seen().substr(session.Seen().size() - 300);
    EXPECT_LT(Count(session.Seen(), "Exit on error is currently false\n"), LineCount);
    EXPECT_EQ(session.Seen().find("Finished executing the file"), std::string::npos);
}

TEST(BatchProgram, CommonOptionsOfTheFileBecomeTheStandingSettings)
{
    RecordedRepository repository;
    struct Case {
        std::string common;
        std::vector<std::string> answers;
    };
    const std::vector<Case> cases{
        {"{\"output-mode\": \"bogus\", \"log-level\": 9}",
         {"Output mode is currently Human\n", "log level is currently 5, which is 'trace' logging\n",
          "Exit on error is currently false\n"}},
        {"{\"output-mode\": \"XML\", \"log-level\": 2.9, \"exit-on-error\": false}",
         {"Output mode is currently Xml", "log level is currently 2, which is 'warning' logging",
          "Exit on error is currently false"}},
        {"{\"output-mode\": \"JSON\", \"log-level\": -1, \"exit-on-error\": true}",
         {"\"Output mode is currently Json\"", "\"log level is currently 5, which is 'trace' logging\"",
          "\"Exit on error is currently true\""}},
        {"{}",
         {"Output mode is currently Human\n", "log level is currently 3, which is 'info' logging\n",
          "Exit on error is currently false\n"}},
    };
    for (const auto& c : cases) {
        const auto result =
            repository.Execute(repository.BatchFile({"output-mode", "log-level", "exit-on-error"}, c.common));
        EXPECT_TRUE(InOrder(result.out, c.answers)) << c.common;
    }
}

// The file's settings replace those of the line that runs it, from the file's
// first line on; only the execute command's own frames, made before the file
// is read, keep the line's output mode.
TEST(BatchProgram, TheFilesCommonOptionsWinOverThoseOfTheExecuteLine)
{
    RecordedRepository repository;
    const auto result = repository.Execute(
        repository.BatchFile({"output-mode", "log-level", "exit-on-error", "deployment show", "version"},
                             "{\"output-mode\": \"Human\", \"log-level\": 4, \"exit-on-error\": false}"),
        {"-o", "json", "-e", "true", "-l", "1"});
    EXPECT_TRUE(result.out.starts_with("Content-Type: application/json")) << result.out;
    EXPECT_TRUE(InOrder(result.out,
                        {"{\"Progress Begin\":\"Batch Command\"}", "Output mode is currently Human\n",
                         "log level is currently 4, which is 'debug' logging\n", "Exit on error is currently false\n",
                         "An error occurred.", "Showing the version succeeded\n", "Finished executing the file",
                         "Content-Type: application/json", "\"Progress End\":\"Batch Command\"}"}))
        << result.out;
}

// A batch file that runs itself, directly or through another file, would
// nest until the stack gave out; the line that would start it again fails at
// once and the rest runs. The file is known whatever name reaches it. A line
// holding a NUL would run cut short; it fails alone too.
TEST(BatchProgram, LinesThatRunTheirOwnFileOrHoldNulFailAlone)
{
    RecordedRepository repository;
    const std::string outer = (repository.Folder() / "outer.json").string();
    const std::string inner = repository.BatchFile(
        {"batch execute -f " + (repository.Folder() / "." / "outer.json").string(), "version"}, "{}", "inner.json");
    repository.BatchFile(
        {"batch execute -f " + outer, "batch execute -f " + inner, "version\\u0000 --bogus", "log-level"}, "{}",
        "outer.json");

    const auto result = repository.Execute(outer);
    const std::string refusedOuter =
        "The batch file \"" + outer + "\" is already running; a batch file cannot run itself";
    const std::string refusedDotted = "The batch file \"" + (repository.Folder() / "." / "outer.json").string() +
                                      "\" is already running; a batch file cannot run itself";
    EXPECT_TRUE(InOrder(result.out, {refusedOuter, refusedDotted, "Showing the version succeeded\n",
                                     "Finished executing the file \"" + inner + "\"",
                                     "The value of a command line of the batch file holds a NUL character",
                                     "log level is currently 3, which is 'info' logging\n",
                                     "Finished executing the file \"" + outer + "\""}));
    EXPECT_EQ(Count(result.out, "is already running"), 2u) << result.out;
}

namespace {

// Writes a batch file a block at a time, so that the test's own memory
// (which a child it starts has until it runs the program) stays small: a
// byte-order mark, a login to a data source that does not exist, so that the
// file's load is followed only by a failed connection, command lines of about
// `linesBytes` in all (one at least), and, when `notesBytes` is not 0, a
// member the batch does not read, "Notes", one string of that many bytes.
void WriteLargeBatchFile(const fs::path& file, std::size_t linesBytes, std::size_t notesBytes)
{
    constexpr std::size_t blockBytes = std::size_t{1} << 20;
    std::ofstream out(file, std::ios::binary);
    out << "\xEF\xBB\xBF{\"Metadata Repository\": {\"meta-dsn\": \"KelNoSuchDsn\", \"meta-dsn-arch\": \"64\"}, "
           "\"Commands\": [\"version\"";
    std::string lines;
    while (lines.size() < blockBytes)
        lines += ",\n\"version --log-level 3 " + std::string(1000, 'v') + "\"";
    for (std::size_t written = 0; written < linesBytes; written += lines.size())
        out << lines;
    out << "]";
    if (notesBytes > 0) {
        out << ", \"Notes\": \"";
        const std::string notes(blockBytes, 'n');
        for (std::size_t written = 0; written < notesBytes; written += notes.size())
            out << notes;
        out << "\"";
    }
    out << "}";
}

// Waits until the program has the file open, which it has only while it
// reads it: the moment its load begins, its command running with its signal
// handlers in place. False when it ended first.
bool WaitUntilOpened(KelCommandTest::TypedSession& session, const fs::path& file)
{
    const fs::path opened = fs::canonical(file);
    const fs::path descriptors = "/proc/" + std::to_string(session.Pid()) + "/fd";
    const auto deadline = std::chrono::steady_clock::now() + KelTest::Patience;
    while (!session.HasEnded() && std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(descriptors, error)) {
            std::error_code unread;
            if (fs::read_symlink(entry.path(), unread) == opened)
                return true;
        }
        ::usleep(500);
    }
    return false;
}

}  // namespace

// The load of a large batch file (its read, the looks at its text, the
// search for its command lines, the parse of the rest and the check of every
// line) ends within a second of a Ctrl-C, whenever it comes, as a cancel; and
// it holds the file's text once, so that its peak memory is about the file's
// size. Shown on files of 128 MiB that the load reads through, their login
// then failing: one of many lines, and one whose bulk is one string of a
// member the batch does not read. Each is loaded once whole, for its time and
// its memory, then interrupted at moments spread over that time, each at a
// random point of its share of it, so that runs of the suite come to every
// moment.
TEST(BatchProgram, ALargeFilesLoadEndsWithinASecondOfAnInterruptAtAnyMoment)
{
    BatchFolder folder;
    constexpr std::size_t size = std::size_t{128} << 20;
    // The address sanitizer keeps up to 256 MiB of freed blocks from reuse,
    // which is no memory of the program's: a small quarantine leaves the
    // peak the program's own. A build without the sanitizer ignores it.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::map<std::string, std::string> environment{
        {"KEL_PROGRAM_DATA", (folder.path / "data").string()},
        {"ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":quarantine_size_mb=16"}};
    const auto start = [&](const fs::path& file) {
        return std::make_unique<KelCommandTest::TypedSession>(
            std::vector<std::string>{"batch", "execute", "-f", file.string()}, environment);
    };
    const std::string loginFailed = "Failed to connect to the Data Source [KelNoSuchDsn]";
    // The program's own memory, whatever the file.
    WriteLargeBatchFile(folder.path / "small.json", 0, 0);
    const auto small = start(folder.path / "small.json");
    ASSERT_EQ(small->WaitForEnd(), 0);
    ASSERT_NE(small->Seen().find(loginFailed), std::string::npos) << small->Seen();
    const long ownKiB = small->PeakResidentKiB();

    const struct {
        const char* shape;
        std::size_t lines;
        std::size_t notes;
        int moments;
    } files[] = {{"many lines", size, 0, 4}, {"one long string", 0, size, 3}};
    std::mt19937 random{std::random_device{}()};
    for (const auto& f : files) {
        SCOPED_TRACE(f.shape);
        const fs::path file = folder.path / "large.json";
        WriteLargeBatchFile(file, f.lines, f.notes);
        const auto whole = start(file);
        ASSERT_TRUE(WaitUntilOpened(*whole, file)) << whole->Seen();
        const auto begun = std::chrono::steady_clock::now();
        ASSERT_EQ(whole->WaitForEnd(), 0);
        const auto took = std::chrono::steady_clock::now() - begun;
        ASSERT_NE(whole->Seen().find(loginFailed), std::string::npos) << whole->Seen();
        // The text once, and half as much again for what the program's own
        // memory grows by with a file's size (on the sanitized build, its
        // shadow of the text above all).
        EXPECT_LT(whole->PeakResidentKiB(), ownKiB + static_cast<long>((size + size / 2) / 1024))
            << "the program alone: " << ownKiB << " KiB";

        // Over the first nine tenths of the time the load took, which a
        // busy machine may make shorter or longer from one run to the next.
        int cancelled = 0;
        std::uniform_real_distribution<double> within(0.05, 0.95);
        for (int k = 0; k < f.moments; ++k) {
            const auto moment =
                std::chrono::duration_cast<std::chrono::milliseconds>(took * 0.9 * (k + within(random)) / f.moments);
            SCOPED_TRACE("interrupted " + std::to_string(moment.count()) + " ms into a load of " +
                         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms");
            const auto session = start(file);
            ASSERT_TRUE(WaitUntilOpened(*session, file)) << session->Seen();
            std::this_thread::sleep_for(moment);
            if (session->HasEnded())
                continue;
            const auto interrupted = std::chrono::steady_clock::now();
            ASSERT_EQ(::kill(session->Pid(), SIGINT), 0);
            EXPECT_EQ(session->WaitForEnd(), 0) << session->Seen();
            EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1)) << session->Seen();
            // Past the load, the login may fail first.
            if (session->Seen().find("Operation has been cancelled") != std::string::npos)
                ++cancelled;
            else
                EXPECT_NE(session->Seen().find(loginFailed), std::string::npos) << session->Seen();
        }
        EXPECT_GE(cancelled, f.moments / 2) << "interrupts that came in the load";
    }
}

// A line of a batch file far past the limit refuses the file by its length
// as it lies in the file, before the JSON library or the command line parser
// makes anything of it: nothing runs, nothing connects, and the program holds
// the file's text once.
TEST(BatchProgram, ALineLongerThanACommandLineMayBeRefusesTheFileInBoundedMemory)
{
    BatchFolder folder;
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::map<std::string, std::optional<std::string>> environment{
        {"ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":quarantine_size_mb=16"}};
    // The file is written a piece at a time: what the test held when it
    // forks (its sanitizer keeps freed blocks) would count as the program's
    // peak.
    const auto write = [&](const std::string& name, std::size_t valueBytes) {
        const fs::path path = folder.path / name;
        std::ofstream file(path, std::ios::binary);
        file << "{\"Metadata Repository\": {\"meta-dsn\": \"KelNoSuchDsn\", \"meta-dsn-arch\": \"64\"}, "
                "\"Commands\": [\"version\", \"parameter add -n long -v ";
        const std::string piece(std::min<std::size_t>(valueBytes, 1u << 20), 'v');
        for (std::size_t left = valueBytes; left > 0; left -= std::min(left, piece.size()))
            file.write(piece.data(), static_cast<std::streamsize>(std::min(left, piece.size())));
        file << "\"]}";
        return path.string();
    };
    const auto batch = [&](const std::string& file) {
        ProgramRun run;
        run.arguments = {"batch", "execute", "-f", file};
        run.environment = environment;
        auto result = RunProgram(run);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.out.substr(0, 2000);
        return result;
    };
    const std::string smallFile = write("small.json", 10);
    const auto small = batch(smallFile);
    ASSERT_NE(small.out.find("Failed to connect to the Data Source [KelNoSuchDsn]"), std::string::npos) << small.out;

    constexpr std::size_t lineBytes = 64u << 20;
    const std::string largeFile = write("large.json", lineBytes);
    const auto large = batch(largeFile);
    EXPECT_NE(large.out.find("The command line 2 in the batch file \"" + (folder.path / "large.json").string() +
                             "\" is longer than 1048576 bytes, the most a command line may hold; it was not run."),
              std::string::npos)
        << large.out.substr(0, 2000);
    EXPECT_EQ(large.out.find("Failed to connect"), std::string::npos) << "refused before it connects";
    EXPECT_EQ(large.out.find("Versions"), std::string::npos) << "no line ran";
    // The file's text once (64 MiB), and on the sanitized build its shadow,
    // beside the program's own memory; parsed, the line would cost 40 times
    // its size.
    EXPECT_LT(large.peakResidentKiB, small.peakResidentKiB + 2 * 64 * 1024) << "KiB at the peak";
    std::cout << "Peak resident: " << small.peakResidentKiB << " KiB with a short line, " << large.peakResidentKiB
              << " KiB with a 64 MiB line\n";
}
