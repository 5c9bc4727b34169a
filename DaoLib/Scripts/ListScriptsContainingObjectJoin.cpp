/*
 * Builds one statement that finds the scripts mentioning an object name, adding a condition for
 * each text to be excluded, and returns the scripts as rows.
 */
#include "DaoLib/Scripts/ListScriptsContainingObjectJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

ListScriptsContainingObjectJoin::ListScriptsContainingObjectJoin(const Rdbms::IRepositorySettings& settings,
                                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The exclusions stand on the same line as the match: a script is listed
// when one of its lines holds the name and none of them.
std::shared_ptr<IRowSet<ListScriptsContainingObjectJoinRow>> ListScriptsContainingObjectJoin::GetByObjectName(
    const std::wstring& objectName, const std::vector<std::wstring>& excludedTexts)
{
    const std::wstring& p = m_settings.TablePrefix();
    // The join yields one row per matching line, so a script with three such lines appears three
    // times until DISTINCT reduces it to one. Both joins are inner, so an object without a header
    // row is not listed.
    std::wstring sql = L"SELECT DISTINCT " + ColumnListOf<ListScriptsContainingObjectJoinRow>() + L" \nFROM " + p +
                       L"vq_obj_object oo \nJOIN " + p + L"vq_scr_line sl  \nON sl.sl_obj_key = oo.oo_obj_key \nJOIN " +
                       p +
                       L"vq_scr_header sh  \nON sh.sh_obj_key = oo.oo_obj_key \nWHERE LOWER(sl_line) LIKE LOWER('%" +
                       EscapeSqlQuotes(objectName) + L"%')";
    // With "--" excluded, the line "-- dim_date" no longer counts, but a second line "select
    // dim_date" still lists the script. An empty list adds nothing, while an empty text rules out
    // every line.
    for (const std::wstring& excluded : excludedTexts) {
        sql += L"\nAND LOWER(sl_line) NOT LIKE LOWER('%" + EscapeSqlQuotes(excluded) + L"%')";
    }
    // The terminator goes on last, after the loop, because the added conditions belong to the same
    // statement.
    return MakeRdbmsRowSet<ListScriptsContainingObjectJoinRow>(m_statement, sql + m_settings.StatementTerminator());
}

std::shared_ptr<IListScriptsContainingObjectJoin> MakeListScriptsContainingObjectJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ListScriptsContainingObjectJoin, ListScriptsContainingObjectJoin>(args);
}

}  // namespace Orvalin::Dao
