#pragma once
// The columns of one stage table fed by a named source column, with the
// stage table's object type and name.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/LoadStageRows.h"

namespace Orvalin::Dao {

class IStageColNames {
public:
    virtual ~IStageColNames() = default;
    // The source column name matches in any letter case; a column whose
    // stage table has no vq_stage_tab or vq_obj_object row gives no row.
    virtual std::shared_ptr<IRowSet<StageColNameRow>> ListBySourceColumn(std::int32_t stageTableKey,
                                                                         const std::wstring& sourceColumn) = 0;
};

class StageColNames : public IStageColNames {
public:
    StageColNames(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<StageColNameRow>> ListBySourceColumn(std::int32_t stageTableKey,
                                                                 const std::wstring& sourceColumn) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
