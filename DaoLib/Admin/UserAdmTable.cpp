#include "DaoLib/Admin/UserAdmTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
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
    return MakeRdbmsRowSet<UserAdmTableRow>(m_statement, L"SELECT " + ColumnListOf<UserAdmTableRow>() + L"\nFROM " +
                                                             m_prefix + L"vq_user_adm\n" + filter + m_terminator);
}

// SQL Server and Db2 generate the key and tell it; Oracle takes it from the
// sequence (named without the schema prefix) and tells it on the same
// connection; Teradata generates it for an explicit NULL and is asked for the
// user again by name and initials.
std::int32_t UserAdmTable::Insert(const std::wstring& name, const std::wstring& initials, const std::wstring& version)
{
    const DaoClassVariant variant = Variant();
    const MadeKey key = MadeKeyOf(variant, L"ua_user_key", L"vq_user_adm_seq");
    RequireFitsColumn(L"vq_user_adm", L"ua_name", name);
    RequireFitsColumn(L"vq_user_adm", L"ua_initials", initials);
    RequireFitsColumn(L"vq_user_adm", L"ua_version", version);
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_user_adm (" + key.column +
                            L"ua_name, ua_initials, ua_version, ua_last_login) VALUES (" + key.value + L"'" +
                            EscapeSqlQuotes(name) + L"', '" + EscapeSqlQuotes(initials) + L"', '" +
                            EscapeSqlQuotes(version) + L"', " + CurrentTimeText(variant) + L")" + m_terminator);
    const std::wstring lookup = L"SELECT ua_user_key FROM " + m_prefix + L"vq_user_adm WHERE " +
                                UpperEquals(variant, L"ua_name", name) + L" AND " +
                                UpperEquals(variant, L"ua_initials", initials);
    return ReadBackKey(*m_statement, MadeKeyQuery(variant, L"vq_user_adm_seq", lookup) + m_terminator);
}

IUserAdmTable::RowSet UserAdmTable::SelectByKey(std::int32_t key)
{
    return Select(L"WHERE ua_user_key = " + std::to_wstring(key));
}

IUserAdmTable::RowSet UserAdmTable::SelectByName(const std::wstring& name)
{
    return Select(L"WHERE " + UpperEquals(Variant(), L"ua_name", name));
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
    RequireFitsColumn(L"vq_user_adm", L"ua_initials", initials);
    RequireFitsColumn(L"vq_user_adm", L"ua_version", version);
    return ExecChanging(*m_statement, L"UPDATE " + m_prefix + L"vq_user_adm SET     ua_initials = '" +
                                          EscapeSqlQuotes(initials) + L"',     ua_version = '" +
                                          EscapeSqlQuotes(version) + L"',     ua_last_login = " +
                                          TimestampValueText(Variant(), lastLogin) + L" WHERE " +
                                          UpperEquals(Variant(), L"ua_name", name) + m_terminator);
}

std::shared_ptr<IUserAdmTable> MakeUserAdmTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::UserAdmTable, UserAdmTable>(args);
}

}  // namespace Orvalin::Dao
