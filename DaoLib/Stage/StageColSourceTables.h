#pragma once
// The source tables named by a stage table's columns that are objects of the
// repository, with each object's type.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

class IStageColSourceTables {
public:
    virtual ~IStageColSourceTables() = default;
    // One row per distinct source table name, as the columns write it, and
    // type of an object of that name (in any letter case): a name that
    // objects of two types bear gives two rows, a name no object bears none.
    virtual std::shared_ptr<IRowSet<StageColSourceTableRow>> ListByObjectKey(std::int32_t stageTableKey) = 0;
};

class StageColSourceTables : public IStageColSourceTables {
public:
    StageColSourceTables(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<StageColSourceTableRow>> ListByObjectKey(std::int32_t stageTableKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
