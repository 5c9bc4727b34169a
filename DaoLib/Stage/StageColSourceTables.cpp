/*
 * Finds which source tables named in a stage table's columns are also repository objects. It does
 * so in one query that joins the column rows to the objects by name, not by key, since a column
 * holds its source only as text.
 */
#include "DaoLib/Stage/StageColSourceTables.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

StageColSourceTables::StageColSourceTables(const Rdbms::IRepositorySettings& settings,
                                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<StageColSourceTableRow>> StageColSourceTables::ListByObjectKey(std::int32_t stageTableKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // DISTINCT folds repeats: ten columns fed by CUSTOMER, with one object of that name, give one
    // row.
    return MakeRdbmsRowSet<StageColSourceTableRow>(
        m_statement, L"SELECT DISTINCT " + ColumnListOf<StageColSourceTableRow>() + L"\nFROM " + prefix +
                         L"vq_stage_col\nJOIN " + prefix +
                         L"vq_obj_object\n  ON UPPER(oo_name) = UPPER(sc_src_table)\nWHERE sc_obj_key = " +
                         std::to_wstring(stageTableKey) + L"\n" + m_settings.StatementTerminator());
}

std::shared_ptr<IStageColSourceTables> MakeStageColSourceTables(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::StageColSourceTables, StageColSourceTables>(args);
}

}  // namespace Orvalin::Dao
