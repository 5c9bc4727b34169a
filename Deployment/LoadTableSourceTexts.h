#pragma once
// The two source texts of a database-link load table, built from the load
// table's source schema and table list and from its connection: the view
// table list (lt_view_table) and the FROM list (lt_from_table).
#include <string>

namespace Orvalin::Deployment {

// How the repository's RDBMS writes the FROM list: SQL Server and Db2
// qualify with the linked server (and SQL Server with the database) in
// brackets and keep delimited names whole; the others append "@" and the
// database link to each table.
enum class LoadTableSourceDialect { SqlServer, Db2, Other };

struct LoadTableSource {
    std::wstring SourceSchema;  // lt_source_schema
    std::wstring SourceTables;  // lt_source_table: pieces separated by ",", each a table and an optional alias
    std::wstring ViewName;      // lt_view_name: only whether it is empty counts
    std::wstring HostId;        // dc_host_id
    std::wstring DatabaseLink;  // dc_dblink_id
    std::wstring Database;      // dc_database_id
};

struct LoadTableSourceTexts {
    std::wstring ViewTable;
    std::wstring FromTable;

    bool operator==(const LoadTableSourceTexts&) const = default;
};

// Both texts as plain text; quotes are left as they are (the statement that
// stores them doubles them for its literals).
LoadTableSourceTexts BuildLoadTableSourceTexts(const LoadTableSource& source, LoadTableSourceDialect dialect);

}  // namespace Orvalin::Deployment
