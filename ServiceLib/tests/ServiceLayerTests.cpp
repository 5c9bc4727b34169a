// The service layer over the local back end, with real programs: services
// are recorded in the test's own settings store, their programs run as
// detached processes and are probed through /proc.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/PasswordScrambler.h"
#include "CommonLib/Registry.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/RefusalTexts.h"
#include "CommonLib/tests/TempDir.h"
#include "ServiceLib/DetachedProcess.h"
#include "ServiceLib/LocalServiceManager.h"
#include "ServiceLib/Scm.h"
#include "ServiceLib/tests/CancelledWait.h"
#include "tests/support/Patience.h"
#include "tests/support/RememberedProcess.h"

namespace Orvalin::Scm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kFixtures = std::string(KEL_SOURCE_DIR) + "/ServiceLib/tests/fixtures";

std::string ErrorOf(const std::function<void()>& call, uint32_t* code = nullptr)
{
    try {
        call();
    } catch (const ServiceException& e) {
        if (code != nullptr)
            *code = e.Code();
        return e.what();
    }
    return "no error";
}

using Orvalin::Testing::ReadBytes;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = KelTest::Patience)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Each test gets its own run folder; whatever programs its services still
// run are killed and its services removed when it ends, whatever happened.
class LocalServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_runFolder = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                      ("services-" + std::to_string(::getpid()) + "-" + std::to_string(++s_counter));
        m_scm = OpenServiceControlManager(L"", L"", Settings());
    }

    void TearDown() override
    {
        // Each group only while its leader is the process remembered: a
        // number whose process has ended may by now lead another's group.
        for (const auto& recorded : RecordedProcesses())
            KelTest::SignalRemembered(recorded, SIGKILL, true);
        for (const auto& kept : m_kept)
            KelTest::SignalRemembered(kept, SIGKILL, true);
        for (const auto& info : ListServices(m_scm)) {
            try {
                UninstallService(m_scm, info.serviceName);
            } catch (const ServiceException&) {
            }
        }
        for (const auto& pid : m_pids)
            EXPECT_TRUE(WaitFor([&] { return ProbeProcess(pid).state == ProcessState::Gone; }))
                << "process " << pid << " left behind";
        std::error_code ignored;
        fs::remove_all(m_runFolder, ignored);
    }

    ServiceManagerSettings Settings() const { return {ServiceManagerKind::Local, m_runFolder.wstring()}; }

    Service Install(const std::wstring& name, const std::wstring& commandLine,
                    uint32_t startType = SERVICE_DEMAND_START, const std::wstring& account = L"",
                    const std::wstring& password = L"")
    {
        return InstallService(m_scm, name, L"Orvalin " + name, commandLine, account, password, startType, L"", {});
    }

    // The programs the run records in the run folder name, with the start
    // times the records hold.
    std::vector<KelTest::RememberedProcess> RecordedProcesses() const
    {
        std::vector<KelTest::RememberedProcess> processes;
        std::error_code error;
        for (fs::directory_iterator it(m_runFolder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() != ".run")
                continue;
            std::ifstream in(it->path());
            long long pid = 0;
            unsigned long long startTime = 0;
            if (in >> pid >> startTime && pid > 0)
                processes.push_back({static_cast<pid_t>(pid), startTime});
        }
        return processes;
    }

    std::vector<pid_t> RecordedPids() const
    {
        std::vector<pid_t> pids;
        for (const auto& recorded : RecordedProcesses())
            pids.push_back(recorded.pid);
        return pids;
    }

    // A process remembered for the final check and the clean-up.
    void Keep(const KelTest::RememberedProcess& process)
    {
        m_pids.insert(process.pid);
        m_kept.push_back(process);
    }
    // One of the test's own, or one just seen to be the one meant.
    void Keep(pid_t pid) { Keep(KelTest::Remember(pid)); }

    // Kills the group a kept process leads, while it is that process's.
    void KillGroupOf(pid_t pid)
    {
        for (const auto& kept : m_kept)
            if (kept.pid == pid)
                KelTest::SignalRemembered(kept, SIGKILL, true);
    }

    // The one program a test's services run, remembered for the final check.
    pid_t OnlyPid()
    {
        const auto recorded = RecordedProcesses();
        EXPECT_EQ(recorded.size(), 1u);
        if (recorded.empty())
            return 0;
        Keep(recorded[0]);
        return recorded[0].pid;
    }

    static std::string StatusLine(pid_t pid, const std::string& field)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field + ":", 0) == 0)
                return line.substr(field.size() + 1);
        return {};
    }

    static inline int s_counter = 0;
    fs::path m_runFolder;
    ScmHandle m_scm;
    std::set<pid_t> m_pids;
    std::vector<KelTest::RememberedProcess> m_kept;
};

TEST_F(LocalServices, ASleepServiceGoesThroughItsWholeLifeWithItsStatesReadBack)
{
    EXPECT_TRUE(ListServices(m_scm).empty());
    Service installed = Install(L"Nightly", L"/bin/sleep 600");
    EXPECT_EQ(installed.QueryStatus(), SERVICE_STOPPED);

    Service service = OpenService(m_scm, L"NIGHTLY", SERVICE_ALL_ACCESS);
    service.Start({}, KelTest::Patience);
    EXPECT_EQ(service.Status().currentState, SERVICE_RUNNING);
    const pid_t pid = OnlyPid();
    ASSERT_GT(pid, 0);
    // Detached: a session and group of its own, streams on /dev/null, not
    // this program's child.
    EXPECT_EQ(::getsid(pid), pid);
    EXPECT_EQ(::getpgid(pid), pid);
    EXPECT_NE(std::stol(StatusLine(pid, "PPid")), static_cast<long>(::getpid()));
    for (int fd = 0; fd < 3; ++fd)
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)), "/dev/null");
    EXPECT_EQ(ReadBytes("/proc/" + std::to_string(pid) + "/cmdline"), std::string("/bin/sleep") + '\0' + "600" + '\0');

    const auto listed = ListServices(m_scm);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].serviceName, L"Nightly");
    EXPECT_EQ(listed[0].displayName, L"Orvalin Nightly");
    EXPECT_EQ(listed[0].status.currentState, SERVICE_RUNNING);
    EXPECT_EQ(listed[0].status.serviceType, SERVICE_WIN32_OWN_PROCESS);

    service.Pause(KelTest::Patience);
    EXPECT_EQ(service.QueryStatus(), SERVICE_PAUSED);
    EXPECT_EQ(StatusLine(pid, "State").substr(1, 1), "T");

    service.Resume(KelTest::Patience);
    EXPECT_EQ(service.QueryStatus(), SERVICE_RUNNING);
    EXPECT_NE(StatusLine(pid, "State").substr(1, 1), "T");

    service.Stop(KelTest::Patience);
    EXPECT_EQ(service.QueryStatus(), SERVICE_STOPPED);
    EXPECT_EQ(ProbeProcess(pid).state, ProcessState::Gone);
    EXPECT_TRUE(RecordedPids().empty());

    // Started again, then uninstalled while it runs: stopped first.
    service.Start({}, KelTest::Patience);
    Keep(RecordedProcesses().at(0));
    UninstallService(m_scm, L"Nightly");
    for (pid_t p : m_pids)
        EXPECT_EQ(ProbeProcess(p).state, ProcessState::Gone);
    EXPECT_TRUE(ListServices(m_scm).empty());
    EXPECT_EQ(ErrorOf([&] { OpenService(m_scm, L"Nightly", SERVICE_ALL_ACCESS); }),
              "Unable to open the service \"Nightly\" (Error=The specified service does not exist as an installed "
              "service.)");
}

TEST_F(LocalServices, AProgramThatIgnoresTheStopRequestTimesOut)
{
    const fs::path pidFile = m_runFolder.parent_path() / ("ignores-term-" + std::to_string(::getpid()));
    Service service = Install(
        L"Stubborn", L"/bin/sh \"" + Utf8ToUtf16(kFixtures) + L"/ignores-term.sh\" \"" + pidFile.wstring() + L"\"");
    service.Start({}, KelTest::Patience);
    const pid_t pid = OnlyPid();
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(pidFile).find('\n') != std::string::npos; }));
    EXPECT_EQ(std::stoi(ReadBytes(pidFile)), pid);

    uint32_t code = 0;
    EXPECT_EQ(ErrorOf([&] { service.Stop(1s); }, &code),
              "Timed out waiting for the service to respond (Error=The service did not respond to the start or control "
              "request in a timely fashion.)");
    EXPECT_EQ(code, ERROR_SERVICE_REQUEST_TIMEOUT);
    EXPECT_EQ(service.QueryStatus(), SERVICE_STOP_PENDING);
    EXPECT_EQ(ProbeProcess(pid).state, ProcessState::Running);
    // A second request while the first is pending is refused.
    EXPECT_EQ(ErrorOf([&] { service.Stop(1s); }, &code),
              "Unable to stop the service (Error=The service cannot accept control messages at this time.)");

    KillGroupOf(pid);
    service.WaitForState(SERVICE_STOPPED, KelTest::Patience);
    EXPECT_EQ(service.Status().currentState, SERVICE_STOPPED);
    fs::remove(pidFile);
}

// The removal of a service whose program ignores the stop (the service Stop
// Pending) ends the program first, never leaving it to run on without a
// record: a later service of the name starts one program, not a second.
TEST_F(LocalServices, TheRemovalOfAServiceStopPendingEndsItsProgramFirst)
{
    const fs::path pidFile = m_runFolder.parent_path() / ("stop-pending-" + std::to_string(::getpid()));
    Service service = Install(
        L"Stubborn", L"/bin/sh \"" + Utf8ToUtf16(kFixtures) + L"/ignores-term.sh\" \"" + pidFile.wstring() + L"\"");
    service.Start({}, KelTest::Patience);
    const pid_t pid = OnlyPid();
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(pidFile).find('\n') != std::string::npos; }));
    ASSERT_TRUE(
        WaitFor([&] { return ReadBytes("/proc/" + std::to_string(pid) + "/cmdline").rfind("/bin/sleep", 0) == 0; }));
    ErrorOf([&] { service.Stop(1s); });
    EXPECT_EQ(service.QueryStatus(), SERVICE_STOP_PENDING);

    UninstallService(m_scm, L"Stubborn");
    EXPECT_EQ(ProbeProcess(pid).state, ProcessState::Gone) << "the program runs on";
    EXPECT_TRUE(ListServices(m_scm).empty());
    EXPECT_TRUE(RecordedPids().empty());
    fs::remove(pidFile);
}

// A refusal of the store names the folder or file and what to change on
// every request, an install among them, which looks at every other service
// for a name taken.
TEST_F(LocalServices, AnInstallIntoAStoreOthersCanChangeSaysWhichFolderAndWhatToChange)
{
    Install(L"First", L"/bin/sleep 600");
    const char* machine = std::getenv("KEL_REGISTRY_MACHINE_ROOT");
    ASSERT_NE(machine, nullptr);
    const fs::path store = machine;
    const fs::path first = store / "system" / "currentcontrolset" / "services" / "first";
    for (const fs::path& opened : {store, first}) {
        SCOPED_TRACE(opened.string());
        struct stat before {};
        ASSERT_EQ(::stat(opened.c_str(), &before), 0);
        ASSERT_EQ(::chmod(opened.c_str(), 0777), 0);
        uint32_t code = 0;
        const std::string error = ErrorOf([&] { Install(L"New", L"/bin/sleep 600"); }, &code);
        ::chmod(opened.c_str(), before.st_mode & 07777);
        EXPECT_NE(error.find(Testing::OthersCanWriteText(true, opened)), std::string::npos) << error;
        EXPECT_EQ(code, ERROR_ACCESS_DENIED);
        EXPECT_EQ(ListServices(m_scm).size(), 1u);
    }
}

// Every wait for a state ends at the program's cancel, long before its
// time-out: the start of a program that never comes to run, the stop of one
// that ignores the request, and the removal of another such one, which stops
// it first. Each service stays in the state it had reached.
TEST_F(LocalServices, TheCancelEndsEveryWaitForAStateAtOnce)
{
    const std::wstring fixtures = Utf8ToUtf16(kFixtures);
    Service paused = Install(L"NeverRuns", L"/bin/sh \"" + fixtures + L"/stops-itself.sh\"");
    // Started once they ignore the request to end.
    const auto stubborn = [&](const std::wstring& name) {
        const fs::path pidFile =
            m_runFolder.parent_path() / ("ignores-term-" + std::to_string(::getpid()) + "-" + Utf16ToUtf8(name));
        Service service =
            Install(name, L"/bin/sh \"" + fixtures + L"/ignores-term.sh\" \"" + pidFile.wstring() + L"\"");
        service.Start({}, KelTest::Patience);
        EXPECT_TRUE(WaitFor([&] {
            const std::string pid = ReadBytes(pidFile);
            return pid.find('\n') != std::string::npos &&
                   ReadBytes("/proc/" + std::to_string(std::stoi(pid)) + "/cmdline").rfind("/bin/sleep", 0) == 0;
        }));
        Keep(std::stoi(ReadBytes(pidFile)));
        fs::remove(pidFile);
        return service;
    };
    Service stopped = stubborn(L"Stubborn");
    stubborn(L"Removed");

    const struct {
        const char* what;
        std::function<void()> call;
        std::function<uint32_t()> stateAfter;
        uint32_t state;
    } cases[] = {
        {"start", [&] { paused.Start({}, 30s); }, [&] { return paused.QueryStatus(); }, SERVICE_PAUSED},
        {"stop", [&] { stopped.Stop(30s); }, [&] { return stopped.QueryStatus(); }, SERVICE_STOP_PENDING},
        {"removal", [&] { UninstallService(m_scm, L"Removed"); },
         [&] { return OpenService(m_scm, L"Removed", SERVICE_ALL_ACCESS).QueryStatus(); }, SERVICE_STOP_PENDING},
    };
    for (const auto& c : cases) {
        const KelServiceTest::CancelledCall cancelled = KelServiceTest::CancelTheWaitOf(c.call);
        EXPECT_EQ(cancelled.error, "Operation has been cancelled") << c.what;
        EXPECT_LT(cancelled.afterCancel, 1s) << c.what;
        EXPECT_EQ(c.stateAfter(), c.state) << c.what;
    }
    for (const auto& recorded : RecordedProcesses())
        Keep(recorded);
}

// A program that ends as it starts, whether it fails or not, is reported at
// the first look as ended, never as a service that did not respond.
TEST_F(LocalServices, AProgramThatEndsAsItStartsIsReportedAsEndedAtOnce)
{
    for (const wchar_t* program : {L"/bin/false", L"/bin/true"}) {
        Service service = Install(std::wstring(L"Ends") + (program + 5), program);
        const auto begun = std::chrono::steady_clock::now();
        uint32_t code = 0;
        EXPECT_EQ(ErrorOf([&] { service.Start({}, 30s); }, &code),
                  "The service's program has ended (Error=The process terminated unexpectedly.)");
        EXPECT_EQ(code, ERROR_PROCESS_ABORTED);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, 5s);
        EXPECT_EQ(service.QueryStatus(), SERVICE_STOPPED);
    }
}

// The error numbers callers see keep their numbers and the layer's texts.
// A run record is trusted only when it is a file of the running user's own in
// a folder nobody else can change and names a process with the start time it
// has: any other record is no record, and a stop signals nothing.
TEST_F(LocalServices, ARunRecordThatCannotBeTrustedSignalsNothing)
{
    Service service = Install(L"Forged", L"/bin/sleep 600");
    service.Start({}, 10s);
    const pid_t own = OnlyPid();
    ASSERT_GT(own, 0);
    fs::path record;
    for (const auto& entry : fs::directory_iterator(m_runFolder))
        if (entry.path().extension() == ".run")
            record = entry.path();
    KillGroupOf(own);
    ASSERT_TRUE(WaitFor([&] { return ProbeProcess(own).state == ProcessState::Gone; }));

    // Another program, in a process group of its own, that a forged record names.
    const pid_t victim = ::fork();
    ASSERT_GE(victim, 0);
    if (victim == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(victim, victim);
    Keep(victim);
    ASSERT_TRUE(WaitFor([&] { return ProbeProcess(victim).startTime != 0; }));
    const std::string started = std::to_string(ProbeProcess(victim).startTime);
    const std::string valid = std::to_string(victim) + " " + started + " 0\n";
    const fs::path elsewhere = m_runFolder.parent_path() / ("record-" + std::to_string(::getpid()));

    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const std::vector<Case> cases = {
        {"no start time", [&] { Testing::WriteBytes(record, std::to_string(victim) + " 0 0\n"); }},
        {"another start time", [&] { Testing::WriteBytes(record, std::to_string(victim) + " " + started + "1 0\n"); }},
        {"a link to a record",
         [&] {
             Testing::WriteBytes(elsewhere, valid);
             fs::create_symlink(elsewhere, record);
         }},
        {"a folder others can write",
         [&] {
             Testing::WriteBytes(record, valid);
             fs::permissions(m_runFolder, fs::perms::all);
         }},
        {"another user's record",
         [&] {
             Testing::WriteBytes(record, valid);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(record.c_str(), 65534, 65534), 0);
             }
         }},
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "another user's record" && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(c.what);
        c.plant();
        EXPECT_EQ(service.QueryStatus(), SERVICE_STOPPED);
        uint32_t code = 0;
        ErrorOf([&] { service.Stop(1s); }, &code);
        EXPECT_EQ(code, 1062u);
        EXPECT_NE(ProbeProcess(victim).state, ProcessState::Gone);
        fs::permissions(m_runFolder, fs::perms::owner_all);
        fs::remove(record);
        fs::remove(elsewhere);
    }
    // The record as the manager writes it is trusted.
    Testing::WriteBytes(record, valid);
    EXPECT_EQ(service.QueryStatus(), SERVICE_RUNNING);
}

TEST_F(LocalServices, RefusedRequestsCarryTheirNumbersAndTexts)
{
    Service service = Install(L"Refusals", L"/bin/sleep 600");
    Install(L"Disabled", L"/bin/sleep 600", SERVICE_DISABLED);
    Install(L"Missing", L"/nonexistent/program --flag");
    Service readOnly = OpenService(m_scm, L"Refusals", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);

    struct Case {
        const char* what;
        std::function<void()> call;
        uint32_t code;
        std::string text;
    };
    const std::vector<Case> beforeStart = {
        {"stop a stopped service", [&] { service.Stop(1s); }, 1062,
         "Unable to stop the service (Error=The service has not been started.)"},
        {"resume a stopped service", [&] { service.Resume(1s); }, 1062,
         "Unable to resume the service (Error=The service has not been started.)"},
        {"start a disabled service", [&] { OpenService(m_scm, L"Disabled", SERVICE_ALL_ACCESS).Start({}, 1s); }, 1058,
         "Unable to start the service (Error=The service cannot be started, either because it is disabled or because "
         "it has no enabled devices associated with it.)"},
        {"start a missing program", [&] { OpenService(m_scm, L"Missing", SERVICE_ALL_ACCESS).Start({}, 1s); }, 2,
         "Unable to start the service (Error=The system cannot find the file specified.)"},
        {"install an existing name", [&] { Install(L"REFUSALS", L"/bin/sleep 1"); }, 1073,
         "Unable to install the service \"REFUSALS\" (Error=The specified service already exists.)"},
        {"install under a taken display name",
         [&] { InstallService(m_scm, L"Other", L"Orvalin Refusals", L"/bin/true", L"", L"", 3, L"", {}); }, 1078,
         "Unable to install the service \"Other\" (Error=The name is already in use as either a service name or a "
         "service display name.)"},
        {"install a name that holds a path", [&] { Install(L"../etc", L"/bin/true"); }, 123,
         "Unable to install the service \"../etc\" (Error=The filename, directory name, or volume label syntax is "
         "incorrect.)"},
        {"install a bad start type", [&] { InstallService(m_scm, L"Odd", L"Odd", L"/bin/true", L"", L"", 5, L"", {}); },
         87, "Unable to install the service \"Odd\" (Error=The parameter is incorrect.)"},
        {"open a missing service", [&] { OpenService(m_scm, L"Absent", SERVICE_ALL_ACCESS); }, 1060,
         "Unable to open the service \"Absent\" (Error=The specified service does not exist as an installed service.)"},
        {"uninstall a missing service", [&] { UninstallService(m_scm, L"Absent"); }, 1060,
         "Unable to open the service \"Absent\" (Error=The specified service does not exist as an installed service.)"},
        {"start without the right", [&] { readOnly.Start({}, 1s); }, 5,
         "Unable to start the service (Error=Access is denied.)"},
        {"change without the right", [&] { readOnly.SetStartType(SERVICE_AUTO_START); }, 5,
         "Unable to set the service's start type (Error=Access is denied.)"},
        {"another machine", [&] { OpenServiceControlManager(L"elsewhere", L"", Settings()); }, 50,
         "Unable to open the Service Control Manager (Error=The request is not supported.)"},
        {"another database", [&] { OpenServiceControlManager(L"", L"ServicesFailed", Settings()); }, 1065,
         "Unable to open the Service Control Manager (Error=The database specified does not exist.)"},
    };
    for (const auto& c : beforeStart) {
        uint32_t code = 0;
        EXPECT_EQ(ErrorOf(c.call, &code), c.text) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
    }
    EXPECT_EQ(ListServices(m_scm).size(), 3u);

    service.Start({}, KelTest::Patience);
    OnlyPid();
    uint32_t code = 0;
    EXPECT_EQ(ErrorOf([&] { service.Start({}, 1s); }, &code),
              "Unable to start the service (Error=An instance of the service is already running.)");
    EXPECT_EQ(code, ERROR_SERVICE_ALREADY_RUNNING);
    service.Pause(KelTest::Patience);
    EXPECT_EQ(ErrorOf([&] { service.Start({}, 1s); }, &code),
              "Unable to start the service (Error=An instance of the service is already running.)");
    // A paused service is not running: uninstalling deletes it without a
    // stop request, and its program is asked to end all the same.
    UninstallService(m_scm, L"Refusals");
    for (pid_t p : m_pids)
        EXPECT_TRUE(WaitFor([&] { return ProbeProcess(p).state == ProcessState::Gone; }));
}

TEST_F(LocalServices, TheProgramGetsItsLineItsStartArgumentsAndAnEnvironmentOfItsOwn)
{
    const fs::path out = m_runFolder.parent_path() / ("records-start-" + std::to_string(::getpid()));
    ::setenv("KEL_API_META_PASSWORD", "not for services", 1);
    Service service = Install(L"Recorder", L"/bin/sh \"" + Utf8ToUtf16(kFixtures) + L"/records-start.sh\" \"" +
                                               out.wstring() + L"\" \"two words\" plain");
    service.Start({L"extra one", L"x\"y"}, KelTest::Patience);
    OnlyPid();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(out); }));
    const std::string recorded = ReadBytes(out);
    ::unsetenv("KEL_API_META_PASSWORD");
    EXPECT_NE(recorded.find("arg:two words\narg:plain\narg:extra one\narg:x\"y\ncwd:/\n"), std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("env:PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin\n"),
              std::string::npos);
    EXPECT_EQ(recorded.find("KEL_API_"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("KEL_REGISTRY_"), std::string::npos) << recorded;
    EXPECT_EQ(service.StartArguments(), (std::vector<std::wstring>{L"extra one", L"x\"y"}));
    fs::remove(out);
}

TEST_F(LocalServices, ConfigurationChangesAreReadBackAndThePasswordIsNeverStoredInClear)
{
    Service service = InstallService(m_scm, L"Configured", L"Orvalin Configured", L"/bin/sleep 600", L"", L"",
                                     SERVICE_AUTO_START, L"Group", {L"First", L"Second"});
    ServiceConfiguration config = service.GetConfiguration();
    EXPECT_EQ(config->serviceType, SERVICE_WIN32_OWN_PROCESS);
    EXPECT_EQ(config->startType, SERVICE_AUTO_START);
    EXPECT_EQ(config->binaryPathName, L"/bin/sleep 600");
    EXPECT_EQ(config->loadOrderGroup, L"Group");
    EXPECT_EQ(config->dependencies, (std::vector<std::wstring>{L"First", L"Second"}));
    EXPECT_EQ(config->serviceStartName, L"LocalSystem");
    EXPECT_EQ(config->displayName, L"Orvalin Configured");

    const std::wstring secret = L"Sesame-\u00e9-42";
    service.SetStartType(SERVICE_DISABLED);
    service.SetBinaryPathName(L"/bin/sleep 700");
    service.SetLoginName(L"nobody");
    service.SetPassword(secret);
    service.SetDisplayName(L"Orvalin Renamed");
    const ServiceConfiguration changed = OpenService(m_scm, L"Configured", SERVICE_QUERY_CONFIG).GetConfiguration();
    EXPECT_EQ(changed->startType, SERVICE_DISABLED);
    EXPECT_EQ(changed->binaryPathName, L"/bin/sleep 700");
    EXPECT_EQ(changed->serviceStartName, L"nobody");
    EXPECT_EQ(changed->displayName, L"Orvalin Renamed");
    // The earlier result is a value of its own.
    EXPECT_EQ(config->displayName, L"Orvalin Configured");
    EXPECT_EQ(*StartTypeToString(changed->startType), L"Disabled");

    // Kept, in the scrambled form of stored passwords only.
    auto key = Registry::LocalMachineKey::Instance()->OpenKey(std::wstring(ServicesKeyPath) + L"\\Configured");
    const std::wstring stored = key->GetValue(L"Password")->GetString();
    EXPECT_NE(stored, secret);
    EXPECT_EQ(stored.find(L"Sesame"), std::wstring::npos);
    EXPECT_EQ(UnscramblePassword(stored), secret);
    service.SetPassword(L"");
    EXPECT_FALSE(key->ValueExists(L"Password"));

    uint32_t code = 0;
    EXPECT_EQ(ErrorOf([&] { service.SetStartType(7); }, &code),
              "Unable to set the service's start type (Error=The parameter is incorrect.)");
    EXPECT_EQ(ErrorOf([&] { service.SetBinaryPathName(L""); }, &code),
              "Unable to set the service's exe path name (Error=The parameter is incorrect.)");
}

TEST_F(LocalServices, AServiceWithAnAccountRunsAsThatAccount)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a program running as root can start a program as another account";
    const auto nobody = LookUpAccount("nobody");
    ASSERT_TRUE(nobody.has_value());
    Service service = Install(L"AsNobody", L"/bin/sleep 600", SERVICE_DEMAND_START, L".\\nobody", L"unused");
    service.Start({}, KelTest::Patience);
    const pid_t pid = OnlyPid();
    std::istringstream uids(StatusLine(pid, "Uid"));
    uid_t real = 0, effective = 0;
    uids >> real >> effective;
    EXPECT_EQ(real, nobody->uid);
    EXPECT_EQ(effective, nobody->uid);
    service.Stop(KelTest::Patience);

    Service unknown = Install(L"AsNobodyKnown", L"/bin/sleep 600", SERVICE_DEMAND_START, L"no-such-user-here");
    uint32_t code = 0;
    EXPECT_EQ(ErrorOf([&] { unknown.Start({}, 1s); }, &code),
              "Unable to start the service (Error=The service did not start due to a logon failure.)");
    EXPECT_EQ(code, ERROR_SERVICE_LOGON_FAILED);
    Service domain = Install(L"AsDomainUser", L"/bin/sleep 600", SERVICE_DEMAND_START, L"OTHER\\nobody");
    EXPECT_EQ(ErrorOf([&] { domain.Start({}, 1s); }, &code),
              "Unable to start the service (Error=The service did not start due to a logon failure.)");
}

// ---------------------------------------------------------------- Without processes

TEST(ServiceException, TextEndsWithTheTablesTextForItsNumber)
{
    const struct {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0, "Tried (Error=)"},
        {5, "Tried (Error=Access is denied.)"},
        {87, "Tried (Error=The parameter is incorrect.)"},
        {1056, "Tried (Error=An instance of the service is already running.)"},
        {1060, "Tried (Error=The specified service does not exist as an installed service.)"},
        {1062, "Tried (Error=The service has not been started.)"},
        {1073, "Tried (Error=The specified service already exists.)"},
        {99999, "Tried (Error=)"},
    };
    for (const auto& c : cases) {
        const ServiceException e("Tried", c.code);
        EXPECT_STREQ(e.what(), c.text) << c.code;
        EXPECT_EQ(e.Code(), c.code);
        const ServiceException copy(e);
        EXPECT_STREQ(copy.what(), c.text);
        EXPECT_EQ(copy.Code(), c.code);
    }
    const ServiceException wide(std::wstring(L"Unable to open the service \"Caf\u00e9\""), 1060);
    EXPECT_EQ(std::string(wide.what()).substr(0, 34), "Unable to open the service \"Caf\xc3\xa9\"");
}

TEST(ServiceManagerChoice, TheSettingNamesTheBackEndAndAnUnknownOneCannotBeOpened)
{
    const struct {
        const char* setting;
        std::optional<ServiceManagerKind> kind;
    } cases[] = {
        {"local", ServiceManagerKind::Local},
        {"LOCAL", ServiceManagerKind::Local},
        {"SystemD", ServiceManagerKind::Systemd},
        {"upstart", std::nullopt},
    };
    for (const auto& c : cases) {
        ::setenv(ServiceManagerVariable, c.setting, 1);
        EXPECT_EQ(ChosenServiceManagerKind(), c.kind) << c.setting;
    }
    ::setenv(ServiceManagerVariable, "upstart", 1);
    EXPECT_EQ(ErrorOf([] { OpenServiceControlManager(L"", L"", ServiceManagerSettings::Chosen(L"/tmp/x")); }),
              "Unable to open the Service Control Manager (Error=The parameter is incorrect.)");
    ::unsetenv(ServiceManagerVariable);
    const bool systemd = fs::is_directory("/run/systemd/system");
    EXPECT_EQ(ChosenServiceManagerKind(), systemd ? ServiceManagerKind::Systemd : ServiceManagerKind::Local);
}

TEST(StartTypeText, NamesTheFiveStartTypes)
{
    const std::vector<std::wstring> names = {L"Boot", L"System", L"Auto", L"Manual", L"Disabled"};
    for (uint32_t type = 0; type < names.size(); ++type)
        EXPECT_EQ(StartTypeToString(type), names[type]);
    EXPECT_FALSE(StartTypeToString(5).has_value());
}

// A service's group is signalled only while the number the record holds
// names the program started at the recorded time and that program leads the
// group: a number that has come round to another program (another start
// time), a program in another's group, and one that has ended and been
// reaped are skipped, and the program the number names lives on. The tests'
// own clean-ups signal a remembered process alone by the same rule, whatever
// group it is in.
TEST(ServiceSignals, AGroupIsSignalledOnlyWhileItsNumberNamesTheRecordedProgram)
{
    const auto sleeper = [](bool ownGroup) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (ownGroup)
                ::setpgid(0, 0);
            ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid > 0 && ownGroup)
            ::setpgid(pid, pid);
        return pid;
    };
    // Whether the child ended by SIGKILL within the time, reaped then.
    const auto killedWithin = [](pid_t pid, std::chrono::milliseconds time) {
        const auto deadline = std::chrono::steady_clock::now() + time;
        for (;;) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
    };
    const struct {
        const char* what;
        bool group;
        bool ownGroup;
        int64_t startTimeOff;
        bool reaped;
        bool sent;
    } cases[] = {
        {"the recorded program", true, true, 0, false, true},
        {"another program with the number", true, true, 1, false, false},
        {"a program started before", true, true, -1, false, false},
        {"a program in another's group", true, false, 0, false, false},
        {"a program that has ended", true, true, 0, true, false},
        {"a remembered process alone", false, false, 0, false, true},
        {"another process with the remembered number", false, true, 1, false, false},
        {"a remembered process that has ended", false, true, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t pid = sleeper(c.ownGroup);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(KelTest::WaitUntil([&] { return ProbeProcess(pid).startTime != 0; }));
        const uint64_t recorded = ProbeProcess(pid).startTime + static_cast<uint64_t>(c.startTimeOff);
        if (c.reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        EXPECT_EQ(
            c.group ? SignalProcessGroup(pid, recorded, SIGKILL) : KelTest::SignalRemembered({pid, recorded}, SIGKILL),
            c.sent);
        if (c.reaped)
            continue;
        if (c.sent) {
            EXPECT_TRUE(killedWithin(pid, KelTest::Patience));
        } else {
            EXPECT_FALSE(killedWithin(pid, 200ms)) << "the program the number names was signalled";
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    EXPECT_FALSE(SignalProcessGroup(::getpid(), 0, 0)) << "a record without a start time";
    EXPECT_FALSE(KelTest::SignalRemembered({::getpid(), 0}, 0)) << "a process never seen running";
}

}  // namespace
}  // namespace Orvalin::Scm
