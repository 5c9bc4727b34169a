#include "tests/stand/TargetDataSources.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

namespace Orvalin::Stand {
namespace {

std::atomic<int>& TargetCounter()
{
    static std::atomic<int> counter{0};
    return counter;
}

std::wstring SqlTextOrNull(const std::wstring& text)
{
    return text.empty() ? std::wstring(L"NULL") : QuoteSqlString(text);
}

}  // namespace

PostgresTarget::PostgresTarget()
{
    const StandInfo& stand = Stand();
    const int n = TargetCounter()++;
    m_database = L"kel_target" + std::to_wstring(::getpid()) + L"_" + std::to_wstring(n);
    m_dsn = L"KelTargetPostgres" + std::to_wstring(n);
    OdbcConnection admin(kPostgresDsn, stand.user, stand.password);
    admin.Execute(L"DROP DATABASE IF EXISTS " + m_database + L" WITH (FORCE)");
    admin.Execute(L"CREATE DATABASE " + m_database + L" TEMPLATE template0");
    ProcessOdbcIni::Instance().SetDataSource(Utf16ToUtf8(m_dsn), {{"Driver", "PostgreSQL Unicode"},
                                                                  {"Servername", "127.0.0.1"},
                                                                  {"Port", std::to_string(stand.port)},
                                                                  {"Database", Utf16ToUtf8(m_database)},
                                                                  {"SSLmode", "disable"}});
}

PostgresTarget::~PostgresTarget()
{
    try {
        const StandInfo& stand = Stand();
        OdbcConnection admin(kPostgresDsn, stand.user, stand.password);
        admin.Execute(L"DROP DATABASE IF EXISTS " + m_database + L" WITH (FORCE)");
    } catch (const std::exception&) {
        // The stand's cluster is thrown away at the end of the run anyway.
    }
}

SqliteTarget::SqliteTarget()
{
    ProcessOdbcIni& ini = ProcessOdbcIni::Instance();
    const int n = TargetCounter()++;
    m_dsn = L"KelTargetSqlite" + std::to_wstring(n);
    m_path = ini.Folder() + "/target-" + std::to_string(n) + ".db";
    std::filesystem::remove(m_path);
    ini.SetDataSource(Utf16ToUtf8(m_dsn), {{"Driver", "SQLite3"}, {"Database", m_path}});
}

SqliteTarget::~SqliteTarget()
{
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

TargetConnection StandLoginConnection(int key, const std::wstring& name, int databaseType, const std::wstring& dsn)
{
    TargetConnection connection;
    connection.key = key;
    connection.name = name;
    connection.databaseType = databaseType;
    connection.dsn = dsn;
    connection.user = Stand().user;
    connection.password = Stand().password;
    return connection;
}

void AddTargetConnections(const std::wstring& repositoryDsn, const std::wstring& schemaPrefix,
                          const std::vector<TargetConnection>& connections)
{
    const StandInfo& stand = Stand();
    OdbcConnection repository(repositoryDsn, stand.user, stand.password);
    for (const TargetConnection& c : connections) {
        std::wstring attributes;
        if (c.dataWarehouse)
            AppendFlagItem(attributes, L"DataWarehouse", true);
        AppendTextProperty(attributes, L"OdbcDsnArch~", std::to_wstring(c.architecture));
        for (const auto& [key, value] : c.attributes)
            AppendTextProperty(attributes, key, value);
        repository.Execute(L"INSERT INTO " + schemaPrefix +
                           L"vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind, dc_odbc_source, "
                           L"dc_extract_userid, dc_extract_pwd, dc_database_id, dc_attributes) VALUES (" +
                           std::to_wstring(c.key) + L", " + QuoteSqlString(c.name) + L", 'D', " +
                           std::to_wstring(c.databaseType) + L", " + SqlTextOrNull(c.dsn) + L", " +
                           SqlTextOrNull(c.user) + L", " + SqlTextOrNull(c.password) + L", " +
                           SqlTextOrNull(c.database) + L", " + SqlTextOrNull(attributes) + L")");
    }
}

}  // namespace Orvalin::Stand
