#pragma once
// The objects of the repository whose names, in any letter case, are the
// source tables that the columns of one object name: one row per pair of a
// column and such an object, without DISTINCT, so a table named by three
// columns comes three times. Load tables and source mappings are refused.
// One class for every RDBMS.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class IGetSourceTableJoin {
public:
    virtual ~IGetSourceTableJoin() = default;
    // A type without a column table of its own kind is refused with a
    // std::logic_error before anything is sent.
    virtual std::shared_ptr<IRowSet<GetSourceTableRow>> GetSourceTables(std::int32_t objectKey,
                                                                        std::int32_t objectType) = 0;
};

class GetSourceTableJoin : public IGetSourceTableJoin {
public:
    GetSourceTableJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<GetSourceTableRow>> GetSourceTables(std::int32_t objectKey,
                                                                std::int32_t objectType) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
