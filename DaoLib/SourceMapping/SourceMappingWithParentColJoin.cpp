/*
 * Reads the column rows of source mappings joined to the parent object's column definitions. The
 * two public methods differ in how they pick the mapping, by key or by name, and in who names the
 * parent's column table: the caller, or a lookup by object type. Both hand their joins and
 * condition to Select, which adds the select list, the schema prefix of the first table, the order
 * and the terminator.
 */
#include "DaoLib/SourceMapping/SourceMappingWithParentColJoin.h"

#include "DaoLib/Common/SqlValueTexts.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/CoreRows.h"

namespace Orvalin::Dao {

SourceMappingWithParentColJoin::SourceMappingWithParentColJoin(
    std::pair<std::wstring, std::wstring> prefixAndTerminator, std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// The joins and condition must end in a line break, because ORDER BY is appended to them directly.
// With the column prefix "dc" the statement ends in "ORDER BY dc_order" and the terminator.
std::shared_ptr<IRowSet<SourceMappingWithParentColJoinRow>> SourceMappingWithParentColJoin::Select(
    const std::wstring& table, const std::wstring& columnPrefix, const std::wstring& joinsAndCondition)
{
    // The prefix is captured by value, so the bindings stay usable in the row set after this call
    // has returned.
    const auto bindings = [columnPrefix](SourceMappingWithParentColJoinRow& row) {
        return SourceMappingWithParentColJoinRow::GetColumnBindings(row, columnPrefix);
    };
    // Serves only to list the column names; the same bindings give the select list and read the
    // rows, which keeps the two in step.
    SourceMappingWithParentColJoinRow scratch;
    return MakeRdbmsRowSet<SourceMappingWithParentColJoinRow>(
        m_statement,
        L"SELECT " + ColumnListOf(bindings(scratch)) + L"\nFROM " + m_prefix + table + L"\n" + joinsAndCondition +
            L"ORDER BY " + columnPrefix + L"_order" + m_terminator,
        bindings);
}

// Only parent columns with a row in the mapping pass the condition; a row
// whose source table names no object has no object type.
std::shared_ptr<IRowSet<SourceMappingWithParentColJoinRow>> SourceMappingWithParentColJoin::GetColumnsWithParentColumns(
    const std::wstring& parentColumnTable, const std::wstring& parentColumnPrefix, std::int32_t sourceMappingKey)
{
    return Select(parentColumnTable, parentColumnPrefix,
                  L"LEFT OUTER JOIN " + m_prefix + L"vq_source_mapping_col\nON " + parentColumnPrefix +
                      L"_col_key = smc_parent_col_key\nLEFT OUTER JOIN " + m_prefix +
                      L"vq_obj_object\nON oo_name = smc_src_table\nWHERE smc_source_mapping_key = " +
                      std::to_wstring(sourceMappingKey) + L"\n");
}

std::shared_ptr<IRowSet<SourceMappingWithParentColJoinRow>>
SourceMappingWithParentColJoin::GetColumnsWithParentColumnsByName(std::int32_t, std::int32_t parentObjectType,
                                                                  const std::wstring& sourceMappingName)
{
    const auto [table, columnPrefix] = GetMetaColTableNameAndColumnPrefix(parentObjectType);
    // Inner joins suffice here, as a row must have both a mapping column and a header to be
    // matched by name. When several mappings share the name, their rows come mixed in column
    // order, with nothing to order the rows of one column among themselves.
    return Select(table, columnPrefix,
                  L"JOIN " + m_prefix + L"vq_source_mapping_col\nON " + columnPrefix +
                      L"_col_key = smc_parent_col_key\nJOIN " + m_prefix +
                      L"vq_source_mapping_tab\nON smt_source_mapping_key = smc_source_mapping_key\nLEFT OUTER JOIN " +
                      m_prefix + L"vq_obj_object\nON oo_name = smc_src_table\nWHERE " +
                      UpperEquals(L"smt_table_name", sourceMappingName) + L"\n");
}

std::shared_ptr<ISourceMappingWithParentColJoin> MakeSourceMappingWithParentColJoin(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::SourceMappingWithParentColJoin, SourceMappingWithParentColJoin>(args);
}

}  // namespace Orvalin::Dao
