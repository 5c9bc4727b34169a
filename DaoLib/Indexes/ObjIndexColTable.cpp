/*
 * Lists an object's primary-index columns with one SELECT over whichever column table the caller
 * names, so a single class serves different column tables. The schema prefix and terminator are
 * fixed at construction, while the table name and column prefix come with each call. Variant()
 * picks the SQL form of the indicator filter.
 */
#include "DaoLib/Indexes/ObjIndexColTable.h"

#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// The conditions that leave out columns without a primary-index indicator.
std::wstring IndicatorSetConditions(DaoClassVariant variant, const std::wstring& indicator)
{
    // Each branch ends in a newline because the caller appends ORDER BY straight after it. On
    // Oracle a blank indicator trims to NULL and then reads as 'N', so one test leaves out NULL,
    // blank and N; a comparison with '' would never be true there.
    switch (variant) {
        case DaoClassVariant::Oracle:
            return L"AND NVL(LTRIM(RTRIM(" + indicator + L")), 'N') <> 'N'\n";
        case DaoClassVariant::Teradata:
            return L"AND COALESCE(" + indicator + L", 'N') <> 'N'\nAND COALESCE(" + indicator +
                   L", 'N') <> '0'\nAND COALESCE(TRIM(BOTH FROM " + indicator + L"), 'N') <> ''\n";
        default:
            return L"AND COALESCE(" + indicator + L", 'N') <> 'N'\nAND COALESCE(" + indicator +
                   L", 'N') <> '0'\nAND COALESCE(LTRIM(RTRIM(" + indicator + L")), 'N') <> ''\n";
    }
}

}  // namespace

ObjIndexColTable::ObjIndexColTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                   std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<ObjIndexColTableRow>> ObjIndexColTable::GetPrimaryIndexColumnsByObjKey(
    std::int32_t objKey, const std::wstring& columnTableName, const std::wstring& columnPrefix)
{
    // The prefix is captured by value, so the bindings stay usable if they are called after this
    // method returns.
    const auto bindings = [columnPrefix](ObjIndexColTableRow& row) {
        return ObjIndexColTableRow::GetColumnBindings(row, columnPrefix);
    };
    // Serves only to get the column names; the select list and the row set use the same bindings,
    // which keeps both in one column order.
    ObjIndexColTableRow scratch;
    // With the prefix dc this is dc_primary_index_ind, and the key condition below tests
    // dc_obj_key.
    const std::wstring indicator = columnPrefix + L"_primary_index_ind";
    return MakeRdbmsRowSet<ObjIndexColTableRow>(
        m_statement,
        L"SELECT " + ColumnListOf(bindings(scratch)) + L"\nFROM " + m_prefix + columnTableName + L"\nWHERE " +
            columnPrefix + L"_obj_key = " + std::to_wstring(objKey) + L"\n" +
            IndicatorSetConditions(Variant(), indicator) + L"ORDER BY " + indicator + m_terminator,
        bindings);
}

std::shared_ptr<IObjIndexColTable> MakeObjIndexColTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::ObjIndexColTable, ObjIndexColTable>(args);
}

}  // namespace Orvalin::Dao
