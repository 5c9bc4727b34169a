#pragma once
// Target databases for tests of the target database operations (see
// README.md, "Target databases"): a throwaway PostgreSQL database on the
// stand's cluster under a data source of its own, a SQLite file data source,
// and the connection records that name them (or recorded data sources) in a
// repository of the stand.
#include <string>
#include <vector>

namespace Orvalin::Stand {

// A database of its own on the stand's cluster, reached through the plain
// PostgreSQL driver under a data source of its own (Dsn()), dropped when it
// goes. Unlike StandDatabase it leaves the stand data sources alone.
class PostgresTarget {
public:
    PostgresTarget();
    ~PostgresTarget();
    PostgresTarget(const PostgresTarget&) = delete;
    PostgresTarget& operator=(const PostgresTarget&) = delete;

    const std::wstring& Dsn() const { return m_dsn; }
    const std::wstring& Database() const { return m_database; }

private:
    std::wstring m_dsn;
    std::wstring m_database;
};

// A SQLite database file of the process's own, reached through the SQLite
// ODBC driver under a data source of its own; the file goes with it.
class SqliteTarget {
public:
    SqliteTarget();
    ~SqliteTarget();
    SqliteTarget(const SqliteTarget&) = delete;
    SqliteTarget& operator=(const SqliteTarget&) = delete;

    const std::wstring& Dsn() const { return m_dsn; }
    const std::string& Path() const { return m_path; }

private:
    std::wstring m_dsn;
    std::string m_path;
};

// One database connection of the repository (a row of vq_dbc_connect of
// type 'D'): its key, name, target database type and ODBC login, the ODBC
// architecture of its data source (32 or 64), its database and further
// attribute items ("Key" and value pairs, written as counted texts).
struct TargetConnection {
    int key = 0;
    std::wstring name;
    int databaseType = 0;
    std::wstring dsn;  // empty: no data source (NULL)
    std::wstring user;
    std::wstring password;
    int architecture = 64;
    std::wstring database;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    bool dataWarehouse = false;  // the "DataWarehouse" mark
};

// A connection of the key, name and database type to a data source that
// takes the stand's login (64-bit).
TargetConnection StandLoginConnection(int key, const std::wstring& name, int databaseType, const std::wstring& dsn);

// Writes the connections into the repository tables of a stand data source
// (schemaPrefix: the form's prefix, e.g. "dbo."), logins in plain form.
void AddTargetConnections(const std::wstring& repositoryDsn, const std::wstring& schemaPrefix,
                          const std::vector<TargetConnection>& connections);

}  // namespace Orvalin::Stand
