#pragma once
// Versioned index columns: vq_index_col_v, copies of vq_index_col rows tagged
// with a version number. No select, update or delete filters on the version.
// Only the insert differs by RDBMS: how the two key columns are filled and
// how the new row's key is read back.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"

namespace Orvalin::Dao {

// The bool results are false when no row matched. A row set reads through the
// object's statement and is released before the next operation on the same
// object.
class IIndexColVTable {
public:
    virtual ~IIndexColVTable() = default;
    // The two keys are left to the repository: its identity on SQL Server and
    // Db2, one value of vq_index_col_v_seq for both on Oracle, NULL on
    // Teradata; objectKey is not written. Returns the identity on SQL Server;
    // elsewhere ic_obj_key of the first row with the version number and
    // indexKey, or -1 when there is none. A NULL key fails with "Can't access
    // null object" after the row was written.
    virtual std::int32_t Insert(std::int32_t versionNumber, std::int32_t objectKey, std::int32_t indexKey,
                                std::int32_t columnNumber, const std::wstring& column, const std::wstring& foreignTable,
                                const std::wstring& foreignColumn, const std::wstring& columnOrder,
                                const std::wstring& table, const std::wstring& includeFlag) = 0;
    virtual std::shared_ptr<IRowSet<IndexColVTableRow>> SelectByObjKey(std::int32_t objectKey) = 0;
    virtual std::shared_ptr<IRowSet<IndexColVTableRow>> SelectByIndexKey(std::int32_t indexKey) = 0;
    // Every column row of the object, of every index and version, gets the
    // same values.
    virtual bool UpdateByObjKey(std::int32_t objectKey, std::int32_t versionNumber, std::int32_t indexKey,
                                std::int32_t columnNumber, const std::wstring& column, const std::wstring& foreignTable,
                                const std::wstring& foreignColumn, const std::wstring& columnOrder,
                                const std::wstring& table, const std::wstring& includeFlag) = 0;
    // Every column row of the index, of every version, gets the same values;
    // objectKey is not written.
    virtual bool UpdateByIndexKey(std::int32_t indexKey, std::int32_t versionNumber, std::int32_t objectKey,
                                  std::int32_t columnNumber, const std::wstring& column,
                                  const std::wstring& foreignTable, const std::wstring& foreignColumn,
                                  const std::wstring& columnOrder, const std::wstring& table,
                                  const std::wstring& includeFlag) = 0;
    virtual bool DeleteByObjKey(std::int32_t objectKey) = 0;
    virtual bool DeleteByIndexKey(std::int32_t indexKey) = 0;
};

class IndexColVTable : public IIndexColVTable {
public:
    IndexColVTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(std::int32_t versionNumber, std::int32_t objectKey, std::int32_t indexKey,
                        std::int32_t columnNumber, const std::wstring& column, const std::wstring& foreignTable,
                        const std::wstring& foreignColumn, const std::wstring& columnOrder, const std::wstring& table,
                        const std::wstring& includeFlag) override;
    std::shared_ptr<IRowSet<IndexColVTableRow>> SelectByObjKey(std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<IndexColVTableRow>> SelectByIndexKey(std::int32_t indexKey) override;
    bool UpdateByObjKey(std::int32_t objectKey, std::int32_t versionNumber, std::int32_t indexKey,
                        std::int32_t columnNumber, const std::wstring& column, const std::wstring& foreignTable,
                        const std::wstring& foreignColumn, const std::wstring& columnOrder, const std::wstring& table,
                        const std::wstring& includeFlag) override;
    bool UpdateByIndexKey(std::int32_t indexKey, std::int32_t versionNumber, std::int32_t objectKey,
                          std::int32_t columnNumber, const std::wstring& column, const std::wstring& foreignTable,
                          const std::wstring& foreignColumn, const std::wstring& columnOrder, const std::wstring& table,
                          const std::wstring& includeFlag) override;
    bool DeleteByObjKey(std::int32_t objectKey) override;
    bool DeleteByIndexKey(std::int32_t indexKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<IndexColVTableRow>> Select(const std::wstring& condition);
    bool Change(const std::wstring& sql);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using IndexColVTableSqlServer = RdbmsClass<IndexColVTable, DaoClassVariant::SqlServer>;
using IndexColVTableDb2 = RdbmsClass<IndexColVTable, DaoClassVariant::Db2>;
using IndexColVTableTeradata = RdbmsClass<IndexColVTable, DaoClassVariant::Teradata>;
using IndexColVTableOracle = RdbmsClass<IndexColVTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
