/*
 * Builds and runs the SQL that reads, changes, counts and version-copies the rows of
 * vq_dbc_connect. The row queries differ in the text they hand to Select, which adds the select
 * list, the table and the terminator; the writes compose their whole text and send it through the
 * same shared statement. Values stand inline in that text, so names and type codes are escaped or
 * quoted before they are joined in. Name lookups put both sides in UPPER, which leaves the case
 * folding to the database.
 */
#include "DaoLib/Connections/DbcConnectTable.h"

#include <optional>
#include <stdexcept>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/OptionalColumn.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {
namespace {

// Each optional column and value on a line of its own.
const wchar_t* const OptionalLead = L"\n    ";

// 'a','b': the codes quoted, their quotes doubled, no blank after a comma.
template <typename Range>
std::wstring QuotedCodeList(const Range& codes)
{
    std::wstring list;
    for (const auto& code : codes) {
        // An empty text marks the first code, since a quoted code is at least two characters long;
        // D and O give 'D','O'. An empty range gives an empty text, which cannot stand inside IN
        // (), so both callers handle that case themselves.
        if (!list.empty())
            list += L",";
        list += QuoteSqlString(code);
    }
    return list;
}

}  // namespace

DbcConnectTable::DbcConnectTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

IDbcConnectTable::RowSet DbcConnectTable::Select(const std::wstring& filter)
{
    // The filter goes in as it stands: a caller escapes its values first and may append clauses
    // such as ORDER BY. With an empty filter the query reads the whole table.
    return MakeRdbmsRowSet<DbcConnectTableRow>(m_statement, L"SELECT " + ColumnListOf<DbcConnectTableRow>() +
                                                                L"\nFROM " + m_prefix + L"vq_dbc_connect\n" + filter +
                                                                m_terminator);
}

void DbcConnectTable::Insert(std::int32_t key, const std::wstring& name, const OptionalColumns& columns)
{
    const auto [columnList, valueList] = BuildOptionalColumnList(OptionalLead, DbcConnectOptionalColumns(), columns);
    // Used in both lists, so that columns and values stay in step. Without optional values, key 7
    // and the name a'b give (dc_obj_key, dc_name) VALUES (7, 'a''b'), with no comma left over.
    const std::wstring more = columnList.empty() ? L"" : L", ";
    RequireFitsColumn(L"vq_dbc_connect", L"dc_name", name);
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_dbc_connect (dc_obj_key, dc_name" + more + columnList +
                            L") VALUES (" + std::to_wstring(key) + L", '" + EscapeSqlQuotes(name) + L"'" + more +
                            valueList + L")" + m_terminator);
}

IDbcConnectTable::RowSet DbcConnectTable::SelectAll()
{
    return Select(L"");
}

IDbcConnectTable::RowSet DbcConnectTable::SelectByKey(std::int32_t key)
{
    return Select(L"WHERE dc_obj_key = " + std::to_wstring(key));
}

IDbcConnectTable::RowSet DbcConnectTable::SelectByName(const std::wstring& name)
{
    return Select(L"WHERE UPPER(dc_name) = UPPER('" + EscapeSqlQuotes(name) + L"')");
}

IDbcConnectTable::RowSet DbcConnectTable::SelectByTypes(const std::set<std::wstring>& types)
{
    // IN (NULL) holds for no row.
    return Select(L"WHERE dc_type IN (" + (types.empty() ? std::wstring(L"NULL") : QuotedCodeList(types)) + L")");
}

IDbcConnectTable::RowSet DbcConnectTable::SelectByWizardSetKey(std::int32_t setKey)
{
    return Select(L"WHERE dc_wizard_set_key = " + std::to_wstring(setKey));
}

IDbcConnectTable::RowSet DbcConnectTable::SelectByNameAndDbType(const std::wstring& name, std::int32_t dbTypeIndicator)
{
    // The parentheses hold the three types together: AND binds tighter than OR, so without them a
    // connection of type O or M would match whatever its name and database type.
    return Select(L"WHERE UPPER(dc_name) = UPPER('" + EscapeSqlQuotes(name) + L"')\nAND dc_db_type_ind = " +
                  std::to_wstring(dbTypeIndicator) + L"\nAND (dc_type = 'D' OR dc_type = 'O' OR dc_type = 'M')");
}

IDbcConnectTable::RowSet DbcConnectTable::SelectByTypesOrderByName(const std::vector<std::wstring>& types)
{
    // An empty IN list is not SQL: nothing to ask the RDBMS.
    if (types.empty())
        return std::make_shared<EmptyRowSet<DbcConnectTableRow>>();
    return Select(L"WHERE dc_type IN (" + QuotedCodeList(types) + L")\nORDER BY dc_name");
}

std::int32_t DbcConnectTable::CountByWizardSetKey(std::int32_t setKey)
{
    // COUNT answers 0 by itself when no connection uses the set; the last argument covers a query
    // that gives no row.
    return QueryIntegerValue(*m_statement,
                             L"SELECT COUNT(dc_obj_key)\nFROM " + m_prefix +
                                 L"vq_dbc_connect\nWHERE dc_wizard_set_key = " + std::to_wstring(setKey) + m_terminator,
                             0);
}

IDbcConnectTable::RowSet DbcConnectTable::SelectDataWarehouse()
{
    // The semicolon belongs to the pattern, so a mark that ends the text without one is not found.
    return Select(L"WHERE dc_attributes LIKE '%DataWarehouse;%'");
}

void DbcConnectTable::Update(std::int32_t key, const OptionalColumns& columns)
{
    // SET relies on OptionalLead to part it from the first assignment. With no assignment the text
    // would run from SET straight into WHERE, which is not SQL, hence the early return.
    const std::wstring assignments = BuildOptionalColumnAssignments(OptionalLead, DbcConnectOptionalColumns(), columns);
    if (assignments.empty())
        return;
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_dbc_connect SET" + assignments + L"\nWHERE dc_obj_key = " +
                            std::to_wstring(key) + m_terminator);
}

void DbcConnectTable::Rename(const std::wstring& currentName, const std::wstring& newName)
{
    // The new name alone is checked against the column's width, because the current one is
    // compared and not stored.
    RequireFitsColumn(L"vq_dbc_connect", L"dc_name", newName);
    m_statement->ExecDirect(L"UPDATE " + m_prefix + L"vq_dbc_connect SET dc_name = '" + EscapeSqlQuotes(newName) +
                            L"' WHERE UPPER(dc_name) = UPPER('" + EscapeSqlQuotes(currentName) + L"')" + m_terminator);
}

// The version table holds every column of the row under the same name, after
// the version number.
void DbcConnectTable::CopyToVersion(std::int32_t versionNumber, std::int32_t key)
{
    // One list serves as target columns and as select list, so the two match by position; a column
    // added to the row type must exist in vq_dbc_connect_v too. A key without a row copies nothing
    // and raises no error.
    const std::wstring& columns = ColumnListOf<DbcConnectTableRow>();
    m_statement->ExecDirect(L"INSERT INTO " + m_prefix + L"vq_dbc_connect_v (dc_version_no, " + columns + L") SELECT " +
                            std::to_wstring(versionNumber) + L", " + columns + L" FROM " + m_prefix +
                            L"vq_dbc_connect WHERE dc_obj_key = " + std::to_wstring(key) + m_terminator);
}

bool DbcConnectTable::ClearWizardSetKey(std::int32_t setKey)
{
    return ExecChanging(*m_statement, L"UPDATE " + m_prefix + L"vq_dbc_connect SET     dc_wizard_set_key = NULL " +
                                          L"WHERE dc_wizard_set_key = " + std::to_wstring(setKey) + m_terminator);
}

void DbcConnectTable::Delete(std::int32_t key)
{
    // Names vq_dbc_connect alone: the statement does not address the copies in vq_dbc_connect_v or
    // the connection's default templates.
    m_statement->ExecDirect(L"DELETE FROM " + m_prefix + L"vq_dbc_connect WHERE dc_obj_key = " + std::to_wstring(key) +
                            m_terminator);
}

std::shared_ptr<IDbcConnectTable> MakeDbcConnectTable(const DaoBuildArgs& args)
{
    return MakeDaoClass<DaoKind::DbcConnectTable, DbcConnectTable>(args);
}

wchar_t StoredConnectionTypeCode(const DbcConnectTableRow& row)
{
    // NULL and empty are kept apart only for the message; both are refused before front(), which
    // needs at least one character. A dc_type of "DX" would give D.
    const std::optional<std::wstring> type = Rdbms::ToOptionalWString(row.dc_type);
    if (!type || type->empty())
        throw std::runtime_error("The connection " +
                                 QuotedForMessage(Rdbms::ToOptionalWString(row.dc_name).value_or(L"")) +
                                 " has no connection type: its dc_type in vq_dbc_connect is " +
                                 (type ? "empty" : "NULL") + ". Give it one with \"connection modify --con-type\".");
    return type->front();
}

}  // namespace Orvalin::Dao
