#pragma once
// A load table together with the connection it loads from (vq_load_tab with
// vq_dbc_connect), for load tables and connections of type 'D'.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

class IListLoadTablesWithAConnectionJoin {
public:
    virtual ~IListLoadTablesWithAConnectionJoin() = default;
    // At most one row: none when the load table, or its connection, is
    // missing or not of type 'D'.
    virtual std::shared_ptr<IRowSet<ListLoadTablesWithAConnectionJoinRow>> List(std::int32_t loadTableKey) = 0;
};

class ListLoadTablesWithAConnectionJoin : public IListLoadTablesWithAConnectionJoin {
public:
    ListLoadTablesWithAConnectionJoin(const Rdbms::IRepositorySettings& settings,
                                      std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ListLoadTablesWithAConnectionJoinRow>> List(std::int32_t loadTableKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
