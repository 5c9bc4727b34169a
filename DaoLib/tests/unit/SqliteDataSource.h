#pragma once
// A real ODBC data source for unit tests: the SQLite ODBC driver behind the
// real unixODBC driver manager, configured in a private folder (never the
// machine's ODBC files). Set up once per test program, before the first
// connect.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Orvalin::Dao::Testing {

struct PrivateFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("daolib-odbc-" + std::to_string(::getpid()));
    PrivateFolder() { std::filesystem::create_directories(path); }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::wstring& SqliteDsn()
{
    static PrivateFolder privateFolder;
    static const std::wstring dsn = [] {
        const auto& folder = privateFolder.path;
        std::ofstream(folder / "odbcinst.ini") << "[SQLite3]\nDriver=" KEL_SQLITE_ODBC_DRIVER "\n";
        std::ofstream(folder / "odbc.ini")
            << "[DaoLibSqlite]\nDriver=SQLite3\nDatabase=" << (folder / "test.db").string() << "\n";
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
        return std::wstring(L"DaoLibSqlite");
    }();
    return dsn;
}

}  // namespace Orvalin::Dao::Testing
