/*
 * Declares a read-only listing of stage table keys, as an interface for callers and a class that
 * answers it through a shared statement.
 */
#pragma once
// The object keys of all stage tables.
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

class IStageTabKeys {
public:
    virtual ~IStageTabKeys() = default;
    virtual std::shared_ptr<IRowSet<StageTabKeyRow>> ListAll() = 0;
};

class StageTabKeys : public IStageTabKeys {
public:
    StageTabKeys(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<StageTabKeyRow>> ListAll() override;

private:
    // Held by reference, so the settings must outlive this object.
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
