#pragma once
// The column table of any object kind (vq_dim_col, vq_load_col, ...), given
// its table name and column prefix, read together with the owning object's
// type and name from the object registry.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IObjColumnsTable {
public:
    using Rows = std::shared_ptr<IRowSet<ObjColumnsTableRow>>;

    virtual ~IObjColumnsTable() = default;
    // The key the database gave the new column, or -1 when it cannot be read back.
    virtual std::int32_t Insert(const std::wstring& tableName, const std::wstring& columnPrefix, std::int32_t objKey,
                                const std::wstring& columnName, const std::wstring& displayName,
                                const std::wstring& dataType, const std::wstring& sourceTable,
                                const std::wstring& sourceColumn, std::int32_t order) = 0;
    // Object key 0 reads the columns of every object of the table.
    virtual Rows GetByObjKey(std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix,
                             bool ordered) = 0;
    virtual Rows GetByObjKeyAndColumnName(std::int32_t objKey, const std::wstring& columnName,
                                          const std::wstring& tableName, const std::wstring& columnPrefix) = 0;
    virtual Rows GetBySourceColumnExcludingObjKey(std::int32_t excludedObjKey, const std::wstring& sourceTable,
                                                  const std::wstring& sourceColumn, const std::wstring& tableName,
                                                  const std::wstring& columnPrefix) = 0;
};

// The reads are the same on every RDBMS; the insert leaves the column key to
// the database in the form of the class's variant and reads it back.
class ObjColumnsTable : public IObjColumnsTable {
public:
    ObjColumnsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                    std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const std::wstring& tableName, const std::wstring& columnPrefix, std::int32_t objKey,
                        const std::wstring& columnName, const std::wstring& displayName, const std::wstring& dataType,
                        const std::wstring& sourceTable, const std::wstring& sourceColumn, std::int32_t order) override;
    Rows GetByObjKey(std::int32_t objKey, const std::wstring& tableName, const std::wstring& columnPrefix,
                     bool ordered) override;
    Rows GetByObjKeyAndColumnName(std::int32_t objKey, const std::wstring& columnName, const std::wstring& tableName,
                                  const std::wstring& columnPrefix) override;
    Rows GetBySourceColumnExcludingObjKey(std::int32_t excludedObjKey, const std::wstring& sourceTable,
                                          const std::wstring& sourceColumn, const std::wstring& tableName,
                                          const std::wstring& columnPrefix) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    Rows Select(const std::wstring& tableName, const std::wstring& columnPrefix, const std::wstring& rest);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ObjColumnsTableSqlServer = RdbmsClass<ObjColumnsTable, DaoClassVariant::SqlServer>;
using ObjColumnsTableDb2 = RdbmsClass<ObjColumnsTable, DaoClassVariant::Db2>;
using ObjColumnsTableTeradata = RdbmsClass<ObjColumnsTable, DaoClassVariant::Teradata>;
using ObjColumnsTableOracle = RdbmsClass<ObjColumnsTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
