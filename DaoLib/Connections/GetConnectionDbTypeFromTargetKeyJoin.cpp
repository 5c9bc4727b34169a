#include "DaoLib/Connections/GetConnectionDbTypeFromTargetKeyJoin.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

GetConnectionDbTypeFromTargetKeyJoin::GetConnectionDbTypeFromTargetKeyJoin(
    std::pair<std::wstring, std::wstring> prefixAndTerminator, std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<GetConnectionDbTypeFromTargetKeyJoinRow>> GetConnectionDbTypeFromTargetKeyJoin::GetByTargetKey(
    std::int32_t targetKey)
{
    return MakeRdbmsRowSet<GetConnectionDbTypeFromTargetKeyJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<GetConnectionDbTypeFromTargetKeyJoinRow>() + L"\nFROM " + m_prefix +
                         L"vq_dbc_connect\nJOIN " + m_prefix +
                         L"vq_dbc_target ON dt_connect_key = dc_obj_key\nAND dt_target_key = " +
                         std::to_wstring(targetKey) + m_terminator);
}

std::shared_ptr<IGetConnectionDbTypeFromTargetKeyJoin> MakeGetConnectionDbTypeFromTargetKeyJoin(
    const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::GetConnectionDbTypeFromTargetKeyJoin, GetConnectionDbTypeFromTargetKeyJoin>(args);
}

}  // namespace Orvalin::Dao
