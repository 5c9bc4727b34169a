#pragma once
// The replications of view objects, vq_view_repl: the copies of a view made
// on further targets, any number per view, each with a key of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ViewRows.h"

namespace Orvalin::Dao {

class IViewReplTable {
public:
    using RowSet = std::shared_ptr<IRowSet<ViewReplTableRow>>;

    virtual ~IViewReplTable() = default;
    // Every replication of the view, in the order the database returns them.
    virtual RowSet GetByObjectKey(std::int32_t objectKey) = 0;
    virtual RowSet GetByReplicationKey(std::int32_t replicationKey) = 0;
};

class ViewReplTable : public IViewReplTable {
public:
    ViewReplTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    RowSet GetByObjectKey(std::int32_t objectKey) override;
    RowSet GetByReplicationKey(std::int32_t replicationKey) override;

private:
    RowSet Select(const wchar_t* keyColumn, std::int32_t key);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
