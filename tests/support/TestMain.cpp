// The main function of every test program, and the scratch folder it gives
// the program (see TestIsolation.h).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/TestIsolation.h"

namespace KelTest {
namespace {

namespace fs = std::filesystem;

struct Isolation {
    std::string folder;
    std::vector<std::pair<std::string, std::string>> environment;
    pid_t owner = 0;
};

Isolation* g_isolation = nullptr;

std::string ProgramName()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("test") : self.filename().string();
}

// True when every user may pass through each folder of the path: some tests
// drop their privileges (a root test running as "nobody") and must still
// reach their files.
bool EveryoneCanReach(const fs::path& folder)
{
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        struct stat info {};
        if (::stat(p.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
            return false;
        }
        if (p == p.root_path()) {
            break;
        }
    }
    return true;
}

void Apply(const Isolation& isolation)
{
    for (const auto& [name, value] : isolation.environment) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

void RemoveScratchFolder()
{
    // A child made by fork that returns through exit (a death test) runs this
    // too; only the process that made the folder removes it.
    if (g_isolation != nullptr && ::getpid() == g_isolation->owner) {
        std::error_code ignored;
        fs::remove_all(g_isolation->folder, ignored);
    }
}

// Runs before the static initialisers of the tests (priority 101 comes before
// every default one), so even a test's static set-up sees the scratch folder.
__attribute__((constructor(101))) void MakeScratchFolder()
{
    // Below the build folder, so that a test program that is killed leaves
    // its files there; in the system's temporary folder when other users
    // cannot reach the build folder.
    const char* configured = std::getenv("KEL_TEST_SCRATCH");
    fs::path base =
        configured != nullptr && *configured != '\0' ? fs::path(configured) : fs::path(KEL_BINARY_DIR) / "test-scratch";
    std::error_code error;
    fs::create_directories(base, error);
    if (error || !EveryoneCanReach(base)) {
        error.clear();
        base = fs::temp_directory_path(error);
    }
    std::string pattern = (base / (ProgramName() + "-XXXXXX")).string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "test scratch folder %s cannot be made\n", pattern.c_str());
        std::abort();
    }
    ::chmod(pattern.c_str(), 0755);
    // The home the program was started with: a ctest run gives every test one
    // of the run's own (cmake/KelTestRun.cmake).
    const char* startHome = std::getenv("HOME");
    const std::string startOdbcIni = startHome != nullptr ? std::string(startHome) + "/.odbc.ini" : std::string();
    auto* isolation = new Isolation;
    isolation->folder = pattern;
    isolation->owner = ::getpid();
    const fs::path root(pattern);
    const fs::path home = root / "home";
    isolation->environment = {
        {"TMPDIR", (root / "tmp").string()},
        {"KEL_PROGRAM_DATA", (root / "data").string()},
        {"KEL_REGISTRY_USER_ROOT", (root / "registry" / "user").string()},
        {"KEL_REGISTRY_MACHINE_ROOT", (root / "registry" / "machine").string()},
        {"HOME", home.string()},
        {"XDG_DATA_HOME", (home / ".local" / "share").string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_STATE_HOME", (home / ".local" / "state").string()},
    };
    for (const auto& [name, value] : isolation->environment) {
        fs::create_directories(value, error);
    }
    g_isolation = isolation;
    Apply(*isolation);
    // The stand's PostgreSQL knows no Kerberos: without this every libpq
    // connection first probes for a GSSAPI-encrypted session, which loads and
    // starts the Kerberos libraries in the test (their thread-local data then
    // defeats the leak checker's walk over the threads at exit).
    ::setenv("PGGSSENCMODE", "disable", 1);
    // unixODBC finds the user's data sources in the home folder of the
    // password database, not HOME, and makes an empty file there when it
    // looks for one. Set once, not put back before each test: the helpers
    // that give a program data sources of its own point it elsewhere once.
    // One given by the program's parent is kept, unless it is the file of the
    // home the program was started with (the ctest run's, which every test
    // program would otherwise share).
    const char* odbcIni = std::getenv("ODBCINI");
    const bool inherited = odbcIni != nullptr && *odbcIni != '\0' && odbcIni != startOdbcIni;
    ::setenv("ODBCINI", (home / ".odbc.ini").c_str(), inherited ? 0 : 1);
    std::atexit(RemoveScratchFolder);
}

// Puts the variables back before every test.
class RestoreIsolation : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { Apply(*g_isolation); }
};

}  // namespace

const std::string& ScratchFolder()
{
    return g_isolation->folder;
}

std::string BuildUnderTest()
{
    const char* configured = std::getenv("KEL_TEST_BUILD");
    return configured != nullptr && *configured != '\0' ? std::string(configured) : std::string(KEL_BINARY_DIR);
}

const std::vector<std::pair<std::string, std::string>>& IsolatedEnvironment()
{
    return g_isolation->environment;
}

}  // namespace KelTest

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new KelTest::RestoreIsolation);
    return RUN_ALL_TESTS();
}
