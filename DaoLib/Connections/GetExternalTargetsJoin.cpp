#include "DaoLib/Connections/GetExternalTargetsJoin.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

GetExternalTargetsJoin::GetExternalTargetsJoin(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<GetExternalTargetsJoinRow>> GetExternalTargetsJoin::GetExternalTargets(
    std::int32_t databaseTypeIndicator)
{
    // The blank keeps the indicator apart from ORDER BY: "<> 3ORDER BY" is
    // refused by every database.
    return MakeRdbmsRowSet<GetExternalTargetsJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<GetExternalTargetsJoinRow>() + L"\nFROM " + m_prefix +
                         L"vq_dbc_target\nJOIN " + m_prefix +
                         L"vq_dbc_connect ON dc_obj_key = dt_connect_key\nAND dc_db_type_ind <> " +
                         std::to_wstring(databaseTypeIndicator) + L" ORDER BY dc_name, dt_name" + m_terminator);
}

std::shared_ptr<IGetExternalTargetsJoin> MakeGetExternalTargetsJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::GetExternalTargetsJoin, GetExternalTargetsJoin>(args);
}

}  // namespace Orvalin::Dao
