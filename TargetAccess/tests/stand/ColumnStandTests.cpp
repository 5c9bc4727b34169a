// A table's columns as its target's catalog gives them: the exact catalog
// query and the reading of its rows per database type on recorded data
// sources, the ODBC catalog call (recorded and on SQLite), Hive's partition
// columns, and tables created on a real PostgreSQL target read back.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TableRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;
using Value = std::optional<std::wstring>;

// What one entry of a column list says.
struct Read {
    CString name;
    CString type;
    // Expected values are the class numbers the reader assigns from the type name: integer gives
    // 1, while BIGINT, decimal and numeric give 2. They can differ for similar types, as VARCHAR
    // gives 4 and character varying gives 3.
    int typeClass;
    int length;
    int precision;
    int scale;
    CString nulls;
    CString defaultValue;
    CString constraint;
    bool partition = false;

    // Compares member by member, so a field added to the struct is checked at once; the stream
    // operator below must be extended by hand to show it.
    bool operator==(const Read&) const = default;
};

// GoogleTest finds this operator through the namespace of Read and prints both lists with it when
// a comparison fails. The texts are wide, so they are converted to UTF-8 for the narrow stream.
std::ostream& operator<<(std::ostream& out, const Read& read)
{
    return out << Utf16ToUtf8(read.name) << "|" << Utf16ToUtf8(read.type) << "|" << read.typeClass << "|" << read.length
               << "|" << read.precision << "|" << read.scale << "|" << Utf16ToUtf8(read.nulls) << "|"
               << Utf16ToUtf8(read.defaultValue) << "|" << Utf16ToUtf8(read.constraint) << "|" << read.partition;
}

std::vector<Read> Entries(const structVqlColumns& columns)
{
    std::vector<Read> entries;
    // The list is 1-based: entries 1 to count hold columns and slot 0 is skipped, so the loop ends
    // at count inclusive.
    for (int i = 1; i <= columns.count; ++i) {
        const structVqlColumn& c = columns.columns[i];
        // Filled by position, so the order must follow the members of Read. Swapping two texts or
        // two numbers would still compile and compare the wrong values.
        entries.push_back({c.colName, c.dataType, c.dataTypeClass, c.length, c.precision, c.scale, c.nullsFlag,
                           c.defaultValue, c.defaultConstraintName, c.partitionColumn});
    }
    return entries;
}

class TargetColumns : public Testing::TargetStand {
protected:
    static structVqlObject Table(int connectionKey, int databaseType)
    {
        return Testing::SampleTable(connectionKey, databaseType);
    }

    // One list serves every call within a test. Later calls therefore also show whether
    // GetDbColumnInfo replaces what an earlier call left behind.
    std::unique_ptr<structVqlColumns> columns = structVqlColumns::Create();
};

// Each case goes through the whole path: the object's names are put into a query, the recorded
// source answers with one row, and that row is turned into a list entry. Both ends are compared
// exactly, so even a changed space in a query fails the test.
TEST_F(TargetColumns, CatalogQueriesAndTheirRowsPerDatabaseType)
{
    struct Case {
        int type;
        // Types 3, 5 and 6 look for the schema in upper case, so dbo becomes 'DBO', while type 7
        // keeps it as 'dbo'. An empty schema drops its condition from the query, as the first type
        // 6 case and the type 10 case show.
        CString schema;
        // Where the database ends up depends on the type: within object_id for 2 and 11, as
        // DatabaseName for 4, as table_catalog for 7. Types 3, 5 and 6 leave it out of the query.
        CString database;
        CString sql;
        // The values stand in the order name, type, length, precision, scale, nulls, default,
        // constraint; nullopt is a database NULL.
        std::vector<Value> row;  // one row of the eight columns
        Read read;
    };
    // The rows are chosen for their conversions. Padded texts are trimmed, so " ((0)) " reads as
    // "((0))". NULL numbers read as 0, but -1 stays -1. For type 6 the query selects zeros and the
    // size is taken from the type text: NUMERIC(18,4) becomes NUMERIC with precision 18 and scale
    // 4, and CHARACTER VARYING( 20 ) gives 20 despite its blanks. Type 4 turns the code I8 into
    // BIGINT. The quote in the table name must be doubled in each query.
    const Case cases[] = {
        {2,
         L"dbo",
         L"dw",
         L"SELECT a.name, c.name, COALESCE(a.prec, -1), COALESCE(a.prec, -1), COALESCE(a.scale, -1), "
         L"convert(varchar,COALESCE(a.isnullable,0)), d.text ,object_name(cdefault) FROM syscolumns a LEFT JOIN "
         L"systypes c ON a.xusertype = c.xusertype LEFT OUTER JOIN syscomments d ON d.id = a.cdefault WHERE a.id = "
         L"object_id(N'dw.dbo.\"dim_o''ne\"') ORDER BY a.colid;",
         {L" amount ", L"decimal", L"9", L"18", L"2", L"0", L" ((0)) ", L"DF_amount"},
         {L"amount", L"decimal", 2, 9, 18, 2, L"N", L"((0))", L"DF_amount"}},
        {3,
         L"dbo",
         L"dw",
         L"SELECT colname, typename, length, length, scale,nulls,default, ''  FROM syscat.columns WHERE "
         L"tabname = 'dim_o''ne' AND tabschema = 'DBO' ORDER BY colno ;",
         {L"NAME", L"VARCHAR", L"40", L"40", L"0", L"Y", std::nullopt, L""},
         {L"NAME", L"VARCHAR", 4, 40, 40, 0, L"Y", L"", L""}},
        {4,
         L"dbo",
         L"dw",
         L"SELECT ColumnName, ColumnType,CASE WHEN CharType = 2 THEN COALESCE(ColumnLength,0) /2 ELSE "
         L"COALESCE(ColumnLength,0) END,COALESCE(DecimalTotalDigits,0),COALESCE(DecimalFractionalDigits,0),"
         L"COALESCE(Nullable,'N'),DefaultValue, '' FROM DBC.ColumnsV WHERE TableName = 'dim_o''ne' AND "
         L"DatabaseName = 'dw' ORDER BY ColumnId ;",
         {L"big_id", L"I8", L"8", L"0", L"0", L"N", std::nullopt, L""},
         {L"big_id", L"BIGINT", 2, 8, 0, 0, L"N", L"", L""}},
        {5,
         L"dbo",
         L"dw",
         L"SELECT column_name, data_type, data_length, NVL(data_precision, -1), NVL(data_scale, -1), nullable, "
         L"data_default, '' FROM all_tab_columns WHERE table_name = 'dim_o''ne' AND owner = 'DBO' ORDER BY "
         L"column_id ",
         {L"CREATED", L"DATE", L"7", L"-1", L"-1", L"Y", L"SYSDATE ", std::nullopt},
         {L"CREATED", L"DATE", 6, 7, -1, -1, L"Y", L"SYSDATE", L""}},
        {6,
         L"",
         L"dw",
         L"SELECT attname, format_type, 0, 0, 0, attnotnull, coldefault, '' FROM _v_relation_column WHERE "
         L"name = 'dim_o''ne' ORDER BY attnum ;",
         {L"AMOUNT", L"NUMERIC(18,4)", L"0", L"0", L"0", L"t", std::nullopt, L""},
         {L"AMOUNT", L"NUMERIC", 2, 0, 18, 4, L"N", L"", L""}},
        {6,
         L"dbo",
         L"dw",
         L"SELECT attname, format_type, 0, 0, 0, attnotnull, coldefault, '' FROM _v_relation_column WHERE "
         L"name = 'dim_o''ne' AND schema = 'DBO' ORDER BY attnum ;",
         {L"CODE", L"CHARACTER VARYING( 20 )", L"0", L"0", L"0", L"f", std::nullopt, L""},
         {L"CODE", L"CHARACTER VARYING", 3, 0, 20, 0, L"Y", L"", L""}},
        {7,
         L"dbo",
         L"dw",
         L"SELECT column_name, data_type, character_maximum_length, "
         L"COALESCE(numeric_precision,datetime_precision), numeric_scale, is_nullable, column_default, '' FROM "
         L"information_schema.columns WHERE table_name = 'dim_o''ne' AND table_schema = 'dbo' AND table_catalog = "
         L"'dw' ORDER BY ordinal_position ;",
         {L"id", L"integer", std::nullopt, L"32", L"0", L"NO", L"nextval('s')", L""},
         {L"id", L"integer", 1, 0, 32, 0, L"N", L"nextval('s')", L""}},
        {10,
         L"",
         L"",
         L"SELECT column_name, data_type, character_maximum_length, "
         L"COALESCE(numeric_precision,datetime_precision), numeric_scale, is_nullable, column_default, '' FROM "
         L"information_schema.columns WHERE table_name = 'dim_o''ne' ORDER BY ordinal_position ;",
         {L"note", L"text", std::nullopt, std::nullopt, std::nullopt, L"YES", std::nullopt, L""},
         {L"note", L"text", 4, 0, 0, 0, L"Y", L"", L""}},
        {11,
         L"dbo",
         L"dw",
         L"SELECT a.name, c.name, CASE a.precision WHEN 0 THEN a.max_length ELSE a.precision END, CASE a.precision "
         L"WHEN 0 THEN a.max_length ELSE a.precision END, COALESCE(a.scale, -1), "
         L"convert(varchar,COALESCE(a.is_nullable,0)), d.definition,object_name(a.default_object_id)FROM sys.columns "
         L"a LEFT JOIN sys.types c ON a.user_type_id = c.user_type_id LEFT JOIN sys.default_constraints d ON "
         L"d.object_id = a.default_object_id WHERE a.object_id = object_id(N'dw.dbo.\"dim_o''ne\"') ORDER BY "
         L"a.column_id;",
         {L"loaded", L"datetime2", L"27", L"27", L"7", L"1", L"(getdate())", L"DF_loaded"},
         {L"loaded", L"datetime2", 5, 27, 27, 7, L"Y", L"(getdate())", L"DF_loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.sql));
        // The type 5 case needs a source that presents itself as Oracle; the other cases share the
        // SQL Server kind, whatever their database type.
        RecordedSql sql(c.type == 5 ? RecordedRdbms::Oracle : RecordedRdbms::SqlServer);
        // Every catalog query here contains ORDER BY, so a query with wrong text elsewhere still
        // gets its row, and the mistake shows up in the statement comparison below.
        Testing::ColumnQueryColumns(sql.When(L"ORDER BY")).Row(c.row);
        // The index within the array gives each case its own connection key, 200 to 208. This
        // works because c is a reference into the array; a copy would have an unrelated address.
        const int key = 200 + static_cast<int>(&c - cases);
        AddConnections({Connection(key, c.type, sql.Dsn())});
        structVqlObject table = Table(key, c.type);
        table.schema = c.schema;
        table.database = c.database;
        // The terminator is appended to the query, which is why the other expected texts end in a
        // semicolon and the type 5 text does not.
        if (c.type == 5)
            table.terminator.clear();
        ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns)) << Utf16ToUtf8(operations->GetLastError());
        Statements expected{c.sql};
        // Type 11 switches to the object's database before it queries, so USE dw must come first
        // in the ordered comparison.
        if (c.type == 11)
            expected.insert(expected.begin(), L"USE dw");
        EXPECT_EQ(TargetStatements(sql), expected);
        EXPECT_TRUE(columns->filled);
        // Key 500 and type 6 come with the sample table, not from this test; the call has to carry
        // them over into the list.
        EXPECT_EQ(columns->objKey, 500);
        EXPECT_EQ(columns->objType, 6);
        EXPECT_EQ(columns->dbType, c.type);
        EXPECT_EQ(Entries(*columns), std::vector<Read>{c.read});
    }
    EXPECT_TRUE(view->Of(L"error: ").empty());
    // Every connection taken from the pool must have been handed back, so all slots are checked
    // after the last case.
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

TEST_F(TargetColumns, NullsFlagsOfEveryCatalogText)
{
    RecordedSql sql;
    Testing::ColumnQueryColumns(sql.Otherwise());
    // YES, NO, 1 and 0 answer "may it be null", but t and f answer "is it not null", as attnotnull
    // does in the type 6 query, so they map the other way round: t gives N and f gives Y. Other
    // text passes unchanged, including lower-case y and the empty text.
    const std::vector<std::pair<std::wstring, CString>> flags = {
        {L"YES", L"Y"}, {L"NO", L"N"}, {L"1", L"Y"}, {L"0", L"N"}, {L"t", L"N"}, {L"T", L"N"},
        {L"f", L"Y"},   {L"F", L"Y"},  {L"y", L"y"}, {L"", L""},   {L"X", L"X"},
    };
    for (const auto& [text, flag] : flags)
        sql.Row({L"c", L"int", L"4", L"10", L"0", text, std::nullopt, std::nullopt});
    AddConnections({Connection(300, 7, sql.Dsn())});
    structVqlObject table = Table(300, 7);
    ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns));
    // Stops the test if the count is off, because the loop below indexes the list by the number of
    // flags. Row i of the source is entry i + 1 of the list.
    ASSERT_EQ(columns->count, static_cast<int>(flags.size()));
    for (std::size_t i = 0; i < flags.size(); ++i)
        EXPECT_EQ(columns->columns[i + 1].nullsFlag, flags[i].second) << Utf16ToUtf8(flags[i].first);
}

TEST_F(TargetColumns, AtMost2048ColumnsAreRead)
{
    RecordedSql sql;
    RecordedSql& rule = Testing::ColumnQueryColumns(sql.Otherwise());
    // Two rows more than the list takes. The surplus is not an error: the call succeeds, and entry
    // 2048 still holds c2048, so the extra rows neither overwrite nor shift the last one.
    for (int i = 1; i <= 2050; ++i)
        rule.Row({L"c" + std::to_wstring(i), L"int", L"4", L"10", L"0", L"1", std::nullopt, std::nullopt});
    AddConnections({Connection(310, 2, sql.Dsn())});
    structVqlObject table = Table(310, 2);
    ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns));
    EXPECT_EQ(columns->count, 2048);
    EXPECT_EQ(columns->columns[2048].colName, L"c2048");
    EXPECT_FALSE(operations->pool[0].inUse);
}

TEST_F(TargetColumns, FailuresLeaveTheListInvalid)
{
    RecordedSql sql;
    // Db2 holds a regular name upper-cased.
    sql.When(L"'REFUSED'").Error("42S02", L"Invalid object name 'syscolumns'.", 208);
    // The first row is good and the second has a NULL name. One nameless column fails the whole
    // read, even after an entry has been read.
    Testing::ColumnQueryColumns(sql.When(L"'NAMELESS'"))
        .Row({L"a", L"int", L"4", L"10", L"0", L"1", std::nullopt, std::nullopt})
        .Row({std::nullopt, L"int", L"4", L"10", L"0", L"1", std::nullopt, std::nullopt});
    AddConnections({Connection(320, 3, sql.Dsn())});

    structVqlObject table = Table(320, 3);
    table.name = L"refused";
    // Set to true beforehand so that the check after the call proves the failing call itself reset
    // it.
    columns->filled = true;
    EXPECT_FALSE(operations->GetDbColumnInfo(table, *columns));
    EXPECT_FALSE(columns->filled);
    // A search from position 0 that must return 0 is a "starts with" test, which leaves the rest
    // of the driver's message open. The message still says dim_o'ne although table.name is now
    // "refused", so it does not take its text from that field.
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to get DB column info for Dimension dw.dbo.\"dim_o'ne\" has "
                                               L"failed.\n Invalid object name",
                                               0),
              0u);

    table.name = L"nameless";
    EXPECT_FALSE(operations->GetDbColumnInfo(table, *columns));
    EXPECT_FALSE(columns->filled);
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to read DB columns has failed!\n", 0), 0u);
    EXPECT_EQ(view->Of(L"error: ").size(), 2u);
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);

    // Nothing to ask: a bad key or type, a tabular target.
    sql.ClearLog();
    // Cleared together with the statement log, so that the emptiness checks at the end cover just
    // the calls turned away below.
    view->events.clear();
    // Each pair has one bad half: key 0, type 0 or type 34. The message quotes both numbers, as in
    // "Invalid Object Key (0) or Type (6) for Get DB Column Info".
    for (const auto& [key, type] : {std::pair{0, 6}, std::pair{500, 0}, std::pair{500, 34}}) {
        structVqlObject bad = Table(320, 3);
        bad.objKey = key;
        bad.objType = type;
        EXPECT_FALSE(operations->GetDbColumnInfo(bad, *columns));
        EXPECT_EQ(operations->GetLastError(), L"Invalid Object Key (" + std::to_wstring(key) + L") or Type (" +
                                                  std::to_wstring(type) + L") for Get DB Column Info");
    }
    // Database type 12 returns false without sending a statement or raising a view event, so a
    // caller sees nothing but the return value.
    structVqlObject tabular = Table(320, 12);
    EXPECT_FALSE(operations->GetDbColumnInfo(tabular, *columns));
    EXPECT_TRUE(sql.Log().empty());
    EXPECT_TRUE(view->events.empty());
}

// Types without a catalog query ask the driver's catalog; without a schema a
// failing call is tried again with patterns.
TEST_F(TargetColumns, TheOdbcCatalogCallAndItsRetry)
{
    RecordedSql sql;
    // Exact matching keeps the first attempt and the retry apart: they differ only in NULL against
    // '%' for the schema and column arguments.
    sql.When(L"SQLColumnsW(NULL, NULL, 'retried', NULL)", RecordedSql::Match::Equals)
        .Error("HY000", L"a schema is needed");
    Testing::CatalogCallColumns(sql.When(L"SQLColumnsW(NULL, '%', 'retried', '%')", RecordedSql::Match::Equals))
        .Row({std::nullopt, L"s", L"retried", L" amount ", L"3", L"DECIMAL", L"18", L"20", L"4", L"10", L"1",
              std::nullopt})
        .Row({std::nullopt, L"s", L"retried", L"id", L"4", L"INTEGER", L"10", L"4", std::nullopt, L"10", L"0",
              std::nullopt});
    Testing::CatalogCallColumns(sql.When(L"SQLColumnsW(NULL, 'app', 'dim_o''ne', NULL)", RecordedSql::Match::Equals))
        .Row({std::nullopt, L"app", L"dim_o'ne", L"code", L"12", L"VARCHAR", L"20", L"40", std::nullopt, std::nullopt,
              L"1", std::nullopt});
    sql.When(L"SQLColumnsW(NULL, 'none', 'refused', NULL)", RecordedSql::Match::Equals).Error("HY000", L"no");
    // Types 1 and 13 share one source, since both are expected to use the catalog call.
    AddConnections({Connection(400, 1, sql.Dsn()), Connection(401, 13, sql.Dsn())});

    structVqlObject table = Table(400, 1);
    table.schema.clear();
    table.name = L"retried";
    ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns));
    // The catalog row lists the column size before the buffer length, and they land in precision
    // and length. For amount, 18 becomes the precision, 20 the length and 4 the scale; nullable 1
    // gives Y. For id the NULL scale reads as 0.
    EXPECT_EQ(Entries(*columns), (std::vector<Read>{{L"amount", L"DECIMAL", 2, 20, 18, 4, L"Y", L"", L""},
                                                    {L"id", L"INTEGER", 1, 4, 10, 0, L"N", L"", L""}}));
    EXPECT_EQ(CatalogCalls(sql),
              (Statements{L"SQLColumnsW(NULL, NULL, 'retried', NULL)", L"SQLColumnsW(NULL, '%', 'retried', '%')"}));

    sql.ClearLog();
    table = Table(401, 13);
    table.schema = L"app";
    ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns));
    EXPECT_EQ(Entries(*columns), (std::vector<Read>{{L"code", L"VARCHAR", 4, 40, 20, 0, L"Y", L"", L""}}));
    // With a schema given, one call is enough and the schema is passed as written, without
    // patterns.
    EXPECT_EQ(CatalogCalls(sql), (Statements{L"SQLColumnsW(NULL, 'app', 'dim_o''ne', NULL)"}));

    // A catalog call that fails gives no columns, and no error.
    table.schema = L"none";
    // The previous call left one entry in the shared list, so a count of 0 proves that it was
    // emptied. A caller cannot tell this outcome from a table without columns by the return value
    // or by filled.
    table.name = L"refused";
    EXPECT_TRUE(operations->GetDbColumnInfo(table, *columns));
    EXPECT_TRUE(columns->filled);
    EXPECT_EQ(columns->count, 0);
    EXPECT_TRUE(view->Of(L"error: ").empty());
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

// Hive: the catalog call on the object's database, then DESCRIBE for the
// partition columns.
TEST_F(TargetColumns, HivePartitionColumns)
{
    RecordedSql sql;
    // Registers the answer to one catalog call, one row per name. The other values are the same
    // for each column because this test looks at names and partition marks alone.
    const auto catalog = [&](const std::wstring& call, const std::vector<std::wstring>& names) {
        RecordedSql& rule = Testing::CatalogCallColumns(sql.When(call, RecordedSql::Match::Equals));
        for (const std::wstring& name : names)
            rule.Row({std::nullopt, L"x", L"x", name, L"12", L"STRING", L"2147483647", L"2147483647", std::nullopt,
                      std::nullopt, L"1", std::nullopt});
    };
    // Registers the answer to one DESCRIBE statement. A nullopt row stands for a line whose name
    // is NULL.
    const auto describe = [&](const std::wstring& statement, const std::vector<Value>& rows) {
        RecordedSql& rule = sql.When(statement, RecordedSql::Match::Equals)
                                .Column(L"col_name", "varchar")
                                .Column(L"data_type", "varchar")
                                .Column(L"comment", "varchar");
        for (const Value& row : rows)
            rule.Row({row, L"string", std::nullopt});
    };
    // The object's database goes into the schema argument, and the table name FACT_Orders is
    // expected in lower case.
    catalog(L"SQLColumnsW(NULL, 'sales', 'fact_orders', NULL)", {L"id", L"amount", L"year", L"month"});
    // DESCRIBE names year and month twice: first among all columns, then again below the partition
    // heading. Only the names after the heading mark a column, so id and amount stay unmarked, and
    // the blank and "# col_name" lines must be passed over.
    describe(L"DESCRIBE sales.fact_orders", {L"id", L"amount", L"year", L"month", L"", L"# Partition Information",
                                             L"# col_name", L"", L"year", L"month"});
    // An object without a database is looked up in 'default', in both the catalog call and
    // DESCRIBE.
    catalog(L"SQLColumnsW(NULL, 'default', 'plain', NULL)", {L"id", L"name"});
    // The closing NULL name must be tolerated, and without a partition heading no column is
    // marked.
    describe(L"DESCRIBE default.plain", {L"id", L"name", std::nullopt});
    sql.When(L"DESCRIBE default.broken", RecordedSql::Match::Equals).Error("42000", L"no such table");
    AddConnections({Connection(500, 8, sql.Dsn())});

    structVqlObject table = Table(500, 8);
    table.name = L"FACT_Orders";
    table.database = L"sales";
    // The DESCRIBE rules match the complete statement, which has no terminator.
    table.terminator.clear();
    ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns)) << Utf16ToUtf8(operations->GetLastError());
    std::vector<bool> partitions;
    for (int i = 1; i <= columns->count; ++i)
        partitions.push_back(columns->columns[i].partitionColumn);
    EXPECT_EQ(partitions, (std::vector<bool>{false, false, true, true}));

    table.name = L"plain";
    table.database.clear();
    ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns));
    EXPECT_EQ(columns->count, 2);
    EXPECT_FALSE(columns->columns[1].partitionColumn || columns->columns[2].partitionColumn);

    table.name = L"broken";
    EXPECT_FALSE(operations->GetDbColumnInfo(table, *columns));
    // Unlike a failing catalog call, a failing DESCRIBE is reported: the call returns false, the
    // driver's text follows the message and the list is left invalid.
    EXPECT_EQ(
        operations->GetLastError().rfind(
            L"Attempt to get column partition info for Dimension dw.dbo.\"dim_o'ne\" has failed.\n no such table", 0),
        0u);
    EXPECT_FALSE(columns->filled);
    EXPECT_FALSE(operations->pool[0].inUse);
}

// Other and Custom targets on SQLite: the catalog call with and without a
// schema.
TEST_F(TargetColumns, OtherAndCustomTargetsOnSqlite)
{
    // Each pass has its own SQLite target and connection key, 601 or 613, so the table can be
    // created afresh under the same name.
    for (const int type : {1, 13}) {
        SCOPED_TRACE(type);
        Stand::SqliteTarget sqlite;
        AddConnections({Connection(600 + type, type, sqlite.Dsn())});
        TaskRunContext context;
        // The table is created through the same operations object that reads it back. Without it
        // the rest has nothing to read, so a failure ends the test here.
        ASSERT_TRUE(operations->ExecuteSqlBlock(
            600 + type, Table(600 + type, type),
            TargetSql(L"CREATE TABLE orders (id integer NOT NULL, code varchar(20), amount numeric(12,2))"), context,
            true));
        structVqlObject table = Table(600 + type, type);
        table.name = L"orders";
        table.schema.clear();
        ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns)) << Utf16ToUtf8(operations->GetLastError());
        ASSERT_EQ(columns->count, 3);
        EXPECT_EQ(columns->columns[1].colName, L"id");
        EXPECT_EQ(columns->columns[1].nullsFlag, L"N");
        EXPECT_EQ(columns->columns[1].dataTypeClass, 1);
        EXPECT_EQ(columns->columns[2].colName, L"code");
        EXPECT_EQ(columns->columns[2].nullsFlag, L"Y");
        EXPECT_EQ(columns->columns[2].dataTypeClass, 4);
        EXPECT_EQ(columns->columns[2].precision, 20);
        EXPECT_EQ(columns->columns[3].colName, L"amount");
        EXPECT_EQ(columns->columns[3].dataTypeClass, 2);

        table.schema = L"main";
        ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns));
        EXPECT_TRUE(columns->filled);
        // With a schema named, the number of columns is left open up to 3; what is required is
        // that the call succeeds and marks the list as filled.
        EXPECT_LE(columns->count, 3);
    }
}

// On the PostgreSQL target a created table reads back with the catalog's
// type names, lengths, precisions, nulls and defaults.
TEST_F(TargetColumns, APostgresTableReadsBack)
{
    Stand::PostgresTarget target;
    // Both database types point at the same PostgreSQL target, so their results can be held
    // against one expected list.
    AddConnections({Connection(700, 10, target.Dsn()), Connection(701, 7, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    // The schema and table are made over a separate connection, so the setup does not depend on
    // the operations under test.
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(
        L"CREATE TABLE sales.fact_orders (id integer NOT NULL, code varchar(20) DEFAULT 'x', amount numeric(18,4), "
        L"note char(3), placed timestamp DEFAULT now(), born date)");
    // Length comes from character_maximum_length and precision from numeric_precision or, failing
    // that, datetime_precision. So varchar(20) reads as length 20 and precision 0, integer as 0
    // and 32, and timestamp has precision 6. The default 'x' comes back with the cast PostgreSQL
    // adds to it.
    const std::vector<Read> expected = {
        {L"id", L"integer", 1, 0, 32, 0, L"N", L"", L""},
        {L"code", L"character varying", 3, 20, 0, 0, L"Y", L"'x'::character varying", L""},
        {L"amount", L"numeric", 2, 0, 18, 4, L"Y", L"", L""},
        {L"note", L"character", 3, 3, 0, 0, L"Y", L"", L""},
        {L"placed", L"timestamp without time zone", 7, 0, 6, 0, L"Y", L"now()", L""},
        {L"born", L"date", 6, 0, 0, 0, L"Y", L"", L""},
    };
    for (const int key : {700, 701}) {
        SCOPED_TRACE(key);
        structVqlObject table = Table(key, key == 700 ? 10 : 7);
        // PostgreSQL folded the unquoted names of CREATE TABLE to lower case, so FACT_ORDERS and
        // Sales are found only if the lookup folds them too.
        table.name = L"FACT_ORDERS";
        // Key 700 narrows the query by schema and database; key 701 leaves both empty and finds
        // the table by name alone. Both must give the same list.
        table.schema = key == 700 ? CString(L"Sales") : CString();
        table.database = key == 700 ? target.Database() : CString();
        ASSERT_TRUE(operations->GetDbColumnInfo(table, *columns)) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(Entries(*columns), expected);
    }
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

}  // namespace
}  // namespace Orvalin::TargetAccess
