// A stand-in for the systemd manager on a private bus, for the tests of the
// systemd back end: it owns org.freedesktop.systemd1 and answers the Manager
// methods the back end calls, with units made from the unit files of one
// folder. A started unit runs its ExecStart program for real (so pause and
// resume act on a real process); a program that ends leaves the unit
// inactive (or failed when it ended with an error of its own).
//
//   FakeSystemd <bus address> <unit folder> [<unit name systemd ships>...]
//
// It prints "ready" once it owns the name. Units that follow the folder are
// units of other packages: known, never started. Like systemd, it reads unit
// files only on Reload (and when it first loads a unit), so a client that
// writes a file and does not reload finds the unit as it was.
//
// The test interface org.kel.FakeSystemd (same object) has TakeCalls (every
// Manager call so far, "Method arg arg...", then forgotten) and FailNext
// (method, D-Bus error name: that method's next call fails with it).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "ServiceLib/SystemdUnit.h"

namespace {

constexpr const char* kUnitPrefix = "/org/freedesktop/systemd1/unit";

struct FakeUnit {
    std::string id;
    std::string loadState = "not-found";
    std::string activeState = "inactive";
    std::string subState = "dead";
    std::string fragmentPath;
    pid_t mainPid = 0;
    bool stopping = false;
};

std::string g_unitFolder;
std::set<std::string> g_shipped;
std::map<std::string, FakeUnit> g_units;
std::vector<std::string> g_calls;
std::map<std::string, std::string> g_failures;
volatile sig_atomic_t g_quit = 0;
int g_nextJob = 1;

void Load(FakeUnit& unit)
{
    const std::filesystem::path file = std::filesystem::path(g_unitFolder) / unit.id;
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        unit.loadState = "loaded";
        unit.fragmentPath = file.string();
    } else if (g_shipped.count(unit.id) != 0) {
        unit.loadState = "loaded";
        unit.fragmentPath = "/usr/lib/systemd/system/" + unit.id;
    } else {
        unit.loadState = "not-found";
        unit.fragmentPath.clear();
    }
}

FakeUnit& UnitNamed(const std::string& name)
{
    auto found = g_units.find(name);
    if (found == g_units.end()) {
        found = g_units.emplace(name, FakeUnit{}).first;
        found->second.id = name;
        Load(found->second);
    }
    return found->second;
}

std::string UnitPath(const std::string& name)
{
    char* path = nullptr;
    sd_bus_path_encode(kUnitPrefix, name.c_str(), &path);
    std::string result = path != nullptr ? path : "";
    std::free(path);
    return result;
}

std::string JobPath()
{
    return "/org/freedesktop/systemd1/job/" + std::to_string(g_nextJob++);
}

// Records the call; a failure the test asked for ends it.
int Record(const std::string& method, const std::string& arguments, sd_bus_error* error)
{
    g_calls.push_back(arguments.empty() ? method : method + " " + arguments);
    const auto failure = g_failures.find(method);
    if (failure == g_failures.end())
        return 0;
    const std::string name = failure->second;
    g_failures.erase(failure);
    return sd_bus_error_setf(error, name.c_str(), "%s failed as the test asked", method.c_str());
}

int NoSuchUnit(sd_bus_error* error, const std::string& name)
{
    return sd_bus_error_setf(error, "org.freedesktop.systemd1.NoSuchUnit", "Unit %s not found.", name.c_str());
}

// The unit's program in a session of its own, as systemd starts it.
pid_t StartProgram(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const auto unit = Orvalin::Scm::ParseUnitFile(text.str());
    if (!unit)
        return -1;
    std::vector<std::string> words;
    for (const auto& word : Orvalin::SplitCommandLine(unit->commandLine))
        words.push_back(Orvalin::Utf16ToUtf8(word));
    if (words.empty())
        return -1;
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The start returns once the program runs in its own session, so that a
    // signal sent to the unit right after reaches it.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(started[0]);
        // A fresh signal state, as systemd gives: the test runner may block
        // or ignore signals, and a program that kept that could not be
        // stopped.
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig = 1; sig < NSIG; ++sig)
            ::signal(sig, SIG_DFL);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(started[1]);
    char ignored = 0;
    while (::read(started[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::close(started[0]);
    return pid;
}

int ReplyObject(sd_bus_message* message, const std::string& path)
{
    return sd_bus_reply_method_return(message, "o", path.c_str());
}

int LoadUnit(sd_bus_message* message, void*, sd_bus_error* error)
{
    const char* name = nullptr;
    if (int r = sd_bus_message_read(message, "s", &name); r < 0)
        return r;
    if (int r = Record("LoadUnit", name, error); r < 0)
        return r;
    UnitNamed(name);
    return ReplyObject(message, UnitPath(name));
}

int StartUnit(sd_bus_message* message, void*, sd_bus_error* error)
{
    const char* name = nullptr;
    const char* mode = nullptr;
    if (int r = sd_bus_message_read(message, "ss", &name, &mode); r < 0)
        return r;
    if (int r = Record("StartUnit", std::string(name) + " " + mode, error); r < 0)
        return r;
    FakeUnit& unit = UnitNamed(name);
    if (unit.loadState != "loaded")
        return NoSuchUnit(error, name);
    if (unit.mainPid == 0) {
        const pid_t pid = StartProgram(unit.fragmentPath);
        if (pid < 0) {
            unit.activeState = unit.subState = "failed";
        } else {
            unit.mainPid = pid;
            unit.activeState = "active";
            unit.subState = "running";
            unit.stopping = false;
        }
    }
    return ReplyObject(message, JobPath());
}

int StopUnit(sd_bus_message* message, void*, sd_bus_error* error)
{
    const char* name = nullptr;
    const char* mode = nullptr;
    if (int r = sd_bus_message_read(message, "ss", &name, &mode); r < 0)
        return r;
    if (int r = Record("StopUnit", std::string(name) + " " + mode, error); r < 0)
        return r;
    FakeUnit& unit = UnitNamed(name);
    if (unit.mainPid != 0) {
        // As systemd does: SIGTERM, then SIGCONT so that a stopped process
        // can act on it.
        ::kill(-unit.mainPid, SIGTERM);
        ::kill(-unit.mainPid, SIGCONT);
        unit.stopping = true;
        unit.activeState = "deactivating";
        unit.subState = "stop-sigterm";
    }
    return ReplyObject(message, JobPath());
}

int KillUnit(sd_bus_message* message, void*, sd_bus_error* error)
{
    const char* name = nullptr;
    const char* whom = nullptr;
    int signal = 0;
    if (int r = sd_bus_message_read(message, "ssi", &name, &whom, &signal); r < 0)
        return r;
    if (int r = Record("KillUnit", std::string(name) + " " + whom + " " + std::to_string(signal), error); r < 0)
        return r;
    FakeUnit& unit = UnitNamed(name);
    if (unit.mainPid == 0)
        return sd_bus_error_set(error, "org.freedesktop.systemd1.NoSuchProcess", "No matching processes to kill");
    ::kill(std::string(whom) == "main" ? unit.mainPid : -unit.mainPid, signal);
    return sd_bus_reply_method_return(message, "");
}

int Reload(sd_bus_message* message, void*, sd_bus_error* error)
{
    if (int r = Record("Reload", "", error); r < 0)
        return r;
    for (auto unit = g_units.begin(); unit != g_units.end();) {
        Load(unit->second);
        // Units that are neither there nor running are forgotten.
        if (unit->second.loadState != "loaded" && unit->second.mainPid == 0)
            unit = g_units.erase(unit);
        else
            ++unit;
    }
    return sd_bus_reply_method_return(message, "");
}

// The names of an "as" argument, joined by blanks.
int ReadNames(sd_bus_message* message, std::string& names)
{
    char** list = nullptr;
    const int r = sd_bus_message_read_strv(message, &list);
    if (r < 0)
        return r;
    for (char** name = list; name != nullptr && *name != nullptr; ++name) {
        if (!names.empty())
            names += ' ';
        names += *name;
        std::free(*name);
    }
    std::free(list);
    return 0;
}

int EnableUnitFiles(sd_bus_message* message, void*, sd_bus_error* error)
{
    std::string names;
    int runtime = 0;
    int force = 0;
    if (int r = ReadNames(message, names); r < 0)
        return r;
    if (int r = sd_bus_message_read(message, "bb", &runtime, &force); r < 0)
        return r;
    if (int r = Record("EnableUnitFiles", names + (runtime ? " true" : " false") + (force ? " true" : " false"), error);
        r < 0)
        return r;
    if (!std::filesystem::exists(std::filesystem::path(g_unitFolder) / names))
        return sd_bus_error_setf(error, "org.freedesktop.DBus.Error.FileNotFound", "Unit file %s does not exist.",
                                 names.c_str());
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(message, &reply);
    const std::string link = g_unitFolder + "/multi-user.target.wants/" + names;
    const std::string target = g_unitFolder + "/" + names;
    sd_bus_message_append(reply, "b", 1);
    sd_bus_message_append(reply, "a(sss)", 1, "symlink", link.c_str(), target.c_str());
    const int r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int DisableUnitFiles(sd_bus_message* message, void*, sd_bus_error* error)
{
    std::string names;
    int runtime = 0;
    if (int r = ReadNames(message, names); r < 0)
        return r;
    if (int r = sd_bus_message_read(message, "b", &runtime); r < 0)
        return r;
    if (int r = Record("DisableUnitFiles", names + (runtime ? " true" : " false"), error); r < 0)
        return r;
    return sd_bus_reply_method_return(message, "a(sss)", 0);
}

int TakeCalls(sd_bus_message* message, void*, sd_bus_error*)
{
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(message, &reply);
    sd_bus_message_open_container(reply, 'a', "s");
    for (const auto& call : g_calls)
        sd_bus_message_append(reply, "s", call.c_str());
    sd_bus_message_close_container(reply);
    g_calls.clear();
    const int r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int FailNext(sd_bus_message* message, void*, sd_bus_error*)
{
    const char* method = nullptr;
    const char* name = nullptr;
    if (int r = sd_bus_message_read(message, "ss", &method, &name); r < 0)
        return r;
    g_failures[method] = name;
    return sd_bus_reply_method_return(message, "");
}

int FindUnit(sd_bus*, const char* path, const char*, void*, void** found, sd_bus_error*)
{
    char* name = nullptr;
    if (sd_bus_path_decode(path, kUnitPrefix, &name) <= 0)
        return 0;
    const auto unit = g_units.find(name);
    std::free(name);
    if (unit == g_units.end())
        return 0;
    *found = &unit->second;
    return 1;
}

int UnitProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userdata,
                 sd_bus_error*)
{
    const auto* unit = static_cast<const FakeUnit*>(userdata);
    const std::string name = property;
    if (name == "MainPID")
        return sd_bus_message_append(reply, "u", static_cast<uint32_t>(unit->mainPid));
    // Jobs run at once here: none is ever left queued.
    if (name == "Job")
        return sd_bus_message_append(reply, "(uo)", 0u, "/");
    const std::string& value = name == "Id"            ? unit->id
                               : name == "LoadState"   ? unit->loadState
                               : name == "ActiveState" ? unit->activeState
                               : name == "SubState"    ? unit->subState
                                                       : unit->fragmentPath;
    return sd_bus_message_append(reply, "s", value.c_str());
}

const sd_bus_vtable kManagerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("LoadUnit", "s", "o", LoadUnit, 0),
    SD_BUS_METHOD("StartUnit", "ss", "o", StartUnit, 0),
    SD_BUS_METHOD("StopUnit", "ss", "o", StopUnit, 0),
    SD_BUS_METHOD("KillUnit", "ssi", "", KillUnit, 0),
    SD_BUS_METHOD("Reload", "", "", Reload, 0),
    SD_BUS_METHOD("EnableUnitFiles", "asbb", "ba(sss)", EnableUnitFiles, 0),
    SD_BUS_METHOD("DisableUnitFiles", "asb", "a(sss)", DisableUnitFiles, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kTestVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("TakeCalls", "", "as", TakeCalls, 0),
    SD_BUS_METHOD("FailNext", "ss", "", FailNext, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kUnitVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Id", "s", UnitProperty, 0, 0),
    SD_BUS_PROPERTY("LoadState", "s", UnitProperty, 0, 0),
    SD_BUS_PROPERTY("ActiveState", "s", UnitProperty, 0, 0),
    SD_BUS_PROPERTY("SubState", "s", UnitProperty, 0, 0),
    SD_BUS_PROPERTY("FragmentPath", "s", UnitProperty, 0, 0),
    SD_BUS_PROPERTY("Job", "(uo)", UnitProperty, 0, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kServiceVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("MainPID", "u", UnitProperty, 0, 0),
    SD_BUS_VTABLE_END,
};

// Units whose program ended: inactive after a stop or a clean end, failed
// otherwise.
void ReapPrograms()
{
    int status = 0;
    pid_t pid = 0;
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
        for (auto& [name, unit] : g_units) {
            if (unit.mainPid != pid)
                continue;
            const bool clean = unit.stopping || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
            unit.mainPid = 0;
            unit.stopping = false;
            unit.activeState = clean ? "inactive" : "failed";
            unit.subState = clean ? "dead" : "failed";
        }
    }
}

void Quit(int)
{
    g_quit = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: FakeSystemd <bus address> <unit folder> [<shipped unit>...]\n");
        return 2;
    }
    g_unitFolder = argv[2];
    for (int i = 3; i < argc; ++i)
        g_shipped.insert(argv[i]);
    ::signal(SIGTERM, Quit);
    ::signal(SIGINT, Quit);

    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0)
        r = sd_bus_set_address(bus, argv[1]);
    if (r >= 0)
        r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0)
        r = sd_bus_start(bus);
    if (r >= 0)
        r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/systemd1", "org.freedesktop.systemd1.Manager",
                                     kManagerVtable, nullptr);
    if (r >= 0)
        r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/systemd1", "org.kel.FakeSystemd", kTestVtable,
                                     nullptr);
    if (r >= 0)
        r = sd_bus_add_fallback_vtable(bus, nullptr, kUnitPrefix, "org.freedesktop.systemd1.Unit", kUnitVtable,
                                       FindUnit, nullptr);
    if (r >= 0)
        r = sd_bus_add_fallback_vtable(bus, nullptr, kUnitPrefix, "org.freedesktop.systemd1.Service", kServiceVtable,
                                       FindUnit, nullptr);
    if (r >= 0)
        r = sd_bus_request_name(bus, "org.freedesktop.systemd1", 0);
    if (r < 0) {
        std::fprintf(stderr, "FakeSystemd: %s\n", std::strerror(-r));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    while (g_quit == 0) {
        r = sd_bus_process(bus, nullptr);
        if (r < 0)
            break;
        ReapPrograms();
        if (r > 0)
            continue;
        // Woken at least every 20 ms to see programs that ended.
        if (const int waited = sd_bus_wait(bus, 20 * 1000); waited < 0 && waited != -EINTR)
            break;
    }
    for (const auto& [name, unit] : g_units)
        if (unit.mainPid != 0)
            ::kill(-unit.mainPid, SIGKILL);
    while (::waitpid(-1, nullptr, 0) > 0) {
    }
    sd_bus_flush_close_unref(bus);
    return 0;
}
