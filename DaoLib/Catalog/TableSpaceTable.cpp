/*
 * Looks up the tablespace of an object by name in the header table that belongs to its type key. A
 * constant table maps the key to the header table and its column prefix, and from these
 * GetTableSpace builds a single query.
 */
#include "DaoLib/Catalog/TableSpaceTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The column prefix is kept without its underscore, which GetTableSpace adds. A new kind needs
// just a row here, if its columns follow the same naming.
struct TableSpaceSource {
    std::uint32_t typeKey;
    const wchar_t* table;
    const wchar_t* columnPrefix;
};

// One type key per header table; indexes keep theirs in the index header.
constexpr TableSpaceSource TableSpaceSources[] = {
    {5, L"vq_fact_tab", L"ft"},    {6, L"vq_dim_tab", L"dt"},   {7, L"vq_stage_tab", L"st"},
    {8, L"vq_load_tab", L"lt"},    {9, L"vq_agg_tab", L"at"},   {10, L"vq_index_header", L"ih"},
    {13, L"vq_export_tab", L"et"}, {18, L"vq_view_tab", L"vt"}, {20, L"vq_join_tab", L"jt"},
    {21, L"vq_retro_tab", L"rt"},  {26, L"vq_ods_tab", L"ot"},  {27, L"vq_normal_tab", L"nt"},
};

}  // namespace

TableSpaceTable::TableSpaceTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::optional<std::wstring> TableSpaceTable::GetTableSpace(std::uint32_t objectTypeKey, const std::wstring& objectName)
{
    for (const auto& source : TableSpaceSources) {
        if (source.typeKey != objectTypeKey)
            continue;
        // For key 6 the query selects dt_tablespace from vq_dim_tab, with the repository prefix in
        // front, where UPPER(dt_table_name) equals the upper-cased name.
        const std::wstring column = std::wstring(source.columnPrefix) + L"_tablespace";
        return QuerySingleText(*m_statement,
                               L"SELECT " + column + L"\nFROM " + m_prefix + source.table + L"\nWHERE UPPER(" +
                                   source.columnPrefix + L"_table_name) = UPPER('" + EscapeSqlQuotes(objectName) +
                                   L"')" + m_terminator,
                               column, 64);
    }
    // A key that is not in the table ends here without a query.
    return std::nullopt;
}

std::shared_ptr<ITableSpaceTable> MakeTableSpaceTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::TableSpaceTable, TableSpaceTable>(args);
}

}  // namespace Orvalin::Dao
