/*
 * Reads a cube's measure group by the names of both. GetByNames hands a condition on the owning
 * object and the group name to SelectRows, which selects from vq_olap_mgp through the held
 * statement.
 */
#include "DaoLib/Olap/OlapMgpTable.h"

#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

OlapMgpTable::OlapMgpTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<OlapMgpTableRow>> OlapMgpTable::GetByNames(const std::wstring& cubeName,
                                                                   const std::wstring& measureGroupName)
{
    // Measure groups of different cubes may share a name, so the group name is tested together
    // with the owner's key in om_obj_key.
    return SelectRows<OlapMgpTableRow>(m_statement, m_settings, L"vq_olap_mgp",
                                       ObjectAndNameCondition(m_settings.TablePrefix(), L"om_obj_key", cubeName,
                                                              L"CAST(om_name as varchar(4000))", measureGroupName));
}

std::shared_ptr<IOlapMgpTable> MakeOlapMgpTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::OlapMgpTable, OlapMgpTable>(args);
}

}  // namespace Orvalin::Dao
