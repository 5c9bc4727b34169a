/*
 * Reads cubes from vq_cube_tab by one or several object keys and rewrites their connection,
 * database and source keys. Calls that would leave a list in the SQL empty end early without using
 * the statement.
 */
#include "DaoLib/Olap/CubeTabTable.h"

#include <string>
#include <utility>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

CubeTabTable::CubeTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<CubeTabTableRow>> CubeTabTable::GetByObject(std::int32_t cubeKey)
{
    return SelectRows<CubeTabTableRow>(m_statement, m_settings, L"vq_cube_tab",
                                       L"WHERE ct_obj_key = " + std::to_wstring(cubeKey));
}

std::shared_ptr<IRowSet<CubeTabTableRow>> CubeTabTable::GetByObjects(const std::vector<std::int32_t>& cubeKeys)
{
    // "IN ()" is not valid SQL, so an empty list gets a row set with no rows instead of a query.
    if (cubeKeys.empty())
        return std::make_shared<EmptyRowSet<CubeTabTableRow>>();
    std::vector<std::wstring> keys;
    keys.reserve(cubeKeys.size());
    for (const std::int32_t key : cubeKeys)
        keys.push_back(std::to_wstring(key));
    // A key given twice does not double its rows, since IN only tests membership.
    return SelectRows<CubeTabTableRow>(m_statement, m_settings, L"vq_cube_tab",
                                       L"WHERE ct_obj_key IN (" + JoinWithCommaSpace(keys) + L")");
}

// An UPDATE without SET is no statement: with no key given there is nothing
// to write.
void CubeTabTable::UpdateKeys(std::int32_t cubeKey, std::optional<std::int32_t> connectionKey,
                              std::optional<std::int32_t> databaseKey, std::optional<std::int32_t> sourceKey)
{
    // The column texts already hold the equals sign, so the loop only has to add the number.
    const std::pair<const wchar_t*, std::optional<std::int32_t>> keys[] = {
        {L"ct_connect_key = ", connectionKey}, {L"ct_db_key = ", databaseKey}, {L"ct_src_key = ", sourceKey}};
    std::wstring assignments;
    // Starts as SET and turns into a comma after the first key written, whichever that is. With
    // only databaseKey 5 and sourceKey 9 the text becomes "SET ct_db_key = 5", then ", ct_src_key
    // = 9" on the next line.
    const wchar_t* separator = L"SET ";
    for (const auto& [column, value] : keys) {
        // A missing key means "leave as it is", so this method cannot set a column to NULL.
        if (!value)
            continue;
        assignments += separator;
        assignments += column + std::to_wstring(*value) + L"\n";
        separator = L", ";
    }
    if (assignments.empty())
        return;
    // WHERE needs no space before it because each assignment ends with a line break.
    m_statement->ExecDirect(L"UPDATE " + m_settings.TablePrefix() + L"vq_cube_tab\n" + assignments +
                            L"WHERE ct_obj_key = " + std::to_wstring(cubeKey) + m_settings.StatementTerminator());
}

std::shared_ptr<ICubeTabTable> MakeCubeTabTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::CubeTabTable, CubeTabTable>(args);
}

}  // namespace Orvalin::Dao
