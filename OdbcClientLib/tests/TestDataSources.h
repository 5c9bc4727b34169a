#pragma once
// Test-local ODBC configuration: an odbcinst.ini and odbc.ini in a fresh
// temporary folder, and ODBCSYSINI/ODBCINI pointing unixODBC at them, so
// tests never see (or change) the machine's data sources. Must be set up
// before the first ODBC call of the process.
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Orvalin::Testing {

struct TestDataSources {
    static constexpr const char* SqliteDsn = "KelSqlite";
    static constexpr const char* SqliteOtherDsn = "KelSqliteOther";
    static constexpr const char* UnreachablePostgresDsn = "KelPostgresDown";
    static constexpr const char* SqliteDriver = "SQLite3 ODBC Driver";
    static constexpr const char* PostgresDriver = "PostgreSQL Unicode";
    // System data sources of the in-process tests, named outside ASCII (one
    // beyond the Basic Multilingual Plane), with a driver named outside ASCII;
    // all of them reach kel.db.
    static constexpr const char* LakeDsn = "lake_\u03a9";
    static constexpr const char* ClefDsn = "clef_\U0001d11e";
    static constexpr const char* LakeDriver = "SQLite3 \u00e9t\u00e9 \u03a9";

    std::filesystem::path folder;
    std::filesystem::path database;

    // Writes the two files into `folder` (created when missing).
    static void Write(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "odbcinst.ini") << "[" << SqliteDriver << "]\n"
                                               << "Description=SQLite3 ODBC driver\n"
                                               << "Driver=" KEL_SQLITE_ODBC_DRIVER "\n"
                                               << "[" << PostgresDriver << "]\n"
                                               << "Description=PostgreSQL ODBC driver (Unicode)\n"
                                               << "Driver=" KEL_POSTGRES_ODBC_DRIVER "\n";
        std::ofstream(folder / "user-odbc.ini") << "[" << SqliteDsn << "]\n"
                                                << "Driver=" << SqliteDriver << "\n"
                                                << "Database=" << (folder / "kel.db").string() << "\n"
                                                << "[" << SqliteOtherDsn << "]\n"
                                                << "Driver=" << SqliteDriver << "\n"
                                                << "Database=" << (folder / "other.db").string()
                                                << "\n"
                                                // Nothing listens on port 1: connecting fails inside the driver.
                                                << "[" << UnreachablePostgresDsn << "]\n"
                                                << "Driver=" << PostgresDriver << "\n"
                                                << "Servername=127.0.0.1\nPort=1\nDatabase=kel\n";
        // No system data sources: only the user file above is listed.
        std::ofstream(folder / "odbc.ini");
    }

    // Adds the data sources and the driver named outside ASCII, written as
    // UTF-8 the way an editor or odbcinst writes them.
    static void WriteNamesOutsideAscii(const std::filesystem::path& folder)
    {
        std::ofstream(folder / "odbcinst.ini", std::ios::app)
            << "[" << LakeDriver << "]\n"
            << "Description=SQLite3 ODBC driver under a name outside ASCII\n"
            << "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
        std::ofstream(folder / "odbc.ini") << "[" << LakeDsn << "]\n"
                                           << "Driver=" << LakeDriver << "\n"
                                           << "Database=" << (folder / "kel.db").string() << "\n"
                                           << "[" << ClefDsn << "]\n"
                                           << "Driver=" << SqliteDriver << "\n"
                                           << "Database=" << (folder / "kel.db").string() << "\n";
    }

    static const TestDataSources& Get()
    {
        static const TestDataSources sources = [] {
            TestDataSources s;
            std::string pattern = (std::filesystem::temp_directory_path() / "kel-odbc-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr)
                std::abort();
            s.folder = pattern;
            s.database = s.folder / "kel.db";
            Write(s.folder);
            WriteNamesOutsideAscii(s.folder);
            setenv("ODBCSYSINI", s.folder.c_str(), 1);
            setenv("ODBCINI", (s.folder / "user-odbc.ini").c_str(), 1);
            return s;
        }();
        return sources;
    }
};

}  // namespace Orvalin::Testing
