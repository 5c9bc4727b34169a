// The real KelCli binary as a child process: start-up, log file, log level,
// the two ways the process ends, and failures before any thread starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "KelCli/tests/program/CommandRecordedRepository.h"
#include "KelCli/tests/program/CommandSession.h"
#include "KelCli/tests/program/DataFolderProgramTest.h"
#include "KelCli/tests/program/ProgramRunner.h"

namespace bfs = boost::filesystem;
using KelTest::ProgramResult;
using KelTest::ProgramRun;
using KelTest::StdInMode;

namespace {

class KelCliProgram : public KelTest::DataFolderProgramTest {
protected:
    KelCliProgram() : DataFolderProgramTest("kel-prog-%%%%-%%%%") {}

    ProgramResult Run(std::vector<std::string> arguments, StdInMode mode = StdInMode::TextThenClose,
                      const std::string& stdinText = {})
    {
        ProgramRun run = RunInDataFolder(std::move(arguments));
        run.stdinMode = mode;
        run.stdinText = stdinText;
        auto result = KelTest::RunProgram(run);
        EXPECT_FALSE(result.timedOut) << "stdout: " << result.out;
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 0);
        return result;
    }

    bfs::path WorkFolder() const { return m_dataFolder / "Orvalin" / "Work"; }

    // The messages of the only log file, one per line.
    std::vector<std::string> LogMessages() const
    {
        std::vector<bfs::path> files;
        if (bfs::is_directory(WorkFolder())) {
            for (const auto& entry : bfs::directory_iterator(WorkFolder())) {
                files.push_back(entry.path());
            }
        }
        EXPECT_EQ(files.size(), 1u);
        std::vector<std::string> messages;
        if (files.empty()) {
            return messages;
        }
        std::ifstream in(files.front().string());
        for (std::string line; std::getline(in, line);) {
            const auto start = line.find("]: ");
            messages.push_back(start == std::string::npos ? line : line.substr(start + 3));
        }
        return messages;
    }

    // The text of every log file of the run, whole.
    std::string LogText() const
    {
        std::string text;
        if (bfs::is_directory(WorkFolder()))
            for (const auto& entry : bfs::directory_iterator(WorkFolder())) {
                std::ifstream in(entry.path().string(), std::ios::binary);
                text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return text;
    }

    static bool Contains(const std::vector<std::string>& messages, const std::string& message)
    {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
};

TEST_F(KelCliProgram, StartUpWritesTheBannerToANewLogInTheWorkFolder)
{
    const auto result = Run({"--version"});
    EXPECT_NE(result.out.find("Completed successfully.\n"), std::string::npos) << result.out;
    const auto messages = LogMessages();
    ASSERT_GE(messages.size(), 5u);
    EXPECT_EQ(messages[0], std::string(80, '*'));
    EXPECT_EQ(messages[1], "Application starting");
    EXPECT_EQ(messages[2], "KEL");
    EXPECT_EQ(messages[3].rfind("Version ", 0), 0u) << messages[3];
    EXPECT_EQ(messages[4].size(), 13u) << messages[4];
}

TEST_F(KelCliProgram, LogLevelFiltersRecords)
{
    Run({"--version", "--log-level", "0"});
    auto messages = LogMessages();
    EXPECT_TRUE(Contains(messages, "Application starting"));
    EXPECT_TRUE(Contains(messages, "Application exiting"));
    EXPECT_FALSE(Contains(messages, "Displaying version information")) << "info must be filtered at level 0";
    EXPECT_FALSE(Contains(messages, "Starting StdIn thread"));
    bfs::remove_all(WorkFolder());

    Run({"--version", "-l", "5"});
    messages = LogMessages();
    EXPECT_TRUE(Contains(messages, "Starting StdIn thread"));
    EXPECT_TRUE(Contains(messages, "Beginning flushing remaining output messages to stdout"));
    EXPECT_TRUE(Contains(messages, "Displaying version information"));
}

// A console or an open pipe: the StdIn thread never ends, the process must
// still end right after its command, by the immediate path.
TEST_F(KelCliProgram, WithStandardInputLeftOpenTheProcessEndsAfterItsCommand)
{
    const auto result = Run({"--version", "-l", "5"}, StdInMode::TextThenKeepOpen);
    EXPECT_NE(result.out.find("Showing the version succeeded\n"), std::string::npos) << result.out;
    const auto messages = LogMessages();
    EXPECT_TRUE(Contains(messages, "StdIn thread is not complete. Exiting the process."));
    EXPECT_FALSE(Contains(messages, "Application exiting"));
    EXPECT_FALSE(Contains(messages, "Main thread is exiting."));
}

// The JSON and XML libraries, with what they bring along, are most of what
// starting would cost: the program loads each on the first document of its
// kind and never for a run without one (unless built to link them).
TEST_F(KelCliProgram, DocumentLibrariesAreLoadedOnlyForTheirOutputMode)
{
    struct Case {
        std::vector<std::string> arguments;
        bool json;
        bool xml;
    };
    const bool runtimeLinkedIn = !KelTest::ProgramNeedsLibrary("libstdc++");
    for (const Case& c : {Case{{"--version"}, false, false}, Case{{"--version", "-o", "json"}, true, false},
                          Case{{"--version", "-o", "xml"}, false, true}}) {
        ProgramRun run = RunInDataFolder(c.arguments);
        run.environment["LD_DEBUG"] = "files";
        const auto result = KelTest::RunProgram(run);
        const std::string mode = c.arguments.back();
        ASSERT_TRUE(result.exited && result.exitCode == 0) << mode;
        EXPECT_NE(result.out.find("Showing the version succeeded"), std::string::npos) << mode << result.out;
        // The loader's first line on a library: how it came to be loaded.
        const auto loading = [&result](const std::string& library) {
            const auto start = result.err.find("file=" + library);
            return start == std::string::npos ? std::string()
                                              : result.err.substr(start, result.err.find('\n', start) - start);
        };
#if KEL_LAZY_LIBRARIES_ACTIVE
        EXPECT_EQ(!loading("libcpprest").empty(), c.json) << mode;
        EXPECT_EQ(!loading("libxml2").empty(), c.xml) << mode;
        // By the program on first use, never among the libraries it starts with.
        for (const char* library : {"libcpprest", "libxml2"}) {
            const std::string line = loading(library);
            EXPECT_TRUE(line.empty() || line.find("dynamically loaded by") != std::string::npos) << line;
        }
        EXPECT_EQ(loading("libxslt"), "") << mode;
        EXPECT_EQ(loading("libexslt"), "") << mode;
        // Nor the HTTP request maker beside the program, loaded by its path.
        EXPECT_EQ(result.err.find("libKelHttpRequest"), std::string::npos) << mode;
#else
        EXPECT_NE(loading("libcpprest"), "") << mode;
        EXPECT_NE(loading("libxml2"), "") << mode;
#endif
        // Unicode tables come with the XML library only: the regular
        // expressions need none.
        if (!c.xml) {
            EXPECT_EQ(loading("libicu"), "") << mode;
        }
        // With the C++ runtime linked in (the build users get), only a
        // library loaded on first use brings the shared one along.
        if (runtimeLinkedIn && !c.json && !c.xml) {
            EXPECT_EQ(loading("libstdc++"), "") << mode;
        }
    }
}

// An exception that a library loaded on first use throws (the JSON library's
// reading of a document, the HTTP library's of an address) is unwound by the
// system's shared unwinder, through the program's own frames to its handler.
// A program with an unwinder of its own has its handlers read the shared
// one's state with its own code there, and the process aborts: one with the
// C++ runtime linked in must still take the unwinder from the system.
TEST_F(KelCliProgram, TheProgramSharesTheUnwinderOfTheLibrariesItLoads)
{
    EXPECT_TRUE(KelTest::ProgramNeedsLibrary("libstdc++") || KelTest::ProgramNeedsLibrary("libgcc_s"))
        << testing::PrintToString(KelTest::ProgramNeededLibraries());
}

// The loader looks for the program's libraries in absolute folders only:
// never in the working folder, where anyone may have put a library of the
// same name (an empty entry of the program's search path means that folder).
TEST_F(KelCliProgram, LibrariesAreNeverLookedForInTheWorkingFolder)
{
    ProgramRun run = RunInDataFolder({"--version"});
    run.environment["LD_DEBUG"] = "libs";
    const auto result = KelTest::RunProgram(run);
    ASSERT_TRUE(result.exited && result.exitCode == 0) << result.out;
    std::size_t tried = 0;
    for (std::size_t at = result.err.find("trying file="); at != std::string::npos;
         at = result.err.find("trying file=", at + 1)) {
        const std::string file = result.err.substr(at + 12, result.err.find('\n', at) - at - 12);
        EXPECT_EQ(file.front(), '/') << file;
        ++tried;
    }
    EXPECT_GT(tried, 0u) << result.err;
}

// The systemd back end's library, with the compression and cryptography
// libraries it brings along, is loaded by the back end's first call, never
// by a run that does not reach the back end.
TEST_F(KelCliProgram, TheSystemdLibraryIsLoadedOnlyByTheSystemdBackEnd)
{
    const std::string noBus = "unix:path=" + (m_dataFolder / "no-bus").string();
    for (const bool help : {true, false}) {
        std::vector<std::string> arguments{"scheduler", "list-all"};
        if (help) {
            arguments.push_back("--help");
        }
        ProgramRun run = RunInDataFolder(arguments);
        run.environment["LD_DEBUG"] = "files";
        run.environment["KEL_SERVICE_MANAGER"] = "systemd";
        run.environment["KEL_REGISTRY_MACHINE_ROOT"] = (m_dataFolder / "machine").string();
        run.environment["DBUS_SYSTEM_BUS_ADDRESS"] = noBus;
        run.environment["DBUS_SESSION_BUS_ADDRESS"] = noBus;
        const auto result = KelTest::RunProgram(run);
        ASSERT_TRUE(result.exited && result.exitCode == 0) << help << result.out;
        const auto start = result.err.find("file=libsystemd");
        const std::string loading =
            start == std::string::npos ? std::string() : result.err.substr(start, result.err.find('\n', start) - start);
        if (help) {
            EXPECT_NE(result.out.find("--help"), std::string::npos) << result.out;
        } else {
            // No bus answers at that address.
            EXPECT_NE(result.out.find("Unable to open the Service Control Manager"), std::string::npos) << result.out;
        }
#if KEL_LAZY_LIBRARIES_ACTIVE
        if (help) {
            EXPECT_EQ(loading, "");
        } else {
            EXPECT_NE(loading.find("dynamically loaded by"), std::string::npos) << loading;
        }
#else
        EXPECT_NE(loading, "");
#endif
    }
}

TEST_F(KelCliProgram, WithStandardInputClosedTheProcessReturnsNormally)
{
    const auto result = Run({"--version", "-l", "5"}, StdInMode::TextThenClose);
    EXPECT_NE(result.out.find("Showing the version succeeded\n"), std::string::npos) << result.out;
    const auto messages = LogMessages();
    EXPECT_TRUE(Contains(messages, "Main thread is exiting."));
    EXPECT_TRUE(Contains(messages, "Application exiting"));
    EXPECT_FALSE(Contains(messages, "StdIn thread is not complete. Exiting the process."));
}

TEST_F(KelCliProgram, InteractiveSessionEndsCleanlyAtTheEndOfItsInput)
{
    const auto result = Run({"interactive"}, StdInMode::TextThenClose);
    EXPECT_NE(result.out.find("Interactive mode started."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nKelCli>"), std::string::npos) << result.out;
    const auto messages = LogMessages();
    EXPECT_TRUE(Contains(messages, "Application exiting"));
    for (const auto& message : messages) {
        EXPECT_EQ(message.find("Caught an exception"), std::string::npos) << message;
    }
}

TEST_F(KelCliProgram, LogFolderThatCannotBeCreatedIsReportedOnStandardOutput)
{
    const bfs::path blocker = m_dataFolder / "not-a-folder";
    std::ofstream(blocker.string()) << "x";
    ProgramRun run;
    run.arguments = {"--version"};
    run.environment["KEL_PROGRAM_DATA"] = blocker.string();
    const auto result = KelTest::RunProgram(run);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("create_directories"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(blocker.string()), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Completed successfully."), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

TEST_F(KelCliProgram, WithoutAnyDataFolderTheLogFolderErrorIsReported)
{
    if (access("/var/lib/kel", W_OK) == 0) {
        GTEST_SKIP() << "a system-wide data folder is installed here";
    }
    ProgramRun run;
    run.arguments = {"--version"};
    run.environment["KEL_PROGRAM_DATA"] = std::nullopt;
    run.environment["XDG_DATA_HOME"] = std::nullopt;
    run.environment["HOME"] = std::nullopt;
    const auto result = KelTest::RunProgram(run);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Unable to get 'Program Data' folder for logging\n");
}

TEST_F(KelCliProgram, BadGlobalOptionIsReportedBeforeAnyThreadStarts)
{
    const auto result = Run({"--version", "--output-mode", "bogus"});
    EXPECT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_EQ(result.out.find("Completed successfully."), std::string::npos) << result.out;
    const auto messages = LogMessages();
    EXPECT_FALSE(Contains(messages, "Starting StdIn thread"));
    bool logged = false;
    for (const auto& message : messages) {
        logged = logged || message.rfind("Caught an exception: ", 0) == 0;
    }
    EXPECT_TRUE(logged);
}

TEST_F(KelCliProgram, ArgumentThatIsNotUtf8IsReportedBeforeAnyThreadStarts)
{
    const auto result = Run({"--version", "caf\xe9"});
    EXPECT_EQ(result.out, "Argument 2 of the command line is not valid UTF-8.\n");
    EXPECT_TRUE(Contains(LogMessages(), "Caught an exception: Argument 2 of the command line is not valid UTF-8."));
}

TEST_F(KelCliProgram, PasswordsOnTheCommandLineNeverReachTheLog)
{
    Run({"connection", "show", "--meta-dsn", "NoSuchDsn", "--meta-password", "Sup3rSecret!", "-l", "5"});
    std::ostringstream all;
    for (const auto& message : LogMessages()) {
        all << message << "\n";
    }
    EXPECT_EQ(all.str().find("Sup3rSecret!"), std::string::npos) << all.str();
}

// Tokens are UTF-8: a typed value outside ASCII reaches the value's own check,
// which takes it or names it in the option library's words.
TEST_F(KelCliProgram, TypedOptionValuesOutsideAsciiReachTheirOwnCheck)
{
    const std::string ini = (m_dataFolder / "\xc3\xa4.ini").string();
    std::ofstream(ini) << "output-mode = json\n";
    const auto configured = Run({"--version", "--config-file=" + ini});
    EXPECT_NE(configured.out.find("Content-Type: application/json"), std::string::npos) << configured.out;
    bfs::remove_all(WorkFolder());
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"odbc", "validate-dsn", "--dsn", "D", "--dsn-arch", "6\xc3\xa4"},
         "the argument ('6\xc3\xa4') for option '--dsn-arch' is invalid"},
        {{"--version", "--output-mode", "js\xc3\xb6n"},
         "the argument ('js\xc3\xb6n') for option '--output-mode' is invalid"},
        {{"connection", "add", "--name", "C", "--con-type", "H\xc3\xa4ndel"},
         "the argument ('H\xc3\xa4ndel') for option '--con-type' is invalid"},
    };
    for (const Case& c : cases) {
        const auto result = Run(c.arguments);
        EXPECT_NE(result.out.find(c.error), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("character conversion failed"), std::string::npos) << result.out;
        bfs::remove_all(WorkFolder());
    }
}

// The option library's errors quote a "--name=value" argument whole; a name
// that is, abbreviates or begins with a password option's keeps its value
// out of the output and the log all the same.
TEST_F(KelCliProgram, OptionErrorsShowNoPasswordValues)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"connection", "add", "--name", "C", "--jdbc-pw=Sup3rSecret"},
         "option '--jdbc-pw=********' is ambiguous and matches '--jdbc-pwd', and '--jdbc-pwd-sec-mode'"},
        // A word whose candidates include a secret, whatever the others.
        {{"connection", "add", "--name", "C", "--ext=Sup3rSecret"}, "option '--ext=********' is ambiguous"},
        {{"connection", "add", "--name", "C", "--adm=Sup3rSecret"}, "option '--adm=********' is ambiguous"},
        {{"connection", "modify", "--name", "C", "--admin=Sup3rSecret"}, "option '--admin=********' is ambiguous"},
        {{"connection", "add", "--name", "C", "--jdbc=Sup3rSecret"}, "option '--jdbc=********' is ambiguous"},
        {{"connection", "add", "--name", "C", "--td=Sup3rSecret"}, "option '--td=********' is ambiguous"},
        {{"connection", "add", "--name", "C", "--meta-passwordX=Sup3rSecret"},
         "unrecognised option '--meta-passwordX=********'"},
        {{"connection", "add", "--name", "C", "--jdbc-pwdX=Sup3rSecret"}, "unrecognised option '--jdbc-pwdX=********'"},
        {{"odbc", "validate-dsn", "--dsn", "D", "--passwordX=Sup3rSecret"},
         "unrecognised option '--passwordX=********'"},
        // Nothing else of the text is hidden.
        {{"connection", "add", "--name", "C", "--con-typo=Sup3rSecret"},
         "unrecognised option '--con-typo=Sup3rSecret'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const auto result = Run(c.arguments);
        std::string log;
        for (const auto& message : LogMessages()) {
            log += message + "\n";
        }
        bfs::remove_all(WorkFolder());
        EXPECT_NE(result.out.find(c.error), std::string::npos) << result.out;
        EXPECT_NE(log.find("Caught an exception: " + c.error), std::string::npos) << log;
        if (c.error.find("********") != std::string::npos) {
            EXPECT_EQ((result.out + result.err + log).find("Sup3rSecret"), std::string::npos) << result.out << log;
        }
    }
}

// An option no command has, whose name holds a password's word mistyped or
// run on, is taken for the password it was meant to be, as the option error
// on the output takes it: at log level 5 its value is in no log line, no
// output and, while the program runs (held at its first write), not in its
// process listing; typed at the prompt, in no log line either.
TEST_F(KelCliProgram, AMistypedPasswordOptionKeepsItsValueOutOfTheLogTheOutputAndTheListing)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--extract-pwdX=SECRET1"}, {"--meta-passwrd", "SECRET1"}, {"--admin-pwdd", "SECRET1"},
        {"--jdbc-pwd2=SECRET1"},    {"--Pasword", "SECRET1"},
    };
    for (const auto& words : cases) {
        SCOPED_TRACE(words.front());
        std::vector<std::string> arguments{"connection", "add", "--name", "C"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        arguments.insert(arguments.end(), {"-l", "5"});
        ProgramRun run = RunInDataFolder(arguments);
        std::string listed;
        run.whileOutputHeld = [&](pid_t pid) {
            // Its first output, the option error, comes after the parse:
            // once a thread waits to write it, the program has run that far.
            const auto writing = [pid] {
                const bfs::path tasks = "/proc/" + std::to_string(pid) + "/task";
                boost::system::error_code error;
                for (bfs::directory_iterator task(tasks, error), end; !error && task != end; task.increment(error)) {
                    std::ifstream in((task->path() / "wchan").string());
                    const std::string channel((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    if (channel.find("pipe_write") != std::string::npos)
                        return true;
                }
                return false;
            };
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(KelTest::PatienceMs);
            while (!writing() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
            listed = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        const auto result = KelTest::RunProgram(run);
        const std::string log = LogText();
        bfs::remove_all(WorkFolder());
        const std::string hidden = words.size() == 1 ? words.front().substr(0, words.front().find('=') + 1) + "********"
                                                     : words.front() + ", ********";
        EXPECT_NE(log.find("CommandLineParser::Parse() was passed this command line [connection, add, --name, C, " +
                           hidden + ", -l, 5]"),
                  std::string::npos)
            << log;
        EXPECT_NE(listed.find(std::string("\0add\0", 5)), std::string::npos) << "read while it waited";
        EXPECT_NE(listed.find("xxxxxxx"), std::string::npos) << listed;
        EXPECT_EQ((result.out + result.err + log + listed).find("SECRET1"), std::string::npos)
            << result.out << result.err << log << listed;
    }

    KelCommandTest::TypedSession session({"interactive", "-l", "5"}, {{"KEL_PROGRAM_DATA", m_dataFolder.string()}});
    ASSERT_TRUE(session.WaitFor("\nKelCli>")) << session.Seen();
    session.Type("connection add --name C --meta-passwrd SECRET2 --jdbc-pwd2=SECRET2");
    ASSERT_TRUE(session.WaitFor("\nKelCli>")) << session.Seen();
    session.Type("exit");
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    const std::string log = LogText();
    EXPECT_NE(log.find("--meta-passwrd, ********"), std::string::npos) << log;
    EXPECT_EQ((session.Seen() + log).find("SECRET2"), std::string::npos) << session.Seen() << log;
}

// A password option whose value the option library does not take (the word
// after it is an option) refuses the line for the missing value; the secret
// typed for it may be any word after it, and no word after it reaches the
// log: typed on the program's command line, in a batch file or at the
// prompt, for the repository's, a connection's and a scheduler's secrets
// alike. (An "=" with nothing after it is refused before anything is logged.)
TEST_F(KelCliProgram, APasswordOptionWithoutItsValueKeepsEveryWordAfterItOutOfTheLog)
{
    // The whole log of a run, which is then removed for the next one.
    const auto logText = [this] {
        std::string text = LogText();
        bfs::remove_all(WorkFolder());
        return text;
    };
    struct Case {
        std::string words;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"--meta-password -l 5 SECRET", "--meta-password, ********, ********, ********"},
        {"--extract-pwd -l 5 SECRET", "--extract-pwd, ********, ********, ********"},
        {"--td-wallet-string --name SECRET -l 5", "--td-wallet-string, ********, ********, ********, ********"},
        {"--sched-meta-pa -l 5 SECRET", "--sched-meta-pa, ********, ********, ********"},
        // The "=" form holds its value: the words after it are no secret.
        {"--meta-password=SECRET -l 5", "--meta-password=********, -l, 5"},
    };
    const auto words = [](const std::string& line) {
        std::vector<std::string> split;
        std::istringstream in(line);
        for (std::string word; in >> word;)
            split.push_back(word);
        return split;
    };
    const std::string prefix = "was passed this command line [connection, add, --name, C, ";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        std::vector<std::string> arguments{"connection", "add", "--name", "C"};
        for (std::string& word : words(c.words))
            arguments.push_back(word);
        const ProgramResult result = KelTest::RunProgram(RunInDataFolder(arguments));
        const std::string log = logText();
        EXPECT_NE(log.find(prefix + c.logged + "]"), std::string::npos) << log;
        EXPECT_EQ((result.out + result.err + log).find("SECRET"), std::string::npos) << result.out << log;
    }

    KelCommandTest::RecordedRepository repository;
    std::vector<std::string> lines;
    for (const Case& c : cases)
        lines.push_back("connection add --name C " + c.words);
    ProgramRun batch = RunInDataFolder({"batch", "execute", "-f", repository.BatchFile(lines), "-l", "5"});
    for (const auto& [name, value] : repository.Environment())
        batch.environment[name] = value;
    batch.stdinMode = StdInMode::TextThenKeepOpen;
    const ProgramResult batchResult = KelTest::RunProgram(batch);
    const std::string batchLog = logText();
    for (const Case& c : cases)
        EXPECT_NE(batchLog.find("CommandLineParser::Parse() " + prefix + c.logged + "]"), std::string::npos)
            << "batch: " << c.words << "\n"
            << batchLog;
    EXPECT_EQ((batchResult.out + batchLog).find("SECRET"), std::string::npos) << batchResult.out << batchLog;

    KelCommandTest::TypedSession session({"interactive", "-l", "5"}, {{"KEL_PROGRAM_DATA", m_dataFolder.string()}});
    ASSERT_TRUE(session.WaitFor("\nKelCli>")) << session.Seen();
    for (const std::string& line : lines) {
        session.Type(line);
        ASSERT_TRUE(session.WaitFor("\nKelCli>")) << session.Seen();
    }
    session.Type("exit");
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    const std::string typedLog = logText();
    for (const Case& c : cases)
        EXPECT_NE(typedLog.find("CommandLineParser::Parse() " + prefix + c.logged + "]"), std::string::npos)
            << "typed: " << c.words << "\n"
            << typedLog;
    EXPECT_EQ((session.Seen() + typedLog).find("SECRET"), std::string::npos) << session.Seen() << typedLog;
}

// The option library takes an unambiguous beginning of a long name for the
// whole name, on the process's command line and on interactive lines alike.
TEST_F(KelCliProgram, AbbreviatedPasswordOptionsNeverReachTheLog)
{
    // The whole log of the run, which is then removed for the next one.
    const auto takeLog = [this] {
        std::ostringstream all;
        for (const auto& message : LogMessages()) {
            all << message << "\n";
        }
        bfs::remove_all(WorkFolder());
        return all.str();
    };

    Run({"odbc", "validate-dsn", "--dsn", "NoSuchDsn", "--dsn-arch", "64", "--pa", "Sup3rSecret1", "-l", "5"});
    const std::string single = takeLog();
    EXPECT_NE(single.find("was passed this command line [odbc, validate-dsn, --dsn, NoSuchDsn, --dsn-arch, 64, --pa, "
                          "********"),
              std::string::npos)
        << single;
    EXPECT_EQ(single.find("Sup3rSecret1"), std::string::npos) << single;

    KelCommandTest::TypedSession session({"interactive", "-l", "5"}, {{"KEL_PROGRAM_DATA", m_dataFolder.string()}});
    ASSERT_TRUE(session.WaitFor("\nKelCli>")) << session.Seen();
    session.Type("connect --meta-dsn NoSuchDsn --meta-dsn-arch 64 --meta-pa Sup3rSecret2");
    ASSERT_TRUE(session.WaitFor("\nKelCli>")) << session.Seen();
    session.Type("exit");
    EXPECT_EQ(session.WaitForEnd(), 0) << session.Seen();
    const std::string interactive = takeLog();
    EXPECT_NE(interactive.find("--meta-pa, ********"), std::string::npos) << interactive;
    EXPECT_EQ(interactive.find("Sup3rSecret2"), std::string::npos) << interactive;
}

}  // namespace
