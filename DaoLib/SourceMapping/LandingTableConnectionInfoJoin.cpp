/*
 * Finds the connection of a landing table with one UNION statement over load and retro-copy
 * tables, so callers need not know which kind they have. Both public methods merely phrase the
 * same search twice, once per kind, and Select puts each condition behind the join of its kind and
 * runs the whole.
 */
#include "DaoLib/SourceMapping/LandingTableConnectionInfoJoin.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

LandingTableConnectionInfoJoin::LandingTableConnectionInfoJoin(const Rdbms::IRepositorySettings& settings,
                                                               std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<LandingTableConnectionInfoJoinRow>> LandingTableConnectionInfoJoin::GetByObjectKey(
    std::int32_t objectKey)
{
    const std::wstring key = std::to_wstring(objectKey);
    return Select(L"AND lt_obj_key = " + key + L"\n", L"AND rt_obj_key = " + key);
}

std::shared_ptr<IRowSet<LandingTableConnectionInfoJoinRow>> LandingTableConnectionInfoJoin::GetByTableName(
    const std::wstring& tableName)
{
    const std::wstring name = EscapeSqlQuotes(tableName);
    // The condition for load tables must end with a line break or blank, since UNION follows it
    // directly in Select.
    return Select(L"AND LOWER(lt_table_name) = LOWER('" + name + L"')\n",
                  L"AND LOWER(rt_table_name) = LOWER('" + name + L"')\n");
}

std::shared_ptr<IRowSet<LandingTableConnectionInfoJoinRow>> LandingTableConnectionInfoJoin::Select(
    const std::wstring& loadCondition, const std::wstring& retroCondition)
{
    const std::wstring& p = m_settings.TablePrefix();
    // UNION pairs columns by position: the first part takes its list from the row type, the second
    // is written by hand, so a column added to the row type needs a counterpart there. The casts
    // hold the places of values that retro-copy tables lack, and 0 that of the script key. UNION
    // also folds identical rows into one.
    const std::wstring sql =
        L"SELECT " + ColumnListOf<LandingTableConnectionInfoJoinRow>() + L"\nFROM " + p + L"vq_load_tab, " + p +
        L"vq_dbc_connect\nWHERE dc_obj_key = lt_connect_key\n" + loadCondition +
        L"UNION\nSELECT rt_source_connect_key, CAST(NULL AS CHAR), CAST(NULL AS CHAR), CAST(NULL AS CHAR), 0, "
        L"rt_source_schema, dc_type, dc_database_id, dc_odbc_source, dc_name\nFROM " +
        p + L"vq_retro_tab, " + p + L"vq_dbc_connect\nWHERE dc_obj_key = rt_source_connect_key\n" + retroCondition +
        m_settings.StatementTerminator();
    return MakeRdbmsRowSet<LandingTableConnectionInfoJoinRow>(m_statement, sql);
}

std::shared_ptr<ILandingTableConnectionInfoJoin> MakeLandingTableConnectionInfoJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::LandingTableConnectionInfoJoin, LandingTableConnectionInfoJoin>(args);
}

}  // namespace Orvalin::Dao
