/*
 * Finds link rows of vq_ext_prop_def_scope that point to a missing definition or scope. Both
 * public queries pass their column and table names to one shared statement builder.
 */
#include "DaoLib/ExtendedProperties/OrphanExtPropDefScopesJoin.h"

#include <string>

#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

OrphanExtPropDefScopesJoin::OrphanExtPropDefScopesJoin(const Rdbms::IRepositorySettings& settings,
                                                       std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The values of `column` of the links that no row of `table` has as its
// `keyColumn`.
IOrphanExtPropDefScopesJoin::RowSet OrphanExtPropDefScopesJoin::Orphans(const wchar_t* column, const wchar_t* keyColumn,
                                                                        const wchar_t* table)
{
    // Links with keys 3, 9 and 9 against a table holding only 3 give a single 9. The key column
    // must hold no NULL, since one NULL in the subquery keeps NOT IN from being true for any row.
    // The three names enter the SQL unquoted, so they must be fixed identifiers, as in both calls
    // below.
    const std::wstring& prefix = m_settings.TablePrefix();
    return MakeRdbmsRowSet<OrphanExtPropDefScopesJoinRow>(
        m_statement, L"SELECT DISTINCT " + std::wstring(column) + L"\nFROM " + prefix +
                         L"vq_ext_prop_def_scope\nWHERE " + column + L" NOT IN (\n    SELECT " + keyColumn + L" FROM " +
                         prefix + table + L"\n)" + m_settings.StatementTerminator());
}

IOrphanExtPropDefScopesJoin::RowSet OrphanExtPropDefScopesJoin::GetOrphanDefKeys()
{
    return Orphans(L"epds_def_key", L"epd_key", L"vq_ext_prop_def");
}

IOrphanExtPropDefScopesJoin::RowSet OrphanExtPropDefScopesJoin::GetOrphanScopeIds()
{
    return Orphans(L"epds_scope_id", L"eps_id", L"vq_ext_prop_scope");
}

// Declared through DaoKinds.def, which fixes its name and return type.
std::shared_ptr<IOrphanExtPropDefScopesJoin> MakeOrphanExtPropDefScopesJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::OrphanExtPropDefScopesJoin, OrphanExtPropDefScopesJoin>(args);
}

}  // namespace Orvalin::Dao
