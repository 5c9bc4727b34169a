#include "DaoLib/Admin/UserLoginTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

UserLoginTable::UserLoginTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::int32_t UserLoginTable::Insert(std::int32_t userKey, const std::wstring& databaseUser,
                                    const std::wstring& operatingSystemUser, const std::wstring& hostName,
                                    const std::wstring& macAddress)
{
    const DaoClassVariant variant = Variant();
    const std::wstring user = std::to_wstring(userKey);
    const MadeKey key = MadeKeyOf(variant, L"ul_login_key", L"vq_user_login_seq");
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_user_login (" + key.column +
                            L"ul_user_key, ul_login_ts, ul_db_user, ul_os_user, ul_host_name, ul_mac_address) "
                            L"VALUES (" +
                            key.value + user + L", (SELECT ua_last_login FROM " + m_prefix +
                            L"vq_user_adm WHERE ua_user_key = " + user + L"), " +
                            QuotedColumnText(L"vq_user_login", L"ul_db_user", databaseUser) + L", " +
                            QuotedColumnText(L"vq_user_login", L"ul_os_user", operatingSystemUser) + L", " +
                            QuotedColumnText(L"vq_user_login", L"ul_host_name", hostName) + L", " +
                            QuotedColumnText(L"vq_user_login", L"ul_mac_address", macAddress) + L")" + m_terminator);
    return ReadBackKey(*m_statement,
                       MadeKeyQuery(variant, L"vq_user_login_seq",
                                    L"SELECT ul_login_key FROM " + m_prefix + L"vq_user_login WHERE ul_user_key = " +
                                        user + L" AND ul_login_ts >= CURRENT_TIMESTAMP") +
                           m_terminator);
}

IUserLoginTable::RowSet UserLoginTable::SelectAll()
{
    return MakeRdbmsRowSet<UserLoginTableRow>(m_statement, L"SELECT " + ColumnListOf<UserLoginTableRow>() + L"\nFROM " +
                                                               m_prefix + L"vq_user_login" + m_terminator);
}

std::shared_ptr<IUserLoginTable> MakeUserLoginTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::UserLoginTable, UserLoginTable>(args);
}

}  // namespace Orvalin::Dao
