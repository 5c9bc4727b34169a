#pragma once
// The rules by which a validation compares a repository with its definition
// files, apart from the reading: how a column's type is written, when a
// column in the database satisfies its definition, which ALTER statements
// bring a table to its definition in each RDBMS, and when an index or a
// stored procedure is current.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "KelCli/Commands/Repository/DefinitionRecords.h"
#include "KelCli/Commands/Repository/ValidateState.h"

namespace Orvalin::KelCli {

// The column's type as the results and ALTER statements write it
// ("VARCHAR(20)", "numeric(10)", "integer" for an Oracle whole number).
std::wstring GetDataTypeText(const RepositoryColumn& column);

// Whether the column the data dictionary reports satisfies its definition.
bool ColumnsMatch(const RepositoryColumn& dictionary, const RepositoryColumn& definition);

// Records a column under a table; a column already there (any case) gets
// the new text.
void AddColumnResult(ColumnResults& results, const std::wstring& table, const std::wstring& column,
                     const std::wstring& text);

// A data dictionary's type trimmed and upper-cased; on Teradata its type
// code turned into the type's name ("Unknown" for a code without one).
std::wstring NormaliseDataDictionaryType(std::wstring_view type, bool teradata);

// The administration and reporting views ("vq_admin_v_", "vq_rep_v_").
bool IsAdminViewName(std::wstring_view name);

// Whether the source a database holds is the file's, blanks, line breaks,
// letter case and closing slashes aside.
bool SameProcedureSource(const std::wstring& stored, const std::wstring& file);

// Whether the repository holds the file's index as the file describes it;
// on SQL Server only the name and the columns count.
bool IndexIsCurrent(const RepositoryIndex& file, const std::vector<RepositoryIndex>& repository, bool sqlServer);

// What the ALTER statements depend on besides the differences.
struct AlterContext {
    std::int32_t rdbmsType = 0;
    // The schema qualifier of Teradata and Db2 statements.
    std::wstring qualifier;
    // The metadata version the repository records for itself.
    std::int32_t repositoryVersion = 0;
    std::function<void(const std::wstring&)> progress;
};

// Turns the state's three column maps into the ALTER statements of the
// RDBMS, lists the administration views to drop and (Teradata) the tables
// to copy, and decides the cube fix.
void GenerateAlterStatements(const RepositoryTables& definitions, ValidateState& state, const AlterContext& context);

}  // namespace Orvalin::KelCli
