/*
 * Picks one of four query shapes by object type and returns the column names of the object with
 * the given name. Types with ordinary column and header tables share one shape built from
 * looked-up table names and prefixes, while the others have fixed tables. An unsupported type ends
 * in an exception, but a name that matches nothing simply gives no rows.
 */
#include "DaoLib/SourceMapping/GetColumnsJoin.h"

#include "CommonLib/ObjectTypes.h"
#include "CommonLib/SqlText.h"
#include "DaoLib/Common/SourceResolution.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

GetColumnsJoin::GetColumnsJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<GetColumnsRow>> GetColumnsJoin::GetColumns(std::int32_t objectType,
                                                                   const std::wstring& objectName)
{
    // The lookup runs before the type is checked, so its result is used for table names only
    // inside the first branch.
    const ObjectTypeTables tables = ObjectTypeTablesOrNone(objectType);
    const std::wstring& p = m_settings.TablePrefix();
    const std::wstring name = EscapeSqlQuotes(objectName);
    const std::wstring& cp = tables.columnPrefix;
    const std::wstring& tp = tables.headerPrefix;

    std::wstring sql;
    // Table and column names are put together from the lookup. A column prefix of lc and a header
    // prefix of lt, for instance, would select lc_col_name, join on lc_obj_key = lt_obj_key and
    // filter on lt_table_name.
    if (HasOwnSourceColumns(objectType) || objectType == 8) {
        sql = L"SELECT " + cp + L"_col_name\nFROM " + p + tables.columnTable + L"\nJOIN " + p + tables.headerTable +
              L"\n  ON " + cp + L"_obj_key = " + tp + L"_obj_key\nWHERE UPPER(" + tp + L"_table_name) = UPPER('" +
              name + L"')\nORDER BY " + cp + L"_order";
    } else if (objectType == 23) {
        // The measure rows are tied to their owner by key only, so the name is looked up in the
        // general object table; the next branch does the same for attributes.
        sql = L"SELECT omm_name\nFROM " + p + L"vq_olap_mgp_mea\nJOIN " + p +
              L"vq_obj_object\n  ON omm_obj_key = oo_obj_key\nWHERE UPPER(oo_name) = UPPER('" + name +
              L"')\nORDER BY omm_order";
    } else if (objectType == 24) {
        sql = L"SELECT oda_att_name\nFROM " + p + L"vq_olap_dim_att\nJOIN " + p +
              L"vq_obj_object\n  ON oda_obj_key = oo_obj_key\nWHERE UPPER(oo_name) = UPPER('" + name +
              L"')\nORDER BY oda_order";
    } else if (objectType == SourceMappingObjectTypeKey) {
        sql = L"SELECT smc_src_column\nFROM " + p + L"vq_source_mapping_col\nJOIN " + p +
              L"vq_source_mapping_tab\n  ON "
              L"smc_source_mapping_key = smt_source_mapping_key\nWHERE UPPER(smt_table_name) = UPPER('" +
              name + L"')\nORDER BY smt_table_name";
    } else {
        // SQL_NO_DATA is the return code 100. The diagnostic list is empty because no driver call
        // has taken place.
        throw Rdbms::ExceptionBase(
            SQL_NO_DATA, L"Cannot fetch columns for unknown object type. (" + std::to_wstring(objectType) + L")",
            std::vector<Rdbms::DiagnosticRecord>{});
    }
    // The branches leave their text open, and the terminator is added once here. The row bindings
    // are given the column prefix, because the name of the selected column changes with the object
    // type.
    return MakeRdbmsRowSet<GetColumnsRow>(
        m_statement, sql + m_settings.StatementTerminator(),
        [&cp](GetColumnsRow& row) { return GetColumnsRow::GetColumnBindings(row, cp); });
}

std::shared_ptr<IGetColumnsJoin> MakeGetColumnsJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::GetColumnsJoin, GetColumnsJoin>(args);
}

}  // namespace Orvalin::Dao
