// The systemd back end through the service layer, against a stand-in for the
// systemd manager (FakeSystemd) on a private message bus that each test
// starts: the D-Bus calls each request makes, in order, the states of a real
// program that is started, paused, resumed and stopped, what the back end
// refuses before it changes anything, and how failures of the manager come
// back. One test runs against the system's own manager where systemd runs the
// system, and reports itself skipped elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommonLib/tests/OtherUser.h"
#include "CommonLib/tests/RefusalTexts.h"
#include "ServiceLib/Scm.h"
#include "ServiceLib/ServiceErrors.h"
#include "ServiceLib/ServiceManager.h"
#include "ServiceLib/tests/CancelledWait.h"
#include "tests/support/Patience.h"

#if !defined(KEL_FAKE_SYSTEMD) || !defined(KEL_DBUS_DAEMON) || !defined(KEL_PRIVATE_BUS_CONFIG)
#error "the systemd stand-in, the message bus daemon and its configuration are named by the build"
#endif

extern char** environ;

namespace Orvalin::Scm {
namespace {

using std::chrono::seconds;

constexpr seconds kWait(10);

// A child program whose standard output the test reads.
struct ChildProgram {
    pid_t pid = -1;
    int output = -1;
};

ChildProgram StartWithOutput(std::vector<std::string> words)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    ChildProgram child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    child.output = pipeFds[0];
    return child;
}

// The child's first line, without its line end; empty when none comes in time.
std::string FirstLineOf(const ChildProgram& child)
{
    std::string line;
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < until) {
        pollfd ready{child.output, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char c = 0;
        if (::read(child.output, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

void EndChild(ChildProgram& child)
{
    if (child.pid > 0) {
        ::kill(child.pid, SIGTERM);
        ::waitpid(child.pid, nullptr, 0);
    }
    if (child.output >= 0)
        ::close(child.output);
    child = {};
}

// The error number a service-layer call fails with; 0 when it succeeds.
uint32_t ThrownCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ServiceException& e) {
        return e.Code();
    }
    return ERROR_SUCCESS;
}

std::string UnitFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using Calls = std::vector<std::string>;

class PrivateSystemd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        static int counter = 0;
        m_root = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("systemd-" + std::to_string(++counter));
        m_units = m_root / "units";
        std::filesystem::create_directories(m_units);
        // A socket path has at most 107 bytes; a deep build folder gets a
        // socket in the abstract namespace instead (only this account may
        // connect either way).
        std::string socket = "unix:path=" + (m_root / "bus").string();
        if (socket.size() > 100)
            socket = "unix:abstract=kel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter);
        m_daemon = StartWithOutput({KEL_DBUS_DAEMON, "--config-file=" KEL_PRIVATE_BUS_CONFIG, "--nofork", "--nosyslog",
                                    "--print-address=1", "--address=" + socket});
        m_address = FirstLineOf(m_daemon);
        ASSERT_FALSE(m_address.empty()) << "the message bus daemon gave no address";
        // "sshd.service" stands for a unit that the system ships elsewhere.
        m_fake = StartWithOutput({KEL_FAKE_SYSTEMD, m_address, m_units.string(), "sshd.service"});
        ASSERT_EQ(FirstLineOf(m_fake), "ready");
        ASSERT_GE(sd_bus_new(&m_client), 0);
        ASSERT_GE(sd_bus_set_address(m_client, m_address.c_str()), 0);
        ASSERT_GE(sd_bus_set_bus_client(m_client, 1), 0);
        ASSERT_GE(sd_bus_start(m_client), 0);
    }

    void TearDown() override
    {
        sd_bus_flush_close_unref(m_client);
        EndChild(m_fake);
        EndChild(m_daemon);
        std::filesystem::remove_all(m_root);
    }

    ServiceManagerSettings Settings() const
    {
        ServiceManagerSettings settings{ServiceManagerKind::Systemd, L""};
        settings.systemdBusAddress = m_address;
        settings.systemdUnitFolder = m_units.string();
        return settings;
    }

    ScmHandle Manager() const { return OpenServiceControlManager(L"", L"", Settings()); }

    // The Manager calls made since the last look, each "Method arg...". A
    // status is read by loading the unit until it shows what is awaited, so
    // consecutive loads of one unit count as one.
    Calls TakeCalls()
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        Calls calls;
        char** list = nullptr;
        if (sd_bus_call_method(m_client, "org.freedesktop.systemd1", "/org/freedesktop/systemd1", "org.kel.FakeSystemd",
                               "TakeCalls", &error, &reply, "") >= 0 &&
            sd_bus_message_read_strv(reply, &list) >= 0) {
            for (char** call = list; call != nullptr && *call != nullptr; ++call) {
                if (calls.empty() || calls.back() != *call || calls.back().rfind("LoadUnit ", 0) != 0)
                    calls.emplace_back(*call);
                std::free(*call);
            }
            std::free(list);
        } else {
            ADD_FAILURE() << "the stand-in did not answer: " << (error.message ? error.message : "");
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return calls;
    }

    // The method's next call fails with the D-Bus error named.
    void FailNext(const char* method, const char* errorName)
    {
        ASSERT_GE(sd_bus_call_method(m_client, "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                     "org.kel.FakeSystemd", "FailNext", nullptr, nullptr, "ss", method, errorName),
                  0);
    }

    std::filesystem::path m_root;
    std::filesystem::path m_units;
    std::string m_address;
    ChildProgram m_daemon;
    ChildProgram m_fake;
    sd_bus* m_client = nullptr;
};

TEST_F(PrivateSystemd, AServiceLivesThroughItsLifeByTheManagersCalls)
{
    const std::string unit = "KEL\\x20Nightly.service";
    const std::string stop = std::to_string(SIGSTOP);
    const std::string cont = std::to_string(SIGCONT);
    ScmHandle scm = Manager();
    Service service = InstallService(scm, L"KEL Nightly", L"Nightly scheduler", L"/bin/sleep 300", L"", L"",
                                     SERVICE_AUTO_START, L"", {});
    EXPECT_TRUE(std::filesystem::is_regular_file(m_units / unit));
    EXPECT_EQ(TakeCalls(), (Calls{"LoadUnit " + unit, "EnableUnitFiles " + unit + " false false", "Reload"}));

    // Each wait reads the state until the real program shows it.
    EXPECT_EQ(service.QueryStatus(), SERVICE_STOPPED);
    service.Start({}, kWait);
    EXPECT_EQ(service.QueryStatus(), SERVICE_RUNNING);
    EXPECT_EQ(service.Status().controlsAccepted, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE);
    service.Pause(kWait);
    EXPECT_EQ(service.QueryStatus(), SERVICE_PAUSED);
    service.Resume(kWait);
    EXPECT_EQ(service.QueryStatus(), SERVICE_RUNNING);
    service.Stop(kWait);
    EXPECT_EQ(service.QueryStatus(), SERVICE_STOPPED);
    EXPECT_EQ(TakeCalls(),
              (Calls{"LoadUnit " + unit, "StartUnit " + unit + " replace", "LoadUnit " + unit,
                     "KillUnit " + unit + " all " + stop, "LoadUnit " + unit, "KillUnit " + unit + " all " + cont,
                     "LoadUnit " + unit, "StopUnit " + unit + " replace", "LoadUnit " + unit}));

    const ServiceConfiguration config = service.GetConfiguration();
    EXPECT_EQ(config->startType, SERVICE_AUTO_START);
    EXPECT_EQ(config->binaryPathName, L"/bin/sleep 300");
    EXPECT_EQ(config->serviceStartName, LocalSystemAccount);
    EXPECT_EQ(config->displayName, L"Nightly scheduler");
    // A changed start type enables or disables the unit; every change of
    // the file is followed by a reload. A password is never kept.
    service.SetStartType(SERVICE_DEMAND_START);
    service.SetDisplayName(L"Nightly");
    service.SetPassword(L"Secret#1");
    service.SetStartType(SERVICE_AUTO_START);
    EXPECT_EQ(TakeCalls(), (Calls{"DisableUnitFiles " + unit + " false", "Reload", "Reload", "Reload",
                                  "EnableUnitFiles " + unit + " false false", "Reload"}));
    EXPECT_EQ(UnitFileText(m_units / unit).find("Secret#1"), std::string::npos);
    EXPECT_EQ(service.GetConfiguration()->displayName, L"Nightly");

    const std::vector<ServiceInfo> services = ListServices(scm);
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].serviceName, L"KEL Nightly");
    EXPECT_EQ(services[0].displayName, L"Nightly");
    EXPECT_EQ(services[0].status.currentState, SERVICE_STOPPED);
    EXPECT_EQ(TakeCalls(), (Calls{"LoadUnit " + unit}));

    // Uninstalling a running service stops it first; names are found
    // without regard to case.
    service.Start({}, kWait);
    TakeCalls();
    UninstallService(scm, L"kel nightly");
    EXPECT_FALSE(std::filesystem::exists(m_units / unit));
    EXPECT_EQ(TakeCalls(), (Calls{"LoadUnit " + unit, "StopUnit " + unit + " replace", "LoadUnit " + unit,
                                  "DisableUnitFiles " + unit + " false", "Reload"}));
    EXPECT_EQ(ThrownCode([&] { OpenService(scm, L"KEL Nightly", SERVICE_ALL_ACCESS); }), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST_F(PrivateSystemd, RequestsTheBackEndRefusesChangeNothing)
{
    ScmHandle scm = Manager();
    InstallService(scm, L"Night", L"Night", L"/bin/sleep 300", L"", L"", SERVICE_DEMAND_START, L"", {});
    InstallService(scm, L"Off", L"Off", L"/bin/sleep 300", L"", L"", SERVICE_DISABLED, L"", {});
    // A unit file in the folder that is none of ours.
    std::ofstream(m_units / "Foreign.service") << "[Service]\nExecStart=/bin/true\n";
    TakeCalls();
    auto install = [&](const wchar_t* name, const wchar_t* display, uint32_t startType) {
        return [&scm, name, display, startType] {
            InstallService(scm, name, display, L"/bin/sleep 300", L"", L"", startType, L"", {});
        };
    };
    auto open = [&scm](const wchar_t* name) { return OpenService(scm, name, SERVICE_ALL_ACCESS); };
    const struct {
        const char* what;
        std::function<void()> call;
        uint32_t code;
        Calls calls;
    } cases[] = {
        {"boot start type", install(L"Boot", L"Boot", SERVICE_BOOT_START), ERROR_INVALID_PARAMETER, {}},
        {"system start type", install(L"Sys", L"Sys", SERVICE_SYSTEM_START), ERROR_INVALID_PARAMETER, {}},
        {"a unit the system ships",
         install(L"sshd", L"sshd", SERVICE_AUTO_START),
         ERROR_SERVICE_EXISTS,
         {"LoadUnit sshd.service"}},
        {"a unit file not ours", install(L"Foreign", L"Foreign", SERVICE_AUTO_START), ERROR_SERVICE_EXISTS, {}},
        {"a service of that name", install(L"NIGHT", L"x", SERVICE_AUTO_START), ERROR_SERVICE_EXISTS, {}},
        {"another's display name",
         install(L"Other", L"night", SERVICE_AUTO_START),
         ERROR_DUPLICATE_SERVICE_NAME,
         {"LoadUnit Other.service"}},
        {"start of a disabled one",
         [&] { open(L"Off").Start({}, kWait); },
         ERROR_SERVICE_DISABLED,
         {"LoadUnit Off.service"}},
        {"start arguments", [&] { open(L"Night").Start({L"--now"}, kWait); }, ERROR_NOT_SUPPORTED, {}},
        {"stop of a stopped one",
         [&] { open(L"Night").Stop(kWait); },
         ERROR_SERVICE_NOT_ACTIVE,
         {"LoadUnit Night.service"}},
        {"pause of a stopped one",
         [&] { open(L"Night").Pause(kWait); },
         ERROR_SERVICE_NOT_ACTIVE,
         {"LoadUnit Night.service"}},
        {"boot start type later",
         [&] { open(L"Night").SetStartType(SERVICE_BOOT_START); },
         ERROR_INVALID_PARAMETER,
         {}},
        {"no such service", [&] { open(L"Nobody"); }, ERROR_SERVICE_DOES_NOT_EXIST, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThrownCode(c.call), c.code) << c.what;
        EXPECT_EQ(TakeCalls(), c.calls) << c.what;
    }
    EXPECT_EQ(UnitFileText(m_units / "Foreign.service"), "[Service]\nExecStart=/bin/true\n");
    for (const char* absent : {"Boot.service", "Sys.service", "sshd.service", "Other.service"})
        EXPECT_FALSE(std::filesystem::exists(m_units / absent)) << absent;
    std::vector<std::wstring> names;
    for (const auto& info : ListServices(scm))
        names.push_back(info.serviceName);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Night", L"Off"}));
}

// The unit folder the back end makes, when it is missing, is readable by the
// manager and written by this user alone whatever the umask, as its unit
// files are.
TEST_F(PrivateSystemd, AUnitFolderItMakesHasFixedBitsWhateverTheUmask)
{
    const auto mode = [](const std::filesystem::path& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    };
    ScmHandle scm = Manager();
    for (const mode_t mask : {0000, 0022, 0077}) {
        SCOPED_TRACE("umask 0" + std::to_string(mask >> 3 & 7) + std::to_string(mask & 7));
        std::filesystem::remove_all(m_units);
        const mode_t before = ::umask(mask);
        const uint32_t code = ThrownCode([&] {
            InstallService(scm, L"Night", L"Night", L"/bin/sleep 300", L"", L"", SERVICE_DEMAND_START, L"", {});
        });
        ::umask(before);
        ASSERT_EQ(code, ERROR_SUCCESS);
        EXPECT_EQ(mode(m_units), 0755u);
        EXPECT_EQ(mode(m_units / "Night.service"), 0644u);
        UninstallService(scm, L"Night");
    }
}

TEST_F(PrivateSystemd, FailuresOfTheManagerComeBackAsErrorNumbers)
{
    ScmHandle scm = Manager();
    Service service =
        InstallService(scm, L"Night", L"Night", L"/bin/sleep 300", L"", L"", SERVICE_DEMAND_START, L"", {});
    const struct {
        const char* error;
        uint32_t code;
    } cases[] = {
        {"org.freedesktop.DBus.Error.AccessDenied", ERROR_ACCESS_DENIED},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", ERROR_ACCESS_DENIED},
        {"org.freedesktop.systemd1.NoSuchUnit", ERROR_SERVICE_DOES_NOT_EXIST},
        {"org.freedesktop.systemd1.UnitMasked", ERROR_SERVICE_DISABLED},
        {"org.freedesktop.DBus.Error.Timeout", ERROR_SERVICE_REQUEST_TIMEOUT},
        {"org.example.Unexpected", ERROR_GEN_FAILURE},
    };
    for (const auto& c : cases) {
        FailNext("StartUnit", c.error);
        EXPECT_EQ(ThrownCode([&] { service.Start({}, kWait); }), c.code) << c.error;
    }
    EXPECT_EQ(service.QueryStatus(), SERVICE_STOPPED);

    // An install the manager does not take leaves no unit behind.
    TakeCalls();
    FailNext("Reload", "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(ThrownCode([&] {
                  InstallService(scm, L"Later", L"Later", L"/bin/sleep 300", L"", L"", SERVICE_AUTO_START, L"", {});
              }),
              ERROR_ACCESS_DENIED);
    EXPECT_FALSE(std::filesystem::exists(m_units / "Later.service"));
    EXPECT_EQ(TakeCalls(), (Calls{"LoadUnit Later.service", "EnableUnitFiles Later.service false false", "Reload",
                                  "DisableUnitFiles Later.service false", "Reload"}));

    // A manager that cannot be reached cannot be opened.
    ServiceManagerSettings nowhere = Settings();
    nowhere.systemdBusAddress = "unix:path=" + (m_root / "nobody").string();
    EXPECT_EQ(ThrownCode([&] { OpenServiceControlManager(L"", L"", nowhere); }), ERROR_FILE_NOT_FOUND);
}

// As through the local back end: every wait for a state ends at the
// program's cancel, long before its time-out, and a program that ends as it
// starts is reported as ended at once.
TEST_F(PrivateSystemd, TheCancelEndsEveryWaitForAStateAtOnce)
{
    const std::string fixtures = std::string(KEL_SOURCE_DIR) + "/ServiceLib/tests/fixtures";
    ScmHandle scm = Manager();
    const auto install = [&](const wchar_t* name, const std::string& commandLine) {
        return InstallService(scm, name, name, std::wstring(commandLine.begin(), commandLine.end()), L"", L"",
                              SERVICE_DEMAND_START, L"", {});
    };
    Service paused = install(L"NeverRuns", "/bin/sh \"" + fixtures + "/stops-itself.sh\"");
    // Started once they ignore the request to end.
    const auto stubborn = [&](const wchar_t* name) {
        const std::filesystem::path pidFile = m_root / (std::string("pid-") + char(name[0]));
        Service service = install(name, "/bin/sh \"" + fixtures + "/ignores-term.sh\" \"" + pidFile.string() + "\"");
        service.Start({}, kWait);
        const auto until = std::chrono::steady_clock::now() + kWait;
        for (;;) {
            const std::string pid = UnitFileText(pidFile);
            if (pid.find('\n') != std::string::npos &&
                UnitFileText("/proc/" + std::to_string(std::stoi(pid)) + "/cmdline").rfind("/bin/sleep", 0) == 0)
                break;
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the program did not come to ignore the request to end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return service;
    };
    Service stopped = stubborn(L"Stubborn");
    stubborn(L"Removed");

    const struct {
        const char* what;
        std::function<void()> call;
        const wchar_t* name;
        uint32_t state;
    } cases[] = {
        {"start", [&] { paused.Start({}, seconds(30)); }, L"NeverRuns", SERVICE_PAUSED},
        {"stop", [&] { stopped.Stop(seconds(30)); }, L"Stubborn", SERVICE_STOP_PENDING},
        {"removal", [&] { UninstallService(scm, L"Removed"); }, L"Removed", SERVICE_STOP_PENDING},
    };
    for (const auto& c : cases) {
        const KelServiceTest::CancelledCall cancelled = KelServiceTest::CancelTheWaitOf(c.call);
        EXPECT_EQ(cancelled.error, "Operation has been cancelled") << c.what;
        EXPECT_LT(cancelled.afterCancel, std::chrono::seconds(1)) << c.what;
        EXPECT_EQ(OpenService(scm, c.name, SERVICE_QUERY_STATUS).QueryStatus(), c.state) << c.what;
    }

    for (const wchar_t* program : {L"/bin/false", L"/bin/true"}) {
        Service ends = InstallService(scm, std::wstring(L"Ends") + (program + 5), L"", program, L"", L"",
                                      SERVICE_DEMAND_START, L"", {});
        const auto begun = std::chrono::steady_clock::now();
        std::string error = "no error";
        try {
            ends.Start({}, seconds(30));
        } catch (const ServiceException& e) {
            error = e.what();
            EXPECT_EQ(e.Code(), ERROR_PROCESS_ABORTED);
        }
        EXPECT_EQ(error, "The service's program has ended (Error=The process terminated unexpectedly.)");
        EXPECT_LT(std::chrono::steady_clock::now() - begun, seconds(5));
        EXPECT_EQ(ends.QueryStatus(), SERVICE_STOPPED);
    }
}

// The removal of a service whose program ignores the stop (the service Stop
// Pending) ends the program first, never leaving it to run on without a
// unit: a later service of the name starts one program, not a second.
TEST_F(PrivateSystemd, TheRemovalOfAServiceStopPendingEndsItsProgramFirst)
{
    const std::string fixtures = std::string(KEL_SOURCE_DIR) + "/ServiceLib/tests/fixtures";
    const std::filesystem::path pidFile = m_root / "pid-stubborn";
    const std::string line = "/bin/sh \"" + fixtures + "/ignores-term.sh\" \"" + pidFile.string() + "\"";
    ScmHandle scm = Manager();
    Service service = InstallService(scm, L"Stubborn", L"Stubborn", std::wstring(line.begin(), line.end()), L"", L"",
                                     SERVICE_DEMAND_START, L"", {});
    service.Start({}, kWait);
    pid_t pid = 0;
    ASSERT_TRUE(KelTest::WaitUntil([&] {
        const std::string text = UnitFileText(pidFile);
        if (text.find('\n') == std::string::npos)
            return false;
        pid = std::stoi(text);
        return UnitFileText("/proc/" + std::to_string(pid) + "/cmdline").rfind("/bin/sleep", 0) == 0;
    }));
    EXPECT_EQ(ThrownCode([&] { service.Stop(seconds(1)); }), ERROR_SERVICE_REQUEST_TIMEOUT);
    EXPECT_EQ(service.QueryStatus(), SERVICE_STOP_PENDING);
    TakeCalls();

    UninstallService(scm, L"Stubborn");
    EXPECT_TRUE(KelTest::WaitUntil([&] { return ::kill(pid, 0) != 0; })) << "the program runs on";
    EXPECT_FALSE(std::filesystem::exists(m_units / "Stubborn.service"));
    const Calls calls = TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "KillUnit Stubborn.service all " + std::to_string(SIGKILL)),
              calls.end());
    EXPECT_EQ(calls.back(), "Reload");
}

// A unit folder others can write into, or a unit file another user owns or
// others can write (by its bits or its access control list), or a drop-in
// of the unit systemd would read with it that another user owns, planted or
// could write, is refused by name, with what to change, by every request
// that reads it, and nothing starts: the unit's program would run as this
// user. The rows of another user's file or drop-in need root.
TEST_F(PrivateSystemd, AUnitAnotherUserCouldChangeIsRefusedByNameAndNothingStarts)
{
    ScmHandle scm = Manager();
    InstallService(scm, L"Vic", L"Vic", L"/bin/sleep 300", L"", L"", SERVICE_DEMAND_START, L"", {});
    const std::filesystem::path file = m_units / "Vic.service";
    const std::filesystem::path dropIns = m_units / "Vic.service.d";
    using Orvalin::Testing::OthersCanWriteText;
    // A drop-in that would run another program as this user; the folder and
    // the file the other user's when `theirs`.
    const auto PlantDropIn = [](const std::filesystem::path& folder, bool theirFolder, bool theirs) {
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0755);
        const std::filesystem::path conf = folder / "override.conf";
        std::ofstream(conf) << "[Service]\nExecStart=\nExecStart=/bin/sh -c 'touch /tmp/theirs-ran'\n";
        ::chmod(conf.c_str(), 0644);
        if (theirs) {
            ASSERT_EQ(::chown(conf.c_str(), 65534, 65534), 0);
        }
        if (theirFolder) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        }
    };
    const auto Unplant = [&](const std::filesystem::path& folder) {
        std::filesystem::remove_all(folder);
        ::chmod(m_units.c_str(), 0755);
    };
    const auto ListText = [](const std::filesystem::path& path, bool folder) {
        const struct passwd* account = ::getpwuid(65534);
        const std::string other = account != nullptr ? account->pw_name : "65534";
        return Orvalin::Testing::Named(folder, path) + " can be written by other users through its access control " +
               "list (user " + other + ")" + (folder ? " and has no sticky bit" : "") +
               ": take away their write (setfacl -x u:" + other + " \"" + path.string() + "\")";
    };
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void()> change, undo;
        std::string fault;
    } cases[] = {
        {"the unit folder open to all", false, [&] { ::chmod(m_units.c_str(), 0777); },
         [&] { ::chmod(m_units.c_str(), 0755); }, OthersCanWriteText(true, m_units)},
        {"the folder above it open to all", false, [&] { ::chmod(m_root.c_str(), 0777); },
         [&] { ::chmod(m_root.c_str(), 0755); }, OthersCanWriteText(true, m_root)},
        {"the unit file open to all", false, [&] { ::chmod(file.c_str(), 0666); }, [&] { ::chmod(file.c_str(), 0644); },
         OthersCanWriteText(false, file)},
        {"the unit file another user's", true, [&] { ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0); },
         [&] { ASSERT_EQ(::chown(file.c_str(), 0, 0), 0); }, Orvalin::Testing::AnotherUsersTextForRoot(false, file)},
        {"an access list that lets another user write the unit file", false,
         [&] {
             ASSERT_TRUE(Orvalin::Testing::SetAccessList(file, {{false, 65534, 6}}));
         },
         [&] {
             ::removexattr(file.c_str(), "system.posix_acl_access");
             ::chmod(file.c_str(), 0644);
         },
         ListText(file, false)},
        // Drop-ins systemd reads with the unit, in a unit folder whose sticky
        // bit makes it sound.
        {"a drop-in another user put in a sticky unit folder", true,
         [&] {
             ::chmod(m_units.c_str(), 01777);
             PlantDropIn(dropIns, true, true);
         },
         [&] { Unplant(dropIns); }, Orvalin::Testing::AnotherUsersTextForRoot(true, dropIns)},
        {"another user's drop-in in the unit's drop-in folder", true, [&] { PlantDropIn(dropIns, false, true); },
         [&] { Unplant(dropIns); }, Orvalin::Testing::AnotherUsersTextForRoot(false, dropIns / "override.conf")},
        {"another user's drop-in for every service", true, [&] { PlantDropIn(m_units / "service.d", false, true); },
         [&] { Unplant(m_units / "service.d"); },
         Orvalin::Testing::AnotherUsersTextForRoot(false, m_units / "service.d" / "override.conf")},
        {"a drop-in others may write", false,
         [&] {
             PlantDropIn(dropIns, false, false);
             ::chmod((dropIns / "override.conf").c_str(), 0666);
         },
         [&] { Unplant(dropIns); }, OthersCanWriteText(false, dropIns / "override.conf")},
        {"a drop-in that is a link", false,
         [&] {
             std::filesystem::create_directory(dropIns);
             std::filesystem::create_symlink(m_root / "elsewhere.conf", dropIns / "override.conf");
         },
         [&] { Unplant(dropIns); },
         Orvalin::Testing::Named(false, dropIns / "override.conf") +
             " is a link: take it away, or put the file itself in its place"},
        {"a drop-in folder that is a link", false,
         [&] {
             std::filesystem::create_directory(m_root / "elsewhere");
             std::filesystem::create_directory_symlink(m_root / "elsewhere", dropIns);
         },
         [&] {
             std::filesystem::remove(dropIns);
             std::filesystem::remove_all(m_root / "elsewhere");
         },
         Orvalin::Testing::LinkText(dropIns)},
    };
    const struct {
        const char* what;
        std::function<void()> call;
    } requests[] = {
        {"start", [&] { OpenService(scm, L"Vic", SERVICE_ALL_ACCESS).Start({}, kWait); }},
        {"list", [&] { ListServices(scm); }},
        {"add", [&] { InstallService(scm, L"New", L"New", L"/bin/true", L"", L"", SERVICE_DEMAND_START, L"", {}); }},
        {"change", [&] { OpenService(scm, L"Vic", SERVICE_ALL_ACCESS).SetBinaryPathName(L"/bin/true"); }},
        {"remove", [&] { UninstallService(scm, L"Vic"); }},
    };
    TakeCalls();
    const auto tried = Testing::CasesThisUserCanSetUp(cases);
    for (const auto& c : tried) {
        for (const auto& request : requests) {
            SCOPED_TRACE(std::string(c.what) + ", " + request.what);
            c.change();
            std::string error = "no error";
            try {
                request.call();
            } catch (const ServiceException& e) {
                error = e.what();
                EXPECT_EQ(e.Code(), ERROR_ACCESS_DENIED);
            }
            c.undo();
            EXPECT_NE(error.find(c.fault), std::string::npos) << error;
            for (const std::string& call : TakeCalls())
                EXPECT_EQ(call.rfind("LoadUnit", 0), 0u) << call;
            EXPECT_TRUE(std::filesystem::exists(file));
            EXPECT_FALSE(std::filesystem::exists(m_units / "New.service"));
        }
    }
    // Drop-ins left for the name of a unit yet to be added would become
    // part of it: the add is refused, and writes nothing.
    if (::geteuid() == 0) {
        PlantDropIn(m_units / "New.service.d", false, true);
        std::string error = "no error";
        try {
            InstallService(scm, L"New", L"New", L"/bin/true", L"", L"", SERVICE_DEMAND_START, L"", {});
        } catch (const ServiceException& e) {
            error = e.what();
        }
        EXPECT_NE(
            error.find(Orvalin::Testing::AnotherUsersTextForRoot(false, m_units / "New.service.d" / "override.conf")),
            std::string::npos)
            << error;
        EXPECT_FALSE(std::filesystem::exists(m_units / "New.service"));
        Unplant(m_units / "New.service.d");
    }
    // Sound again, the same start runs the unit.
    OpenService(scm, L"Vic", SERVICE_ALL_ACCESS).Start({}, kWait);
    EXPECT_EQ(OpenService(scm, L"Vic", SERVICE_QUERY_STATUS).QueryStatus(), SERVICE_RUNNING);
    if (tried.size() < std::size(cases))
        GTEST_SKIP() << "the rows of another user's unit file and drop-ins need root (to give them to uid 65534)";
}

// An account is taken as the local back end takes it: ".\\name" is the local
// user "name", a domain account or a name no local user can have is refused
// before any file is written, and an account that is no user here fails the
// start.
TEST_F(PrivateSystemd, AccountsAreTakenAsTheLocalBackEndTakesThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a unit of the system's manager names an account";
    ScmHandle scm = Manager();
    const auto install = [&](const wchar_t* name, const wchar_t* account) {
        return InstallService(scm, name, name, L"/bin/sleep 300", account, L"", SERVICE_DEMAND_START, L"", {});
    };
    Service mapped = install(L"Mapped", L".\\nobody");
    const std::string written = UnitFileText(m_units / "Mapped.service");
    EXPECT_NE(written.find("\nUser=nobody\n"), std::string::npos) << written;
    for (const wchar_t* account : {L"CORP\\alice", L"nobody\\", L"alice@corp", L"0", L"a\nExecStartPre=/bin/x"}) {
        EXPECT_EQ(ThrownCode([&] { install(L"Refused", account); }), ERROR_INVALID_SERVICE_ACCOUNT);
        EXPECT_FALSE(std::filesystem::exists(m_units / "Refused.service"));
        EXPECT_EQ(ThrownCode([&] { mapped.SetLoginName(account); }), ERROR_INVALID_SERVICE_ACCOUNT);
        EXPECT_EQ(UnitFileText(m_units / "Mapped.service"), written);
    }
    Service unknown = install(L"Unknown", L"no-such-user-here");
    EXPECT_EQ(ThrownCode([&] { unknown.Start({}, kWait); }), ERROR_SERVICE_LOGON_FAILED);
    EXPECT_EQ(unknown.QueryStatus(), SERVICE_STOPPED);
}

TEST(ServiceManagerChoice, SystemdIsChosenWhereItsRunFolderExists)
{
    const char* saved = std::getenv(ServiceManagerVariable);
    const std::string setting = saved != nullptr ? saved : "";
    ::unsetenv(ServiceManagerVariable);
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path marker = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "run-systemd-system";
    EXPECT_EQ(ChosenServiceManagerKind(marker.string()), ServiceManagerKind::Local);
    std::filesystem::create_directories(marker);
    EXPECT_EQ(ChosenServiceManagerKind(marker.string()), ServiceManagerKind::Systemd);
    std::filesystem::remove_all(marker);
    if (saved != nullptr)
        ::setenv(ServiceManagerVariable, setting.c_str(), 1);
}

// Against the system's own manager: a unit in the manager's runtime folder
// (gone at the next boot whatever happens to this test) runs a real program
// through start, pause, resume, stop and removal.
TEST(SystemdLive, AServiceRunsUnderTheSystemsOwnManager)
{
    if (!std::filesystem::is_directory(SystemdRunFolder))
        GTEST_SKIP() << "systemd does not run this system";
    std::string folder = SystemdRunFolder;
    if (::geteuid() != 0) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime != '/')
            GTEST_SKIP() << "no user manager for this account (XDG_RUNTIME_DIR is not set)";
        folder = std::string(runtime) + "/systemd/user";
    }
    ServiceManagerSettings settings{ServiceManagerKind::Systemd, L""};
    settings.systemdUnitFolder = folder;
    uint32_t error = ERROR_SUCCESS;
    auto manager = MakeServiceManager(settings, error);
    if (!manager)
        GTEST_SKIP() << "the systemd manager of this account cannot be reached (error " << error << ")";
    ScmHandle scm(manager);
    const std::wstring name = L"KelLiveTest" + std::to_wstring(::getpid());
    Service service = InstallService(scm, name, L"", L"/bin/sleep 600", L"", L"", SERVICE_DEMAND_START, L"", {});
    struct Removal {
        ScmHandle& scm;
        std::wstring name;
        ~Removal()
        {
            try {
                UninstallService(scm, name);
            } catch (const ServiceException&) {
            }
        }
    } removal{scm, name};
    service.Start({}, KelTest::Patience);
    EXPECT_EQ(service.QueryStatus(), SERVICE_RUNNING);
    service.Pause(KelTest::Patience);
    EXPECT_EQ(service.QueryStatus(), SERVICE_PAUSED);
    service.Resume(KelTest::Patience);
    EXPECT_EQ(service.QueryStatus(), SERVICE_RUNNING);
    service.Stop(KelTest::Patience);
    EXPECT_EQ(service.QueryStatus(), SERVICE_STOPPED);
}

}  // namespace
}  // namespace Orvalin::Scm
