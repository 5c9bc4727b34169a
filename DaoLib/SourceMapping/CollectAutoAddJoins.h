#pragma once
// The objects whose generation specification asks for joins to be added
// automatically (it holds "autoadd" or "auto_add" in the letter case stored),
// with the name of each object's update procedure, for one project group and
// project or for all. Only the main specification column is searched; one
// class for every RDBMS.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ICollectAutoAddJoins {
public:
    virtual ~ICollectAutoAddJoins() = default;
    // Group and project 0 keep every object, objects in no project too.
    virtual std::shared_ptr<IRowSet<CollectAutoAddJoinsRow>> Collect(std::int32_t groupKey,
                                                                     std::int32_t projectKey) = 0;
};

class CollectAutoAddJoins : public ICollectAutoAddJoins {
public:
    CollectAutoAddJoins(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<CollectAutoAddJoinsRow>> Collect(std::int32_t groupKey, std::int32_t projectKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
