#pragma once
// The attributes of OLAP dimensions whose name column a source table and
// column feed. The same SQL on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

class IListOlapDimAttribSourcesWithNameJoin {
public:
    virtual ~IListOlapDimAttribSourcesWithNameJoin() = default;
    // The attributes whose name column reads the source column, each with its
    // dimension's type and name; the rows of the object with the given key
    // are left out. Both names match in any letter case.
    virtual std::shared_ptr<IRowSet<ListOlapDimAttribSourcesWithNameJoinRow>> List(
        std::int32_t leftOutObjectKey, const std::wstring& sourceTable, const std::wstring& sourceColumn) = 0;
};

class ListOlapDimAttribSourcesWithNameJoin : public IListOlapDimAttribSourcesWithNameJoin {
public:
    ListOlapDimAttribSourcesWithNameJoin(const Rdbms::IRepositorySettings& settings,
                                         std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ListOlapDimAttribSourcesWithNameJoinRow>> List(std::int32_t leftOutObjectKey,
                                                                           const std::wstring& sourceTable,
                                                                           const std::wstring& sourceColumn) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
