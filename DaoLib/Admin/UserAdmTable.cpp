#include "DaoLib/Admin/UserAdmTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/SelectList.h"
#include "DaoLib/Common/SingleInteger.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

UserAdmTable::UserAdmTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                           std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

IUserAdmTable::RowSet UserAdmTable::Select(const std::wstring& filter)
{
    return MakeRdbmsRowSet<UserAdmTableRow>(m_statement, L"SELECT " + SelectListOf<UserAdmTableRow>() + L"\nFROM " +
                                                             m_prefix + L"vq_user_adm\n" + filter + m_terminator);
}

// SQL Server and Db2 generate the key and tell it; Oracle takes it from the
// sequence (named without the schema prefix) and tells it on the same
// connection; Teradata generates it for an explicit NULL and is asked for the
// user again by name and initials.
std::int32_t UserAdmTable::Insert(const std::wstring& name, const std::wstring& initials, const std::wstring& version)
{
    const DaoClassVariant variant = Variant();
    const wchar_t* columns = L"(ua_name, ua_initials, ua_version, ua_last_login) ";
    const wchar_t* opening = L"('";
    const wchar_t* closing = L"', GETDATE())";
    std::wstring keyQuery = L"SELECT @@IDENTITY";
    switch (variant) {
        case DaoClassVariant::Db2:
            closing = L"', CURRENT TIMESTAMP)";
            keyQuery = L"SELECT IDENTITY_VAL_LOCAL() FROM SYSIBM.SYSDUMMY1";
            break;
        case DaoClassVariant::Oracle:
            columns = L"(ua_user_key, ua_name, ua_initials, ua_version, ua_last_login) ";
            opening = L"(vq_user_adm_seq.nextval, '";
            closing = L"', SYSDATE)";
            keyQuery = L"SELECT vq_user_adm_seq.currval FROM dual";
            break;
        case DaoClassVariant::Teradata:
            columns = L"(ua_user_key, ua_name, ua_initials, ua_version, ua_last_login) ";
            opening = L"(NULL, '";
            closing = L"', CURRENT_TIMESTAMP)";
            keyQuery = L"SELECT ua_user_key FROM " + m_prefix + L"vq_user_adm WHERE UPPER(ua_name) = UPPER('" +
                       EscapeSqlQuotes(name) + L"') AND UPPER(ua_initials) = UPPER('" + EscapeSqlQuotes(initials) +
                       L"')";
            break;
        default:
            break;
    }
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_user_adm " + columns + L"VALUES " + opening +
                            EscapeSqlQuotes(name) + L"', '" + EscapeSqlQuotes(initials) + L"', '" +
                            EscapeSqlQuotes(version) + closing + m_terminator);
    return QueryIntegerValue(m_statement, keyQuery + m_terminator, -1);
}

IUserAdmTable::RowSet UserAdmTable::SelectByKey(std::int32_t key)
{
    return Select(L"WHERE ua_user_key = " + std::to_wstring(key));
}

IUserAdmTable::RowSet UserAdmTable::SelectByName(const std::wstring& name)
{
    return Select(L"WHERE UPPER(ua_name) = UPPER('" + EscapeSqlQuotes(name) + L"')");
}

std::vector<std::pair<std::int32_t, std::wstring>> UserAdmTable::SelectNamesByKeys(
    const std::vector<std::int32_t>& keys)
{
    std::vector<std::pair<std::int32_t, std::wstring>> names;
    // An empty IN list is not SQL: no key, no user.
    if (keys.empty())
        return names;
    const auto texts = ToWStrings(keys);
    for (auto rows = Select(L"WHERE ua_user_key IN (" +
                            JoinStrings(texts.begin() + 1, texts.end(), texts.front(), L",") + L")");
         !rows->AtEnd(); rows->MoveNext()) {
        const auto& row = std::as_const(*rows).Current();
        names.emplace_back(row.ua_user_key.Value(), Rdbms::ToWString(row.ua_name));
    }
    return names;
}

bool UserAdmTable::UpdateByName(const std::wstring& name, const std::wstring& initials, const std::wstring& version,
                                const SQL_TIMESTAMP_STRUCT& lastLogin)
{
    std::wstring lastLoginAssignment;
    switch (Variant()) {
        case DaoClassVariant::Db2:
            lastLoginAssignment = L"    ua_last_login = '" + FormatTimestampLiteral(lastLogin, 7) + L"' ";
            break;
        case DaoClassVariant::Oracle:
            lastLoginAssignment = L"    ua_last_login = " + FormatOracleDateLiteral(lastLogin) + L" ";
            break;
        default:
            lastLoginAssignment = L"    ua_last_login = '" + FormatTimestampLiteral(lastLogin, 3) + L"' ";
            break;
    }
    return m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_user_adm SET     ua_initials = '" +
                                   EscapeSqlQuotes(initials) + L"',     ua_version = '" + EscapeSqlQuotes(version) +
                                   L"', " + lastLoginAssignment + L"WHERE UPPER(ua_name) = UPPER('" +
                                   EscapeSqlQuotes(name) + L"')" + m_terminator) != Rdbms::SqlResult::NoData;
}

std::shared_ptr<IUserAdmTable> MakeUserAdmTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::UserAdmTable, UserAdmTable>(args);
}

}  // namespace Orvalin::Dao
