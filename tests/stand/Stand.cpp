#include "tests/stand/Stand.h"

#include <odbcinst.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "CommonLib/TextConversion.h"
#include "tests/stand/StandOdbc.h"

#ifndef KEL_STAND_FOLDER
#error "KEL_STAND_FOLDER must name the stand folder of the build"
#endif

namespace Orvalin::Stand {
namespace {

// The stand of this ctest run (KEL_STAND_FOLDER, set by the run,
// cmake/KelTestRun.cmake), else the build's own, which stand.sh starts by hand.
std::string StandFolder()
{
    const char* folder = std::getenv("KEL_STAND_FOLDER");
    return folder != nullptr && *folder != '\0' ? std::string(folder) : std::string(KEL_STAND_FOLDER);
}

std::mutex& IniMutex()
{
    static std::mutex m;
    return m;
}

std::string Trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    const size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::map<std::string, ProcessOdbcIni::Section>& StandSources()
{
    static std::map<std::string, ProcessOdbcIni::Section> sources;
    return sources;
}

// The database the stand data sources of this process reach now.
std::wstring& PointedAt()
{
    static std::wstring database;
    return database;
}

void PointStandSourcesAt(const std::wstring& database)
{
    PointedAt() = database;
    for (const auto& [name, section] : StandSources()) {
        auto copy = section;
        copy["Database"] = Utf16ToUtf8(database);
        ProcessOdbcIni::Instance().SetDataSource(name, copy);
    }
}

}  // namespace

std::map<std::string, ProcessOdbcIni::Section> ReadIniFile(const std::string& path)
{
    std::map<std::string, ProcessOdbcIni::Section> sections;
    std::ifstream in(path);
    std::string line, current;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            sections[current];
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos && !current.empty())
            sections[current][Trimmed(line.substr(0, eq))] = Trimmed(line.substr(eq + 1));
    }
    return sections;
}

ProcessOdbcIni& ProcessOdbcIni::Instance()
{
    static ProcessOdbcIni instance;
    return instance;
}

ProcessOdbcIni::ProcessOdbcIni()
{
    const std::filesystem::path work = StandFolder() + "-work";
    // Folders of test processes that ended without tidying up (killed, crashed).
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(work, ignored)) {
        const std::string name = entry.path().filename().string();
        const long pid = std::strtol(name.c_str(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry, ignored);
    }
    m_folder = (work / std::to_string(::getpid())).string();
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    Write();
}

ProcessOdbcIni::~ProcessOdbcIni()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void ProcessOdbcIni::SetDataSource(const std::string& name, const Section& settings)
{
    std::lock_guard lock(IniMutex());
    m_sources[name] = settings;
    Write();
}

namespace {

// A stand driver of the build under test: this build's, or that of the build
// KEL_TEST_BUILD names (tests/support/TestIsolation.h), whose programs load
// only drivers built as they are.
std::string StandDriverFile(const std::string& built)
{
    const char* other = std::getenv("KEL_TEST_BUILD");
    if (other == nullptr || *other == '\0')
        return built;
    return (std::filesystem::path(other) / "lib" / std::filesystem::path(built).filename()).string();
}

// psqlODBC's own logs, which it takes from its section here: off, and any
// it still writes in the temporary folder of the run rather than in /tmp.
std::string DriverLogSettings()
{
    std::string settings = "CommLog = 0\nDebug = 0\n";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0')
        settings += std::string("Logdir = ") + tmp + "\n";
    return settings;
}

}  // namespace

void ProcessOdbcIni::Write()
{
    // A new file name for every version: the driver manager may cache an ini
    // file it has read, by name.
    ++m_version;
    const std::string sys = m_folder + "/sys-" + std::to_string(m_version);
    std::filesystem::create_directories(sys);
    {
        std::ofstream inst(sys + "/odbcinst.ini");
        inst << "[KelStand]\nDriver = " << StandDriverFile(KEL_STAND_FORWARDING_DRIVER) << "\n\n"
             << "[KelStandRecorder]\nDriver = " << StandDriverFile(KEL_STAND_RECORDER_DRIVER) << "\n\n"
             << "[PostgreSQL Unicode]\nDriver = " << KEL_STAND_TARGET_DRIVER << "\n"
             << DriverLogSettings() << "\n"
             << "[SQLite3]\nDriver = " << KEL_SQLITE_ODBC_DRIVER << "\n";
        std::ofstream(sys + "/odbc.ini");
    }
    const std::string ini = m_folder + "/odbc-" + std::to_string(m_version) + ".ini";
    {
        std::ofstream out(ini);
        for (const auto& [name, section] : m_sources) {
            out << "[" << name << "]\n";
            for (const auto& [key, value] : section)
                out << key << " = " << value << "\n";
            out << "\n";
        }
    }
    ::setenv("ODBCSYSINI", sys.c_str(), 1);
    ::setenv("ODBCINI", ini.c_str(), 1);
    // The driver manager keeps what it read from "odbc.ini" for some seconds,
    // whichever file that name stands for; a profile write empties that cache.
    SQLWritePrivateProfileString("KelStand", "Generation", std::to_string(m_version).c_str(),
                                 (m_folder + "/generation.ini").c_str());
}

const StandInfo& Stand()
{
    static const StandInfo info = [] {
        const std::string folder = StandFolder();
        std::map<std::string, std::string> values;
        {
            std::ifstream in(folder + "/stand.env");
            if (!in)
                throw std::runtime_error(
                    "the repository test stand is not running (no " + folder +
                    "/stand.env): run the test through ctest, whose fixture KelStand starts it, or "
                    "start it with tests/stand/stand.sh");
            std::string line;
            while (std::getline(in, line)) {
                const size_t eq = line.find('=');
                if (eq != std::string::npos)
                    values[line.substr(0, eq)] = line.substr(eq + 1);
            }
        }
        StandInfo s;
        s.folder = folder;
        s.port = std::atoi(values["KEL_STAND_PORT"].c_str());
        s.user = Utf8ToUtf16(values["KEL_STAND_USER"]);
        s.password = Utf8ToUtf16(values["KEL_STAND_PASSWORD"]);
        s.database = Utf8ToUtf16(values["KEL_STAND_DATABASE"]);
        s.teradataDatabase = Utf8ToUtf16(values["KEL_STAND_TERADATA_DATABASE"]);
        if (s.port == 0 || s.user.empty())
            throw std::runtime_error(folder + "/stand.env is incomplete");
        for (const auto& [name, section] : ReadIniFile(folder + "/odbc.ini"))
            StandSources()[name] = section;
        PointStandSourcesAt(s.database);
        return s;
    }();
    return info;
}

StandDatabase::StandDatabase(const std::wstring& templateDatabase)
{
    const StandInfo& s = Stand();
    static std::atomic<int> counter{0};
    m_database = L"kel_t" + std::to_wstring(::getpid()) + L"_" + std::to_wstring(counter++);
    m_previous = PointedAt();
    OdbcConnection admin(kPostgresDsn, s.user, s.password);
    admin.Execute(L"DROP DATABASE IF EXISTS " + m_database + L" WITH (FORCE)");
    admin.Execute(L"CREATE DATABASE " + m_database + L" TEMPLATE " + templateDatabase);
    PointStandSourcesAt(m_database);
}

StandDatabase::~StandDatabase()
{
    const StandInfo& s = Stand();
    PointStandSourcesAt(m_previous);
    try {
        OdbcConnection admin(kPostgresDsn, s.user, s.password);
        admin.Execute(L"DROP DATABASE IF EXISTS " + m_database + L" WITH (FORCE)");
    } catch (const std::exception&) {
        // The stand's cluster is thrown away at the end of the run anyway.
    }
}

std::wstring CreatedRepositoryTemplate(const std::wstring& dsn)
{
    if (dsn == kSqlServerDsn)
        return L"kel_stand_created_sqlserver";
    if (dsn == kOracleDsn)
        return L"kel_stand_created_oracle";
    if (dsn == kTeradataDsn)
        return L"kel_stand_created_teradata";
    throw std::invalid_argument("no created repository is made for the data source " + Utf16ToUtf8(dsn) +
                                " (only for KelStandSqlServer, KelStandOracle and KelStandTeradata)");
}

namespace {

// The template of the form, checked to be there: a copy of a missing one
// would fail with PostgreSQL's words, which do not say what to do.
std::wstring ExistingTemplate(const std::wstring& dsn)
{
    const std::wstring name = CreatedRepositoryTemplate(dsn);
    const StandInfo& s = Stand();
    OdbcConnection admin(kPostgresDsn, s.user, s.password);
    if (!admin.Scalar(L"SELECT datname FROM pg_database WHERE datname = '" + name + L"'"))
        throw std::runtime_error("the stand has no created repository " + Utf16ToUtf8(name) +
                                 ": the test needs the fixture KelStandRepositories (FIXTURES KelStandRepositories "
                                 "in its kel_add_test), which makes it");
    return name;
}

}  // namespace

CreatedRepository::CreatedRepository(const std::wstring& dsn) : StandDatabase(ExistingTemplate(dsn)) {}

FreshRepository::FreshRepository() : StandDatabase(L"kel_stand_template") {}

EmptyDatabase::EmptyDatabase() : StandDatabase(L"kel_stand_empty_template") {}

std::vector<std::wstring> SqlServerSessionDependence()
{
    const StandInfo& s = Stand();
    OdbcConnection db(kSqlServerDsn, s.user, s.password);
    std::vector<std::wstring> lines;
    for (const Row& row : db.Query(L"SELECT rule || ': ' || detail FROM public.kel_stand_session_dependence"))
        lines.push_back(row.at(0).value_or(L""));
    return lines;
}

}  // namespace Orvalin::Stand
