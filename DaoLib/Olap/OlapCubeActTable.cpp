/*
 * Reads a cube action by the cube's name and its own name. GetByNames builds the condition with
 * ObjectAndNameCondition and leaves the SELECT around it to SelectRows, which returns the rows
 * through the held statement.
 */
#include "DaoLib/Olap/OlapCubeActTable.h"

#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

OlapCubeActTable::OlapCubeActTable(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<OlapCubeActTableRow>> OlapCubeActTable::GetByNames(const std::wstring& cubeName,
                                                                           const std::wstring& actionName)
{
    // The action belongs to its cube by key, so the cube name is tested through oca_obj_key. The
    // action name is compared as a varchar of up to 4000 characters, because the cast is part of
    // the column expression.
    return SelectRows<OlapCubeActTableRow>(m_statement, m_settings, L"vq_olap_cube_act",
                                           ObjectAndNameCondition(m_settings.TablePrefix(), L"oca_obj_key", cubeName,
                                                                  L"CAST(oca_name as varchar(4000))", actionName));
}

std::shared_ptr<IOlapCubeActTable> MakeOlapCubeActTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::OlapCubeActTable, OlapCubeActTable>(args);
}

}  // namespace Orvalin::Dao
