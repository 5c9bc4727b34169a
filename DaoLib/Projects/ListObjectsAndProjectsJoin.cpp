#include "DaoLib/Projects/ListObjectsAndProjectsJoin.h"

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ListObjectsAndProjectsJoin::ListObjectsAndProjectsJoin(const Rdbms::IRepositorySettings& settings,
                                                       std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

IListObjectsAndProjectsJoin::Rows ListObjectsAndProjectsJoin::ListByObjectName(const std::wstring& objectName)
{
    const std::wstring& p = m_settings.TablePrefix();
    return MakeRdbmsRowSet<ListObjectsAndProjectsJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<ListObjectsAndProjectsJoinRow>() + L"\nFROM " + p +
                         L"vq_obj_object oo\n" + L"LEFT OUTER JOIN " + p +
                         L"vq_obj_pro_map opm ON opm.opm_obj_key = oo.oo_obj_key\n" + L"LEFT OUTER JOIN " + p +
                         L"vq_obj_project op ON op.op_project_key = opm.opm_project_key\n" + L"LEFT OUTER JOIN " + p +
                         L"vq_pro_gro_map pgm ON pgm.pgm_project_key = opm.opm_project_key\n" + L"LEFT OUTER JOIN " +
                         p + L"vq_obj_group og ON og.og_group_key = pgm.pgm_group_key\n" + L"LEFT OUTER JOIN " + p +
                         L"vq_dbc_target dt ON dt.dt_target_key = oo.oo_target_key\n" +
                         WhereUpperEquals(L"oo.oo_name", objectName) + m_settings.StatementTerminator());
}

std::shared_ptr<IListObjectsAndProjectsJoin> MakeListObjectsAndProjectsJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ListObjectsAndProjectsJoin, ListObjectsAndProjectsJoin>(args);
}

}  // namespace Orvalin::Dao
