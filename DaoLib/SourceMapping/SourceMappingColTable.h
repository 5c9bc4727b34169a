#pragma once
// Source-mapping columns, vq_source_mapping_col: one row per pair of a source
// mapping and a column of the mapping's parent object, with the column's
// source table and column, transformation, join settings, attributes and
// documentation. Keys are never made here: mapping keys come from the
// headers (vq_source_mapping_tab), column keys from the object column tables.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"

namespace Orvalin::Rdbms {
class IRepositorySettings;
class IStatement;
}  // namespace Orvalin::Rdbms

namespace Orvalin::Dao {

// The 25 value columns of a new row, smc_src_table to smc_doc_16, each
// written as a quoted text (an empty one as '').
struct SourceMappingColumnValues {
    std::wstring srcTable;
    std::wstring srcColumn;
    std::wstring transformType;
    std::wstring transformModel;
    std::wstring transformCode;
    std::wstring joinFlag;
    std::wstring srcStrategy;
    std::wstring preJoinSource;
    std::wstring attributes;
    SourceMappingDocs docs;
};

class ISourceMappingColTable {
public:
    // The value columns an update writes: a member that holds a value (an
    // empty text too) is written, an empty member leaves its column alone.
    struct ColumnsToUpdate {
        std::optional<std::wstring> smc_src_table;
        std::optional<std::wstring> smc_src_column;
        std::optional<std::wstring> smc_transform_type;
        std::optional<std::wstring> smc_transform_model;
        std::optional<std::wstring> smc_transform_code;
        std::optional<std::wstring> smc_join_flag;
        std::optional<std::wstring> smc_src_strategy;
        std::optional<std::wstring> smc_pre_join_source;
        std::optional<std::wstring> smc_attributes;
        std::optional<std::wstring> smc_doc_1;
        std::optional<std::wstring> smc_doc_2;
        std::optional<std::wstring> smc_doc_3;
        std::optional<std::wstring> smc_doc_4;
        std::optional<std::wstring> smc_doc_5;
        std::optional<std::wstring> smc_doc_6;
        std::optional<std::wstring> smc_doc_7;
        std::optional<std::wstring> smc_doc_8;
        std::optional<std::wstring> smc_doc_9;
        std::optional<std::wstring> smc_doc_10;
        std::optional<std::wstring> smc_doc_11;
        std::optional<std::wstring> smc_doc_12;
        std::optional<std::wstring> smc_doc_13;
        std::optional<std::wstring> smc_doc_14;
        std::optional<std::wstring> smc_doc_15;
        std::optional<std::wstring> smc_doc_16;
    };

    virtual ~ISourceMappingColTable() = default;

    // Each change answers false when the database reports that it touched no
    // row.
    virtual bool InsertColumn(std::int32_t sourceMappingKey, std::int32_t parentColKey,
                              const SourceMappingColumnValues& values) = 0;
    // A row of empty texts for every column of the object.
    virtual bool InsertEmptyColumnsForObject(std::int32_t objectType, std::int32_t objectKey,
                                             std::int32_t sourceMappingKey) = 0;
    // The column in every mapping of the object, only its keys set.
    virtual bool InsertColumnForAllMappings(std::int32_t objectKey, std::int32_t colKey) = 0;
    // In every mapping of the object, a copy of the row of one column for another.
    virtual bool CopyColumnMappings(std::int32_t fromColKey, std::int32_t toColKey, std::int32_t objectKey) = 0;
    // The rows of one mapping into another, each moved to the column of the
    // new object that bears its old column's name; a column without a
    // namesake is left out. Nothing says how many rows were copied.
    virtual void CopyColumnsByName(std::int32_t fromObjectType, std::int32_t toObjectType, std::int32_t toObjectKey,
                                   std::int32_t toSourceMappingKey, std::int32_t fromSourceMappingKey) = 0;
    // The same from a version of the old mapping and of the old object's columns.
    virtual void CopyColumnsByNameFromVersion(std::int32_t fromObjectType, std::int32_t toObjectType,
                                              std::int32_t toObjectKey, std::int32_t toSourceMappingKey,
                                              std::int32_t fromSourceMappingKey, std::int32_t versionNo) = 0;

    virtual std::shared_ptr<IRowSet<SourceMappingColTableRow>> GetBySourceMapping(std::int32_t sourceMappingKey) = 0;
    virtual std::shared_ptr<IRowSet<SourceMappingColTableRow>> GetBySourceMappingAndColumn(
        std::int32_t sourceMappingKey, std::int32_t parentColKey) = 0;
    // Rows whose mapping has no header.
    virtual std::shared_ptr<IRowSet<SourceMappingColTableRow>> GetOrphansWithoutHeader() = 0;
    // Rows whose parent object and column are no column of the given column
    // tables (column prefix -> table name without the schema prefix, taken in
    // the order of the prefixes). An empty map is refused before anything is
    // sent.
    virtual std::shared_ptr<IRowSet<SourceMappingColTableRow>> GetOrphansWithoutParentColumn(
        const std::map<std::wstring, std::wstring>& columnTables) = 0;

    // With no member set nothing is sent, and the answer is true.
    virtual bool UpdateColumns(std::int32_t sourceMappingKey, std::int32_t parentColKey,
                               const ColumnsToUpdate& columns) = 0;
    // The mapping's existing rows refreshed from the current definitions of
    // the parent object's columns; the documentation stays. The source
    // strategy comes along only for a joined column without "MANUAL_JOIN;"
    // whose pre-join source is empty or the object's own table.
    virtual bool MergeFromObjectColumns(std::int32_t objectType, std::int32_t objectKey,
                                        std::int32_t sourceMappingKey) = 0;
    // The source table of the mapping's rows that have none.
    virtual bool SetSourceTableWhereEmpty(std::int32_t sourceMappingKey, const std::wstring& tableName) = 0;
    virtual bool SetSourceTable(std::int32_t sourceMappingKey, const std::wstring& tableName) = 0;
    // The rows whose source table is the old name, in any letter case.
    virtual bool RenameSourceTable(std::int32_t sourceMappingKey, const std::wstring& oldName,
                                   const std::wstring& newName) = 0;
    // No keys: nothing is sent, and the answer is false.
    virtual bool SetSourceTableForColumns(std::int32_t sourceMappingKey, const std::vector<std::int32_t>& parentColKeys,
                                          const std::wstring& tableName) = 0;

    virtual bool DeleteBySourceMapping(std::int32_t sourceMappingKey) = 0;
    // The rows of the column in every mapping of the object.
    virtual bool DeleteByParentColumn(std::int32_t parentColKey, std::int32_t objectKey) = 0;
    virtual bool DeleteBySourceMappingAndColumn(std::int32_t sourceMappingKey, std::int32_t parentColKey) = 0;
};

// Every operation is written once; the search for "MANUAL_JOIN;" in a merge
// and the length of a text are where the RDBMS classes part.
class SourceMappingColTable : public ISourceMappingColTable {
public:
    SourceMappingColTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    // As InsertColumn, the parent column key given as SQL written as it is (a
    // decimal key, or a parenthesised query that answers one).
    bool InsertColumnWithKeyExpression(std::int32_t sourceMappingKey, const std::wstring& parentColKeyExpression,
                                       const SourceMappingColumnValues& values);

    bool InsertColumn(std::int32_t sourceMappingKey, std::int32_t parentColKey,
                      const SourceMappingColumnValues& values) override;
    bool InsertEmptyColumnsForObject(std::int32_t objectType, std::int32_t objectKey,
                                     std::int32_t sourceMappingKey) override;
    bool InsertColumnForAllMappings(std::int32_t objectKey, std::int32_t colKey) override;
    bool CopyColumnMappings(std::int32_t fromColKey, std::int32_t toColKey, std::int32_t objectKey) override;
    void CopyColumnsByName(std::int32_t fromObjectType, std::int32_t toObjectType, std::int32_t toObjectKey,
                           std::int32_t toSourceMappingKey, std::int32_t fromSourceMappingKey) override;
    void CopyColumnsByNameFromVersion(std::int32_t fromObjectType, std::int32_t toObjectType, std::int32_t toObjectKey,
                                      std::int32_t toSourceMappingKey, std::int32_t fromSourceMappingKey,
                                      std::int32_t versionNo) override;

    std::shared_ptr<IRowSet<SourceMappingColTableRow>> GetBySourceMapping(std::int32_t sourceMappingKey) override;
    std::shared_ptr<IRowSet<SourceMappingColTableRow>> GetBySourceMappingAndColumn(std::int32_t sourceMappingKey,
                                                                                   std::int32_t parentColKey) override;
    std::shared_ptr<IRowSet<SourceMappingColTableRow>> GetOrphansWithoutHeader() override;
    std::shared_ptr<IRowSet<SourceMappingColTableRow>> GetOrphansWithoutParentColumn(
        const std::map<std::wstring, std::wstring>& columnTables) override;

    bool UpdateColumns(std::int32_t sourceMappingKey, std::int32_t parentColKey,
                       const ColumnsToUpdate& columns) override;
    bool MergeFromObjectColumns(std::int32_t objectType, std::int32_t objectKey,
                                std::int32_t sourceMappingKey) override;
    bool SetSourceTableWhereEmpty(std::int32_t sourceMappingKey, const std::wstring& tableName) override;
    bool SetSourceTable(std::int32_t sourceMappingKey, const std::wstring& tableName) override;
    bool RenameSourceTable(std::int32_t sourceMappingKey, const std::wstring& oldName,
                           const std::wstring& newName) override;
    bool SetSourceTableForColumns(std::int32_t sourceMappingKey, const std::vector<std::int32_t>& parentColKeys,
                                  const std::wstring& tableName) override;

    bool DeleteBySourceMapping(std::int32_t sourceMappingKey) override;
    bool DeleteByParentColumn(std::int32_t parentColKey, std::int32_t objectKey) override;
    bool DeleteBySourceMappingAndColumn(std::int32_t sourceMappingKey, std::int32_t parentColKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    // "INSERT INTO <prefix>vq_source_mapping_col (<all 27 columns>) ".
    std::wstring InsertHead() const;
    // The copy by column name, from the live tables or from a version.
    void CopyByName(std::int32_t fromObjectType, std::int32_t toObjectType, std::int32_t toObjectKey,
                    std::int32_t toSourceMappingKey, std::int32_t fromSourceMappingKey,
                    std::optional<std::int32_t> versionNo);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using SourceMappingColTableSqlServer = RdbmsClass<SourceMappingColTable, DaoClassVariant::SqlServer>;
using SourceMappingColTableDb2 = RdbmsClass<SourceMappingColTable, DaoClassVariant::Db2>;
using SourceMappingColTableTeradata = RdbmsClass<SourceMappingColTable, DaoClassVariant::Teradata>;
using SourceMappingColTableOracle = RdbmsClass<SourceMappingColTable, DaoClassVariant::Oracle>;

// The position of "MANUAL_JOIN;" (a column's manual-join flag) in a text
// written as SQL, 0 when it is absent: LOCATE on Db2, INSTR on Oracle,
// CHARINDEX on SQL Server, POSITION ... IN on Teradata.
std::wstring ManualJoinPosition(DaoClassVariant variant, const std::wstring& text);

// "  CASE WHEN <c>_join_flag = 'Y'   AND ...": the opening of the CASE that
// gives a column's source strategy where it is a join column of the
// object's own table: the join flag "Y", no manual-join flag in its
// attributes, a pre-join source that is empty, NULL or the table name
// column given. <c> is the prefix of the columns tested.
std::wstring JoinColumnStrategyCase(DaoClassVariant variant, const std::wstring& columnPrefix,
                                    const std::wstring& tableNameColumn);

// The class of the settings' RDBMS; std::runtime_error "Unsupported metadata
// repository type" for any other type.
std::unique_ptr<SourceMappingColTable> CreateSourceMappingColTable(const Rdbms::IRepositorySettings& settings,
                                                                   std::shared_ptr<Rdbms::IStatement> statement);

}  // namespace Orvalin::Dao
