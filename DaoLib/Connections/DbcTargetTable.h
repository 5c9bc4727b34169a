#pragma once
// The targets of the connections, vq_dbc_target. A target is found by its
// key, or by its connection and its name in any letter case.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RepositoryColumnLists.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IDbcTargetTable {
public:
    // Database, schema, work URL, work folder and attribute string; Insert
    // and Update write those that hold a value, an empty text as ''.
    using OptionalColumns = DbcTargetOptionalColumnValues;
    using RowSet = std::shared_ptr<IRowSet<DbcTargetTableRow>>;

    virtual ~IDbcTargetTable() = default;
    // The key the database gave the new target; -1 when none could be read back.
    virtual std::int32_t Insert(std::int32_t connectionKey, const std::wstring& name,
                                const OptionalColumns& columns) = 0;
    virtual RowSet GetByConnectionKeyAndName(std::int32_t connectionKey, const std::wstring& name) = 0;
    virtual RowSet GetByTargetKey(std::int32_t targetKey) = 0;
    virtual RowSet GetByConnectionKey(std::int32_t connectionKey) = 0;
    virtual void DeleteByConnectionKey(std::int32_t connectionKey) = 0;
    virtual void DeleteByConnectionKeyAndName(std::int32_t connectionKey, const std::wstring& name) = 0;
    // Runs nothing when no optional column holds a value.
    virtual void Update(std::int32_t targetKey, const OptionalColumns& columns) = 0;
    virtual void Rename(std::int32_t connectionKey, const std::wstring& oldName, const std::wstring& newName) = 0;
};

// The statements are the same everywhere but for the insert: the key the
// database makes is named and read back in the way of each RDBMS.
class DbcTargetTable : public IDbcTargetTable {
public:
    DbcTargetTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(std::int32_t connectionKey, const std::wstring& name, const OptionalColumns& columns) override;
    RowSet GetByConnectionKeyAndName(std::int32_t connectionKey, const std::wstring& name) override;
    RowSet GetByTargetKey(std::int32_t targetKey) override;
    RowSet GetByConnectionKey(std::int32_t connectionKey) override;
    void DeleteByConnectionKey(std::int32_t connectionKey) override;
    void DeleteByConnectionKeyAndName(std::int32_t connectionKey, const std::wstring& name) override;
    void Update(std::int32_t targetKey, const OptionalColumns& columns) override;
    void Rename(std::int32_t connectionKey, const std::wstring& oldName, const std::wstring& newName) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    RowSet Select(const std::wstring& filter);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using DbcTargetTableSqlServer = RdbmsClass<DbcTargetTable, DaoClassVariant::SqlServer>;
using DbcTargetTableDb2 = RdbmsClass<DbcTargetTable, DaoClassVariant::Db2>;
using DbcTargetTableTeradata = RdbmsClass<DbcTargetTable, DaoClassVariant::Teradata>;
using DbcTargetTableOracle = RdbmsClass<DbcTargetTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
