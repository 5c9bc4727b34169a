// The description of a table as its target holds it: through the
// connection's own two statements, information_schema or the ODBC catalog.
#include <sql.h>
#include <sqlext.h>

#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Commands/Deployment/TableValidation.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/CatalogRows.h"
#include "RdbmsLib/RowSet.h"
#include "RdbmsLib/Statement.h"
#include "TargetAccess/ObjectSql.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin {

namespace {

// Reads a table's names, columns and extra details from a live target into a TableInformation.
// FetchTableInformation picks the connection, wraps its statement and a run function, and hands
// both to a fetcher: a configured pair of statements if the connection has one, else
// information_schema, else the ODBC catalog functions. The two SQL-based fetchers share
// FetchThroughStatements, which expects fixed leading columns followed by groups of key,
// description and value. Table and columns are read one after the other on the same statement
// handle, so the first result must be finished before the second begins. No table gives an empty
// optional; more than one is an exception.
constexpr std::uint64_t NameWidth = 128;
constexpr std::uint64_t TextWidth = 4000;
constexpr const char* MoreThanOneRow =
    "The metadata contains more rows than we expected to find. Try validating the metadata.\n(RowSet had more than "
    "one row)";

// One group of three result columns. The row set writes into these members at each fetch, so a
// Triple must stay at its address while it is bound.
struct Triple {
    Rdbms::WCharDataType key;
    Rdbms::WCharDataType description;
    Rdbms::WCharDataType value;
};

int TripleCount(int resultColumns, int fixedColumns)
{
    // Works from the number of columns the statement really returned. With 3 fixed columns, 9
    // columns give 2 triples and 8 give 1, the incomplete group being ignored. Fewer columns than
    // the fixed ones give 0, not a negative count that would turn into a huge size in resize.
    return resultColumns < fixedColumns ? 0 : (resultColumns - fixedColumns) / 3;
}

void BindTriples(std::vector<Triple>& triples, std::vector<Rdbms::ColumnBinding>& bindings)
{
    // The bindings keep pointers to the vector's elements, so the vector has to have its final
    // size before this and must not grow afterwards. The names repeat from triple to triple; only
    // their order tells the groups apart.
    for (Triple& triple : triples) {
        bindings.push_back({L"key", &triple.key, NameWidth, 1});
        bindings.push_back({L"description", &triple.description, TextWidth, 1});
        bindings.push_back({L"value", &triple.value, TextWidth, 1});
    }
}

// Truncated when the driver cannot tell the length or it fills the buffer.
bool Truncated(Rdbms::WCharDataType& text, std::uint64_t width)
{
    const SQLLEN indicator = *text.IndicatorPointer();
    if (indicator == SQL_NULL_DATA)
        return false;
    // The indicator holds the full length in bytes, without the terminator. For width 128 the
    // limit is 129 * 2 = 258: a key of 128 units has 256 and fits, one of 129 reaches 258 and is
    // truncated. SQL_NO_TOTAL is negative and would slip through the comparison, so it is tested
    // by itself.
    return indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>((width + 1) * sizeof(SQLWCHAR));
}

// The text a truncated column holds (its buffer, up to the terminator).
std::wstring HeldText(const Rdbms::WCharDataType& text, std::uint64_t width)
{
    // ValuePointer is not const, hence the cast; the buffer is only read.
    const auto* units = static_cast<const SQLWCHAR*>(const_cast<Rdbms::WCharDataType&>(text).ValuePointer());
    std::size_t length = 0;
    // The width bounds the search, so a buffer without a terminator is not overrun.
    while (length < width && units[length] != 0)
        ++length;
    return FromUtf16Units(std::u16string_view(reinterpret_cast<const char16_t*>(units), length));
}

std::vector<AdditionalInformation> ReadTriples(std::vector<Triple>& triples)
{
    std::vector<AdditionalInformation> read;
    for (Triple& triple : triples) {
        // The key is checked before the other two because their messages quote it. For a truncated
        // key the message shows the part that did arrive, so that the row can still be found. One
        // truncated value fails the whole fetch; no shortened text is passed on.
        if (Truncated(triple.key, NameWidth))
            throw std::runtime_error(
                "An additional information triple key was truncated; ensure that the key is no more than 128 "
                "characters long. The truncated key was '" +
                Utf16ToUtf8(HeldText(triple.key, NameWidth)) + "'.");
        const std::wstring key = Rdbms::ToWString(triple.key);
        if (Truncated(triple.description, TextWidth))
            throw std::runtime_error("The description of the additional information triple with key '" +
                                     Utf16ToUtf8(key) +
                                     "' was truncated; ensure that the description is no more than 4000 characters "
                                     "long.");
        if (Truncated(triple.value, TextWidth))
            throw std::runtime_error("The value of the additional information triple with key '" + Utf16ToUtf8(key) +
                                     "' was truncated; ensure that the value is no more than 4000 characters long.");
        read.push_back({key, Rdbms::ToWString(triple.description), Rdbms::ToWString(triple.value)});
    }
    return read;
}

// Row of the table statement: three fixed columns, then as many triples as the result has room
// for.
struct InformationSchemaTablesRow {
    Rdbms::WCharDataType catalog;
    Rdbms::WCharDataType schema;
    Rdbms::WCharDataType name;
    std::vector<Triple> triples;
};

// Row of the column statement, with six fixed columns before the triples. The members are bound in
// this order, which a configured statement has to follow.
struct ColumnInformationRow {
    Rdbms::WCharDataType catalog;
    Rdbms::WCharDataType schema;
    Rdbms::WCharDataType table;
    Rdbms::SLongDataType ordinalPosition;
    Rdbms::WCharDataType columnName;
    Rdbms::WCharDataType dataType;
    std::vector<Triple> triples;
};

std::optional<TableInformation> FetchThroughStatements(const std::shared_ptr<Rdbms::IStatement>& statement,
                                                       const TargetStatementRun& run, const TargetSql& tableSql,
                                                       const TargetSql& columnSql)
{
    TableInformation table;
    {
        // The inner block ends the first row set before the second statement runs on the same
        // handle.
        run(tableSql);
        // The column count is known only once the statement has run, and it decides how many
        // triples the row gets.
        const int columns = statement->NumResultCols();
        Dao::RdbmsRowSet<InformationSchemaTablesRow> rows(statement, [columns](InformationSchemaTablesRow& row) {
            // Sized before the bindings are made, since BindTriples stores addresses of the
            // elements.
            row.triples.resize(static_cast<std::size_t>(TripleCount(columns, 3)));
            std::vector<Rdbms::ColumnBinding> bindings = {
                {L"table_catalog", &row.catalog, NameWidth, 0},
                {L"table_schema", &row.schema, NameWidth, 0},
                {L"table_name", &row.name, NameWidth, 0},
            };
            BindTriples(row.triples, bindings);
            return bindings;
        });
        // FetchFirst answers true when there is no row, so this is the case of a table that does
        // not exist.
        if (rows.FetchFirst())
            return std::nullopt;
        auto& row = rows.Current();
        table.catalog = Rdbms::ToWString(row.catalog);
        table.schema = Rdbms::ToWString(row.schema);
        table.name = Rdbms::ToWString(row.name);
        table.additionalInformation = ReadTriples(row.triples);
        // Asking for a second row reuses the bound buffers, so the values are copied out before
        // this. MoveNext has to answer that the end is reached; a second row means that the names
        // did not pick out a single table.
        if (!rows.MoveNext())
            throw std::runtime_error(MoreThanOneRow);
    }
    run(columnSql);
    const int columns = statement->NumResultCols();
    Dao::RdbmsRowSet<ColumnInformationRow> rows(statement, [columns](ColumnInformationRow& row) {
        // The column query built by InformationSchemaColumnSql returns 12 columns, 6 fixed and 6
        // more, and so gives 2 triples: the default value and the nullability.
        row.triples.resize(static_cast<std::size_t>(TripleCount(columns, 6)));
        std::vector<Rdbms::ColumnBinding> bindings = {
            {L"table_catalog", &row.catalog, NameWidth, 0},  {L"table_schema", &row.schema, NameWidth, 0},
            {L"table_name", &row.table, NameWidth, 0},       {L"ordinal_position", &row.ordinalPosition, 1, 0},
            {L"column_name", &row.columnName, NameWidth, 0}, {L"data_type", &row.dataType, NameWidth, 0},
        };
        BindTriples(row.triples, bindings);
        return bindings;
    });
    // The columns keep the order in which the statement returns them; ordinal_position is bound
    // but not used for sorting. A result without rows leaves the list empty and is no error.
    for (bool atEnd = rows.FetchFirst(); !atEnd; atEnd = rows.MoveNext()) {
        auto& row = rows.Current();
        // Catalog, schema and table are validated on each row although only the column's own
        // values are kept.
        row.catalog.Validate();
        row.schema.Validate();
        row.table.Validate();
        ColumnInformation column;
        column.name = Rdbms::ToWString(row.columnName);
        column.dataType = Rdbms::ToWString(row.dataType);
        column.additionalInformation = ReadTriples(row.triples);
        table.columns.push_back(std::move(column));
    }
    return table;
}

// The condition on the object's names, each as the target's catalogue holds
// it.
TargetSql InformationSchemaCondition(const structVqlObject& object)
{
    const TargetAccess::ObjectSql take(object);
    // The condition is shared by the table and the column query, so both look at the same object.
    // Catalogued is applied to each name by its own field, since the comparison is with values
    // stored in the catalogue and not with identifiers in a statement.
    return L"\n         WHERE table_catalog = " + take.Catalogued(TargetField::TargetDatabase, object.database) +
           L"\n           AND table_schema = " + take.Catalogued(TargetField::Schema, object.schema) +
           L"\n           AND table_name = " + take.Catalogued(TargetField::ObjectName, object.name);
}

TargetSql InformationSchemaTableSql(const structVqlObject& object)
{
    // Returns just the three fixed columns, so TripleCount gives 0 and the table has no additional
    // information on this path.
    return L"\n        SELECT table_catalog, table_schema, table_name\n          FROM information_schema.tables" +
           InformationSchemaCondition(object) + L"\n         ORDER BY table_catalog, table_schema, table_name\n    ";
}

TargetSql InformationSchemaColumnSql(const structVqlObject& object)
{
    // The type text is put together by the target. The first of character length, numeric
    // precision and datetime precision that is not null goes in parentheses, followed by the
    // numeric scale if there is one: varchar with length 50 gives "varchar(50)", decimal with
    // precision 10 and scale 2 gives "decimal(10, 2)". A type with none of the three stays bare.
    // The last six columns are two triples, whose keys and descriptions are constants in the
    // query.
    return L"\n        SELECT table_catalog, table_schema, table_name, ordinal_position, column_name,\n"
           L"               CONCAT(data_type, CASE WHEN COALESCE(character_maximum_length, numeric_precision, "
           L"datetime_precision) IS NOT NULL\n"
           L"                                      THEN CONCAT('(',\n"
           L"                                                  CONCAT(CAST(COALESCE(character_maximum_length,\n"
           L"                                                                       numeric_precision,\n"
           L"                                                                       datetime_precision) AS "
           L"VARCHAR(20)),\n"
           L"                                                         CONCAT(CASE WHEN numeric_scale IS NOT NULL\n"
           L"                                                                     THEN CONCAT(', ', "
           L"CAST(numeric_scale AS VARCHAR(20)))\n"
           L"                                                                     ELSE ''\n"
           L"                                                                END,\n"
           L"                                                                ')')))\n"
           L"                                      ELSE ''\n"
           L"                                 END) data_type,\n"
           L"               'COLUMN_DEFAULT', 'Default Value', column_default,\n"
           L"               'NULLABLE', 'Nullable', is_nullable\n"
           L"          FROM information_schema.columns" +
           InformationSchemaCondition(object) +
           L"\n         ORDER BY table_catalog, table_schema, table_name, ordinal_position\n    ";
}

// The length check of the ODBC layer, then the units.
struct OdbcName {
    std::u16string units;
    SQLSMALLINT length;
    explicit OdbcName(const CString& text) : units(ToUtf16Units(text)), length(ToSqlSmallIntLength(text.size())) {}
    // The ODBC functions take a pointer to non-const units. It points into this object, which
    // therefore has to outlive the call.
    SQLWCHAR* Data() { return reinterpret_cast<SQLWCHAR*>(units.data()); }
};

std::wstring SizeSuffix(const SQLColumnsRow& row)
{
    // A null type becomes 0, which matches no case below, and so gets no suffix.
    const std::int16_t type = row.DataType.IsNull() ? 0 : row.DataType.Value();
    bool withSize = false;
    bool withScale = false;
    // Character types show their size alone; numeric, date and time types show size and decimal
    // digits. Other types, integers among them, return at once with no suffix.
    switch (type) {
        case SQL_WLONGVARCHAR:
        case SQL_WVARCHAR:
        case SQL_WCHAR:
        case SQL_LONGVARCHAR:
        case SQL_CHAR:
        case SQL_VARCHAR:
            withSize = true;
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            withSize = true;
            withScale = true;
            break;
        default:
            return {};
    }
    std::optional<std::int32_t> size;
    std::optional<std::int16_t> scale;
    if (withSize && !row.ColumnSize.IsNull())
        size = row.ColumnSize.Value();
    if (withScale && !row.DecimalDigits.IsNull())
        scale = row.DecimalDigits.Value();
    // Both values can be null in the catalog row; without this return the type would end in "()".
    if (!size && !scale)
        return {};
    std::wstring suffix = L"(";
    if (size)
        suffix += std::to_wstring(*size);
    // A size of 10 and a scale of 2 give "(10, 2)", a size alone "(50)", and a scale alone "(2)"
    // without the leading comma.
    if (scale)
        suffix += (size ? L", " : L"") + std::to_wstring(*scale);
    return suffix + L")";
}

}  // namespace

// Fetchers ----------------------------------------------------------------------

SqlQueryTableInformationFetcher::SqlQueryTableInformationFetcher(std::shared_ptr<Rdbms::IStatement> statement,
                                                                 TargetStatementRun run, TargetSql tableInformationSql,
                                                                 TargetSql columnInformationSql)
    : m_statement(std::move(statement)),
      m_run(std::move(run)),
      m_tableSql(std::move(tableInformationSql)),
      m_columnSql(std::move(columnInformationSql))
{}

std::optional<TableInformation> SqlQueryTableInformationFetcher::FetchTableInformation()
{
    if (!m_statement)
        throw std::runtime_error("Empty statement object used in iterator");
    return FetchThroughStatements(m_statement, m_run, m_tableSql, m_columnSql);
}

InformationSchemaTableInformationFetcher::InformationSchemaTableInformationFetcher(
    std::shared_ptr<Rdbms::IStatement> statement, TargetStatementRun run, const structVqlObject& object)
    : m_statement(std::move(statement)),
      m_run(std::move(run)),
      m_tableSql(InformationSchemaTableSql(object)),
      m_columnSql(InformationSchemaColumnSql(object))
{}

bool InformationSchemaTableInformationFetcher::IsAvailable()
{
    if (!m_statement)
        return false;
    try {
        // The condition is never true, so the probe reads no data and only shows whether the view
        // can be queried. A standard exception from any of the three calls counts as not available
        // and lets the caller turn to the ODBC catalog.
        m_run(TargetSql(L"SELECT * FROM information_schema.columns WHERE 1=0"));
        m_statement->Fetch();
        // Closes the probe's empty result so that the statement is free for the queries that
        // follow.
        m_statement->CloseCursor();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<TableInformation> InformationSchemaTableInformationFetcher::FetchTableInformation()
{
    if (!m_statement)
        throw std::runtime_error("Empty statement object used in iterator");
    return FetchThroughStatements(m_statement, m_run, m_tableSql, m_columnSql);
}

OdbcTableInformationFetcher::OdbcTableInformationFetcher(std::shared_ptr<Rdbms::IStatement> statement, CString catalog,
                                                         CString schema, CString table)
    : m_statement(std::move(statement)),
      m_catalog(std::move(catalog)),
      m_schema(std::move(schema)),
      m_table(std::move(table))
{}

std::optional<TableInformation> OdbcTableInformationFetcher::FetchTableInformation()
{
    // The catalog functions need the raw handle, which only the concrete Statement offers. A null
    // pointer fails the cast as well and ends in the same exception.
    auto statement = std::dynamic_pointer_cast<Rdbms::Statement>(m_statement);
    if (!statement)
        throw std::logic_error("Wrong kind of IStatement");
    const SQLHSTMT handle = statement->Handle();
    // With this attribute set the catalog functions take their arguments as identifiers and not as
    // search patterns, so the "_" in a name like MY_TABLE does not stand for any character. The
    // setting stays on the handle and covers both SQLTablesW and SQLColumnsW.
    const SQLRETURN identifiers = VqOdbc::SQLSetStmtAttrW(
        handle, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_TRUE)), SQL_IS_UINTEGER);
    const bool asIdentifiers = identifiers == SQL_SUCCESS || identifiers == SQL_SUCCESS_WITH_INFO;
    // Identifiers are compared without regard to case, so the names go as they are. If the driver
    // refuses the attribute, they are sent in upper case instead.
    const auto form = [&](const CString& text) { return asIdentifiers ? text : ToAsciiUpper(text); };
    OdbcName catalog(form(m_catalog));
    OdbcName schema(form(m_schema));
    OdbcName table(form(m_table));

    TableInformation information;
    {
        SQLWCHAR noType[1] = {0};
        const SQLRETURN tables = VqOdbc::SQLTablesW(handle, catalog.Data(), catalog.length, schema.Data(),
                                                    schema.length, table.Data(), table.length, noType, 0);
        // Checked before a row set is made, so that a failed call is not taken for a table without
        // rows.
        if (tables != SQL_SUCCESS && tables != SQL_SUCCESS_WITH_INFO)
            throw Rdbms::ExceptionBase(tables, L"Error executing SQLTables",
                                       std::static_pointer_cast<const Rdbms::Statement>(statement));
        Dao::RdbmsRowSet<SQLTablesRow> rows(statement);
        if (rows.FetchFirst())
            return std::nullopt;
        auto& row = rows.Current();
        for (auto* text : {&row.TableCat, &row.TableSchem, &row.TableName, &row.TableType, &row.Remarks})
            text->Validate();
        information.catalog = Rdbms::ToWString(row.TableCat);
        information.schema = Rdbms::ToWString(row.TableSchem);
        information.name = Rdbms::ToWString(row.TableName);
        // The table's remark is the single additional entry on this path.
        information.additionalInformation = {{L"comment", L"Comment", Rdbms::ToWString(row.Remarks)}};
        if (!rows.MoveNext())
            throw std::runtime_error(MoreThanOneRow);
    }
    // A null column name asks for all columns of the table. The first row set went out of scope
    // with the block above, which leaves the handle free for this call.
    const SQLRETURN columns = VqOdbc::SQLColumnsW(handle, catalog.Data(), catalog.length, schema.Data(), schema.length,
                                                  table.Data(), table.length, nullptr, 0);
    if (columns != SQL_SUCCESS && columns != SQL_SUCCESS_WITH_INFO)
        throw Rdbms::ExceptionBase(columns, L"Error executing SQLColumns",
                                   std::static_pointer_cast<const Rdbms::Statement>(statement));
    Dao::RdbmsRowSet<SQLColumnsRow> rows(statement);
    for (bool atEnd = rows.FetchFirst(); !atEnd; atEnd = rows.MoveNext()) {
        auto& row = rows.Current();
        for (auto* text : {&row.TableCat, &row.TableSchem, &row.TableName, &row.ColumnName, &row.TypeName, &row.Remarks,
                           &row.ColumnDef, &row.IsNullable})
            text->Validate();
        if (!row.ColumnSize.IsNull())
            row.ColumnSize.Value();
        if (!row.DecimalDigits.IsNull())
            row.DecimalDigits.Value();
        ColumnInformation column;
        column.name = Rdbms::ToWString(row.ColumnName);
        column.dataType = Rdbms::ToWString(row.TypeName) + SizeSuffix(row);
        // Only the exact answer "YES" becomes "true"; "NO", and the empty text by which a driver
        // says that it does not know, become "false". The keys and values differ from those of the
        // information_schema query, which gives NULLABLE with the target's own word, so a reader
        // of these entries must allow for both.
        column.additionalInformation = {
            {L"nullable", L"Nullable", Rdbms::ToWString(row.IsNullable) == L"YES" ? L"true" : L"false"},
            {L"defaultValue", L"Default Value", Rdbms::ToWString(row.ColumnDef)},
            {L"comment", L"Comment", Rdbms::ToWString(row.Remarks)},
        };
        information.columns.push_back(std::move(column));
    }
    return information;
}

// The choice -------------------------------------------------------------------

std::optional<TableInformation> FetchTableInformation(const structVqlObject& object,
                                                      TargetAccess::TargetOperations& operations)
{
    CVqlMetaCom& meta = *operations.metaCom;
    int procedureKey = 0;
    // A failed lookup throws, while a key that stays 0 simply means that no procedure is
    // configured.
    if (!meta.GetSourceMappingAttribute(object.connectionKey, procedureKey))
        throw std::runtime_error("Unable to fetch table/column information procedure: " +
                                 CStringToAnsiString(meta.lastError));
    int connectionKey = object.connectionKey;
    structVqlProcedure procedure;
    if (procedureKey > 0) {
        procedure.procKey = procedureKey;
        // The connection changes only if the record could be read, its type begins with B and it
        // asks for its own connection. In the other cases, a failed read included, the object's
        // connection is used.
        if (meta.GetProcedureInfo(procedure) && procedure.procType.starts_with(L"B") &&
            procedure.useProcedureConnection)
            connectionKey = procedure.connectKey;
    }

    TargetAccess::TargetOperations::PooledConnection pooled;
    if (!operations.Acquire(connectionKey, pooled))
        throw std::runtime_error("Unable to connect to target");
    // Declared before the statement, the run function and the fetcher, and so destroyed after
    // them: the slot goes back to the pool only when nothing here uses its handle any longer.
    struct Lease {
        TargetAccess::TargetOperations& operations;
        int slot;
        ~Lease() { operations.ReleaseConnection(slot); }
    } lease{operations, pooled.slot};

    const std::shared_ptr<Rdbms::Statement> statement = Rdbms::Statement::FromHandle(pooled.statement);
    const TargetStatementRun run = [&operations, statement](const TargetSql& sql) {
        // Reported before execution, so that a statement that fails is on record too.
        operations.ReportLastSql(sql.Text());
        // A result still open from the previous statement would make the next execution fail; with
        // no open cursor the call does nothing.
        SQLRETURN code = VqOdbc::SQLFreeStmt(statement->Handle(), SQL_CLOSE);
        if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO)
            throw Rdbms::ExceptionBase(code, L"Failed to close the associated cursor for a statement handle",
                                       std::static_pointer_cast<const Rdbms::Statement>(statement));
        code = TargetAccess::ExecuteText(statement->Handle(), sql);
        // SQL_NO_DATA is let through: the statement ran and affected no rows, which is not an
        // error here.
        if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO && code != SQL_NO_DATA)
            throw Rdbms::ExceptionBase(code, L"Execution of a SQL statement returned an error",
                                       std::static_pointer_cast<const Rdbms::Statement>(statement));
    };

    std::unique_ptr<ITableInformationFetcher> fetcher;
    if (procedureKey > 0) {
        CString code;
        // If reading stops half way, the lines gathered so far are thrown away, so that part of a
        // block is not run as if it were whole.
        if (!meta.ForEachProcedureLine(procedureKey, [&code](const CString& line) { code += line; }))
            code.clear();
        const std::vector<TargetSql> statements = operations.SplitStatements(
            object,
            TargetFieldSql(static_cast<RdbmsType>(object.dbType), TargetField::ProcedureBody, code)
                .value_or(TargetSql()),
            true);
        // The order in the block matters: the first statement describes the table, the second its
        // columns. With any other number the unsplit text is reported first, so that the block at
        // fault can be seen along with the exception.
        if (statements.size() != 2) {
            operations.ReportLastSql(code);
            throw std::runtime_error("The Table/Column Information SQL Block does not contain exactly two statements");
        }
        fetcher = std::make_unique<SqlQueryTableInformationFetcher>(statement, run, statements[0], statements[1]);
    } else {
        fetcher = std::make_unique<InformationSchemaTableInformationFetcher>(statement, run, object);
        // The fallback to the ODBC catalog exists only on this branch. When a procedure is
        // configured, its failure is not covered up by another source.
        if (!fetcher->IsAvailable())
            fetcher =
                std::make_unique<OdbcTableInformationFetcher>(statement, object.database, object.schema, object.name);
    }
    if (!fetcher->IsAvailable())
        throw std::runtime_error("No information fetcher available");
    return fetcher->FetchTableInformation();
}

}  // namespace Orvalin
