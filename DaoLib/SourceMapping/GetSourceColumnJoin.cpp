#include "DaoLib/SourceMapping/GetSourceColumnJoin.h"

#include <stdexcept>

#include "CommonLib/ObjectTypes.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/SourceResolution.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The OLAP measure and attribute names are 4000-character columns, compared
// in the form each RDBMS can compare.
std::wstring OlapNameComparand(int rdbmsType, const wchar_t* column)
{
    switch (rdbmsType) {
        case Rdbms::RdbmsTypeSqlServer:
            return L"UPPER(CAST(" + std::wstring(column) + L" AS VARCHAR(4000)))";
        case Rdbms::RdbmsTypeDb2:
            return L"UPPER(CHAR(" + std::wstring(column) + L"))";
        default:
            return L"UPPER(" + std::wstring(column) + L")";
    }
}

}  // namespace

GetSourceColumnJoin::GetSourceColumnJoin(const Rdbms::IRepositorySettings& settings,
                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

// The object's type is not tested in the per-type query: every object of the
// kind's header table with that table name qualifies, each with its own type
// key; the outer join repeats its column once per source mapping.
std::shared_ptr<IRowSet<GetSourceColumnRow>> GetSourceColumnJoin::GetSourceColumn(std::int32_t objectType,
                                                                                  const std::wstring& tableName,
                                                                                  const std::wstring& columnName)
{
    const ObjectTypeTables tables = ObjectTypeTablesOrNone(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring table = EscapeSqlQuotes(tableName);
    const std::wstring column = EscapeSqlQuotes(columnName);
    const std::wstring& cp = tables.columnPrefix;
    const std::wstring& tp = tables.headerPrefix;

    std::wstring sql;
    if (HasOwnSourceColumns(objectType)) {
        sql = L"SELECT " + cp + L"_src_table, " + cp + L"_src_column, " + cp +
              L"_transform_code, -1, smt_table_name, oo_type_key, NULL\nFROM " + p + L"vq_obj_object\nJOIN " + p +
              tables.headerTable + L" ON oo_obj_key = " + tp + L"_obj_key\nJOIN " + p + tables.columnTable + L" ON " +
              tp + L"_obj_key = " + cp + L"_obj_key\nLEFT OUTER JOIN " + p + L"vq_source_mapping_tab ON " + cp +
              L"_obj_key = smt_parent_obj_key\nWHERE UPPER(" + tp + L"_table_name) = UPPER('" + table +
              L"')\n  AND UPPER(" + cp + L"_col_name) = UPPER('" + column + L"')\nORDER BY " + cp + L"_order";
    } else if (objectType == 8) {
        sql = L"SELECT lc_src_table, lc_src_column, lc_transform_code, lt_connect_key, '', -1, lt_type\nFROM " + p +
              L"vq_load_col\nJOIN " + p +
              L"vq_load_tab\n  ON lt_obj_key = lc_obj_key\nWHERE UPPER(lt_table_name) = "
              L"UPPER('" +
              table + L"')\n  AND UPPER(lc_col_name) = UPPER('" + column + L"')\nORDER BY lc_order";
    } else if (objectType == 23) {
        sql = L"SELECT om_source_table, omm_source_column, '', -1, '', -1, NULL\nFROM " + p + L"vq_olap_mgp\nJOIN " +
              p + L"vq_olap_mgp_mea\n  ON om_obj_key = omm_obj_key\nJOIN " + p +
              L"vq_obj_object\n  ON om_obj_key = oo_obj_key\nWHERE UPPER(oo_name) = UPPER('" + table + L"')\n  AND " +
              OlapNameComparand(m_settings.RdbmsType(), L"omm_name") + L" = UPPER('" + column +
              L"')\nORDER BY omm_order";
    } else if (objectType == 24) {
        sql = L"SELECT odas_table, odas_column, '', -1, '', -1, NULL\nFROM " + p + L"vq_olap_dim_att_src\nJOIN " + p +
              L"vq_olap_dim_att\n  ON odas_src_key = oda_name_column_key\nJOIN " + p +
              L"vq_obj_object\n  ON odas_obj_key = oo_obj_key\nWHERE UPPER(oo_name) = UPPER('" + table + L"')\n  AND " +
              OlapNameComparand(m_settings.RdbmsType(), L"oda_att_name") + L" = UPPER('" + column +
              L"')\nORDER BY odas_order";
    } else if (objectType == SourceMappingObjectTypeKey) {
        // A source-mapping column has no name of its own: its source column
        // finds it.
        sql = L"SELECT smc_src_table, smc_src_column, smc_transform_code, -1, '', -1, NULL\nFROM " + p +
              L"vq_source_mapping_tab\nJOIN " + p +
              L"vq_source_mapping_col\n  ON smc_source_mapping_key = smt_source_mapping_key\nWHERE "
              L"UPPER(smt_table_name) = UPPER('" +
              table + L"')\n  AND UPPER(smc_src_column) = UPPER('" + column + L"')\nORDER BY smt_table_name";
    } else {
        throw std::logic_error("Cannot handle Source Table " + QuotedForMessage(tableName) + " for Source Column " +
                               QuotedForMessage(columnName) + " because its type is " + ObjectTypeVerdict(objectType) +
                               ". (" + std::to_string(objectType) + ")");
    }
    return MakeRdbmsRowSet<GetSourceColumnRow>(
        m_statement, sql + m_settings.StatementTerminator(),
        [&cp](GetSourceColumnRow& row) { return GetSourceColumnRow::GetColumnBindings(row, cp); });
}

std::shared_ptr<IGetSourceColumnJoin> MakeGetSourceColumnJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::GetSourceColumnJoin, GetSourceColumnJoin>(args);
}

}  // namespace Orvalin::Dao
