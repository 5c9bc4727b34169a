#pragma once
// Where the data of one named column of one named object comes from: its
// source table, source column and transformation; for a load table also its
// connection and load type, and for an object with source mappings one row
// per source mapping of the object. Load tables, OLAP cubes, OLAP dimensions
// and source mappings have queries of their own; the OLAP names compare per
// RDBMS. One class for every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class IGetSourceColumnJoin {
public:
    virtual ~IGetSourceColumnJoin() = default;
    // Table and column names compare in any letter case. A type without a
    // query is refused with a std::logic_error before anything is sent.
    virtual std::shared_ptr<IRowSet<GetSourceColumnRow>> GetSourceColumn(std::int32_t objectType,
                                                                         const std::wstring& tableName,
                                                                         const std::wstring& columnName) = 0;
};

class GetSourceColumnJoin : public IGetSourceColumnJoin {
public:
    GetSourceColumnJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<GetSourceColumnRow>> GetSourceColumn(std::int32_t objectType, const std::wstring& tableName,
                                                                 const std::wstring& columnName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
