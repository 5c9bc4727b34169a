/*
 * Answers two questions from the database catalogue: which object types have a column of a given
 * name, and which columns the table of a given type has. Both go through ReadCatalogue, which
 * picks the catalogue view and its conditions by Variant() and leaves the query to ReadRows.
 * ReadRows turns each RDBMS's own row type into plain (table, column) pairs, so the code that uses
 * them is the same for all.
 */
#include "DaoLib/Catalog/MetaTabCols.h"

#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/SqlText.h"
#include "DaoLib/Common/RepositoryColumnLists.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {
namespace {

// One overload per row type, since the catalogues name their columns differently; a new row type
// for ReadRows needs one too.
std::pair<std::wstring, std::wstring> Names(const MetaTabColsRowDb2& row)
{
    return {Rdbms::ToWString(row.TABNAME), Rdbms::ToWString(row.COLNAME)};
}
std::pair<std::wstring, std::wstring> Names(const MetaTabColsRowOracle& row)
{
    return {Rdbms::ToWString(row.TABLE_NAME), Rdbms::ToWString(row.COLUMN_NAME)};
}
std::pair<std::wstring, std::wstring> Names(const MetaTabColsRowSqlServer& row)
{
    return {Rdbms::ToWString(row.TABLE_NAME), Rdbms::ToWString(row.COLUMN_NAME)};
}
std::pair<std::wstring, std::wstring> Names(const MetaTabColsRowTeradata& row)
{
    return {Rdbms::ToWString(row.TableName), Rdbms::ToWString(row.ColumnName)};
}

// The ORDER BY text ends the statement, so callers append the terminator to it. The row set is
// read to its end and the names are copied out.
template <typename Row>
std::vector<std::pair<std::wstring, std::wstring>> ReadRows(const std::shared_ptr<Rdbms::IStatement>& statement,
                                                            const std::wstring& from, const std::wstring& where,
                                                            const std::wstring& orderBy)
{
    std::vector<std::pair<std::wstring, std::wstring>> names;
    auto rows = MakeRdbmsRowSet<Row>(statement, L"SELECT " + ColumnListOf<Row>() + L"\nFROM " + from + L"\nWHERE " +
                                                    where + L"\nORDER BY " + orderBy);
    for (; !rows->AtEnd(); rows->MoveNext())
        names.push_back(Names(std::as_const(*rows).Current()));
    return names;
}

// Names are upper-cased by the program, as the process's locale does it:
// the classic locale folds the ASCII letters.
std::wstring Upper(const std::wstring& text)
{
    return ToAsciiUpper(text);
}

}  // namespace

MetaTabCols::MetaTabCols(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement)
    : m_settings(settings), m_statement(std::move(statement))
{
    // A comma goes before each name except the first, which finds the list still empty. Variant()
    // can't be asked here: it is pure in this class, and the derived part that answers it isn't
    // constructed yet.
    for (const auto& [table, types] : ColumnTableObjectTypes())
        m_tableList += (m_tableList.empty() ? L"" : L",") + QuoteSqlString(table);
}

// The catalogue of each RDBMS: Db2 and Teradata hold every database's tables
// and are asked for the repository's own (the schema prefix without its
// point); Oracle reads the connected user's tables and SQL Server those of
// the current database.
std::vector<std::pair<std::wstring, std::wstring>> MetaTabCols::ReadCatalogue(const std::optional<std::wstring>& table)
{
    const DaoClassVariant variant = Variant();
    // Starts after the column name, which each case below puts in front of it. For VQ_DIM_COL it
    // is = N'VQ_DIM_COL' on SQL Server and = 'VQ_DIM_COL' elsewhere; without a table it is the IN
    // list.
    const std::wstring tableCondition =
        table ? (variant == DaoClassVariant::SqlServer ? L" = N'" : L" = '") + *table + L"'"
              : L" IN (" + m_tableList + L")";
    std::wstring schema;
    if (variant == DaoClassVariant::Db2 || variant == DaoClassVariant::Teradata) {
        const std::wstring& prefix = m_settings.TablePrefix();
        // Without this check an empty prefix would raise no error: size() - 1 wraps round, substr
        // gives an empty text, and the query would ask for a schema without a name.
        if (prefix.empty())
            throw std::out_of_range("The repository's schema prefix is empty");
        // Cuts the last character, so dw. becomes dw, and on Db2 then DW, the case in which its
        // catalogue keeps ordinary names.
        schema = prefix.substr(0, prefix.size() - 1);
        if (variant == DaoClassVariant::Db2)
            schema = Upper(schema);
        schema = EscapeSqlQuotes(schema);
    }
    const std::wstring& terminator = m_settings.StatementTerminator();
    switch (variant) {
        case DaoClassVariant::Db2:
            return ReadRows<MetaTabColsRowDb2>(m_statement, L"SYSCAT.COLUMNS",
                                               L"TABSCHEMA = '" + schema + L"'\n  AND TABNAME" + tableCondition,
                                               L"COLNAME" + terminator);
        case DaoClassVariant::Oracle:
            return ReadRows<MetaTabColsRowOracle>(m_statement, L"USER_TAB_COLUMNS", L"TABLE_NAME" + tableCondition,
                                                  L"COLUMN_NAME" + terminator);
        case DaoClassVariant::Teradata:
            return ReadRows<MetaTabColsRowTeradata>(
                m_statement, L"DBC.Columns", L"DatabaseName = '" + schema + L"'\n  AND TableName" + tableCondition,
                L"ColumnName" + terminator);
        default:
            return ReadRows<MetaTabColsRowSqlServer>(m_statement, L"INFORMATION_SCHEMA.COLUMNS",
                                                     L"TABLE_NAME" + tableCondition, L"COLUMN_NAME" + terminator);
    }
}

std::vector<std::int32_t> MetaTabCols::GetObjTypesByColumnName(const std::wstring& columnName)
{
    const std::wstring wanted = Upper(columnName);
    std::vector<std::int32_t> types;
    for (const auto& [table, column] : ReadCatalogue(std::nullopt)) {
        // Both sides are upper-cased, so the case in which the catalogue returns the column
        // doesn't matter.
        if (Upper(column) != wanted)
            continue;
        const auto found = ColumnTableObjectTypes().find(Upper(table));
        // A table can serve several object types, and each of its keys is added. With no match the
        // result stays empty.
        if (found != ColumnTableObjectTypes().end())
            types.insert(types.end(), found->second.begin(), found->second.end());
    }
    return types;
}

std::vector<std::wstring> MetaTabCols::GetColumnNamesByObjType(std::int32_t objectTypeKey)
{
    // A type without a column table fails here, before the catalogue is read. The upper-cased name
    // is what ReadCatalogue expects.
    const std::wstring table = Upper(GetMetaColTableNameAndColumnPrefix(objectTypeKey).first);
    std::vector<std::wstring> columns;
    for (const auto& [unused, column] : ReadCatalogue(table))
        columns.push_back(column);
    return columns;
}

std::shared_ptr<IMetaTabCols> MakeMetaTabCols(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::MetaTabCols, MetaTabCols>(args);
}

}  // namespace Orvalin::Dao
