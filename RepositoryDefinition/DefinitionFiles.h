#pragma once
// The repository definition files the program ships for each RDBMS, written
// from the schema description and a few hand-written sources: the item files
// of tables, indexes, sequences, default rows and procedures, and the record
// files that say what a repository must hold, with the types, lengths and
// names as that RDBMS's data dictionary reports them, so that validating a
// fresh repository finds nothing to change.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "RepositoryDefinition/SchemaDescription.h"

namespace Orvalin::Schema {

// Db2 repositories are refused at connect time and get no files.
enum class Dialect { SqlServer, Oracle, Teradata };

inline constexpr Dialect AllDialects[] = {Dialect::SqlServer, Dialect::Oracle, Dialect::Teradata};

// ".vqs", ".vqt" or ".vtt".
std::string DialectExtension(Dialect dialect);

// The file of the supplied version, the same for every RDBMS.
inline constexpr const char* VersionFileName = "vql_version.vqt";

// One value of a default row: NULL, a number or a text.
using RowValue = std::variant<std::monostate, std::int64_t, std::string>;

struct DefaultRows {
    std::string table;
    std::vector<std::string> columns;
    std::vector<std::vector<RowValue>> rows;
    // The RDBMS whose repositories get these rows; empty for every one.
    std::vector<Dialect> dialects{};
};

struct AdminView {
    std::string name;
    // The SELECT of the view; "{table}" stands for a repository table's
    // name as the dialect writes it.
    std::string select;
};

struct RepositoryProcedureSource {
    std::string name;
    // The whole source text, as the database takes it.
    std::string text;
};

struct DefinitionSources {
    std::int32_t version = 0;
    std::vector<DefaultRows> defaultRows;
    std::vector<AdminView> adminViews;
    std::map<Dialect, std::vector<RepositoryProcedureSource>> procedures;
};

// Reads <folder>/version.txt, default_rows.json (a table's rows may name the
// RDBMS they are for: "dialects": ["sqlserver", "oracle", "teradata"]),
// admin_views.json and
// procedures/<sqlserver|oracle|teradata>/*.sql (the file's stem names the
// procedure). Throws std::runtime_error naming the file and the fault.
DefinitionSources ReadDefinitionSources(const std::filesystem::path& folder);

// The tables a dialect's files create. The "zt_" work tables belong to
// Teradata, where the program writes them and reads them through their
// access views; those views take the place of the tables of the same names.
// The other RDBMS have the plain tables only.
std::vector<SchemaTable> DialectTables(const std::vector<SchemaTable>& tables, Dialect dialect);

// File name (with extension) to content, for one dialect. Throws
// std::runtime_error for a table whose row does not fit the dialect, a
// default row that names a table or column the schema lacks, or a text
// wider than its column.
std::map<std::string, std::string> WriteDefinitionFiles(const std::vector<SchemaTable>& tables,
                                                        const DefinitionSources& sources, Dialect dialect);

// The version file's content.
std::string WriteVersionFile(const DefinitionSources& sources);

// Every file of every dialect and the version file.
std::map<std::string, std::string> WriteAllDefinitionFiles(const std::vector<SchemaTable>& tables,
                                                           const DefinitionSources& sources);

// The largest row the dialect stores, in bytes, as the generator counts it.
std::int64_t RowBytes(const SchemaTable& table, Dialect dialect);

// The width, in characters, that a text column holds its values to in the
// definition files: none for a column that is no text, or that the files of
// some RDBMS declare without a width (varchar(max), CLOB), since a value of
// any width written there is held.
std::optional<int> CheckedTextWidth(const SchemaTable& table, const SchemaColumn& column);

}  // namespace Orvalin::Schema
