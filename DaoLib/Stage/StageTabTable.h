#pragma once
// Stage tables: vq_stage_tab, one row per stage table, keyed by the stage
// table's object key. Only the insert differs by RDBMS, in what it writes
// into the build and update routine keys.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

// Every column of a stage table, in the table's column order: the values of
// the insert and of the updates. Every value is written; none as NULL.
struct StageTabColumnValues {
    std::int32_t st_obj_key = 0;
    std::wstring st_table_name;
    std::wstring st_short_name;
    std::wstring st_schema;
    std::wstring st_description;
    std::wstring st_active;
    std::wstring st_type_ind;
    SQL_TIMESTAMP_STRUCT st_created{};
    SQL_TIMESTAMP_STRUCT st_updated{};
    std::wstring st_tablespace;
    std::int32_t st_initial_kb = 0;
    std::int32_t st_next_kb = 0;
    std::int32_t st_min_extents = 0;
    std::int32_t st_max_extents = 0;
    std::int32_t st_pct_increase = 0;
    std::int32_t st_build_key = 0;
    std::int32_t st_update_key = 0;
    std::wstring st_author;
    SQL_TIMESTAMP_STRUCT st_dbcreated_dt{};
    SQL_TIMESTAMP_STRUCT st_dbmodified_dt{};
    std::wstring st_post_fix;
    std::wstring st_gen_spec;
    std::wstring st_where;
    std::wstring st_doc_1;
    std::wstring st_doc_2;
    std::wstring st_doc_3;
    std::wstring st_doc_4;
    std::wstring st_doc_5;
    std::wstring st_doc_6;
    std::wstring st_doc_7;
    std::wstring st_doc_8;
    std::wstring st_attributes;
    std::int32_t st_pct_free = 0;
    std::wstring st_buffer_pool_ind;
    std::wstring st_doc_9;
    std::wstring st_doc_10;
    std::wstring st_doc_11;
    std::wstring st_doc_12;
    std::wstring st_doc_13;
    std::wstring st_doc_14;
    std::wstring st_doc_15;
    std::wstring st_doc_16;
    std::wstring st_primary_index_unique;
    std::wstring st_comments;
    std::wstring st_multiset_ind;
    std::wstring st_fallback_ind;
    std::wstring st_data_block_size;
    std::wstring st_tablespace2;
    std::wstring st_indexspace;
};

// The object key comes from the caller: no operation makes one. Names, short
// names and type indicators match in any letter case. The bool results are
// false when no row matched. A row set reads through the object's statement
// and is read before the next operation on the same object.
class IStageTabTable {
public:
    using Rows = std::shared_ptr<IRowSet<StageTabTableRow>>;

    virtual ~IStageTabTable() = default;
    // The build and update keys of the values are never written: SQL Server
    // and Db2 leave both to the table, Oracle draws both from
    // vq_stage_tab_seq, Teradata writes NULL.
    virtual bool Insert(const StageTabColumnValues& values) = 0;
    virtual Rows GetByKey(std::int32_t objectKey) = 0;
    virtual Rows GetByName(const std::wstring& tableName) = 0;
    virtual Rows GetByShortName(const std::wstring& shortName) = 0;
    virtual Rows GetByBuildKey(std::int32_t buildKey) = 0;
    virtual Rows GetByUpdateKey(std::int32_t updateKey) = 0;
    virtual Rows ListByTypeInd(const std::wstring& typeIndicator) = 0;
    // Each update writes the whole row, times included, except st_obj_key and
    // the column that picks the rows: values.st_obj_key is never written.
    virtual bool UpdateByKey(std::int32_t objectKey, const StageTabColumnValues& values) = 0;
    virtual bool UpdateByName(const std::wstring& tableName, const StageTabColumnValues& values) = 0;
    virtual bool UpdateByShortName(const std::wstring& shortName, const StageTabColumnValues& values) = 0;
    virtual bool UpdateByBuildKey(std::int32_t buildKey, const StageTabColumnValues& values) = 0;
    virtual bool UpdateByUpdateKey(std::int32_t updateKey, const StageTabColumnValues& values) = 0;
    // Every matching row: a name that two rows share in different letter
    // cases deletes both.
    virtual bool DeleteByKey(std::int32_t objectKey) = 0;
    virtual bool DeleteByName(const std::wstring& tableName) = 0;
    virtual bool DeleteByShortName(const std::wstring& shortName) = 0;
    virtual bool DeleteByBuildKey(std::int32_t buildKey) = 0;
    virtual bool DeleteByUpdateKey(std::int32_t updateKey) = 0;
};

class StageTabTable : public IStageTabTable {
public:
    StageTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    bool Insert(const StageTabColumnValues& values) override;
    Rows GetByKey(std::int32_t objectKey) override;
    Rows GetByName(const std::wstring& tableName) override;
    Rows GetByShortName(const std::wstring& shortName) override;
    Rows GetByBuildKey(std::int32_t buildKey) override;
    Rows GetByUpdateKey(std::int32_t updateKey) override;
    Rows ListByTypeInd(const std::wstring& typeIndicator) override;
    bool UpdateByKey(std::int32_t objectKey, const StageTabColumnValues& values) override;
    bool UpdateByName(const std::wstring& tableName, const StageTabColumnValues& values) override;
    bool UpdateByShortName(const std::wstring& shortName, const StageTabColumnValues& values) override;
    bool UpdateByBuildKey(std::int32_t buildKey, const StageTabColumnValues& values) override;
    bool UpdateByUpdateKey(std::int32_t updateKey, const StageTabColumnValues& values) override;
    bool DeleteByKey(std::int32_t objectKey) override;
    bool DeleteByName(const std::wstring& tableName) override;
    bool DeleteByShortName(const std::wstring& shortName) override;
    bool DeleteByBuildKey(std::int32_t buildKey) override;
    bool DeleteByUpdateKey(std::int32_t updateKey) override;

protected:
    // Only the insert asks it.
    virtual DaoClassVariant Variant() const = 0;

private:
    Rows Select(const std::wstring& condition);
    bool Update(const std::wstring& assignments, const std::wstring& condition);
    bool Delete(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using StageTabTableSqlServer = RdbmsClass<StageTabTable, DaoClassVariant::SqlServer>;
using StageTabTableDb2 = RdbmsClass<StageTabTable, DaoClassVariant::Db2>;
using StageTabTableTeradata = RdbmsClass<StageTabTable, DaoClassVariant::Teradata>;
using StageTabTableOracle = RdbmsClass<StageTabTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
