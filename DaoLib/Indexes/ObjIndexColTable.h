#pragma once
// The primary-index columns of an object, read from the column table of its
// kind: deployment falls back on them when the index tables define no
// primary index for a table.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IObjIndexColTable {
public:
    virtual ~IObjIndexColTable() = default;
    // The columns whose primary-index indicator is set (not NULL, "N", "0" or
    // blank; Oracle, where an empty text is NULL, takes "0" as set), ordered
    // by the indicator: its values give the order of the index columns.
    // columnTableName is named without the schema prefix (vq_dim_col), and
    // columnPrefix is that table's column prefix (dc).
    virtual std::shared_ptr<IRowSet<ObjIndexColTableRow>> GetPrimaryIndexColumnsByObjKey(
        std::int32_t objKey, const std::wstring& columnTableName, const std::wstring& columnPrefix) = 0;
};

class ObjIndexColTable : public IObjIndexColTable {
public:
    ObjIndexColTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                     std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ObjIndexColTableRow>> GetPrimaryIndexColumnsByObjKey(
        std::int32_t objKey, const std::wstring& columnTableName, const std::wstring& columnPrefix) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ObjIndexColTableSqlServer = RdbmsClass<ObjIndexColTable, DaoClassVariant::SqlServer>;
using ObjIndexColTableDb2 = RdbmsClass<ObjIndexColTable, DaoClassVariant::Db2>;
using ObjIndexColTableTeradata = RdbmsClass<ObjIndexColTable, DaoClassVariant::Teradata>;
using ObjIndexColTableOracle = RdbmsClass<ObjIndexColTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
