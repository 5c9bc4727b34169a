#pragma once
// The load-table columns that take their data from a column of a table of the
// warehouse: vq_load_col through vq_load_tab, with the object that bears the
// source table's name and the connection of that object's target.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

class IListLoadTablesLoadingFromDwJoin {
public:
    virtual ~IListLoadTablesLoadingFromDwJoin() = default;
    // Names match in any letter case. A load table qualifies when it loads
    // through the connection of the source object's target, or through
    // defaultConnectionKey when that object has no target or does not exist.
    virtual std::shared_ptr<IRowSet<ListLoadTablesLoadingFromDwJoinRow>> List(const std::wstring& sourceTable,
                                                                              const std::wstring& sourceColumn,
                                                                              std::int32_t defaultConnectionKey) = 0;
};

class ListLoadTablesLoadingFromDwJoin : public IListLoadTablesLoadingFromDwJoin {
public:
    ListLoadTablesLoadingFromDwJoin(const Rdbms::IRepositorySettings& settings,
                                    std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ListLoadTablesLoadingFromDwJoinRow>> List(const std::wstring& sourceTable,
                                                                      const std::wstring& sourceColumn,
                                                                      std::int32_t defaultConnectionKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
