#pragma once
// The columns of the repository's column tables (the tables that hold the
// columns of each object kind), read from the catalogue of its RDBMS.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Dao {

class IMetaTabCols {
public:
    virtual ~IMetaTabCols() = default;
    // The object type keys whose column table has a column of the name, in
    // any case: each table's keys, in the order the catalogue gives the
    // matching columns.
    virtual std::vector<std::int32_t> GetObjTypesByColumnName(const std::wstring& columnName) = 0;
    // The columns of the type's column table, by name; the error of
    // GetMetaColTableNameAndColumnPrefix for a type without one.
    virtual std::vector<std::wstring> GetColumnNamesByObjType(std::int32_t objectTypeKey) = 0;
};

class MetaTabCols : public IMetaTabCols {
public:
    MetaTabCols(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::vector<std::int32_t> GetObjTypesByColumnName(const std::wstring& columnName) override;
    std::vector<std::wstring> GetColumnNamesByObjType(std::int32_t objectTypeKey) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    // (table name, column name) of each catalogue row of the given column
    // table (upper case), or of every column table.
    std::vector<std::pair<std::wstring, std::wstring>> ReadCatalogue(const std::optional<std::wstring>& table);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
    // 'VQ_AGG_COL','VQ_DIM_COL',...: every column table, for an IN list.
    std::wstring m_tableList;
};

using MetaTabColsSqlServer = RdbmsClass<MetaTabCols, DaoClassVariant::SqlServer>;
using MetaTabColsDb2 = RdbmsClass<MetaTabCols, DaoClassVariant::Db2>;
using MetaTabColsTeradata = RdbmsClass<MetaTabCols, DaoClassVariant::Teradata>;
using MetaTabColsOracle = RdbmsClass<MetaTabCols, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
