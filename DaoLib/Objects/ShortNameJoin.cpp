/*
 * Finds the rows of a header table that carry a given short name, each joined to its row in
 * vq_obj_object for the object and type keys. One query serves different header tables because the
 * caller names both the table and the prefix of its columns.
 */
#include "DaoLib/Objects/ShortNameJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ShortNameJoin::ShortNameJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<ShortNameJoinRow>> ShortNameJoin::GetByShortName(
    const std::wstring& shortName, const std::optional<std::wstring>& excludedName, const std::wstring& tableName,
    const std::wstring& columnPrefix)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // tableName and columnPrefix must belong together: the prefix "ab" makes the query read
    // ab_table_name and ab_short_name and join on ab_obj_key.
    std::wstring sql = L"SELECT oo_obj_key, oo_type_key, " + columnPrefix + L"_table_name, " + columnPrefix +
                       L"_short_name\nFROM " + prefix + tableName + L"\nINNER JOIN " + prefix +
                       L"vq_obj_object ON oo_obj_key = " + columnPrefix + L"_obj_key\nWHERE UPPER(" + columnPrefix +
                       L"_short_name) = UPPER('" + EscapeSqlQuotes(shortName) + L"')";
    // Lets a caller leave out the object being checked itself. A row whose table name is NULL also
    // drops out here, as <> with NULL is not true in SQL.
    if (excludedName)
        sql += L" AND UPPER(" + columnPrefix + L"_table_name) <> UPPER('" + EscapeSqlQuotes(*excludedName) + L"')";
    return MakeRdbmsRowSet<ShortNameJoinRow>(m_statement, sql + m_settings.StatementTerminator());
}

std::shared_ptr<IShortNameJoin> MakeShortNameJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ShortNameJoin, ShortNameJoin>(args);
}

}  // namespace Orvalin::Dao
