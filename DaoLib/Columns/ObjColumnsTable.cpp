/*
 * Serves the column tables of different object kinds with one set of statements, building each
 * column name from the prefix the caller passes. The reads differ only in the clause they hand to
 * Select, which adds the select list, both tables and the terminator. Insert instead depends on
 * the RDBMS variant: it writes the row, then asks on the same statement for the key the database
 * assigned. Table name and prefix must belong together, as nothing here checks them against each
 * other.
 */
#include "DaoLib/Columns/ObjColumnsTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

// Prefix and terminator are moved into members, so unlike a settings reference they need no
// outside object to stay alive.
ObjColumnsTable::ObjColumnsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// Two of the row's columns come from the owning object, so every read joins
// the registry; a column whose object is missing there is never read.
IObjColumnsTable::Rows ObjColumnsTable::Select(const std::wstring& tableName, const std::wstring& columnPrefix,
                                               const std::wstring& rest)
{
    // Copies the prefix into the function, because the parameter is only a reference to the
    // caller's string. For the prefix dc, for example, the key column is dc_obj_key.
    const auto bindings = [columnPrefix](ObjColumnsTableRow& row) {
        return ObjColumnsTableRow::GetColumnBindings(row, columnPrefix);
    };
    ObjColumnsTableRow scratch;
    // The two tables are listed with a comma, so the join condition has to come in through rest. A
    // caller that left out the comparison with oo_obj_key would get each column paired with each
    // registered object.
    return MakeRdbmsRowSet<ObjColumnsTableRow>(m_statement,
                                               L"SELECT " + ColumnListOf(bindings(scratch)) + L"\nFROM " + m_prefix +
                                                   tableName + L", " + m_prefix + L"vq_obj_object\n" + rest +
                                                   m_terminator,
                                               bindings);
}

// SQL Server and Db2 fill the key themselves and tell the session's last one;
// Teradata fills it for a NULL and the row is found again by object and name;
// Oracle draws it from the table's sequence, named without the schema prefix.
std::int32_t ObjColumnsTable::Insert(const std::wstring& tableName, const std::wstring& columnPrefix,
                                     std::int32_t objKey, const std::wstring& columnName,
                                     const std::wstring& displayName, const std::wstring& dataType,
                                     const std::wstring& sourceTable, const std::wstring& sourceColumn,
                                     std::int32_t order)
{
    // The variant comes from the derived class and steers both halves of the insert, the key part
    // of the statement and the query that reads the key back.
    const DaoClassVariant variant = Variant();
    const std::wstring& p = columnPrefix;
    // For the table vq_dim_col this gives vq_dim_col_seq.
    const std::wstring sequence = tableName + L"_seq";
    const MadeKey key = MadeKeyOf(variant, p + L"_col_key", sequence);
    // key.column and key.value are put directly before the object key in their lists, with no
    // comma added here, so they must bring their own separator or be empty together. The two lists
    // have to stay in the same order, because values are matched to columns by position.
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + tableName + L"\n(" + key.column + p + L"_obj_key, " + p +
                            L"_col_name, " + p + L"_display_name, " + p + L"_data_type, " + p + L"_src_table, " + p +
                            L"_src_column, " + p + L"_order)\nVALUES\n(" + key.value + std::to_wstring(objKey) + L", " +
                            QuotedColumnText(tableName, p + L"_col_name", columnName) + L", " +
                            QuotedColumnText(tableName, p + L"_display_name", displayName) + L", " +
                            QuotedColumnText(tableName, p + L"_data_type", dataType) + L", " +
                            QuotedColumnText(tableName, p + L"_src_table", sourceTable) + L", " +
                            QuotedColumnText(tableName, p + L"_src_column", sourceColumn) + L", " +
                            std::to_wstring(order) + L")" + m_terminator);
    // Ignores case in the name, so it identifies the new row only if the object has no other
    // column whose name differs just in case.
    const std::wstring lookup = L"SELECT " + p + L"_col_key FROM " + m_prefix + tableName + L" WHERE " + p +
                                L"_obj_key = " + std::to_wstring(objKey) + L" AND UPPER(" + p + L"_col_name) = UPPER(" +
                                QuoteSqlString(columnName) + L")";
    // Must follow the insert directly on this statement: another insert in between could change
    // which key the session reports as its last.
    return ReadBackKey(*m_statement, MadeKeyQuery(variant, sequence, lookup) + m_terminator);
}

IObjColumnsTable::Rows ObjColumnsTable::GetByObjKey(std::int32_t objKey, const std::wstring& tableName,
                                                    const std::wstring& columnPrefix, bool ordered)
{
    std::wstring rest = L"WHERE ";
    // With key 0 the filter is skipped, but the join condition below remains. Key 7 and the prefix
    // dc give WHERE dc_obj_key = 7 AND dc_obj_key = oo_obj_key.
    if (objKey != 0)
        rest += columnPrefix + L"_obj_key = " + std::to_wstring(objKey) + L"\nAND ";
    rest += columnPrefix + L"_obj_key = oo_obj_key";
    // Sorts by position alone. When key 0 reads several objects, their columns are therefore
    // mixed: all those at position 1 come before those at position 2.
    if (ordered)
        rest += L"\nORDER BY " + columnPrefix + L"_order";
    return Select(tableName, columnPrefix, rest);
}

// Compares the name without regard to case, as the key lookup in Insert does.
IObjColumnsTable::Rows ObjColumnsTable::GetByObjKeyAndColumnName(std::int32_t objKey, const std::wstring& columnName,
                                                                 const std::wstring& tableName,
                                                                 const std::wstring& columnPrefix)
{
    return Select(tableName, columnPrefix,
                  L"WHERE " + columnPrefix + L"_obj_key = " + std::to_wstring(objKey) + L"\nAND " + columnPrefix +
                      L"_obj_key = oo_obj_key\nAND UPPER(" + columnPrefix + L"_col_name) = UPPER(" +
                      QuoteSqlString(columnName) + L")");
}

// Finds the columns of other objects that are fed from the same source column. Table and column
// must both match, ignoring case; a row with a NULL source is not found, since the comparison is
// then unknown.
IObjColumnsTable::Rows ObjColumnsTable::GetBySourceColumnExcludingObjKey(std::int32_t excludedObjKey,
                                                                         const std::wstring& sourceTable,
                                                                         const std::wstring& sourceColumn,
                                                                         const std::wstring& tableName,
                                                                         const std::wstring& columnPrefix)
{
    return Select(tableName, columnPrefix,
                  L"WHERE UPPER(" + columnPrefix + L"_src_table) = UPPER(" + QuoteSqlString(sourceTable) +
                      L")\nAND UPPER(" + columnPrefix + L"_src_column) = UPPER(" + QuoteSqlString(sourceColumn) +
                      L")\nAND " + columnPrefix + L"_obj_key = oo_obj_key\nAND " + columnPrefix + L"_obj_key NOT IN (" +
                      std::to_wstring(excludedObjKey) + L")");
}

std::shared_ptr<IObjColumnsTable> MakeObjColumnsTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjColumnsTable, ObjColumnsTable>(args);
}

}  // namespace Orvalin::Dao
