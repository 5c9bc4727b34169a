/*
 * Reads the dimensions of a cube from vq_cube_dim and links them by name to the dimensions of
 * other cubes. The link is made by a single UPDATE with a subquery, so no keys are read back in
 * between. Its list of source cubes arrives as text and is checked before any SQL is built.
 */
#include "DaoLib/Olap/CubeDimTable.h"

#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The key list goes into the statement as it is given: only decimal
// integers (digits after an optional minus sign) separated by single commas.
bool IsCubeKeyList(const std::wstring& keys)
{
    // digitSeen tells whether the current number has a digit yet, signAllowed whether a minus may
    // still come. In "12,-3" the comma resets both, the minus uses up the sign and 3 sets
    // digitSeen, so the list passes. "1-2", "--1" and "1, 2" fail inside the loop.
    bool digitSeen = false;
    bool signAllowed = true;
    for (const wchar_t c : keys) {
        if (c >= L'0' && c <= L'9') {
            digitSeen = true;
            signAllowed = false;
        } else if (c == L'-' && signAllowed) {
            signAllowed = false;
        } else if (c == L',' && digitSeen) {
            digitSeen = false;
            signAllowed = true;
        } else {
            return false;
        }
    }
    // False for an empty list, a lone "-" or a trailing comma as in "12,", since the last number
    // then has no digit.
    return digitSeen;
}

}  // namespace

CubeDimTable::CubeDimTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<CubeDimTableRow>> CubeDimTable::ListByObject(std::int32_t cubeKey)
{
    return SelectRows<CubeDimTableRow>(m_statement, m_settings, L"vq_cube_dim",
                                       L"WHERE cd_obj_key = " + std::to_wstring(cubeKey));
}

std::shared_ptr<IRowSet<CubeDimTableRow>> CubeDimTable::GetByName(std::int32_t cubeKey, const std::wstring& name)
{
    // Only quotes are escaped, so wildcards stay active. There is no UPPER here, so whether letter
    // case counts is up to the database, unlike in UpdateSourceDimKey.
    return SelectRows<CubeDimTableRow>(
        m_statement, m_settings, L"vq_cube_dim",
        L"WHERE cd_obj_key = " + std::to_wstring(cubeKey) + L"\nAND cd_dim_name LIKE '" + EscapeSqlQuotes(name) + L"'");
}

void CubeDimTable::UpdateSourceDimKey(const std::wstring& sourceCubeKeys, std::int32_t cubeKey,
                                      const std::wstring& name)
{
    if (!IsCubeKeyList(sourceCubeKeys))
        throw std::invalid_argument("Invalid cube key list");
    const std::wstring& prefix = m_settings.TablePrefix();
    // Used twice below: inside the subquery the bare column means the source row, outside it the
    // row being updated.
    const std::wstring sameName = UpperEquals(L"CAST(cd_dim_name AS VARCHAR(4000))", name);
    // MIN keeps the subquery to one value when several source cubes have the name: of the keys 41
    // and 17 it takes 17.
    m_statement->ExecDirect(L"UPDATE " + prefix +
                            L"vq_cube_dim\nSET cd_src_dim_key =\n(\n    SELECT MIN(cd_dim_key)\n" + L"    FROM " +
                            prefix + L"vq_cube_dim\n    WHERE cd_obj_key IN (" + sourceCubeKeys + L")\n    AND " +
                            sameName + L"\n)\nWHERE " + sameName + L"\nAND cd_obj_key = " + std::to_wstring(cubeKey) +
                            m_settings.StatementTerminator());
}

std::shared_ptr<ICubeDimTable> MakeCubeDimTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::CubeDimTable, CubeDimTable>(args);
}

}  // namespace Orvalin::Dao
