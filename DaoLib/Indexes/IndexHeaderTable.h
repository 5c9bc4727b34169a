#pragma once
// Index definitions: vq_index_header, one row per index that the repository
// defines on an object. The RDBMS only changes the time expressions of the
// inserts that stamp a new index with the database's current time.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"

namespace Orvalin::Dao {

// Every column of an index definition, in the table's column order: the values
// of the full insert and of the updates. The three times are always written
// as given, so the full forms cannot store NULL in them.
struct IndexHeaderColumnValues {
    std::int32_t ih_obj_key = 0;
    std::int32_t ih_index_key = 0;
    std::wstring ih_index_name;
    std::wstring ih_table;
    std::wstring ih_schema;
    std::wstring ih_description;
    std::wstring ih_index_type;
    std::wstring ih_partition_type;
    std::wstring ih_key_type;
    std::wstring ih_foreign_flag;
    std::wstring ih_pre_drop_flag;
    std::wstring ih_unique;
    std::wstring ih_rebuild_freq;
    std::wstring ih_active;
    SQL_TIMESTAMP_STRUCT ih_rebuilt{};
    SQL_TIMESTAMP_STRUCT ih_created{};
    SQL_TIMESTAMP_STRUCT ih_updated{};
    std::wstring ih_tablespace;
    std::int32_t ih_initial_kb = 0;
    std::int32_t ih_next_kb = 0;
    std::int32_t ih_min_extents = 0;
    std::int32_t ih_max_extents = 0;
    std::int32_t ih_pct_increase = 0;
    std::wstring ih_status;
    std::int32_t ih_column_count = 0;
    std::int32_t ih_parallel = 0;
    std::wstring ih_doc_1;
    std::wstring ih_doc_2;
    std::wstring ih_doc_3;
    std::wstring ih_attributes;
    std::int32_t ih_pct_free = 0;
    std::wstring ih_buffer_pool_ind;
    std::wstring ih_clustered_ind;
    std::wstring ih_index_options;
    std::wstring ih_index_partition;
    std::wstring ih_index_order_by;
    std::wstring ih_where;
    std::int32_t ih_pct_free2 = 0;
    std::int32_t ih_min_pct_used = 0;
};

// Keys are supplied by the callers: no operation allocates one. Names, key
// types and index types match in any letter case. The bool results are false
// when no row matched. A row set reads through the object's statement and is
// released before the next operation on the same object.
class IIndexHeaderTable {
public:
    virtual ~IIndexHeaderTable() = default;
    // "Table Index", index type "C", an empty key type; created now.
    virtual bool InsertTableIndex(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                  const std::wstring& tableName) = 0;
    virtual bool Insert(const IndexHeaderColumnValues& values) = 0;
    // "Primary Index", index and key type "P"; created now.
    virtual bool InsertPrimaryIndex(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                    const std::wstring& tableName) = 0;
    // Created now; every other column takes the table's default.
    virtual bool InsertNameAndTable(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                    const std::wstring& tableName) = 0;
    virtual std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectAll() = 0;
    // Every index of the object, or those of the given index type.
    virtual std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectByObjKey(std::int32_t objectKey,
                                                                         std::optional<wchar_t> indexType) = 0;
    virtual std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectByIndexKey(std::int32_t indexKey) = 0;
    virtual std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectByIndexName(const std::wstring& indexName) = 0;
    virtual std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectByKeyType(const std::wstring& keyType) = 0;
    // The indexes whose tablespace, schema or SQL fragments use the parameter:
    // $P<name>$, or the name together with the word "parameter". The name's
    // _ and % act as LIKE wildcards; letter case follows the collation.
    virtual std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectUsingParameter(const std::wstring& parameterName) = 0;
    // The full updates write every column but ih_obj_key and the condition's
    // own column; values.ih_obj_key is never written. UpdateByObjKey gives
    // every index of the object the same values, ih_index_key included.
    virtual bool UpdateByObjKey(std::int32_t objectKey, const IndexHeaderColumnValues& values) = 0;
    virtual bool UpdateByIndexKey(std::int32_t indexKey, const IndexHeaderColumnValues& values) = 0;
    // The definition: every column but the keys, the table name, the times,
    // ih_status, the documentation texts and ih_attributes.
    virtual bool UpdateDefinitionByIndexKey(std::int32_t indexKey, const IndexHeaderColumnValues& values) = 0;
    virtual bool UpdateByIndexName(const std::wstring& indexName, const IndexHeaderColumnValues& values) = 0;
    virtual bool UpdateByKeyType(const std::wstring& keyType, const IndexHeaderColumnValues& values) = 0;
    virtual bool UpdateNameFlagsAndOptions(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                           const std::wstring& uniqueFlag, const std::wstring& activeFlag,
                                           const std::wstring& clusteredIndicator, const std::wstring& indexOptions,
                                           std::int32_t columnCount) = 0;
    virtual bool UpdateNameAndFlags(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                    const std::wstring& uniqueFlag, const std::wstring& activeFlag,
                                    std::int32_t columnCount) = 0;
    // The columns of UpdateDefinitionByIndexKey, every value quoted.
    virtual bool UpdateDefinition(const IndexHeaderColumnValues& values, std::int32_t indexKey) = 0;
    virtual bool DeleteByObjKey(std::int32_t objectKey) = 0;
    virtual bool DeleteByIndexKey(std::int32_t indexKey) = 0;
    virtual bool DeleteByIndexName(const std::wstring& indexName) = 0;
    virtual bool DeleteByKeyType(const std::wstring& keyType) = 0;
    virtual bool DeleteByObjKeyAndIndexKey(std::int32_t objectKey, std::int32_t indexKey) = 0;
};

class IndexHeaderTable : public IIndexHeaderTable {
public:
    IndexHeaderTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    bool InsertTableIndex(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                          const std::wstring& tableName) override;
    bool Insert(const IndexHeaderColumnValues& values) override;
    bool InsertPrimaryIndex(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                            const std::wstring& tableName) override;
    bool InsertNameAndTable(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                            const std::wstring& tableName) override;
    std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectAll() override;
    std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectByObjKey(std::int32_t objectKey,
                                                                 std::optional<wchar_t> indexType) override;
    std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectByIndexKey(std::int32_t indexKey) override;
    std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectByIndexName(const std::wstring& indexName) override;
    std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectByKeyType(const std::wstring& keyType) override;
    std::shared_ptr<IRowSet<IndexHeaderTableRow>> SelectUsingParameter(const std::wstring& parameterName) override;
    bool UpdateByObjKey(std::int32_t objectKey, const IndexHeaderColumnValues& values) override;
    bool UpdateByIndexKey(std::int32_t indexKey, const IndexHeaderColumnValues& values) override;
    bool UpdateDefinitionByIndexKey(std::int32_t indexKey, const IndexHeaderColumnValues& values) override;
    bool UpdateByIndexName(const std::wstring& indexName, const IndexHeaderColumnValues& values) override;
    bool UpdateByKeyType(const std::wstring& keyType, const IndexHeaderColumnValues& values) override;
    bool UpdateNameFlagsAndOptions(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                                   const std::wstring& uniqueFlag, const std::wstring& activeFlag,
                                   const std::wstring& clusteredIndicator, const std::wstring& indexOptions,
                                   std::int32_t columnCount) override;
    bool UpdateNameAndFlags(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& indexName,
                            const std::wstring& uniqueFlag, const std::wstring& activeFlag,
                            std::int32_t columnCount) override;
    bool UpdateDefinition(const IndexHeaderColumnValues& values, std::int32_t indexKey) override;
    bool DeleteByObjKey(std::int32_t objectKey) override;
    bool DeleteByIndexKey(std::int32_t indexKey) override;
    bool DeleteByIndexName(const std::wstring& indexName) override;
    bool DeleteByKeyType(const std::wstring& keyType) override;
    bool DeleteByObjKeyAndIndexKey(std::int32_t objectKey, std::int32_t indexKey) override;

protected:
    // Only the inserts that stamp the current time ask it.
    virtual DaoClassVariant Variant() const = 0;

private:
    // An insert of the keys, the name and the table, created now: with the
    // given defaults of the default forms, or nothing more when null.
    bool InsertStamped(const wchar_t* defaults, std::int32_t objectKey, std::int32_t indexKey,
                       const std::wstring& indexName, const std::wstring& tableName);
    std::shared_ptr<IRowSet<IndexHeaderTableRow>> Select(const std::wstring& condition);
    bool Update(const std::wstring& assignments, const std::wstring& condition);
    bool Delete(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using IndexHeaderTableSqlServer = RdbmsClass<IndexHeaderTable, DaoClassVariant::SqlServer>;
using IndexHeaderTableDb2 = RdbmsClass<IndexHeaderTable, DaoClassVariant::Db2>;
using IndexHeaderTableTeradata = RdbmsClass<IndexHeaderTable, DaoClassVariant::Teradata>;
using IndexHeaderTableOracle = RdbmsClass<IndexHeaderTable, DaoClassVariant::Oracle>;

// Shared with the version copy vq_index_header_v, whose columns after
// ih_version_no are these.

// One column with its value as statements write it: integers bare, texts
// quoted with their quotes doubled, times quoted with seven fraction digits
// (InlineTimestampText: three on SQL Server, in its ISO form; six on Teradata).
struct IndexHeaderColumnText {
    std::wstring_view column;
    std::wstring value;
    bool number;
};

// The 39 columns in the table's order.
std::vector<IndexHeaderColumnText> IndexHeaderColumnTexts(DaoClassVariant variant,
                                                          const IndexHeaderColumnValues& values);

// "    column = value" for every column but those left out, joined with ", ".
std::wstring IndexHeaderAssignments(const std::vector<IndexHeaderColumnText>& columns,
                                    std::initializer_list<std::wstring_view> leftOut);

}  // namespace Orvalin::Dao
