#pragma once
// The measures of OLAP cubes that a source table and column feed: a measure
// group of the cube reads the table and the measure reads the column. The
// same SQL on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

class IListOlapCubeMeasuresWithNameJoin {
public:
    virtual ~IListOlapCubeMeasuresWithNameJoin() = default;
    // The measures fed by the source column, each with its cube's type and
    // name, once for each measure group of the cube that reads the source
    // table; the rows of the object with the given key are left out. Both
    // names match in any letter case.
    virtual std::shared_ptr<IRowSet<ListOlapCubeMeasuresWithNameJoinRow>> List(std::int32_t leftOutObjectKey,
                                                                               const std::wstring& sourceTable,
                                                                               const std::wstring& sourceColumn) = 0;
};

class ListOlapCubeMeasuresWithNameJoin : public IListOlapCubeMeasuresWithNameJoin {
public:
    ListOlapCubeMeasuresWithNameJoin(const Rdbms::IRepositorySettings& settings,
                                     std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ListOlapCubeMeasuresWithNameJoinRow>> List(std::int32_t leftOutObjectKey,
                                                                       const std::wstring& sourceTable,
                                                                       const std::wstring& sourceColumn) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
