/*
 * Reads the dimensions used by a cube, either all of them by the cube's key or one by names.
 * ListByObject writes its whole statement itself, while GetByNames writes only the condition and
 * lets SelectRows complete it.
 */
#include "DaoLib/Olap/OlapCubeDimTable.h"

#include "DaoLib/Common/OlapStatements.h"
#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

OlapCubeDimTable::OlapCubeDimTable(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The table name and the condition share one line.
std::shared_ptr<IRowSet<OlapCubeDimTableRow>> OlapCubeDimTable::ListByObject(std::int32_t cubeKey)
{
    // SelectRows is not used here, so the terminator has to be added by hand. Cube key 42 gives a
    // condition ending in ocd_obj_key = 42; being an integer, the key needs no quotes or escaping.
    return MakeRdbmsRowSet<OlapCubeDimTableRow>(
        m_statement, L"SELECT " + ColumnListOf<OlapCubeDimTableRow>() + L"\nFROM " + m_settings.TablePrefix() +
                         L"vq_olap_cube_dim WHERE ocd_obj_key = " + std::to_wstring(cubeKey) +
                         m_settings.StatementTerminator());
}

// The condition on the cube dimension's own name stands inside the
// dimension's sub-select, on the outer row.
std::shared_ptr<IRowSet<OlapCubeDimTableRow>> OlapCubeDimTable::GetByNames(const std::wstring& cubeName,
                                                                           const std::wstring& dimensionName,
                                                                           const std::wstring& cubeDimensionName)
{
    const std::wstring& prefix = m_settings.TablePrefix();
    // For an outer row with another ocd_name the inner select is empty and so yields NULL, which
    // equals no ocd_dim_key, and the row drops out. Both sub-selects stand after an equals sign,
    // so each may yield one key at most; an unknown cube or dimension name gives no rows rather
    // than an error.
    return SelectRows<OlapCubeDimTableRow>(
        m_statement, m_settings, L"vq_olap_cube_dim",
        L"WHERE ocd_obj_key = (\n" + ObjectKeyByNameLines(prefix, L"", cubeName) +
            L")\nAND ocd_dim_key = (\n    SELECT od_obj_key\n    FROM " + prefix + L"vq_olap_dim\n    WHERE " +
            UpperEquals(L"od_dim_name", dimensionName) + L"\n    AND " +
            UpperEquals(L"CAST(ocd_name AS VARCHAR(4000))", cubeDimensionName) + L"\n)");
}

std::shared_ptr<IOlapCubeDimTable> MakeOlapCubeDimTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::OlapCubeDimTable, OlapCubeDimTable>(args);
}

}  // namespace Orvalin::Dao
