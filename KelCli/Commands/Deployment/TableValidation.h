#pragma once
// How a table differs in its target from the table its create DDL builds:
// the description of a table as its target holds it (three fetchers), the
// temporary table built from the create DDL, the display of each change and
// the Alter DDL the template engine writes for them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/TargetSql.h"
#include "MetaAccess/VqlRecords.h"
#include "MetadataModelLib/TableComparison.h"
#include "MetadataModelLib/TableInformation.h"

namespace Orvalin {

namespace Rdbms {
class IStatement;
}
namespace TargetAccess {
class TargetOperations;
}
class CVqlMetaCom;

// Runs a statement for the target on a fetcher's statement, as every
// statement for a target runs (TargetAccess::ExecuteText); a failure throws.
using TargetStatementRun = std::function<void(const TargetSql& sql)>;

// One source of a table's description on its target connection.
class ITableInformationFetcher {
public:
    virtual ~ITableInformationFetcher() = default;
    virtual bool IsAvailable() = 0;
    // Empty when the table does not exist.
    virtual std::optional<TableInformation> FetchTableInformation() = 0;
};

// Two statements of the connection's own: the table (one row: catalog,
// schema, name, then property triples), then its columns (catalog, schema,
// name, position, column name, data type, then triples).
class SqlQueryTableInformationFetcher : public ITableInformationFetcher {
public:
    SqlQueryTableInformationFetcher(std::shared_ptr<Rdbms::IStatement> statement, TargetStatementRun run,
                                    TargetSql tableInformationSql, TargetSql columnInformationSql);
    bool IsAvailable() override { return true; }
    std::optional<TableInformation> FetchTableInformation() override;

private:
    std::shared_ptr<Rdbms::IStatement> m_statement;
    TargetStatementRun m_run;
    TargetSql m_tableSql;
    TargetSql m_columnSql;
};

// information_schema.tables and .columns; available where they can be read.
class InformationSchemaTableInformationFetcher : public ITableInformationFetcher {
public:
    // The object's names go into the statements as the target's catalogue
    // holds them.
    InformationSchemaTableInformationFetcher(std::shared_ptr<Rdbms::IStatement> statement, TargetStatementRun run,
                                             const structVqlObject& object);
    bool IsAvailable() override;
    std::optional<TableInformation> FetchTableInformation() override;

private:
    std::shared_ptr<Rdbms::IStatement> m_statement;
    TargetStatementRun m_run;
    TargetSql m_tableSql;
    TargetSql m_columnSql;
};

// The ODBC catalog functions SQLTables and SQLColumns.
class OdbcTableInformationFetcher : public ITableInformationFetcher {
public:
    OdbcTableInformationFetcher(std::shared_ptr<Rdbms::IStatement> statement, CString catalog, CString schema,
                                CString table);
    bool IsAvailable() override { return true; }
    std::optional<TableInformation> FetchTableInformation() override;

private:
    std::shared_ptr<Rdbms::IStatement> m_statement;
    CString m_catalog;
    CString m_schema;
    CString m_table;
};

// The table as its target holds it, read on a pooled connection: through
// the connection's table/column information SQL block when it has one, else
// information_schema, else the ODBC catalog. Empty when it does not exist.
std::optional<TableInformation> FetchTableInformation(const structVqlObject& object,
                                                      TargetAccess::TargetOperations& operations);

// Answer of the callback for a statement that does not name the table.
enum class SuspectDdlAction { Proceed = 0, Abort = 1 };

// A temporary copy of a table in its target; dropped (existence checked,
// failure ignored) when it goes.
class TemporaryTable {
public:
    TemporaryTable(TargetAccess::TargetOperations* operations, structVqlObject object);
    ~TemporaryTable();
    TemporaryTable(TemporaryTable&& other) noexcept;
    TemporaryTable(const TemporaryTable&) = delete;
    TemporaryTable& operator=(const TemporaryTable&) = delete;
    TemporaryTable& operator=(TemporaryTable&&) = delete;

    const structVqlObject& Object() const { return m_object; }

private:
    TargetAccess::TargetOperations* m_operations;
    structVqlObject m_object;
};

// "vq_tmp_" + the object's short name.
CString TemporaryTablePrefix(const structVqlObject& object);

// Builds the object's table under the first free name of vq_tmp_<short
// name>1 to 9 from its create DDL, statement by statement on the object's
// connection; a statement that does not name the table goes to suspectDdl.
TemporaryTable FetchTableInformationViaTemporaryTable(
    const structVqlObject& object, TargetAccess::TargetOperations& operations,
    const std::function<SuspectDdlAction(const CString&)>& suspectDdl);

// The comparison of the table built from its create DDL with the table in
// the target; notify receives (object name, note) pairs.
TableInformationCompareResult ValidateTable(const structVqlObject& object, TargetAccess::TargetOperations& operations,
                                            bool allowNoncompliantDdl,
                                            const std::function<void(const std::vector<CString>&)>& notify);

// The object's "Table Alter DDL" template evaluated by the template engine
// over the comparison; throws std::runtime_error.
TargetSql GenerateAlterDdl(CVqlMetaCom& meta, TargetAccess::TargetOperations& operations, const CString& objectName,
                           std::int32_t objectKey, int objectType, const TableInformationCompareResult& comparison);

// The display of one change.
struct TableDifferenceDescription {
    CString qualifiedName;
    CString description;
    CString columnName;
    std::int32_t changeCode = 0;
};

// The text and change code of a change.
std::pair<CString, std::int32_t> DescribeChange(const TableChange& change, const structVqlObject& object);
// The change against the object and its columns (names as the list writes
// them).
TableDifferenceDescription DescribeTableDifference(const structVqlObject& object, const structVqlColumns& columns,
                                                   const TableChange& change);

}  // namespace Orvalin
