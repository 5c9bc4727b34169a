#pragma once
// Access to the repository test stand from tests (see README.md).
#include <map>
#include <string>
#include <vector>

namespace Orvalin::Stand {

// Data sources of the stand. Each reaches the stand database through the
// stand driver, which reports the DBMS name of the RDBMS it stands in for.
inline constexpr const wchar_t* kSqlServerDsn = L"KelStandSqlServer";  // "Microsoft SQL Server", schema dbo
inline constexpr const wchar_t* kOracleDsn = L"KelStandOracle";        // "Oracle", schema = user name
inline constexpr const wchar_t* kTeradataDsn = L"KelStandTeradata";    // "Teradata", schema = database name
inline constexpr const wchar_t* kDb2Dsn = L"KelStandDb2";              // "DB2/LINUXX8664" (refused at connect)
inline constexpr const wchar_t* kUnknownDsn = L"KelStandUnknown";      // a DBMS name no RDBMS test matches
inline constexpr const wchar_t* kPostgresDsn = L"KelStandPostgres";    // the plain PostgreSQL driver

struct StandInfo {
    std::string folder;  // <build>/stand
    int port = 0;
    std::wstring user;  // login of every stand data source; also the Oracle schema
    std::wstring password;
    std::wstring database;          // PostgreSQL database the data sources reach
    std::wstring teradataDatabase;  // database name to give a Teradata connect (its schema)
};

// The running stand. The first call points this process's ODBC settings
// (ODBCSYSINI, ODBCINI, inherited by child processes) at the stand data
// sources. Throws std::runtime_error when the stand is not running.
const StandInfo& Stand();

// A database of its own for one test, made from one of the stand's templates
// in well under a second and dropped when it goes. While it lives the stand
// data sources of this process reach it instead of the shared one, so tests
// running in parallel do not see each other's rows.
class StandDatabase {
public:
    ~StandDatabase();
    StandDatabase(const StandDatabase&) = delete;
    StandDatabase& operator=(const StandDatabase&) = delete;
    const std::wstring& Database() const { return m_database; }

protected:
    explicit StandDatabase(const std::wstring& templateDatabase);

private:
    std::wstring m_database;
    // A database made while another lives points the data sources back at
    // that one when it goes.
    std::wstring m_previous;
};

// A copy of the stand's repository database: every schema and repository
// table, no rows.
class FreshRepository : public StandDatabase {
public:
    FreshRepository();
};

// A database without a repository: the compatibility objects, the schemas of
// the three RDBMS forms (dbo, the user's, kelrepo) and the tablespace USERS,
// but no repository table. For creating a repository as the program does.
class EmptyDatabase : public StandDatabase {
public:
    EmptyDatabase();
};

// A copy of the repository that the real program's `repository create`
// made once for the run in the form of the stand data source `dsn`
// (kSqlServerDsn, kOracleDsn or kTeradataDsn): its tables, rows, views,
// sequences and recorded procedures, in that form's schema (the other forms'
// schemas are empty, as after a create in an EmptyDatabase). Made from a
// template in well under a second, where running the program's create takes
// many. The test program's tests need the fixture KelStandRepositories
// (tests/stand/CMakeLists.txt), which makes the templates; throws
// std::runtime_error naming it when the template is missing.
class CreatedRepository : public StandDatabase {
public:
    explicit CreatedRepository(const std::wstring& dsn);
};

// The database the fixture KelStandRepositories makes for the form of the
// stand data source `dsn` (tests/stand/stand-repository.sh names it alike).
std::wstring CreatedRepositoryTemplate(const std::wstring& dsn);

// What the SQL Server sessions sent to the database the stand data sources
// reach that depends on the session (README.md, "SQL Server's rules"): one
// "<rule>: <detail>" line each. Empty when the program's
// SQL reads the same for every login and in every request.
std::vector<std::wstring> SqlServerSessionDependence();

// This process's ODBC configuration: the stand drivers and the data source
// sections that the stand and RecordedSql add. Every change writes new files
// and points ODBCSYSINI and ODBCINI at them.
class ProcessOdbcIni {
public:
    using Section = std::map<std::string, std::string>;
    static ProcessOdbcIni& Instance();
    ~ProcessOdbcIni();
    void SetDataSource(const std::string& name, const Section& settings);
    std::string Folder() const { return m_folder; }

private:
    ProcessOdbcIni();
    void Write();
    std::string m_folder;
    std::map<std::string, Section> m_sources;
    int m_version = 0;
};

// Reads an ini file into sections (used for the stand's odbc.ini).
std::map<std::string, ProcessOdbcIni::Section> ReadIniFile(const std::string& path);

}  // namespace Orvalin::Stand
