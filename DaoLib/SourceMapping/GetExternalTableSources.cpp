#include "DaoLib/SourceMapping/GetExternalTableSources.h"

#include <stdexcept>
#include <string>

#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The parts of the two kinds' statements: load tables name their source
// connection in lt_connect_key and may have a load script, retro-copy tables
// name it in rt_source_connect_key and have neither file nor script.
struct ExternalSourceKind {
    const wchar_t* select;
    const wchar_t* headerTable;
    const wchar_t* columnTable;
    const wchar_t* columnJoin;
    const wchar_t* connectKey;
    const wchar_t* columnPrefix;
    bool scriptJoin;
};

constexpr ExternalSourceKind kLoadSources{
    L"SELECT DISTINCT lc_src_table ext_name, lt_type load_type, lt_file_path file_path, lt_file_name file_name, "
    L"lt_source_schema source_schema, lt_script_key script_key, oo_name script_name, dc_type con_type, "
    L"dc_database_id db_id, dc_odbc_source odbc_source, dc_name con_name, dc_dblink_id dblink_id, "
    L"lc_obj_key derived_obj_key",
    L"vq_load_tab",
    L"vq_load_col",
    L" ON lc_obj_key = lt_obj_key",
    L"lt_connect_key",
    L"lc",
    true};

constexpr ExternalSourceKind kRetroSources{
    L"SELECT DISTINCT rc_src_table ext_name, CAST(NULL AS CHAR) load_type, CAST(NULL AS CHAR) file_path, "
    L"CAST(NULL AS CHAR) file_name, rt_source_schema source_schema, 0 script_key, CAST(NULL AS CHAR) script_name, "
    L"dc_type con_type, dc_database_id db_id, dc_odbc_source odbc_source, dc_name con_name, dc_dblink_id dblink_id, "
    L"rc_obj_key derived_obj_key",
    L"vq_retro_tab",
    L"vq_retro_col",
    L" ON rc_obj_key = rt_obj_key",
    L"rt_source_connect_key",
    L"rc",
    false};

const ExternalSourceKind& ExternalSourceKindOf(std::int32_t objectType)
{
    if (objectType == 8)
        return kLoadSources;
    if (objectType == 21 || objectType == 22)
        return kRetroSources;
    throw std::logic_error("Invalid object type");
}

}  // namespace

GetExternalTableSources::GetExternalTableSources(const Rdbms::IRepositorySettings& settings,
                                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<GetExternalTableSourceRow>> GetExternalTableSources::GetSources(
    std::int32_t objectKey, std::int32_t objectType, std::int32_t excludedConnectionKey)
{
    const ExternalSourceKind& kind = ExternalSourceKindOf(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring sourceTable = std::wstring(kind.columnPrefix) + L"_src_table";
    const std::wstring connectKey = kind.connectKey;

    std::wstring sql = std::wstring(kind.select) + L"\nFROM " + p + kind.headerTable + L"\nJOIN " + p +
                       kind.columnTable + kind.columnJoin + L"\nLEFT JOIN " + p + L"vq_dbc_connect ON dc_obj_key = " +
                       connectKey + L"\n";
    if (kind.scriptJoin)
        sql += L"LEFT JOIN " + p + L"vq_obj_object ON lt_script_key = oo_obj_key\n";
    sql += L"WHERE ";
    if (objectKey != 0)
        sql += std::wstring(kind.columnPrefix) + L"_obj_key = " + std::to_wstring(objectKey) + L"\nAND ";
    sql += sourceTable + L" IS NOT NULL";
    // Oracle stores an empty text as NULL: the first test covers it.
    if (m_settings.RdbmsType() != Rdbms::RdbmsTypeOracle)
        sql += L" AND " + sourceTable + L" <> ''";
    sql += L"\nAND " + connectKey + L" <>" + std::to_wstring(excludedConnectionKey) + L"\nAND " + connectKey +
           L" NOT IN (SELECT DISTINCT dt_connect_key FROM " + p + L"vq_dbc_target)";
    return MakeRdbmsRowSet<GetExternalTableSourceRow>(m_statement, sql + m_settings.StatementTerminator());
}

std::shared_ptr<IGetExternalTableSources> MakeGetExternalTableSources(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::GetExternalTableSources, GetExternalTableSources>(args);
}

}  // namespace Orvalin::Dao
