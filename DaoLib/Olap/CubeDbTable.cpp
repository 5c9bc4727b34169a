/*
 * Adds cube databases to vq_cube_db and finds them by name. The insert depends on the RDBMS, so it
 * passes on the Variant() that a derived class supplies; the look-up never asks for it.
 */
#include "DaoLib/Olap/CubeDbTable.h"

#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// Variant() is still pure while this constructor runs, so it must not be called from here.
CubeDbTable::CubeDbTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::int32_t CubeDbTable::Insert(const std::wstring& name, const std::wstring& description)
{
    return InsertOlapDatabase(*m_statement, m_settings, Variant(), L"vq_cube_db", L"cdb", name, description);
}

std::shared_ptr<IRowSet<CubeDbTableRow>> CubeDbTable::GetByName(const std::wstring& name)
{
    return SelectRows<CubeDbTableRow>(m_statement, m_settings, L"vq_cube_db",
                                      WhereUpperEquals(L"CAST(cdb_db_name AS VARCHAR(4000))", name));
}

std::shared_ptr<ICubeDbTable> MakeCubeDbTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::CubeDbTable, CubeDbTable>(args);
}

}  // namespace Orvalin::Dao
