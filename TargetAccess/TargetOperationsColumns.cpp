// The columns of a table as its target's catalog has them: a catalog query
// per database type, else the ODBC catalog call (with Hive's partition
// columns from DESCRIBE). Names written between quotes in the catalog
// queries have their quotes doubled.
#include <sqlext.h>

#include <array>
#include <cwctype>
#include <string_view>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TargetNames.h"
#include "CommonLib/TeradataTypeNames.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/MetaBoundColumns.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/ObjectSql.h"
#include "TargetAccess/TargetDatabaseTypes.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {
namespace {

using namespace VqOdbc;

// Widths (UTF-16 units) of the catalog queries' columns.
constexpr std::size_t QueryNameWidth = 64;
constexpr std::size_t QueryTypeWidth = 256;
// NullsFlag decides by a single character, so one unit is enough: of the YES and NO that
// information_schema gives, only the first letter counts.
constexpr std::size_t NullableWidth = 1;
constexpr std::size_t DefaultValueWidth = 1024;
constexpr std::size_t DefaultConstraintWidth = 199;
// Widths of the ODBC catalog call's columns.
constexpr std::size_t CatalogNameWidth = 128;
constexpr std::size_t CatalogColumnNameWidth = 1024;
constexpr std::size_t CatalogTypeWidth = 127;
constexpr std::size_t CatalogRemarksWidth = 254;
// Widths of Hive's DESCRIBE columns.
constexpr std::size_t DescribeNameWidth = 1024;
constexpr std::size_t DescribeTypeWidth = 127;
constexpr std::size_t DescribeCommentWidth = 4000;

// Compared whole and untrimmed with the first column of Hive's DESCRIBE, so the text must match
// the row exactly, number sign included.
constexpr const wchar_t* PartitionInformationRow = L"# Partition Information";
constexpr const wchar_t* ColumnReadFailure = L"Attempt to read DB columns has failed!\n";

CString LowerText(CString text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The order of the prefixes within one call does not matter; the order of the calls in
// ClassifyDataType does.
bool StartsWithAny(std::wstring_view text, std::initializer_list<std::wstring_view> prefixes)
{
    for (const std::wstring_view prefix : prefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}

// The catalog query of the object's database type; empty for the types that
// go through the ODBC catalog call. The catalog's names are compared with
// the text it holds for the object's (TargetCatalogName).
TargetSql ColumnQuery(const structVqlObject& object)
{
    // Each query yields the same eight columns: name, type, length, precision, scale, nullable,
    // default and default constraint name, with '' where the query reads no constraint name.
    // GetDbColumnInfo binds them by position, so a query for a further type must keep this order.
    // The ORDER BY gives the columns their order in the table, which becomes their index in the
    // list.
    const ObjectSql take(object);
    const auto name = [&] { return take.Catalogued(TargetField::ObjectName, object.name); };
    const auto schema = [&] { return take.Catalogued(TargetField::Schema, object.schema); };
    switch (object.dbType) {
        // The object is found through object_id, whose argument is a string: the name is first
        // qualified as an identifier, then turned into a literal. The left joins keep columns that
        // have no default. The field prec serves as both length and precision, and -1 stands for a
        // missing value.
        case TargetDatabaseType::SqlServer:
            return L"SELECT a.name, c.name, COALESCE(a.prec, -1), COALESCE(a.prec, -1), COALESCE(a.scale, -1), "
                   L"convert(varchar,COALESCE(a.isnullable,0)), d.text ,object_name(cdefault) FROM syscolumns a LEFT "
                   L"JOIN systypes c ON a.xusertype = c.xusertype LEFT OUTER JOIN syscomments d ON d.id = a.cdefault "
                   L"WHERE a.id = object_id(N" +
                   take.Literal(take.Qualified(object.qualifiedName)) + L") ORDER BY a.colid";
        case TargetDatabaseType::Db2:
            return L"SELECT colname, typename, length, length, scale,nulls,default, ''  FROM syscat.columns WHERE "
                   L"tabname = " +
                   name() + L" AND tabschema = " + schema() + L" ORDER BY colno ";
        // ColumnLength counts bytes, and CharType 2 marks Unicode text of two bytes a character. A
        // Unicode column with ColumnLength 40 therefore gives a length of 20, while other columns
        // keep their figure.
        case TargetDatabaseType::Teradata:
            return L"SELECT ColumnName, ColumnType,CASE WHEN CharType = 2 THEN COALESCE(ColumnLength,0) /2 ELSE "
                   L"COALESCE(ColumnLength,0) END,COALESCE(DecimalTotalDigits,0),COALESCE(DecimalFractionalDigits,0),"
                   L"COALESCE(Nullable,'N'),DefaultValue, '' FROM DBC.ColumnsV WHERE TableName = " +
                   name() + L" AND DatabaseName = " + take.Catalogued(TargetField::TargetDatabase, object.database) +
                   L" ORDER BY ColumnId ";
        case TargetDatabaseType::Oracle:
            return L"SELECT column_name, data_type, data_length, NVL(data_precision, -1), NVL(data_scale, -1), "
                   L"nullable, data_default, '' FROM all_tab_columns WHERE table_name = " +
                   name() + L" AND owner = " + schema() + L" ORDER BY column_id ";
        // The three zeros keep the places of length, precision and scale; SplitNetezzaType later
        // takes precision and scale out of the format_type text. The nullable column is
        // attnotnull, which has the opposite sense and is turned round by NullsFlag.
        case TargetDatabaseType::Netezza: {
            TargetSql sql =
                L"SELECT attname, format_type, 0, 0, 0, attnotnull, coldefault, '' FROM _v_relation_column "
                L"WHERE name = " +
                name() + L" ";
            if (!object.schema.empty())
                sql += L"AND schema = " + schema() + L" ";
            return sql + L"ORDER BY attnum ";
        }
        // Date and time types have no numeric_precision, so their datetime_precision fills the
        // place. Schema and database narrow the search only when the object names them.
        case TargetDatabaseType::Greenplum:
        case TargetDatabaseType::ParAccel: {
            TargetSql sql =
                L"SELECT column_name, data_type, character_maximum_length, "
                L"COALESCE(numeric_precision,datetime_precision), numeric_scale, is_nullable, column_default, "
                L"'' FROM information_schema.columns WHERE table_name = " +
                name() + L" ";
            if (!object.schema.empty())
                sql += L"AND table_schema = " + schema() + L" ";
            if (!object.database.empty())
                sql += L"AND table_catalog = " + take.Catalogued(TargetField::TargetDatabase, object.database) + L" ";
            return sql + L"ORDER BY ordinal_position ";
        }
        // A precision of 0 marks a type without digits, and max_length stands in for it: a
        // varchar(50) gives 50 as both length and precision, a decimal(18,4) gives 18 for both.
        // The sys views show the current database, so the caller switches to the object's database
        // before running this.
        case TargetDatabaseType::Pdw:
            return L"SELECT a.name, c.name, CASE a.precision WHEN 0 THEN a.max_length ELSE a.precision END, CASE "
                   L"a.precision WHEN 0 THEN a.max_length ELSE a.precision END, COALESCE(a.scale, -1), "
                   L"convert(varchar,COALESCE(a.is_nullable,0)), d.definition,object_name(a.default_object_id)FROM "
                   L"sys.columns a LEFT JOIN sys.types c ON a.user_type_id = c.user_type_id LEFT JOIN "
                   L"sys.default_constraints d ON d.object_id = a.default_object_id WHERE a.object_id = object_id(N" +
                   take.Literal(take.Qualified(object.qualifiedName)) + L") ORDER BY a.column_id";
        // The empty text sends GetDbColumnInfo to SQLColumnsW. Hive comes this way too.
        default:
            return {};
    }
}

// SQLColumnsW without catalog; a null pointer passes no argument.
SQLRETURN CallSqlColumns(SQLHSTMT statement, const CString* schema, const CString& table, const CString* column)
{
    // SQLWCHAR is a 16-bit unit, which wchar_t need not be, so the texts are converted. The copies
    // are locals of this function because the driver reads through their pointers until
    // SQLColumnsW returns.
    std::u16string schemaUnits = schema != nullptr ? ToUtf16Units(*schema) : std::u16string();
    std::u16string tableUnits = ToUtf16Units(table);
    std::u16string columnUnits = column != nullptr ? ToUtf16Units(*column) : std::u16string();
    const auto units = [](std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); };
    // A null pointer leaves the result unrestricted by that argument. SQL_NTS has the driver read
    // up to the terminating zero, which a std::u16string keeps behind its data.
    return SQLColumnsW(statement, nullptr, 0, schema != nullptr ? units(schemaUnits) : nullptr,
                       schema != nullptr ? SQL_NTS : 0, units(tableUnits), SQL_NTS,
                       column != nullptr ? units(columnUnits) : nullptr, column != nullptr ? SQL_NTS : 0);
}

// Netezza's format_type carries its precision and scale: numeric(18,4)
// gives numeric, 18 and 4; varchar(20) gives varchar and 20.
void SplitNetezzaType(structVqlColumn& column)
{
    // A reference, not a copy: cutting the type name at the end changes this text as well, so the
    // numbers must be taken out before that.
    const CString& type = column.dataType;
    const std::size_t open = type.find(L'(');
    if (open == CString::npos || open == 0)
        return;
    const std::size_t close = type.find(L')', open + 1);
    if (close == CString::npos)
        return;
    const std::size_t comma = type.find(L',', open + 1);
    // A lone number goes to precision, not to length: varchar(20) leaves length at the query's 0
    // and sets precision to 20.
    if (comma == CString::npos) {
        column.precision = LeadingDecimal(TrimText(type.substr(open + 1, close - open - 1)));
    } else {
        column.precision = LeadingDecimal(type.substr(open + 1, comma - open - 1));
        column.scale = LeadingDecimal(TrimText(type.substr(comma + 1, close - comma - 1)));
    }
    column.dataType = type.substr(0, open);
}

// The nulls flag of a catalog's nullable text.
CString NullsFlag(const CString& text)
{
    // The catalogs answer two opposite questions. SQL Server and PDW give 1 for a column that
    // takes nulls, so 1 becomes Y; Netezza's attnotnull gives f for such a column, so f becomes Y
    // as well. Other texts keep their first letter, YES becoming Y, and an empty text stays empty.
    if (text == L"1" || text == L"f" || text == L"F")
        return L"Y";
    if (text == L"0" || text == L"t" || text == L"T")
        return L"N";
    return text.substr(0, 1);
}

}  // namespace

void TargetOperations::TeradataColumnTypeName(int databaseType, CString& typeText)
{
    // A database type of 0 takes the repository's own type instead, so codes are also translated
    // when the repository runs on Teradata. For other types the text is left as it came.
    if (databaseType != TargetDatabaseType::Teradata &&
        !(databaseType == 0 && GetMetaRepositoryRdbmsType() == TargetDatabaseType::Teradata))
        return;
    typeText = CString(TeradataTypeName(ToUpperCase(TrimText(typeText))));
}

// Types are matched by the start of their lower-case text, so a size behind the name does not
// matter: VARCHAR(20) gives 4. The first match wins, which makes the order of the tests part of
// the rule.
int TargetOperations::ClassifyDataType(CString dataType)
{
    const CString type = LowerText(TrimText(dataType));
    if (StartsWithAny(type, {L"char", L"nchar"}))
        return 3;
    if (StartsWithAny(type, {L"varchar", L"varchar2", L"text", L"nvarchar"}))
        return 4;
    // A prefix is sought only at the start, so bigint does not match int here and goes on to class
    // 2.
    if (StartsWithAny(type, {L"int", L"smallint", L"tinyint", L"byteint"}))
        return 1;
    if (StartsWithAny(type, {L"number", L"numeric", L"decimal", L"bigint", L"float", L"decfloat"}) || type == L"double")
        return 2;
    // This test must precede the one for time, which would otherwise take timestamp(6) as class 5
    // instead of 7.
    if (type.starts_with(L"timestamp"))
        return 7;
    // For the same reason datetime is tested before date, whose prefix it also has.
    if (StartsWithAny(type, {L"datetime", L"time"}))
        return 5;
    if (type.starts_with(L"date"))
        return 6;
    // An unknown or empty type falls into the class of variable-length text.
    return 4;
}

// Fills the list from index 1 on and returns true only when the read went through to the end.
// After a false the entries may be partly overwritten, and filled stays false to say so.
bool TargetOperations::GetDbColumnInfo(structVqlObject& object, structVqlColumns& columns)
try {
    ClearDiagnostics();
    columns.filled = false;
    columns.count = 0;
    if (object.dbType == TargetDatabaseType::Tabular)
        return false;
    // An object not yet read is first completed from the repository, in the caller's own record,
    // since the key, type and names used below come from it.
    if (!object.found) {
        int result = CVqlMetaCom::ObjectReadFailed;
        if (metaCom == nullptr) {
            lastError = L"No repository access to read the object.";
            return false;
        }
        if (metaCom->GetObject(result, object, structVqlObjectLookup{}) != CVqlMetaCom::ObjectRead) {
            lastError = metaCom->lastError;
            return false;
        }
    }
    columns.objKey = object.objKey;
    columns.objType = object.objType;
    if (object.objKey == 0 || object.objType < 1 || object.objType > 33) {
        lastError = L"Invalid Object Key (" + std::to_wstring(object.objKey) + L") or Type (" +
                    std::to_wstring(object.objType) + L") for Get DB Column Info";
        return false;
    }
    // The SQL texts are composed before a connection is taken, so a name that is refused on the
    // way ends in the catch block with no connection in use.
    const ObjectSql take(object);
    // Kept apart from its terminator because an empty query chooses the ODBC catalog call below,
    // and a terminator alone would no longer be empty.
    const TargetSql query = ColumnQuery(object);
    const TargetSql sql = query + take.Terminator();
    const TargetSql database = take(TargetField::TargetDatabase, object.database);
    const bool hive = object.dbType == TargetDatabaseType::Hive;
    const CString table = hive ? LowerText(object.name) : TargetCatalogName(take.Rdbms(), object.name);
    CString schema = TargetCatalogName(take.Rdbms(), object.schema);
    // On Hive the database plays the part of the schema, with "default" where none is recorded.
    // The schema is thus set for both SQLColumnsW and DESCRIBE.
    if (hive)
        schema = object.database.empty() ? CString(L"default") : object.database;
    const TargetSql describe = hive ? L"DESCRIBE " + take(TargetField::Schema, schema) + L"." +
                                          take(TargetField::ObjectName, table) + take.Terminator()
                                    : TargetSql();
    PooledConnection taken;
    if (!Acquire(object.connectionKey, taken))
        return false;

    int count = 0;
    if (!query.empty()) {
        // Must come before the query, whose sys views and object_id look in the current database.
        if (object.dbType == TargetDatabaseType::Pdw)
            UseDatabase(taken.slot, database);
        if (CheckOdbcResult(taken.slot, ExecuteCatalogRead(taken.statement, sql), sql.Text(),
                            L"Attempt to get DB column info for " + object.typeName + L" " + object.qualifiedName +
                                L" has failed.\n",
                            true, true, true, true, true))
            return false;
        // The columns are added in the order of the select list, and the returned indexes read
        // them back. Bind follows once the row is complete and before the first fetch.
        MetaBoundColumns row;
        const std::size_t name = row.AddText(QueryNameWidth);
        const std::size_t type = row.AddText(QueryTypeWidth);
        const std::size_t length = row.AddInteger();
        const std::size_t precision = row.AddInteger();
        const std::size_t scale = row.AddInteger();
        const std::size_t nullable = row.AddText(NullableWidth);
        const std::size_t defaultValue = row.AddText(DefaultValueWidth);
        const std::size_t defaultConstraint = row.AddText(DefaultConstraintWidth);
        row.Bind(taken.statement);
        // Columns beyond MaxColumns are not read; the list then simply ends at the limit.
        while (count < structVqlColumns::MaxColumns) {
            const SQLRETURN fetched = SQLFetch(taken.statement);
            if (fetched == SQL_NO_DATA)
                break;
            // A fetch that fails midway gives up the whole read, so that a table cut short is not
            // taken for a complete one.
            if (!OdbcSucceeded(fetched)) {
                CheckOdbcResult(taken.slot, fetched, sql.Text(), ColumnReadFailure, true, true, true, true, true);
                return false;
            }
            if (row.Text(name).empty()) {
                // A column without a name: the catalog is not to be trusted.
                CheckOdbcResult(taken.slot, SQL_ERROR, sql.Text(), ColumnReadFailure, true, true, true, false, true);
                return false;
            }
            // The count is raised first, so the entries run from 1 to count and index 0 stays
            // unused. The partition search below relies on this numbering.
            structVqlColumn& column = columns.columns[++count];
            // The caller may pass a list used before; without the reset a partitionColumn mark of
            // an earlier table would stay on this entry.
            column = structVqlColumn{};
            column.colName = TrimText(row.Text(name));
            column.dataType = row.Text(type);
            column.length = row.Integer(length);
            column.precision = row.Integer(precision);
            column.scale = row.Integer(scale);
            column.defaultValue = TrimText(row.Text(defaultValue));
            column.defaultConstraintName = row.Text(defaultConstraint);
            TeradataColumnTypeName(object.dbType, column.dataType);
            if (object.dbType == TargetDatabaseType::Netezza)
                SplitNetezzaType(column);
            column.nullsFlag = NullsFlag(row.Text(nullable));
            column.dataTypeClass = ClassifyDataType(column.dataType);
        }
    } else {
        SQLRETURN listed;
        if (!schema.empty()) {
            listed = CallSqlColumns(taken.statement, &schema, table, nullptr);
        } else {
            listed = CallSqlColumns(taken.statement, nullptr, table, nullptr);
            // Only the call without a schema is repeated with patterns; a known schema gets a
            // single try. The statement must be closed before it can run again.
            if (listed != SQL_SUCCESS) {
                // Some drivers want patterns where the schema is not known.
                SQLFreeStmt(taken.statement, SQL_CLOSE);
                const CString any = L"%";
                listed = CallSqlColumns(taken.statement, &any, table, &any);
            }
        }
        if (listed == SQL_SUCCESS) {
            MetaBoundColumns row;
            // SQLColumnsW returns its columns in an order fixed by ODBC. Those not needed are
            // added all the same, so that the ones behind them keep their positions; columns after
            // the remarks stay unbound.
            row.AddText(CatalogNameWidth);  // TABLE_CAT
            row.AddText(CatalogNameWidth);  // TABLE_SCHEM
            row.AddText(CatalogNameWidth);  // TABLE_NAME
            const std::size_t name = row.AddText(CatalogColumnNameWidth);
            row.AddInteger();  // DATA_TYPE
            const std::size_t type = row.AddText(CatalogTypeWidth);
            const std::size_t size = row.AddInteger();
            const std::size_t bufferLength = row.AddInteger();
            const std::size_t digits = row.AddInteger();
            row.AddInteger();  // NUM_PREC_RADIX
            const std::size_t nullable = row.AddInteger();
            row.AddText(CatalogRemarksWidth);
            row.Bind(taken.statement);
            while (count < structVqlColumns::MaxColumns && OdbcSucceeded(SQLFetch(taken.statement))) {
                structVqlColumn& column = columns.columns[++count];
                column = structVqlColumn{};
                column.colName = TrimText(row.Text(name));
                column.dataType = row.Text(type);
                // The buffer length counts bytes, while the column size counts characters or
                // digits. An nvarchar(20) column typically gives length 40 and precision 20.
                column.length = row.Integer(bufferLength);
                column.precision = row.Integer(size);
                column.scale = row.Integer(digits);
                // ODBC also has a value for "not known", which counts as N here.
                column.nullsFlag = row.Integer(nullable) == SQL_NULLABLE ? L"Y" : L"N";
                column.dataTypeClass = ClassifyDataType(column.dataType);
            }
            // On Hive the same statement runs DESCRIBE next. The cursor must be closed for that,
            // and the columns unbound, because their buffers end with this block.
            SQLFreeStmt(taken.statement, SQL_CLOSE);
            SQLFreeStmt(taken.statement, SQL_UNBIND);
        }

        if (hive) {
            if (CheckOdbcResult(taken.slot, ExecuteCatalogRead(taken.statement, describe), describe.Text(),
                                L"Attempt to get column partition info for " + object.typeName + L" " +
                                    object.qualifiedName + L" has failed.\n",
                                true, true, true, true, true))
                return false;
            MetaBoundColumns described;
            const std::size_t first = described.AddText(DescribeNameWidth);
            described.AddText(DescribeTypeWidth);
            described.AddText(DescribeCommentWidth);
            described.Bind(taken.statement);
            // The rows are collected first, since both the marker and the partition columns are
            // looked for from the end.
            std::vector<CString> rows;
            for (;;) {
                const SQLRETURN fetched = SQLFetch(taken.statement);
                if (fetched == SQL_NO_DATA)
                    break;
                if (!OdbcSucceeded(fetched)) {
                    if (CheckOdbcResult(taken.slot, fetched, describe.Text(),
                                        L"Attempt to read column partition info!\n", true, true, true, true, true))
                        return false;
                    break;
                }
                rows.push_back(described.Text(first));
            }
            // The partition columns follow the marker row, a heading and a
            // blank row, and repeat the last columns of the list.
            for (std::size_t k = rows.size(); k-- > 0;) {
                if (rows[k] != PartitionInformationRow)
                    continue;
                // A blank row stands before the marker, so k - 1 is the 1-based index of the last
                // column. With columns a, b and dt in rows 0 to 2, the blank is row 3, the marker
                // row 4 and entry 3; dt comes again in row 7, which is k + 3.
                int entry = static_cast<int>(k) - 1;
                // Both lists are walked backwards together. The bounds on entry keep the walk
                // inside what was read when the list is empty or stopped at MaxColumns.
                for (std::size_t at = rows.size(); at-- > k + 3 && entry >= 1 && entry <= count; --entry) {
                    // The first name that differs ends the walk; marks already set remain.
                    if (columns.columns[entry].colName != rows[at])
                        break;
                    columns.columns[entry].partitionColumn = true;
                }
                break;
            }
        }
    }

    ReleaseConnection(taken.slot);
    columns.dbType = object.dbType;
    columns.count = count;
    columns.filled = true;
    return true;
} catch (const TargetValueRefused& refusal) {
    return Refused(refusal);
}

}  // namespace Orvalin::TargetAccess
