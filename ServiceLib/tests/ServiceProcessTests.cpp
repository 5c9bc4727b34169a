// Service children with a real stand-in for the service operator
// (ServiceOperatorDouble): pipes, the reply line, the environment and
// arguments it really receives, its end, and the connection that restarts it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/TempDir.h"
#include "ServiceLib/CommandInterpreterProcess.h"
#include "ServiceLib/ProcessLog.h"
#include "ServiceLib/ServiceProcess.h"
#include "tests/support/Patience.h"

namespace Orvalin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// The start functions take wide text, so the path the build passes in is converted once. Tests
// append arguments to it, as in kDouble + L" --mode-test".
const std::wstring kDouble = Utf8ToUtf16(KEL_SERVICE_OPERATOR_DOUBLE);

using Orvalin::Testing::ReadBytes;

// Picks one kind of entry out of the double's record and cuts the prefix off: with "pid ", the
// line "pid 412" gives "412". The prefix has to include its blank, or the blank stays in the
// result. The order of the record is kept, and without a match the result is empty.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // rfind from position 0 can match at the start of the line alone, so a value that contains
    // "arg " further on is not taken for an argument.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

// Whether the process is gone, zombie included: a reaped child leaves nothing.
bool ServiceGone(pid_t pid)
{
    return !fs::exists("/proc/" + std::to_string(pid));
}

// What the children's chatter and the library's records amount to.
struct Collected {
    // Guards the bytes while the callback appends. The test reads them without the lock, after the
    // handle that was given the callback is gone.
    std::mutex mutex;
    std::string bytes;
    // The function returned holds a pointer to this object, so the object has to outlive the
    // handle it is passed to. Tests therefore declare it before the block that holds the handle.
    OutputCallback Callback()
    {
        return [this](const char* data, std::size_t count) {
            std::lock_guard lock(mutex);
            bytes.append(data, count);
        };
    }
};

// Global because the logger is a plain function with no object of its own to write to. SetUp
// empties it, so a test sees its own records.
std::vector<std::string> g_records;
std::mutex g_recordsMutex;

// Stores the level as a number, a blank and the text. Level 1 with "abc" becomes "1 abc", and a
// test that compares a whole record has to include that number.
void RecordLog(ProcessLogLevel level, const std::string& text)
{
    std::lock_guard lock(g_recordsMutex);
    g_records.push_back(std::to_string(static_cast<int>(level)) + " " + text);
}

// Gives each test a fresh folder and steers the double through this process's own environment,
// which its children inherit. Environment, logger and records belong to the whole process, so two
// of these tests cannot run at once in one process. The mode starts as "crlf"; a test that needs
// another sets it before starting a child.
class ServiceChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TMPDIR has to be set. The counter goes up before use, so the first test gets
        // "service-child-1" and the next "service-child-2".
        m_folder = fs::path(std::getenv("TMPDIR")) / ("service-child-" + std::to_string(++s_counter));
        fs::create_directories(m_folder);
        ::setenv("KEL_DOUBLE_RECORD", (m_folder / "record").c_str(), 1);
        ::setenv("KEL_DOUBLE_MODE", "crlf", 1);
        // Emptied without the lock because the logger is set after this, and the TearDown of the
        // test before has taken its own away.
        g_records.clear();
        SetProcessLogger(&RecordLog);
    }
    void TearDown() override
    {
        SetProcessLogger(nullptr);
        ::unsetenv("KEL_DOUBLE_RECORD");
        ::unsetenv("KEL_DOUBLE_MODE");
        fs::remove_all(m_folder);
    }

    // The double writes its record before it replies, so the record is complete once a start has
    // returned a handle. Each child overwrites the file, which therefore describes the latest one.
    // A child that never replies has to be polled for.
    std::string Record() const { return ReadBytes(m_folder / "record"); }

    // Turns the outcome of a call into text that a test can compare, with "no failure" when it
    // returns normally. An exception not derived from std::exception passes through and fails the
    // test.
    static std::string FailureOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no failure";
    }

    fs::path m_folder;
    static inline int s_counter = 0;
};

TEST_F(ServiceChild, TheReplyLineGivesTheAddressAndTokenAndTheChildEndsWithItsInput)
{
    struct Case {
        const char* mode;
        std::wstring message;
    };
    // The first two differ in how the reply line ends and must give the same message, without a
    // trailing CR. "crlf" also sends a second line, which must not get into the reply.
    for (const Case& c : {Case{"crlf", L"http://127.0.0.1:5080/"}, Case{"lf", L"http://127.0.0.1:5080/"},
                          Case{"chatter", L"http://127.0.0.1:5080/"}}) {
        ::setenv("KEL_DOUBLE_MODE", c.mode, 1);
        Collected chatter;
        pid_t pid = 0;
        const auto begun = std::chrono::steady_clock::now();
        {
            // The exit time-out equals the limit checked below. A child that had to be killed
            // after it would exceed that limit, so the elapsed time tells the two endings apart.
            ServiceProcessHandle handle =
                StartServiceProcess(kDouble + L" --mode-test", {}, KelTest::PatienceMs, chatter.Callback());
            ASSERT_TRUE(handle) << c.mode;
            // Copied now, because the handle is gone by the time the process is looked for.
            pid = handle.Child()->ProcessId();
            EXPECT_EQ(handle.Message, c.message) << c.mode;
            EXPECT_EQ(handle.Token, L"t0ken-42") << c.mode;
            EXPECT_FALSE(handle.Child()->HasExited()) << c.mode;
        }
        // Leaving the block destroyed the handle. That closes the child's input, the double's read
        // returns 0 and the program ends.
        EXPECT_LT(std::chrono::steady_clock::now() - begun, KelTest::Patience)
            << "it ends when its input closes, not when the wait for it gives up: " << c.mode;
        EXPECT_TRUE(ServiceGone(pid)) << c.mode;
        // 50 pieces of 99 letters and a line feed make 5000 bytes. The other modes write nothing
        // to standard error, and the second line of "crlf" goes to standard output, so it must not
        // be counted here.
        EXPECT_EQ(chatter.bytes.size(), std::string(c.mode) == "chatter" ? 5000u : 0u) << c.mode;
    }
    // The token never reaches the log.
    for (const std::string& record : g_records)
        EXPECT_THAT(record, Not(HasSubstr("t0ken-42")));
    // Shows that the reply was logged with its token masked. Without this the loop above would
    // also pass with no records at all.
    EXPECT_THAT(g_records, ::testing::Contains(HasSubstr("child output: '{\"success\":true,\"message\":"
                                                         "\"http://127.0.0.1:5080/\",\"token\":\"********\"}'")));
}

TEST_F(ServiceChild, AFailedStartGivesItsTextAndLeavesNoChild)
{
    struct Case {
        const char* mode;
        const char* failure;
    };
    for (const Case& c : {Case{"failure", "The port is in use"}, Case{"silent", "Child exited without output"}}) {
        ::setenv("KEL_DOUBLE_MODE", c.mode, 1);
        // In "failure" the reply's own message becomes the text of the exception. In "silent" the
        // output closes before a single byte arrives.
        EXPECT_EQ(FailureOf([] { StartServiceProcess(kDouble, {}, 10000, [](const char*, std::size_t) {}); }),
                  c.failure);
        // It was started, and its process is gone again.
        const std::vector<std::string> pid = Lines(Record(), "pid ");
        // The record is overwritten by each child, so exactly one entry means it is that of this
        // mode's child.
        ASSERT_EQ(pid.size(), 1u) << c.mode;
        EXPECT_TRUE(ServiceGone(std::stoi(pid[0]))) << c.mode;
    }
    // A bare name is searched for, and the text goes on with the folders looked in, hence the
    // partial match. The name with a folder below is not searched for and gives the system's own
    // error.
    EXPECT_THAT(FailureOf([] { StartServiceProcess(L"no-such-program-anywhere", {}, 10000, nullptr); }),
                HasSubstr("The program \"no-such-program-anywhere\" was not found"));
    EXPECT_EQ(FailureOf([] { StartServiceProcess(L"/no/such/program", {}, 10000, nullptr); }),
              "CreateProcess failed with error 2: No such file or directory");
}

// A child named without a folder is looked for beside this program, then in
// the absolute folders of PATH only: one that anyone may have put in the
// working folder, or in a folder an empty or relative entry of PATH names,
// is never run, whether the service operator, a program started without the
// interpreter, or one the interpreter looks up by name. The failure names the
// program and the folders looked in.
TEST_F(ServiceChild, AChildOnlyInTheWorkingFolderOrARelativeFolderOfPathIsNeverRun)
{
    // A planted script appends its own path here. If the file is missing at the end, none of them
    // ran; if it exists, it tells which did. The blanks in the name are why the script puts it in
    // quotes.
    const fs::path marker = m_folder / "planted program ran";
    // Once m_folder is the working folder, an empty entry or "." in PATH means the first of these,
    // and "rel" or "./rel" the second.
    for (const fs::path& folder : {m_folder, m_folder / "rel"}) {
        fs::create_directories(folder);
        std::ofstream(folder / "VqlServiceOperator") << "#!/bin/sh\necho \"$0\" >> '" << marker.string() << "'\n";
        fs::permissions(folder / "VqlServiceOperator", fs::perms::owner_all);
    }
    const fs::path working = fs::current_path();
    fs::current_path(m_folder);
    // Copied into a string, because the setenv calls below may invalidate the pointer that getenv
    // returns.
    const std::string path = std::getenv("PATH");
    // One text serves all six values of PATH, since the same absolute folders remain:
    // "rel:/usr/bin:/bin" leaves /usr/bin and /bin. The folder listed first is that of the running
    // test program.
    const std::string failure =
        "The program \"VqlServiceOperator\" was not found beside this program nor in an "
        "absolute folder of PATH (looked in: " +
        fs::read_symlink("/proc/self/exe").parent_path().string() + ", /usr/bin, /bin); nothing was run.";
    // An empty entry at the front, at the end and in the middle, then three relative ones.
    for (const char* searched : {":/usr/bin:/bin", "/usr/bin:/bin:", "/usr/bin::/bin", "rel:/usr/bin:/bin",
                                 "./rel:/usr/bin:/bin", ".:/usr/bin:/bin"}) {
        SCOPED_TRACE(searched);
        ::setenv("PATH", searched, 1);
        EXPECT_EQ(FailureOf([] { StartServiceProcess(L"VqlServiceOperator", {}, 10000, nullptr); }), failure);
        // Caught here rather than by FailureOf, because the wide message and the error code are
        // checked as well.
        try {
            CreateProgramProcess(L"VqlServiceOperator --x");
            ADD_FAILURE() << "no failure";
        } catch (const CommandInterpreterProcessException& e) {
            EXPECT_EQ(e.Message(), Utf8ToUtf16(failure));
            EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ENOENT));
        }
        ::unsetenv("ComSpec");
        // Here the start succeeds, since the interpreter itself is found. The lookup of the name
        // fails inside it, which a shell reports by exit code 127.
        const auto shell = CreateCommandInterpreterProcess(L"VqlServiceOperator");
        EXPECT_EQ(shell->WaitForExit(10000), InterpreterWait::Exited);
        uint32_t code = 0;
        EXPECT_TRUE(shell->GetExitCode(code));
        EXPECT_EQ(code, 127u) << "the interpreter finds no such program";
    }
    ::setenv("PATH", path.c_str(), 1);
    // Has to come before TearDown, which deletes the folder that is the working folder until now.
    fs::current_path(working);
    EXPECT_FALSE(fs::exists(marker)) << ReadBytes(marker);
}

TEST_F(ServiceChild, AChildThatNeverWritesItsFirstLineFailsTheStartAfterTheFirstLineTimeOutAndIsEnded)
{
    ::setenv("KEL_DOUBLE_MODE", "mute", 1);
    // Long enough for the double to start and note its process on a busy
    // machine before the time-out ends it.
    const auto begun = std::chrono::steady_clock::now();
    // The last argument limits the wait for the first line, the third the wait for the child's
    // exit. They are far apart so that the time taken shows which one applied: at least 1500 ms,
    // but less than the exit time-out.
    EXPECT_EQ(FailureOf([] { StartServiceProcess(kDouble, {}, KelTest::PatienceMs, nullptr, 1500); }),
              "The service did not answer within 1500 ms");
    const auto took = std::chrono::steady_clock::now() - begun;
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, KelTest::Patience) << "ended at once, without the exit time-out";
    const std::vector<std::string> pid = Lines(Record(), "pid ");
    ASSERT_EQ(pid.size(), 1u);
    EXPECT_TRUE(ServiceGone(std::stoi(pid[0])));
    // The constant is checked by itself, as the start above was given a limit of its own.
    EXPECT_EQ(ServiceFirstLineTimeoutMs, 10000);
}

// The program's cancel reaches a start that waits for its first line, as it
// reaches a request: the start fails at once as cancelled, long before its
// time-out, and its child is ended.
TEST_F(ServiceChild, ACancelEndsTheWaitForTheFirstLineAtOnceAndEndsTheChild)
{
    ::setenv("KEL_DOUBLE_MODE", "mute", 1);
    // The start blocks until it is cancelled, so it needs a thread of its own. Without
    // launch::async it might be deferred and not run before get().
    std::future<std::string> failure = std::async(std::launch::async, [] {
        return FailureOf([] { StartServiceProcess(kDouble, {}, KelTest::PatienceMs, nullptr); });
    });
    ASSERT_TRUE(KelTest::WaitUntil([&] { return !Lines(Record(), "pid ").empty(); }));
    // Started, and waited for: the start is listed once it waits, and then
    // cancelled once.
    bool cancelledOne = false;
    // The call returns how many waits it cancelled: 0 until the start is listed, then 1. The flag
    // keeps that success, since another call would find nothing left to cancel and return 0.
    ASSERT_TRUE(
        KelTest::WaitUntil([&] { return cancelledOne || (cancelledOne = CancelListedWaits({}, StartWaitKind) == 1); }));
    const auto cancelled = std::chrono::steady_clock::now();
    // A bounded wait, so that a cancel without effect is reported here instead of get() blocking
    // on it.
    ASSERT_EQ(failure.wait_for(5s), std::future_status::ready) << "the cancel did not reach the wait";
    EXPECT_EQ(failure.get(), "Operation has been cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 1s);
    EXPECT_TRUE(ServiceGone(std::stoi(Lines(Record(), "pid ").at(0))));
    EXPECT_EQ(CancelListedWaits({}, StartWaitKind), 0u) << "no start is left listed";
}

TEST_F(ServiceChild, AChildThatIgnoresTheEndOfItsInputIsKilledAfterTheTimeOut)
{
    ::setenv("KEL_DOUBLE_MODE", "stubborn", 1);
    pid_t pid = 0;
    const auto begun = std::chrono::steady_clock::now();
    {
        // The double does reply, so the start succeeds. At the end of the block it sees its input
        // end and then sleeps for good, so that a signal has to end it after the 300 ms.
        ServiceProcessHandle handle = StartServiceProcess(kDouble, {}, 300, nullptr);
        pid = handle.Child()->ProcessId();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - begun, 300ms);
    EXPECT_TRUE(ServiceGone(pid));
    // The leading "1 " is the level that RecordLog puts before the text.
    EXPECT_THAT(g_records, ::testing::Contains("1 Child process [" + std::to_string(pid) +
                                               "] didn't exit quickly - terminating it"));
}

TEST_F(ServiceChild, TheChildGetsItsOwnEnvironmentAndOnlyItsThreeStandardStreams)
{
    ::setenv("Kel_Mixed_Case", "old", 1);
    {
        // The first name differs in case alone from the variable set above, and must replace its
        // value rather than add a second entry. The spelling already in the environment stays.
        ServiceProcessHandle handle = StartServiceProcess(
            kDouble + L" --one \"two words\" VQENV~KEL_META_PWD~",
            {{L"KEL_MIXED_CASE", L"new"}, {L"KEL_META_PWD", L"s3cret"}, {L"a_first", L"1"}}, 10000, nullptr);
    }
    ::unsetenv("Kel_Mixed_Case");
    const std::string record = Record();
    // The quotes group "two words" into one argument and are not passed on. The VQENV reference
    // arrives as written, not replaced by its value.
    EXPECT_EQ(Lines(record, "arg "),
              (std::vector<std::string>{KEL_SERVICE_OPERATOR_DOUBLE, "--one", "two words", "VQENV~KEL_META_PWD~"}));
    const std::vector<std::string> environment = Lines(record, "env ");
    EXPECT_THAT(environment, ::testing::Contains("Kel_Mixed_Case=new"));
    EXPECT_THAT(environment, Not(::testing::Contains(HasSubstr("KEL_MIXED_CASE"))));
    EXPECT_THAT(environment, ::testing::Contains("KEL_META_PWD=s3cret"));
    EXPECT_EQ(std::getenv("KEL_META_PWD"), nullptr) << "never in this program's own environment";
    // In the order of the names without regard to case.
    std::vector<std::string> names;
    for (const std::string& entry : environment)
        names.push_back(entry.substr(0, entry.find('=')));
    // Ignoring case, "a_first" comes before "KEL_META_PWD". In plain byte order capitals come
    // first, so an environment sorted that way would fail here.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return LessIgnoreAsciiCase{}(Utf8ToUtf16(a), Utf8ToUtf16(b));
    }));
    // A pipe end or file of this program that leaked into the child would show up as a further
    // number. The double leaves out the descriptor it opens to list the folder.
    EXPECT_EQ(Lines(record, "fd "), (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(ServiceChild, TheServiceOperatorCommandLineCarriesReferencesAndTheEnvironmentTheValues)
{
    MetadataParameters parameters;
    parameters.Dsn = L"Repo";
    parameters.UserName = L"kel";
    // A blank and a quote, which would need escaping on a command line, pass unchanged through the
    // environment.
    parameters.Password = L"pa ss\"word";
    parameters.RdbmsType = 2;
    const ServiceOperatorCommandLine built =
        BuildServiceOperatorCommandLine(ServiceOperatorProgram, parameters, 3, L"--service TemplateEngine");
    // Schema, database and VQ user are empty, so their options are left out here, while their
    // variables still appear in the environment below with empty values.
    EXPECT_EQ(built.CommandLine,
              L"VqlServiceOperator --meta-dsn \"VQENV~KEL_META_DSN~\" --meta-user \"VQENV~KEL_META_USER~\" "
              L"--meta-password \"VQENV~KEL_META_PWD~\" --meta-db-type 2 --log-level 3 "
              L"--meta-dsn-arch VQENV~KEL_META_DSN_ARCH~ --service TemplateEngine");
    EXPECT_EQ(built.Environment, (EnvironmentMap{{L"KEL_META_DB", L""},
                                                 {L"KEL_META_DSN", L"Repo"},
                                                 {L"KEL_META_DSN_ARCH", L"32"},
                                                 {L"KEL_META_PWD", L"pa ss\"word"},
                                                 {L"KEL_META_SCHEMA", L""},
                                                 {L"KEL_META_USER", L"kel"},
                                                 {L"KEL_META_VQ_USER", L""}}));

    // With all fields filled, each option appears, which fixes their order: schema and database
    // before the type, the VQ user after it.
    MetadataParameters full = parameters;
    full.Schema = L"dbo";
    full.Database = L"Dw";
    full.VqUser = L"me";
    full.RdbmsType = 5;
    full.DsnArchitecture = 1;
    EXPECT_EQ(BuildServiceOperatorArguments(full, 5).Arguments,
              L"--meta-dsn \"VQENV~KEL_META_DSN~\" --meta-user \"VQENV~KEL_META_USER~\" "
              L"--meta-password \"VQENV~KEL_META_PWD~\" --meta-schema \"VQENV~KEL_META_SCHEMA~\" "
              L"--meta-database \"VQENV~KEL_META_DB~\" --meta-db-type 5 --vq-user \"VQENV~KEL_META_VQ_USER~\" "
              L"--log-level 5 --meta-dsn-arch VQENV~KEL_META_DSN_ARCH~");
    // Empty user and password drop their options, but the DSN option stays even when the DSN is
    // empty.
    EXPECT_EQ(BuildServiceOperatorArguments(MetadataParameters{}, 0).Arguments,
              L"--meta-dsn \"VQENV~KEL_META_DSN~\" --meta-db-type 0 --log-level 0 --meta-dsn-arch "
              L"VQENV~KEL_META_DSN_ARCH~");
    MetadataParameters bad;
    bad.DsnArchitecture = 2;
    EXPECT_EQ(FailureOf([&] { BuildServiceOperatorArguments(bad, 0); }), "Invalid architecture enum");
}

TEST_F(ServiceChild, AConnectionStartsTheOperatorFoundOnThePathAndReplacesOnlyAnEndedChild)
{
    fs::create_directories(m_folder / "bin");
    // The link gives the double the name that the connection looks up. The child's first argument
    // is then that bare name, not the path of the folder it was found in.
    fs::create_symlink(KEL_SERVICE_OPERATOR_DOUBLE, m_folder / "bin" / "VqlServiceOperator");
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", ((m_folder / "bin").string() + ":" + path).c_str(), 1);

    MetadataParameters parameters;
    parameters.Dsn = L"Repo";
    parameters.UserName = L"kel";
    parameters.Password = L"s3cret";
    parameters.RdbmsType = 2;
    pid_t first = 0;
    {
        // Constructing the connection starts nothing: the handle is empty until
        // EnsureServiceRunning is called.
        ServiceConnection connection(parameters, L"TemplateEngine", 4, nullptr);
        EXPECT_FALSE(connection.Handle());
        connection.EnsureServiceRunning();
        ::setenv("PATH", path.c_str(), 1);
        // PATH is already restored, so leaving the test here does not pass the changed value on to
        // later tests.
        ASSERT_TRUE(connection.Handle());
        first = connection.Handle().Child()->ProcessId();
        EXPECT_EQ(connection.Handle().Message, L"http://127.0.0.1:5080/");
        EXPECT_EQ(connection.Handle().Token, L"t0ken-42");

        const std::string record = Record();
        EXPECT_EQ(Lines(record, "arg "),
                  (std::vector<std::string>{"VqlServiceOperator", "--meta-dsn", "VQENV~KEL_META_DSN~", "--meta-user",
                                            "VQENV~KEL_META_USER~", "--meta-password", "VQENV~KEL_META_PWD~",
                                            "--meta-db-type", "2", "--log-level", "4", "--meta-dsn-arch",
                                            "VQENV~KEL_META_DSN_ARCH~", "--service", "TemplateEngine"}));
        EXPECT_THAT(record, Not(HasSubstr("arg s3cret")));
        EXPECT_THAT(Lines(record, "env "), ::testing::Contains("KEL_META_PWD=s3cret"));
        EXPECT_THAT(Lines(record, "env "), ::testing::Contains("KEL_META_DSN_ARCH=32"));

        ::setenv("PATH", ((m_folder / "bin").string() + ":" + path).c_str(), 1);
        // The link can be found again, so a needless restart would succeed and show itself by a
        // different process id.
        connection.EnsureServiceRunning();
        EXPECT_EQ(connection.Handle().Child()->ProcessId(), first) << "a running child is kept";

        ::kill(first, SIGKILL);
        // The signal takes effect a little later. Up to 200 waits of 10 ms, about 2 seconds, let
        // the exit be noticed first; a child still taken for running would be kept.
        for (int i = 0; i < 200 && !connection.Handle().Child()->HasExited(); ++i)
            std::this_thread::sleep_for(10ms);
        connection.EnsureServiceRunning();
        ::setenv("PATH", path.c_str(), 1);
        const pid_t second = connection.Handle().Child()->ProcessId();
        EXPECT_NE(second, first);
        EXPECT_TRUE(ServiceGone(first)) << "the ended child is reaped once its successor runs";
        // From here the variable holds the successor, the child that the connection has to end
        // when the block closes.
        first = second;
    }
    EXPECT_TRUE(ServiceGone(first)) << "the connection ends its child";
}

// The child is another program: whatever it answers fails with a text that
// names the fault and never shows the line, which may hold the token.
TEST_F(ServiceChild, RepliesOtherThanTheAgreedObjectFailNamingTheirFault)
{
    // A sound reply is accepted with its line feed still attached.
    EXPECT_TRUE(ParseServiceReply(R"({"success":true,"message":"m","token":"t"})"
                                  "\n")
                    .Success);
    struct Case {
        const char* line;
        const char* error;
    };
    // From the outside in: no JSON, JSON that is not an object, a missing member, members of the
    // wrong type, and a string that holds half of a surrogate pair.
    const Case cases[] = {
        {"not json", "The service's reply is not a JSON object"},
        {"[1]", "The service's reply is not a JSON object"},
        {R"({"success":true,"message":"m"})", "The service's reply has no member \"token\""},
        {R"({"success":"yes","message":"m","token":"t"})",
         "The member \"success\" of the service's reply is not true or false"},
        {R"({"success":true,"message":7,"token":"t"})",
         "The member \"message\" of the service's reply is not a string"},
        {R"({"success":true,"message":"m","token":"\udc00secret"})",
         "The member \"token\" of the service's reply holds a lone surrogate, which is no character"},
    };
    for (const Case& c : cases) {
        try {
            ParseServiceReply(c.line);
            ADD_FAILURE() << "no failure for " << c.line;
        } catch (const std::runtime_error& error) {
            // Compares the whole text, so a message that also quoted part of the line would fail.
            EXPECT_STREQ(error.what(), c.error) << c.line;
        }
    }
}

TEST_F(ServiceChild, FailuresNameTheCallAndTheSystemsReason)
{
    // The function is given the name of the call alone and takes the reason from errno, so errno
    // is set directly before it. With 0 there is no reason, and the text ends after the number.
    errno = ENOENT;
    EXPECT_EQ(FormatWin32Failure("CreatePipe"), "CreatePipe failed with error 2: No such file or directory");
    errno = 0;
    EXPECT_EQ(FormatWin32Failure("WriteFile"), "WriteFile failed with error 0");

    // Without a standard error the bytes are dropped without a failure.
    const int saved = ::dup(STDERR_FILENO);
    ::close(STDERR_FILENO);
    // Descriptor 2 is closed at this point, so the write cannot succeed. The duplicate made before
    // puts standard error back for the tests that follow.
    EXPECT_NO_THROW(WriteToStandardError("lost", 4));
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
}

}  // namespace
}  // namespace Orvalin
