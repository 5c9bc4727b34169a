/*
 * Searches the stored lines of one script for an object name and returns the matches as rows. The
 * whole search happens in a single SQL statement.
 */
#include "DaoLib/Scripts/GetScriptLineContainingObjectJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

GetScriptLineContainingObjectJoin::GetScriptLineContainingObjectJoin(const Rdbms::IRepositorySettings& settings,
                                                                     std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<GetScriptLineContainingObjectJoinRow>> GetScriptLineContainingObjectJoin::GetByObjectName(
    const std::wstring& objectName, std::int32_t scriptKey)
{
    // Both sides are lowered, so letter case does not matter. The name is matched anywhere in the
    // line: "sales" also finds "presales_total". An underscore stands for any one character, so
    // "dim_date" finds "dimxdate" too, and an empty name gives '%%', which matches every line that
    // is not NULL.
    return MakeRdbmsRowSet<GetScriptLineContainingObjectJoinRow>(
        m_statement, L"SELECT " + ColumnListOf<GetScriptLineContainingObjectJoinRow>() + L" \nFROM " +
                         m_settings.TablePrefix() + L"vq_scr_line \nWHERE sl_obj_key = " + std::to_wstring(scriptKey) +
                         L" AND LOWER(sl_line) LIKE LOWER('%" + EscapeSqlQuotes(objectName) +
                         L"%') ORDER BY sl_line_no" + m_settings.StatementTerminator());
}

std::shared_ptr<IGetScriptLineContainingObjectJoin> MakeGetScriptLineContainingObjectJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::GetScriptLineContainingObjectJoin, GetScriptLineContainingObjectJoin>(args);
}

}  // namespace Orvalin::Dao
