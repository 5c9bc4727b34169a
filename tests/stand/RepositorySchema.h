#pragma once
// The stand's repository schema: the tables of the repository schema
// description (RepositoryDefinition/SchemaDescription.h), made in PostgreSQL.
#include <string>
#include <vector>

#include "RepositoryDefinition/SchemaDescription.h"

namespace Orvalin::Stand {

using Schema::ParseSchemaTable;
using Schema::ReadSchemaFolder;
using Schema::SchemaColumn;
using Schema::SchemaTable;

// The schema of the SQL Server form (and of Db2's, which shares it).
inline const std::string SqlServerSchema = "dbo";

// PostgreSQL statements that create the tables (with their sequences,
// secondary indexes and identity triggers) in each of the schemas, which they create first.
std::string SchemaSql(const std::vector<SchemaTable>& tables, const std::vector<std::string>& schemas);

}  // namespace Orvalin::Stand
