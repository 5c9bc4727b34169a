/*
 * Lists the keys of the stage tables by reading vq_stage_tab with a row type of its own.
 */
#include "DaoLib/Stage/StageTabKeys.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

StageTabKeys::StageTabKeys(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<StageTabKeyRow>> StageTabKeys::ListAll()
{
    // Same table as StageTabTable reads, but with StageTabKeyRow in place of the full row type.
    return SelectRows<StageTabKeyRow>(m_statement, m_settings, L"vq_stage_tab", L"");
}

std::shared_ptr<IStageTabKeys> MakeStageTabKeys(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::StageTabKeys, StageTabKeys>(args);
}

}  // namespace Orvalin::Dao
