#pragma once
// The column names of one named object, in column order: for a load table
// from its load columns, for an OLAP cube its measure names, for an OLAP
// dimension its attribute names, for a source mapping the source columns of
// its columns. One class for every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class IGetColumnsJoin {
public:
    virtual ~IGetColumnsJoin() = default;
    // The name compares in any letter case. A type without a query is
    // refused with Rdbms::ExceptionBase (return code 100) before anything is
    // sent.
    virtual std::shared_ptr<IRowSet<GetColumnsRow>> GetColumns(std::int32_t objectType,
                                                               const std::wstring& objectName) = 0;
};

class GetColumnsJoin : public IGetColumnsJoin {
public:
    GetColumnsJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<GetColumnsRow>> GetColumns(std::int32_t objectType,
                                                       const std::wstring& objectName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
