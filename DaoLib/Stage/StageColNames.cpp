/*
 * Builds and runs one query that joins stage columns to their stage table and its repository
 * object, narrowed to one table key and one source column name. Settings supply the table prefix
 * and the statement terminator; the row type supplies the select list.
 */
#include "DaoLib/Stage/StageColNames.h"

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

StageColNames::StageColNames(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<StageColNameRow>> StageColNames::ListBySourceColumn(std::int32_t stageTableKey,
                                                                            const std::wstring& sourceColumn)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // The select list and the join conditions carry no table names, so the sc_, st_ and oo_
    // prefixes alone keep the three tables' columns apart.
    return MakeRdbmsRowSet<StageColNameRow>(
        m_statement, L"SELECT " + ColumnListOf<StageColNameRow>() + L"\nFROM " + prefix + L"vq_stage_col, " + prefix +
                         L"vq_stage_tab, " + prefix + L"vq_obj_object\nWHERE " +
                         UpperEquals(L"sc_src_column", sourceColumn) +
                         L"\nAND sc_obj_key = st_obj_key\nAND st_obj_key = oo_obj_key\nAND sc_obj_key = " +
                         std::to_wstring(stageTableKey) + m_settings.StatementTerminator());
}

std::shared_ptr<IStageColNames> MakeStageColNames(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::StageColNames, StageColNames>(args);
}

}  // namespace Orvalin::Dao
