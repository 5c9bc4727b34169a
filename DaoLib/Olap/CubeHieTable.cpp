/*
 * Finds hierarchies in vq_cube_hie by cube and name pattern, narrowed to one cube dimension on
 * request. The condition grows step by step and is then handed to SelectRows.
 */
#include "DaoLib/Olap/CubeHieTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

CubeHieTable::CubeHieTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<CubeHieTableRow>> CubeHieTable::GetByName(std::int32_t cubeKey, const std::wstring& name,
                                                                  std::optional<std::int32_t> cubeDimensionKey)
{
    std::wstring condition =
        L"WHERE ch_obj_key = " + std::to_wstring(cubeKey) + L"\nAND ch_name LIKE '" + EscapeSqlQuotes(name) + L"'";
    // Tests whether a key is present, not its value: a key of 0 still adds the condition. Without
    // a key, equal names from several dimensions of the cube can all come back.
    if (cubeDimensionKey)
        condition += L"\nAND ch_dim_key = " + std::to_wstring(*cubeDimensionKey);
    return SelectRows<CubeHieTableRow>(m_statement, m_settings, L"vq_cube_hie", condition);
}

std::shared_ptr<ICubeHieTable> MakeCubeHieTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::CubeHieTable, CubeHieTable>(args);
}

}  // namespace Orvalin::Dao
