#pragma once
// Index columns: vq_index_col, one row per column of an index that the
// repository defines on an object. The same SQL on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"

namespace Orvalin::Dao {

// The inserts write the keys they are given and return the object key read
// back by index key and column number (-1 when none is found): when the index
// already has a row of that number, the first row the database delivers
// answers. The bool results are false when no row matched.
class IIndexColTable {
public:
    virtual ~IIndexColTable() = default;
    virtual std::int32_t Insert(std::int32_t objectKey, std::int32_t indexKey, std::int32_t columnNumber,
                                const std::wstring& column, const std::wstring& foreignTable,
                                const std::wstring& foreignColumn, const std::wstring& columnOrder,
                                const std::wstring& table, const std::wstring& includeFlag) = 0;
    // NULL foreign table and column.
    virtual std::int32_t InsertColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                                      std::int32_t columnNumber) = 0;
    virtual std::int32_t InsertForeignKeyColumn(std::int32_t objectKey, std::int32_t indexKey,
                                                const std::wstring& column, std::int32_t columnNumber,
                                                std::wstring foreignTable, std::wstring foreignColumn) = 0;
    // NULL foreign table and column, include flag "Y".
    virtual std::int32_t InsertIncludedColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                                              std::int32_t columnNumber) = 0;
    virtual std::int32_t InsertForeignKeyColumnRef(std::int32_t objectKey, std::int32_t indexKey,
                                                   const std::wstring& column, std::int32_t columnNumber,
                                                   const std::wstring& foreignTable,
                                                   const std::wstring& foreignColumn) = 0;
    // The columns it does not name take the table's defaults.
    virtual std::int32_t InsertBasicColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                                           std::int32_t columnNumber) = 0;
    virtual std::shared_ptr<IRowSet<IndexColTableRow>> GetByObjectKey(std::int32_t objectKey) = 0;
    virtual std::shared_ptr<IRowSet<IndexColTableRow>> GetByIndexKey(std::int32_t indexKey) = 0;
    // By include flag ("N" before "Y"), then column number.
    virtual std::shared_ptr<IRowSet<IndexColTableRow>> GetByIndexKeyInIncludeOrder(std::int32_t indexKey) = 0;
    virtual std::shared_ptr<IRowSet<IndexColTableRow>> GetByIndexKeyInColumnOrder(std::int32_t indexKey) = 0;
    // The column name matches in any letter case.
    virtual std::shared_ptr<IRowSet<IndexColTableRow>> GetByObjectKeyAndColumn(std::int32_t objectKey,
                                                                               const std::wstring& column) = 0;
    // The columns of the object's primary index ("P") with the highest index
    // key, by column number.
    virtual std::shared_ptr<IRowSet<IndexColTableRow>> GetPrimaryIndexColumns(std::int32_t objectKey) = 0;
    // Every row of the object, across its indexes, gets the same values.
    virtual bool UpdateByObjectKey(std::int32_t objectKey, std::int32_t indexKey, std::int32_t columnNumber,
                                   const std::wstring& column, const std::wstring& foreignTable,
                                   const std::wstring& foreignColumn, const std::wstring& columnOrder,
                                   const std::wstring& table, const std::wstring& includeFlag) = 0;
    // Every row of the index gets the same values.
    virtual bool UpdateByIndexKey(std::int32_t indexKey, std::int32_t columnNumber, const std::wstring& column,
                                  const std::wstring& foreignTable, const std::wstring& foreignColumn,
                                  const std::wstring& columnOrder, const std::wstring& table,
                                  const std::wstring& includeFlag) = 0;
    virtual bool DeleteByObjectKey(std::int32_t objectKey) = 0;
    virtual bool DeleteByIndexKey(std::int32_t indexKey) = 0;
    virtual bool DeleteByObjectAndIndexKey(std::int32_t objectKey, std::int32_t indexKey) = 0;
};

class IndexColTable : public IIndexColTable {
public:
    IndexColTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(std::int32_t objectKey, std::int32_t indexKey, std::int32_t columnNumber,
                        const std::wstring& column, const std::wstring& foreignTable, const std::wstring& foreignColumn,
                        const std::wstring& columnOrder, const std::wstring& table,
                        const std::wstring& includeFlag) override;
    std::int32_t InsertColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                              std::int32_t columnNumber) override;
    std::int32_t InsertForeignKeyColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                                        std::int32_t columnNumber, std::wstring foreignTable,
                                        std::wstring foreignColumn) override;
    std::int32_t InsertIncludedColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                                      std::int32_t columnNumber) override;
    std::int32_t InsertForeignKeyColumnRef(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                                           std::int32_t columnNumber, const std::wstring& foreignTable,
                                           const std::wstring& foreignColumn) override;
    std::int32_t InsertBasicColumn(std::int32_t objectKey, std::int32_t indexKey, const std::wstring& column,
                                   std::int32_t columnNumber) override;
    std::shared_ptr<IRowSet<IndexColTableRow>> GetByObjectKey(std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<IndexColTableRow>> GetByIndexKey(std::int32_t indexKey) override;
    std::shared_ptr<IRowSet<IndexColTableRow>> GetByIndexKeyInIncludeOrder(std::int32_t indexKey) override;
    std::shared_ptr<IRowSet<IndexColTableRow>> GetByIndexKeyInColumnOrder(std::int32_t indexKey) override;
    std::shared_ptr<IRowSet<IndexColTableRow>> GetByObjectKeyAndColumn(std::int32_t objectKey,
                                                                       const std::wstring& column) override;
    std::shared_ptr<IRowSet<IndexColTableRow>> GetPrimaryIndexColumns(std::int32_t objectKey) override;
    bool UpdateByObjectKey(std::int32_t objectKey, std::int32_t indexKey, std::int32_t columnNumber,
                           const std::wstring& column, const std::wstring& foreignTable,
                           const std::wstring& foreignColumn, const std::wstring& columnOrder,
                           const std::wstring& table, const std::wstring& includeFlag) override;
    bool UpdateByIndexKey(std::int32_t indexKey, std::int32_t columnNumber, const std::wstring& column,
                          const std::wstring& foreignTable, const std::wstring& foreignColumn,
                          const std::wstring& columnOrder, const std::wstring& table,
                          const std::wstring& includeFlag) override;
    bool DeleteByObjectKey(std::int32_t objectKey) override;
    bool DeleteByIndexKey(std::int32_t indexKey) override;
    bool DeleteByObjectAndIndexKey(std::int32_t objectKey, std::int32_t indexKey) override;

protected:
    // Every RDBMS writes the same statements; the variant only names the class.
    virtual DaoClassVariant Variant() const = 0;

private:
    std::int32_t InsertAndReadBack(const std::wstring& columnsAndValues, std::int32_t indexKey,
                                   std::int32_t columnNumber);
    std::shared_ptr<IRowSet<IndexColTableRow>> Select(const std::wstring& condition);
    bool Change(const std::wstring& sql);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using IndexColTableSqlServer = RdbmsClass<IndexColTable, DaoClassVariant::SqlServer>;
using IndexColTableDb2 = RdbmsClass<IndexColTable, DaoClassVariant::Db2>;
using IndexColTableTeradata = RdbmsClass<IndexColTable, DaoClassVariant::Teradata>;
using IndexColTableOracle = RdbmsClass<IndexColTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
