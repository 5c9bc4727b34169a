/*
 * Reads column names of one physical table, its identity column and, for Oracle, the user's
 * default tablespace from the database's own catalogue. Variant(), answered by the derived
 * classes, decides which query is sent. Each query selects a single column, so they all share the
 * row type SysColumnsTableRow. Names from the caller pass through EscapeSqlQuotes before they are
 * placed in the SQL text.
 */
#include "DaoLib/Catalog/SysColumnsTable.h"

#include "CommonLib/SqlText.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Factory/MakeDaoClass.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

SysColumnsTable::SysColumnsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                 std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

// Db2 and Oracle store names in upper case and upper-case the given ones on
// the server; Teradata compares them as given; SQL Server finds the table by
// its two-part name.
std::vector<std::wstring> SysColumnsTable::GetByTableNameAndDatabaseName(const std::wstring& tableName,
                                                                         const std::wstring& databaseName)
{
    // Doubled quotes keep a name such as O'Neil inside its literal; the four queries below use
    // only these escaped copies.
    const std::wstring table = EscapeSqlQuotes(tableName);
    const std::wstring database = EscapeSqlQuotes(databaseName);
    std::wstring sql;
    switch (Variant()) {
        case DaoClassVariant::Db2:
            sql = L"SELECT ColName FROM SYSCAT.Columns\nWHERE TabName = UPPER('" + table +
                  L"')\nAND TabSchema = UPPER('" + database + L"')\nORDER BY ColNo";
            break;
        case DaoClassVariant::Oracle:
            sql = L"SELECT column_name FROM all_tab_columns\nWHERE table_name = UPPER('" + table +
                  L"')\nAND owner = UPPER('" + database + L"')\nORDER BY column_id";
            break;
        case DaoClassVariant::Teradata:
            sql = L"SELECT ColumnName FROM DBC.ColumnsV\nWHERE TableName = '" + table + L"'\nAND DatabaseName = '" +
                  database + L"'\nORDER BY ColumnID ";
            break;
        // SQL Server takes this branch. For database dw and table Customer the lookup is
        // OBJECT_ID(N'dw.Customer'). It gives NULL for an unknown object, which equals no id, so
        // the result is empty rather than an error.
        default:
            sql = L"SELECT a.name FROM sysobjects b, syscolumns a\nWHERE b.id = OBJECT_ID(N'" + database + L"." +
                  table + L"')\nAND b.id = a.id\nORDER BY colid";
            break;
    }
    auto names = TransformRowSet(MakeRdbmsRowSet<SysColumnsTableRow>(m_statement, sql + m_terminator),
                                 [](const SysColumnsTableRow& row) { return Rdbms::ToWString(row.ColumnName); });
    std::vector<std::wstring> columns;
    for (; !names->AtEnd(); names->MoveNext())
        columns.push_back(names->Current());
    return columns;
}

std::optional<std::wstring> SysColumnsTable::GetIdentityColumn(const std::wstring& tableName,
                                                               const std::wstring& databaseName)
{
    // Leaves before any query is sent, since the SQL below uses functions of SQL Server.
    if (Variant() != DaoClassVariant::SqlServer)
        return std::nullopt;
    // SQL Server allows at most one identity column per table, so zero or one row is all that can
    // come back.
    const auto row = ZeroOrOneRow(MakeRdbmsRowSet<SysColumnsTableRow>(
        m_statement, L"SELECT a.name FROM sysobjects b, syscolumns a\nWHERE b.id = OBJECT_ID(N'" +
                         EscapeSqlQuotes(databaseName) + L"." + EscapeSqlQuotes(tableName) +
                         L"')\nAND b.id = a.id\nAND COLUMNPROPERTY(a.id, a.name, 'IsIdentity') = 1" + m_terminator));
    if (!row)
        return std::nullopt;
    return Rdbms::ToWString(row->ColumnName);
}

std::wstring SysColumnsTableOracle::GetDefaultTablespace()
{
    // The tablespace name arrives in the ColumnName field, as the one-column row type is reused
    // for this query. USER is the connected user, so no name has to be passed in.
    const auto row = ZeroOrOneRow(MakeRdbmsRowSet<SysColumnsTableRow>(
        Statement(), L"SELECT default_tablespace FROM user_users WHERE username = USER" + Terminator()));
    return row ? Rdbms::ToWString(row->ColumnName) : std::wstring();
}

// The Oracle class adds an operation of its own, so it is no RdbmsClass.
std::shared_ptr<ISysColumnsTable> MakeSysColumnsTable(const DaoBuildArgs& args)
{
    // Oracle has to be handled before MakeDaoClass, which is given the base class and the variants
    // built on it through RdbmsClass.
    if (args.variant == DaoClassVariant::Oracle)
        return ConstructDao<DaoKind::SysColumnsTable, SysColumnsTableOracle>(args);
    return MakeDaoClass<DaoKind::SysColumnsTable, SysColumnsTable>(args);
}

}  // namespace Orvalin::Dao
