/*
 * Builds one SELECT that joins a template header to the user whose key it carries and hands back
 * its rows.
 */
#include "DaoLib/Templates/IsTemplateLockedForEditJoin.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// The settings are kept by reference, so they must outlive this object; the statement is shared.
IsTemplateLockedForEditJoin::IsTemplateLockedForEditJoin(const Rdbms::IRepositorySettings& settings,
                                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The outer join keeps the template's row when th_user_key is 0, NULL or unknown, so getting a row
// does not mean that somebody holds the template.
std::shared_ptr<IRowSet<IsTemplateLockedForEditJoinRow>> IsTemplateLockedForEditJoin::GetByTemplateKey(
    std::int32_t templateKey)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    return MakeRdbmsRowSet<IsTemplateLockedForEditJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<IsTemplateLockedForEditJoinRow>() + L"\nFROM " + prefix +
                         L"vq_tem_header\nLEFT OUTER JOIN " + prefix +
                         L"vq_user_adm ON th_user_key = ua_user_key\nWHERE th_obj_key = " +
                         std::to_wstring(templateKey) + m_settings.StatementTerminator());
}

std::shared_ptr<IIsTemplateLockedForEditJoin> MakeIsTemplateLockedForEditJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::IsTemplateLockedForEditJoin, IsTemplateLockedForEditJoin>(args);
}

}  // namespace Orvalin::Dao
