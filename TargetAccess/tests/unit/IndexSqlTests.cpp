// The index operations on a recorded repository whose own database (the
// pool's connection key 0) is the target: the header and column reads in the
// repository's forms, every index form per target database type, the
// refusals, the no-execute runs and the failures taken over from the
// repository or the target.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetAccess/tests/support/RecordingView.h"
#include "tests/stand/RecordedSql.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Testing::RecordingView;
using Row = std::vector<std::optional<std::wstring>>;
using Statements = std::vector<std::wstring>;

// The header columns the create read binds, in order, and which are
// integers.
const std::vector<std::pair<std::wstring, bool>> kCreateColumns = {
    {L"ih_index_name", false},      {L"ih_obj_key", true},          {L"ih_index_type", false},
    {L"ih_key_type", false},        {L"ih_foreign_flag", false},    {L"ih_unique", false},
    {L"ih_tablespace", false},      {L"ih_initial_kb", true},       {L"ih_next_kb", true},
    {L"ih_min_extents", true},      {L"ih_max_extents", true},      {L"ih_pct_increase", true},
    {L"ih_partition_type", false},  {L"ih_parallel", true},         {L"ih_clustered_ind", false},
    {L"ih_index_options", false},   {L"ih_buffer_pool_ind", false}, {L"ih_pct_free", true},
    {L"ih_index_partition", false}, {L"ih_index_order_by", false},  {L"ih_pct_free2", true},
    {L"ih_min_pct_used", true},     {L"ih_where", false},           {L"active", false},
};
// The columns of the shorter read for a drop, in the order of DropHeaderSql. They carry no integer
// flag because ih_obj_key is the one integer among them, and Answer tests for it by name.
const std::vector<std::wstring> kDropColumns = {L"ih_index_name",   L"ih_obj_key", L"ih_index_type",     L"ih_key_type",
                                                L"ih_foreign_flag", L"ih_unique",  L"ih_partition_type", L"active"};

// One index header as the repository holds it; a value left out is NULL
// (the name, table key and active flag have their own defaults).
using Header = std::map<std::wstring, std::wstring>;

// Builds the row that answers a header read, with its values in the order of the chosen column
// list. That order must stay the order of the SELECT, since a row carries no names.
Row HeaderRow(const Header& header, bool create)
{
    Header values = header;
    // try_emplace adds a value only where the test gave none, so a header with active set to N
    // keeps its N and an empty header becomes an active index orders_ix of table 500.
    values.try_emplace(L"ih_index_name", L"orders_ix");
    values.try_emplace(L"ih_obj_key", L"500");
    values.try_emplace(L"active", L"Y");
    Row row;
    if (create) {
        // The column list drives the loop, not the header. A header entry whose name is not in the
        // list is left out silently, so a misspelt name in a test acts like a NULL.
        for (const auto& [name, integer] : kCreateColumns) {
            const auto value = values.find(name);
            row.push_back(value == values.end() ? std::nullopt : std::optional<std::wstring>(value->second));
        }
    } else {
        for (const std::wstring& name : kDropColumns) {
            const auto value = values.find(name);
            row.push_back(value == values.end() ? std::nullopt : std::optional<std::wstring>(value->second));
        }
    }
    return row;
}

// What differs in the statements between the kinds of repository database. This is independent of
// the target's type, which comes from the table a test passes in.
struct RepositoryForm {
    RecordedRdbms rdbms;
    int rdbmsType;
    CString prefix;
    CString terminator;
    CString coalesce;
};

const RepositoryForm kSqlServerForm = {RecordedRdbms::SqlServer, 2, L"dbo.", L";", L"coalesce"};
// The empty terminator leaves the blank before it in place, so an expected Oracle header read ends
// in "ih_index_key = 7 ".
const RepositoryForm kOracleForm = {RecordedRdbms::Oracle, 5, L"kel_user.", L"", L"nvl"};

// The expected text is compared character by character, including the missing blank before FROM
// and the two blanks after it. The select list has the order of kCreateColumns, with the active
// flag last.
CString CreateHeaderSql(const RepositoryForm& form, int key)
{
    return L"SELECT ih_index_name, ih_obj_key,ih_index_type, ih_key_type, ih_foreign_flag,ih_unique,ih_tablespace, "
           L"ih_initial_kb, ih_next_kb,ih_min_extents, ih_max_extents, ih_pct_increase,ih_partition_type, "
           L"ih_parallel,ih_clustered_ind, ih_index_options, ih_buffer_pool_ind, ih_pct_free,ih_index_partition, "
           L"ih_index_order_by,ih_pct_free2, ih_min_pct_used,ih_where ," +
           form.coalesce + L"(ih_active,'N')FROM  " + form.prefix + L"vq_index_header WHERE ih_index_key = " +
           std::to_wstring(key) + L" " + form.terminator;
}

// Has the shape of the create read with the eight columns of kDropColumns; a change to one of the
// two lists needs the same change in the other.
CString DropHeaderSql(const RepositoryForm& form, int key)
{
    return L"SELECT ih_index_name, ih_obj_key,ih_index_type, ih_key_type, ih_foreign_flag,ih_unique, "
           L"ih_partition_type ," +
           form.coalesce + L"(ih_active,'N')FROM  " + form.prefix + L"vq_index_header WHERE ih_index_key = " +
           std::to_wstring(key) + L" " + form.terminator;
}

// The filter brings its own trailing blank, so an empty filter still gives well-formed text:
// "ic_index_key = 8 ORDER BY ic_column_no ;".
CString ColumnSql(const RepositoryForm& form, int key, const CString& includeFilter)
{
    return L"SELECT ic_column, ic_foreign_table, ic_foreign_column FROM " + form.prefix +
           L"vq_index_col WHERE ic_index_key = " + std::to_wstring(key) + L" " + includeFilter +
           L"ORDER BY ic_column_no " + form.terminator;
}

// A flag that is NULL or blank counts as N: trimming makes a blank flag empty, NULLIF turns that
// into NULL and COALESCE into 'N'. Such a column is therefore a key column, and only an explicit Y
// makes it an included one.
const CString kKeyColumnsFilter = L"AND COALESCE(NULLIF(RTRIM(LTRIM(ic_include_flag)),''),'N') = 'N' ";
const CString kIncludeColumnsFilter = L"AND COALESCE(NULLIF(RTRIM(LTRIM(ic_include_flag)),''),'N') = 'Y' ";

// Runs the real operations against recorded answers. A test fills a RecordedSql with rules, calls
// Start, runs one or more operations and then compares the message buffer, the statements sent and
// the events of the view. Tests with several runs call TearDown themselves between them.
class IndexSql : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The operations hold a pointer to the view and the view one to the metadata object, so
        // they go in that order. Resetting an empty pointer does nothing, which lets the framework
        // call this again after a test has already done so.
        operations.reset();
        view.reset();
        meta.reset();
        ResetMetaSessionGlobals();
    }

    // The repository and the target are the recorded data source.
    void Start(const RecordedSql& sql, const RepositoryForm& form = kSqlServerForm)
    {
        // The session values come first, before the objects that work with them are created. The
        // recorded source's name serves as the data source, and the form decides the database type
        // and the table prefix.
        InitialiseMetaSessionValues(
            {form.rdbmsType, sql.Dsn(), L"kel_user", L"pw", L"metadb", form.prefix, L"kel_user", 1});
        meta = std::make_unique<CVqlMetaCom>();
        view = std::make_unique<RecordingView>(meta.get());
        operations = std::make_unique<TargetOperations>(view.get());
        // The two objects point at each other without owning; the fixture's members own them both.
        operations->metaCom = meta.get();
        meta->targetOperations = operations.get();
    }

    // Answers the header read, the key and included column reads and the
    // partition look-up; every other statement succeeds without rows.
    static void Answer(RecordedSql& sql, const Header& header, bool create, const Row& keyColumns,
                       const Row& includedColumns = {}, const Row& partitions = {})
    {
        // The text between table and WHERE matters: the timestamp update has its SET there, so it
        // does not match this rule and reaches the UPDATE rule below.
        sql.When(L"vq_index_header WHERE ih_index_key");
        if (create) {
            for (const auto& [name, integer] : kCreateColumns)
                sql.Column(name, integer ? "integer" : "varchar");
        } else {
            for (const std::wstring& name : kDropColumns)
                sql.Column(name, name == L"ih_obj_key" ? "integer" : "varchar");
        }
        // Exactly one row is given, and HeaderRow receives the same create flag as the columns
        // above, so that values and columns stay aligned.
        sql.Row(HeaderRow(header, create));
        // This narrower rule must stand before the next one. The read of included columns contains
        // both patterns, and the tests count on the earlier matching rule to answer; the other way
        // round, the key columns would come back as included columns too.
        ColumnRule(sql, L"= 'Y' ", includedColumns);
        ColumnRule(sql, L"vq_index_col", keyColumns);
        sql.When(L"all_tab_partitions").Column(L"partition_name", "varchar");
        for (const auto& partition : partitions)
            sql.Row({partition});
        // The update of the index's timestamp reports one changed row.
        sql.When(L"UPDATE ").RowCount(1);
        NoRowsElsewhere(sql);
    }

    // Every other statement: no rows, in as many columns as any read binds.
    static void NoRowsElsewhere(RecordedSql& sql)
    {
        sql.Otherwise();
        // The create header read has 24 columns and the table's detail read in a later test has
        // 28, so 30 covers both.
        for (int i = 1; i <= 30; ++i)
            sql.Column(L"c" + std::to_wstring(i), "varchar");
    }

    static void ColumnRule(RecordedSql& sql, const CString& pattern, const Row& names)
    {
        sql.When(pattern)
            .Column(L"ic_column", "varchar")
            .Column(L"ic_foreign_table", "varchar")
            .Column(L"ic_foreign_column", "varchar");
        // Each row names a column alone; its foreign table and foreign column are NULL.
        for (const auto& name : names)
            sql.Row({name, std::nullopt, std::nullopt});
    }

    // A fact table sales.orders of the database type on the repository's
    // own database.
    static structVqlObject Table(int databaseType)
    {
        structVqlObject table;
        // The same key as HeaderRow's default for ih_obj_key, so the header belongs to this table
        // and no other table is read. A test that wants such a read gives the header another key.
        table.objKey = 500;
        table.objType = 5;
        table.typeName = L"Fact Table";
        table.dbType = databaseType;
        table.name = L"orders";
        table.schema = L"sales";
        // The name with the database appears in the failure message, while the statements name the
        // table as sales.orders.
        table.qualifiedName = L"dw.sales.orders";
        table.secondQualifiedName = L"sales.orders";
        table.schemaQualifiedName = L"sales.orders";
        // Mirrors the expected DDL: Oracle statements end without a semicolon, the others with
        // one.
        table.terminator = databaseType == 5 ? L"" : L";";
        return table;
    }

    // The statements sent, without the pool's Oracle session identifier.
    static Statements Sent(const RecordedSql& sql)
    {
        Statements statements = sql.Statements();
        // Works on a local copy, so the recorded list stays complete and Sent can be called
        // repeatedly.
        std::erase_if(statements, [](const std::wstring& statement) {
            return statement.rfind(L"{CALL DBMS_SESSION.set_identifier(", 0) == 0;
        });
        return statements;
    }

    // Members are destroyed in reverse order of declaration, which gives the order of TearDown:
    // operations, view, metadata object.
    std::unique_ptr<CVqlMetaCom> meta;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<TargetOperations> operations;
};

// The mark that closes each statement in the message buffer, after any semicolon. An entry that
// holds two statements has it twice, and it is not part of what is sent to the target.
const CString S = L"{VQ_EOS}";

// Runs the same reads on both kinds of repository. The target type stays that of the table, so the
// expected DDL is the same in both passes and only the repository statements change.
TEST_F(IndexSql, TheRepositoryReadsInTheRepositorysForms)
{
    for (const RepositoryForm& form : {kSqlServerForm, kOracleForm}) {
        SCOPED_TRACE(form.rdbmsType);
        {
            RecordedSql sql(form.rdbms);
            // The blanks around the first name check that column names are trimmed: " a " and "b"
            // become (a,b).
            Answer(sql, {}, true, {L" a ", L"b"}, {L"c"});
            Start(sql, form);
            structVqlObject table = Table(2);
            // The last argument asks for execution. With false the DDL is only gathered in the
            // message buffer, so the statements sent are reads alone.
            EXPECT_TRUE(operations->CreateIndex(table, 7, false)) << Utf16ToUtf8(operations->GetLastError());
            // A SQL Server target needs two column reads, key columns first and then included
            // ones, because INCLUDE is a list of its own.
            EXPECT_EQ(Sent(sql), (Statements{CreateHeaderSql(form, 7), ColumnSql(form, 7, kKeyColumnsFilter),
                                             ColumnSql(form, 7, kIncludeColumnsFilter)}));
            EXPECT_EQ(operations->messageBuffer,
                      L"CREATE NONCLUSTERED INDEX orders_ix ON sales.orders (a,b) INCLUDE (c) WITH (SORT_IN_TEMPDB "
                      L"= OFF);" +
                          S);
        }
        {
            // Columns of other targets are not told apart by their flag.
            RecordedSql sql(form.rdbms);
            Answer(sql, {}, true, {L"a"});
            Start(sql, form);
            structVqlObject table = Table(7);
            EXPECT_TRUE(operations->CreateIndex(table, 8, false));
            EXPECT_EQ(Sent(sql), (Statements{CreateHeaderSql(form, 8), ColumnSql(form, 8, L"")}));
        }
        {
            RecordedSql sql(form.rdbms);
            // No columns are given because a drop needs only the index's name; the check below
            // shows that the header read is the sole statement.
            Answer(sql, {}, false, {});
            Start(sql, form);
            structVqlObject table = Table(2);
            EXPECT_TRUE(operations->DropIndex(table, 9, false));
            EXPECT_EQ(Sent(sql), Statements{DropHeaderSql(form, 9)});
            EXPECT_EQ(operations->messageBuffer, L"DROP INDEX sales.orders.orders_ix ;" + S);
        }
        ResetMetaSessionGlobals();
    }
}

// Checks the complete DDL text for each target type without executing it. The repository stays SQL
// Server throughout; only the type of the table varies.
TEST_F(IndexSql, CreateStatementsPerTargetType)
{
    // One index and the DDL expected for it. Header values that a case leaves out are NULL, so
    // each case lists just what shapes its statement.
    struct Case {
        const char* what;
        int type;
        // Within ih_index_options a free text follows its length in four digits: in
        // "buildopts=0009:ONLINE=ON;" the text ONLINE=ON has nine characters. The text can
        // therefore hold an equals sign of its own. Whoever changes such a text in a case must
        // change its count as well.
        Header header;
        Row keyColumns;
        // Used by a SQL Server case alone; the others leave it empty.
        Row includedColumns;
        // The partition names for an Oracle LOCAL index. A repeated name is listed once: P1, P2,
        // P1 gives PARTITION P1 and PARTITION P2.
        Row partitions;
        CString expected;  // the message buffer; empty: the create fails
    };
    const Row ab = {L"a", L"b"};
    // A unique index of key type A becomes a primary key constraint, in lower case too. With
    // partition type L on Oracle it becomes a unique LOCAL index instead. The Oracle increase of
    // 20005 is 20 times 1000 plus 5 and gives PCTFREE 20 and PCTINCREASE 5, overriding the
    // ih_pct_free of 10; an increase of 50 carries nothing, so there the 10 is used. An Oracle
    // primary key needs a second statement, ALTER INDEX, for NOLOGGING and PARALLEL.
    const std::vector<Case> cases = {
        {"Oracle, PCTFREE carried in PCTINCREASE",
         5,
         {{L"ih_pct_increase", L"20005"}, {L"ih_pct_free", L"10"}},
         ab,
         {},
         {},
         L"CREATE INDEX sales.orders_ix ON sales.orders (a,b) NOLOGGING PCTFREE 20  STORAGE (PCTINCREASE 5 )" + S},
        {"Oracle bitmap with storage and options",
         5,
         {{L"ih_index_type", L"B"},
          {L"ih_pct_increase", L"50"},
          {L"ih_pct_free", L"10"},
          {L"ih_initial_kb", L"64"},
          {L"ih_next_kb", L"128"},
          {L"ih_min_extents", L"1"},
          {L"ih_max_extents", L"10"},
          {L"ih_parallel", L"4"},
          {L"ih_buffer_pool_ind", L"k"},
          {L"ih_tablespace", L"IDX"},
          {L"ih_index_options", L"invisible=TRUE;compute_stats;compressed=2;"}},
         ab,
         {},
         {},
         L"CREATE BITMAP INDEX sales.orders_ix ON sales.orders (a,b) NOLOGGING PARALLEL 4 TABLESPACE IDX INVISIBLE "
         L"COMPUTE STATISTICS COMPRESS 2 PCTFREE 10  STORAGE (INITIAL 64K NEXT 128K MINEXTENTS 1 MAXEXTENTS 10 "
         L"PCTINCREASE 50 BUFFER_POOL KEEP )" +
             S},
        {"Oracle primary key",
         5,
         {{L"ih_unique", L"y"},
          {L"ih_key_type", L"a"},
          {L"ih_parallel", L"1"},
          {L"ih_buffer_pool_ind", L"R"},
          {L"ih_index_options", L"compressed=0;"}},
         ab,
         {},
         {},
         L"ALTER TABLE sales.orders ADD CONSTRAINT orders_ix PRIMARY KEY (a,b) USING INDEX COMPRESS PCTFREE 0  "
         L"STORAGE (PCTINCREASE 0 BUFFER_POOL RECYCLE )" +
             S + L"ALTER INDEX sales.orders_ix NOLOGGING PARALLEL" + S},
        {"Oracle artificial unique key on a partitioned table",
         5,
         {{L"ih_unique", L"Y"},
          {L"ih_key_type", L"A"},
          {L"ih_partition_type", L"L"},
          {L"ih_index_options", L"compressed=-1;"}},
         ab,
         {},
         {L"P1", L"P2", L"P1"},
         L"CREATE UNIQUE INDEX sales.orders_ix ON sales.orders (a,b) NOLOGGING PCTFREE 0  STORAGE (PCTINCREASE 0 "
         L")LOCAL ( PARTITION P1 , PARTITION P2  )" +
             S},
        {"DB2 without percentages", 3, {}, ab, {}, {}, L"CREATE INDEX sales.orders_ix ON sales.orders (a,b);" + S},
        {"DB2 with percentages and statistics",
         3,
         {{L"ih_pct_free", L"0"},
          {L"ih_pct_free2", L"5"},
          {L"ih_min_pct_used", L"10"},
          {L"ih_clustered_ind", L"Y"},
          {L"ih_index_options", L"create_stats=0019:ALLOW REVERSE SCANS"}},
         ab,
         {},
         {},
         L"CREATE INDEX sales.orders_ix ON sales.orders (a,b) CLUSTER PCTFREE 0 LEVEL2 PCTFREE 5 MINPCTUSED 10 "
         L"ALLOW REVERSE SCANS;" +
             S},
        {"DB2 primary key",
         3,
         {{L"ih_unique", L"Y"}, {L"ih_key_type", L"A"}, {L"ih_pct_free", L"3"}},
         ab,
         {},
         {},
         L"ALTER TABLE sales.orders ADD CONSTRAINT orders_ix PRIMARY KEY (a,b);" + S},
        {"SQL Server rowstore",
         2,
         {{L"ih_tablespace", L"FG1"}},
         ab,
         {},
         {},
         L"CREATE NONCLUSTERED INDEX orders_ix ON sales.orders (a,b) WITH (SORT_IN_TEMPDB = OFF) ON FG1;" + S},
        {"SQL Server columnstore",
         2,
         {{L"ih_parallel", L"4"},
          {L"ih_tablespace", L"FG1"},
          {L"ih_index_options", L"columnstore=TR;buildopts=0009:ONLINE=ON;"}},
         ab,
         {},
         {},
         L"CREATE COLUMNSTORE INDEX orders_ix ON sales.orders (a,b) WITH ( MAXDOP = 4 , ONLINE=ON ) ON FG1;" + S},
        {"SQL Server clustered columnstore",
         2,
         {{L"ih_clustered_ind", L"Y"}, {L"ih_where", L"a > 1"}, {L"ih_index_options", L"columnstore=TR"}},
         {},
         {},
         {},
         L"CREATE CLUSTERED COLUMNSTORE INDEX orders_ix ON sales.orders;" + S},
        {"SQL Server included columns, filter and options",
         2,
         {{L"ih_unique", L"Y"},
          {L"ih_parallel", L"2"},
          {L"ih_pct_free", L"80"},
          {L"ih_where", L" where c > 0 "},
          {L"ih_index_options", L"sortintemp=TR;buildopts=0009:ONLINE=ON;datacompression=PAGE;"}},
         ab,
         {L"c", L"d"},
         {},
         L"CREATE UNIQUE NONCLUSTERED INDEX orders_ix ON sales.orders (a,b) INCLUDE (c,d)  where c > 0 WITH "
         L"(SORT_IN_TEMPDB = ON, ONLINE=ON, DATA_COMPRESSION=PAGE, MAXDOP = 2, FILLFACTOR = 80);" +
             S},
        {"SQL Server filter and its own data compression",
         2,
         {{L"ih_where", L"c > 0"}, {L"ih_index_options", L"buildopts=0020:data_compression=ROW;datacompression=PAGE;"}},
         ab,
         {},
         {},
         L"CREATE NONCLUSTERED INDEX orders_ix ON sales.orders (a,b) WHERE (c > 0) WITH (SORT_IN_TEMPDB = OFF, "
         L"data_compression=ROW);" +
             S},
        {"SQL Server primary key",
         2,
         {{L"ih_unique", L"Y"}, {L"ih_key_type", L"A"}, {L"ih_clustered_ind", L"Y"}},
         ab,
         {},
         {},
         L"ALTER TABLE sales.orders ADD CONSTRAINT orders_ix PRIMARY KEY CLUSTERED (a,b) WITH (SORT_IN_TEMPDB = "
         L"OFF);" +
             S},
        {"PDW clustered columnstore",
         11,
         {{L"ih_clustered_ind", L"Y"}, {L"ih_index_options", L"columnstore=TR"}},
         ab,
         {},
         {},
         L"CREATE CLUSTERED COLUMNSTORE INDEX orders_ix ON sales.orders;" + S},
        {"PDW rowstore",
         11,
         {{L"ih_clustered_ind", L"Y"}},
         ab,
         {},
         {},
         L"CREATE CLUSTERED INDEX orders_ix ON sales.orders (a,b);" + S},
        {"Teradata hash",
         4,
         {{L"ih_index_type", L"H"}, {L"ih_index_partition", L"(a)"}, {L"ih_index_order_by", L"HASH(a)"}},
         ab,
         {},
         {},
         L"CREATE HASH INDEX sales.orders_ix (a,b) ON sales.orders BY (a) ORDER BY HASH(a);" + S},
        {"Teradata secondary",
         4,
         {{L"ih_unique", L"Y"}},
         ab,
         {},
         {},
         L"CREATE UNIQUE INDEX orders_ix (a,b) ON sales.orders;" + S},
        {"Greenplum bitmap",
         7,
         {{L"ih_index_type", L"B"}, {L"ih_pct_free", L"70"}, {L"ih_tablespace", L"ts1"}, {L"ih_where", L"a > 0"}},
         ab,
         {},
         {},
         L"CREATE INDEX orders_ix ON sales.orders USING BITMAP (a,b) WITH ( FILLFACTOR = 70 ) TABLESPACE ts1 WHERE "
         L"(a > 0);" +
             S},
        {"Greenplum clustered",
         7,
         {{L"ih_clustered_ind", L"Y"}, {L"ih_where", L"WHERE a > 0"}},
         ab,
         {},
         {},
         L"CREATE INDEX orders_ix ON sales.orders USING BTREE (a,b);" + S +
             L"ALTER TABLE sales.orders CLUSTER ON orders_ix" + S},
        {"ParAccel",
         10,
         {{L"ih_unique", L"Y"}, {L"ih_tablespace", L"ts1"}},
         ab,
         {},
         {},
         L"CREATE UNIQUE INDEX orders_ix ON sales.orders (a,b) TABLESPACE ts1;" + S},
        {"Netezza", 6, {}, ab, {}, {}, L"CREATE INDEX sales.orders_ix ON sales.orders (a,b);" + S},
        {"Custom without a template",
         13,
         {{L"ih_unique", L"Y"}},
         ab,
         {},
         {},
         L"CREATE UNIQUE INDEX orders_ix ON sales.orders (a,b);" + S},
        {"a function index",
         2,
         {{L"ih_index_options", L"function_index=0008:UPPER(a)"}},
         {},
         {},
         {},
         L"CREATE NONCLUSTERED INDEX orders_ix ON sales.orders (UPPER(a)) WITH (SORT_IN_TEMPDB = OFF);" + S},
        {"no columns", 2, {}, {}, {}, {}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql;
        Answer(sql, c.header, true, c.keyColumns, c.includedColumns, c.partitions);
        Start(sql);
        structVqlObject table = Table(c.type);
        // An empty expected text stands for failure, so one field decides both the return value
        // and the buffer.
        EXPECT_EQ(operations->CreateIndex(table, 7, false), !c.expected.empty())
            << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(operations->messageBuffer, c.expected);
        // Nothing reached the target or the timestamps.
        for (const std::wstring& statement : Sent(sql)) {
            EXPECT_EQ(statement.rfind(L"SELECT ", 0), 0u) << Utf16ToUtf8(statement);
            EXPECT_EQ(statement.find(L"CREATE"), std::wstring::npos) << Utf16ToUtf8(statement);
        }
        // Success is reported even though nothing was executed. An index without columns fails
        // with no event at all, so its failure shows in the return value only.
        if (!c.expected.empty())
            EXPECT_EQ(view->Of(L"status "), Statements{L"I|||0|orders_ix created.|||0|0|"});
        else
            EXPECT_TRUE(view->events.empty()) << "no message";
        // A clustered columnstore covers the whole table and its DDL has no column list. The case
        // still offers columns a and b, so the check proves that they are not asked for. The
        // condition picks this one case, since the other PDW case has no options.
        if (c.type == 11 && c.header.count(L"ih_index_options")) {
            for (const std::wstring& statement : Sent(sql))
                EXPECT_EQ(statement.find(L"vq_index_col"), std::wstring::npos) << "a clustered columnstore on PDW";
        }
        // Runs while this pass's recorded source still exists, so the objects that use it are gone
        // before it is.
        TearDown();
    }
}

// Checks the drop counterpart of the create forms, again without execution.
TEST_F(IndexSql, DropStatementsPerTargetType)
{
    struct Case {
        const char* what;
        int type;
        Header header;
        CString expected;
    };
    // What was created as a constraint is dropped as one. Oracle's artificial unique key on a
    // partitioned table was created as an index, so it takes DROP INDEX despite its key type A.
    // The place of the table differs: SQL Server puts it before the index name, Teradata's
    // secondary index and PDW put it after ON, and the rest qualify the index with the schema.
    const std::vector<Case> cases = {
        {"Oracle", 5, {}, L"DROP INDEX sales.orders_ix " + S},
        {"Oracle primary key",
         5,
         {{L"ih_unique", L"Y"}, {L"ih_key_type", L"A"}},
         L"ALTER TABLE sales.orders DROP CONSTRAINT orders_ix " + S},
        {"Oracle artificial unique key on a partitioned table",
         5,
         {{L"ih_unique", L"Y"}, {L"ih_key_type", L"A"}, {L"ih_partition_type", L"L"}},
         L"DROP INDEX sales.orders_ix " + S},
        {"SQL Server", 2, {}, L"DROP INDEX sales.orders.orders_ix ;" + S},
        {"SQL Server primary key",
         2,
         {{L"ih_unique", L"Y"}, {L"ih_key_type", L"A"}},
         L"ALTER TABLE sales.orders DROP CONSTRAINT orders_ix ;" + S},
        {"DB2", 3, {}, L"DROP INDEX sales.orders_ix ;" + S},
        {"Teradata hash", 4, {{L"ih_index_type", L"H"}}, L"DROP HASH INDEX sales.orders_ix ;" + S},
        {"Teradata secondary", 4, {}, L"DROP INDEX orders_ix ON sales.orders ;" + S},
        {"PDW", 11, {}, L"DROP INDEX orders_ix ON sales.orders ;" + S},
        {"Greenplum", 7, {}, L"DROP INDEX sales.orders_ix ;" + S},
        {"ParAccel", 10, {}, L"DROP INDEX sales.orders_ix ;" + S},
        {"Custom without a template", 13, {}, L"DROP INDEX sales.orders_ix ;" + S},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql;
        // A partition name is on offer, yet no expected drop statement mentions one.
        Answer(sql, c.header, false, {}, {}, {L"P1"});
        Start(sql);
        structVqlObject table = Table(c.type);
        EXPECT_TRUE(operations->DropIndex(table, 7, false)) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(operations->messageBuffer, c.expected);
        // A statement that does not begin with SELECT would mean that the drop, or an update, was
        // sent although execution was not asked for.
        for (const std::wstring& statement : Sent(sql))
            EXPECT_EQ(statement.rfind(L"SELECT ", 0), 0u) << Utf16ToUtf8(statement);
        EXPECT_EQ(view->Of(L"status "), Statements{L"I|||0|orders_ix dropped.|||0|0|"});
        TearDown();
    }
}

// Guards the way the index name gets its schema. Were the table's name replaced wherever it occurs
// in sales.sales, the schema would change too and give sales_ix.sales_ix; the expected name is
// sales.sales_ix.
TEST_F(IndexSql, ASchemaNamedLikeItsTableKeepsItsName)
{
    RecordedSql sql;
    Answer(sql, {{L"ih_index_name", L"sales_ix"}}, true, {L"a"});
    Start(sql);
    structVqlObject table = Table(5);
    table.name = L"sales";
    // This name has to follow the table's new name, since the statement takes the table after ON
    // from it.
    table.secondQualifiedName = L"sales.sales";
    EXPECT_TRUE(operations->CreateIndex(table, 7, false));
    // Only the beginning is compared; the storage clause that follows is covered by the Oracle
    // cases above.
    EXPECT_EQ(operations->messageBuffer.rfind(L"CREATE INDEX sales.sales_ix ON sales.sales (a) NOLOGGING ", 0), 0u)
        << Utf16ToUtf8(operations->messageBuffer);
    TearDown();

    RecordedSql drop;
    Answer(drop, {{L"ih_index_name", L"sales_ix"}}, false, {});
    Start(drop);
    EXPECT_TRUE(operations->DropIndex(table, 7, false));
    EXPECT_EQ(operations->messageBuffer, L"DROP INDEX sales.sales_ix " + S);
}

// Execution is asked for here, unlike in the tests above, so the single statement sent shows that
// the refusal comes before any column read or DDL.
TEST_F(IndexSql, RefusedIndexesAreShownAsInformation)
{
    struct Case {
        const char* what;
        int type;
        Header header;
        CString created;
        CString dropped;
    };
    // On Teradata the primary index is part of the table's own definition, hence its refusal in
    // both directions.
    const Case cases[] = {
        {"inactive",
         2,
         {{L"active", L"N"}},
         L"Index is flagged as Inactive so will not be created!\n",
         L"Index is flagged as Inactive so will not be dropped!\n"},
        {"Teradata primary index",
         4,
         {{L"ih_index_type", L"P"}},
         L"Index is flagged as a Primary Index so will not be created!\n",
         L"Index is flagged as a Primary Index so will not be dropped!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool create : {true, false}) {
            RecordedSql sql;
            Answer(sql, c.header, create, {L"a"});
            Start(sql);
            structVqlObject table = Table(c.type);
            EXPECT_FALSE(create ? operations->CreateIndex(table, 7, true) : operations->DropIndex(table, 7, true));
            const CString& text = create ? c.created : c.dropped;
            // The caller finds the same text in the last error that the user sees as information,
            // line break included.
            EXPECT_EQ(operations->GetLastError(), text);
            EXPECT_EQ(view->Of(L"information: "), Statements{text});
            EXPECT_TRUE(operations->messageBuffer.empty());
            EXPECT_EQ(Sent(sql).size(), 1u) << "the header read alone";
            TearDown();
        }
    }
}

// The header names table 600 while the caller passes table 500. The operation reads table 600, and
// the refusal follows from that table's target type.
TEST_F(IndexSql, AnIndexOfAnotherTableReadsItAndRefusesNetezza)
{
    for (const bool create : {true, false}) {
        RecordedSql sql;
        // The table of the index, on a Netezza target.
        sql.When(L"LEFT JOIN dbo.vq_dbc_target")
            .Column(L"oo_obj_key", "integer")
            .Column(L"oo_name", "varchar")
            .Column(L"oo_type_key", "integer")
            .Column(L"target", "integer")
            .Column(L"dc_obj_key", "integer")
            .Column(L"dc_db_type_ind", "integer")
            .Column(L"dt_database", "varchar")
            .Column(L"dt_schema", "varchar")
            .Column(L"dc_database_id", "varchar")
            .Column(L"dt_tgt_attributes", "varchar")
            .Column(L"dc_name", "varchar")
            .Column(L"dt_name", "varchar")
            .Row({L"600", L"other", L"6", L"7", L"3", L"6", L"DW", L"admin", L"conndb", L"", L"Netezza", L"nz"});
        sql.When(L"SELECT dt_short_name");
        // Columns 7 to 11 are the integers, the same places that hold the five zeros in the row
        // below.
        for (int i = 1; i <= 28; ++i)
            sql.Column(L"c" + std::to_wstring(i), i >= 7 && i <= 11 ? "integer" : "varchar");
        Row detail = {L"ot", L"Other", L"the table", L"admin", L"", {}, L"0", L"0", L"0", L"0", L"0", L"F"};
        // Twelve values stand above, and these sixteen empty ones bring the row to its 28 columns.
        for (int doc = 1; doc <= 16; ++doc)
            detail.push_back(L"");
        sql.Row(detail);
        Answer(sql, {{L"ih_obj_key", L"600"}}, create, {L"a"});
        Start(sql);
        // A SQL Server table, which would be accepted. The refusal can therefore only come from
        // the table read in its place, whose database type is 6.
        structVqlObject table = Table(2);
        EXPECT_FALSE(create ? operations->CreateIndex(table, 7, true) : operations->DropIndex(table, 7, true));
        // The caller's record is overwritten with the table that was read, so after the call it no
        // longer describes table 500.
        EXPECT_EQ(table.objKey, 600);
        EXPECT_EQ(table.name, L"other");
        // Create and drop word the refusal differently, so the two texts must not be merged.
        const CString text = create ? L"Indexes are not supported on the target database!\n"
                                    : L"Indexes are not supported on the index target database!\n";
        EXPECT_EQ(operations->GetLastError(), text);
        EXPECT_EQ(view->Of(L"information: "), Statements{text});
        TearDown();
    }
}

// HoldIndexHeader reads a header ahead and gives back its table key; a following CreateIndex can
// then use that header instead of reading it again. Its fourth argument says that the table is
// already read, its fifth that a held header may be used.
TEST_F(IndexSql, AHeldHeaderAndTableAreNotReadAgain)
{
    const CString ddl = L"CREATE NONCLUSTERED INDEX orders_ix ON sales.orders (a) WITH (SORT_IN_TEMPDB = OFF);" + S;
    const Statements columnReads = {ColumnSql(kSqlServerForm, 7, kKeyColumnsFilter),
                                    ColumnSql(kSqlServerForm, 7, kIncludeColumnsFilter)};
    {
        // The header held for index 7 serves its creation once.
        RecordedSql sql;
        Answer(sql, {}, true, {L"a"});
        Start(sql);
        std::int32_t tableKey = 0;
        ASSERT_TRUE(operations->HoldIndexHeader(7, tableKey));
        EXPECT_EQ(tableKey, 500);
        structVqlObject table = Table(2);
        EXPECT_TRUE(operations->CreateIndex(table, 7, false, true, true)) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(operations->messageBuffer, ddl);
        // One header read in all, made by HoldIndexHeader; the creation itself adds just the two
        // column reads.
        Statements expected = {CreateHeaderSql(kSqlServerForm, 7)};
        expected.insert(expected.end(), columnReads.begin(), columnReads.end());
        EXPECT_EQ(Sent(sql), expected);
        // Emptied so that the next comparison sees the second creation's text alone.
        operations->messageBuffer.clear();
        EXPECT_TRUE(operations->CreateIndex(table, 7, false, true, true));
        EXPECT_EQ(operations->messageBuffer, ddl);
        // The first creation used up the held header, so the second reads it itself: three
        // statements before, six now.
        EXPECT_EQ(Sent(sql).size(), expected.size() * 2) << "read again once spent";
        TearDown();
    }
    {
        // A header held for another index, or not asked for, is not used.
        for (const bool otherIndex : {true, false}) {
            RecordedSql sql;
            Answer(sql, {}, true, {L"a"});
            Start(sql);
            std::int32_t tableKey = 0;
            ASSERT_TRUE(operations->HoldIndexHeader(otherIndex ? 8 : 7, tableKey));
            structVqlObject table = Table(2);
            // The two passes differ in what rules the held header out. In the first it belongs to
            // index 8 although its use is allowed; in the second it belongs to index 7 but its use
            // is not asked for. Both read the header of index 7 once more.
            EXPECT_TRUE(operations->CreateIndex(table, 7, false, true, otherIndex));
            EXPECT_EQ(operations->messageBuffer, ddl);
            EXPECT_EQ(Sent(sql), (Statements{CreateHeaderSql(kSqlServerForm, otherIndex ? 8 : 7),
                                             CreateHeaderSql(kSqlServerForm, 7), columnReads[0], columnReads[1]}));
            TearDown();
        }
    }
    {
        // The table given as read is refused on Netezza without a read.
        RecordedSql sql;
        Answer(sql, {}, true, {L"a"});
        Start(sql);
        // Type 6 is refused from the record as given: the header read is the only statement, with
        // no look-up of the table.
        structVqlObject table = Table(6);
        EXPECT_FALSE(operations->CreateIndex(table, 7, true, true));
        EXPECT_EQ(operations->GetLastError(), L"Indexes are not supported on the target database!\n");
        EXPECT_EQ(Sent(sql), Statements{CreateHeaderSql(kSqlServerForm, 7)});
        TearDown();
    }
    // The key look-up's answers: -2 without a row; nothing held for more
    // rows than one or a row without a table key, nor for a failed read.
    struct Case {
        const char* what;
        std::vector<Row> rows;
        bool error;
        bool held;
        std::int32_t tableKey;
    };
    Row noTable = HeaderRow({}, true);
    // Position 1 is ih_obj_key in kCreateColumns; a change to the order of that list moves it.
    noTable[1] = std::nullopt;
    // A missing row counts as a valid answer, true with key -2, and so differs from a failed read,
    // which returns false. Two rows or a NULL table key also return false.
    for (const Case& c : std::vector<Case>{{"no row", {}, false, true, -2},
                                           {"two rows", {HeaderRow({}, true), HeaderRow({}, true)}, false, false, 0},
                                           {"no table key", {noTable}, false, false, 0},
                                           {"failed", {}, true, false, 0}}) {
        SCOPED_TRACE(c.what);
        RecordedSql sql;
        if (c.error) {
            sql.When(L"vq_index_header WHERE ih_index_key").Error("42S02", L"no such table", 208);
        } else {
            // The rule is built by hand because Answer always supplies exactly one header row, and
            // these cases need none, one or two.
            sql.When(L"vq_index_header WHERE ih_index_key");
            for (const auto& [name, integer] : kCreateColumns)
                sql.Column(name, integer ? "integer" : "varchar");
            for (const Row& row : c.rows)
                sql.Row(row);
        }
        Start(sql);
        std::int32_t tableKey = 0;
        EXPECT_EQ(operations->HoldIndexHeader(7, tableKey), c.held);
        EXPECT_EQ(tableKey, c.tableKey);
        TearDown();
    }
}

// Follows statements to the target, first with success, then with a refusal, and last for a drop.
TEST_F(IndexSql, ExecutedStatementsReachTheTargetAndStampTheIndex)
{
    RecordedSql sql;
    // Supplies the value for the tablespace $PINDEX_SPACE$, which the DDL then shows as IDX_SPACE.
    // The rule has to come before Answer, whose last rule takes everything else.
    sql.When(L"dss_parameter").Column(L"dss_parameter_value", "varchar").Row({L"IDX_SPACE"});
    Answer(sql, {{L"ih_unique", L"Y"}, {L"ih_key_type", L"A"}, {L"ih_tablespace", L"$PINDEX_SPACE$"}}, true, {L"a"});
    Start(sql);
    structVqlObject table = Table(5);
    EXPECT_TRUE(operations->CreateIndex(table, 7, true)) << Utf16ToUtf8(operations->GetLastError());
    const CString create =
        L"ALTER TABLE sales.orders ADD CONSTRAINT orders_ix PRIMARY KEY (a) USING INDEX TABLESPACE IDX_SPACE PCTFREE "
        L"0  STORAGE (PCTINCREASE 0 )";
    const CString alter = L"ALTER INDEX sales.orders_ix NOLOGGING";
    // The buffer keeps both statements with their end marks, while the target receives them one at
    // a time without the marks.
    EXPECT_EQ(operations->messageBuffer, create + S + alter + S);
    Statements sent = Sent(sql);
    // An assertion that ends the test, because the next line steps back three places from the end
    // and needs that many statements to be there.
    ASSERT_GE(sent.size(), 4u);
    // The timestamp comes last, after both statements have succeeded. It goes to the repository
    // and so uses getdate and the dbo prefix, although the target is of the Oracle type.
    EXPECT_EQ(Statements(sent.end() - 3, sent.end()),
              (Statements{create, alter,
                          L"UPDATE dbo.vq_index_header SET ih_rebuilt = getdate() WHERE  ih_index_key = 7 ;"}));
    EXPECT_EQ(view->Of(L"begin: "), Statements{L"Creating Index  orders_ix."});
    TearDown();

    // The target refuses: reported, no timestamp.
    RecordedSql refused;
    // Stands before Answer's rules so that the creation meets the error rather than the general
    // success.
    refused.When(L"CREATE INDEX").Error("42000", L"no privilege", 1031);
    Answer(refused, {{L"ih_index_name", L"bad_ix"}}, true, {L"a"});
    Start(refused);
    table = Table(3);
    EXPECT_FALSE(operations->CreateIndex(table, 7, true));
    // Only the operation's own sentence is compared; what follows comes from the database error.
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to create index bad_ix on Fact Table dw.sales.orders has "
                                               L"failed.\n ",
                                               0),
              0u)
        << Utf16ToUtf8(operations->GetLastError());
    // The refused statement is the last one sent, which rules out a timestamp after it.
    EXPECT_EQ(Sent(refused).back(), L"CREATE INDEX sales.bad_ix ON sales.orders (a);");
    EXPECT_EQ(view->Of(L"status E|").size(), 1u);
    EXPECT_TRUE(view->Of(L"status I|").empty());
    // A connection must go back to the pool after a failure too; a slot left in use would show
    // here.
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
    TearDown();

    RecordedSql drop;
    Answer(drop, {}, false, {});
    Start(drop);
    table = Table(7);
    EXPECT_TRUE(operations->DropIndex(table, 7, true));
    // The drop ends with its own statement, unlike a creation, which goes on to update the header.
    EXPECT_EQ(Sent(drop).back(), L"DROP INDEX sales.orders_ix ;") << "no timestamp for a drop";
}

// A failed repository read must reach the caller through the operations' own error fields: the
// message, the last SQL, the state and the native code.
TEST_F(IndexSql, RepositoryFailuresAreTakenOver)
{
    {
        RecordedSql sql;
        sql.When(L"vq_index_header").Error("42S02", L"Invalid object name", 208);
        Start(sql);
        structVqlObject table = Table(2);
        EXPECT_FALSE(operations->CreateIndex(table, 7, true));
        EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to find index header has failed!\n", 0), 0u);
        // The failing statement is kept so that it can be shown with the error.
        EXPECT_EQ(operations->lastSql, CreateHeaderSql(kSqlServerForm, 7));
        // The state is only required to be there, while the native code has to arrive unchanged as
        // 208.
        EXPECT_FALSE(operations->LastSqlState().empty());
        EXPECT_EQ(operations->nativeError, 208);
        TearDown();
    }
    {
        RecordedSql sql;
        // Placed before Answer, so it wins over the column rule that Answer adds, while the header
        // read still succeeds.
        sql.When(L"vq_index_col").Error("42S02", L"Invalid object name", 208);
        Answer(sql, {}, true, {});
        Start(sql);
        structVqlObject table = Table(7);
        EXPECT_FALSE(operations->CreateIndex(table, 7, true));
        EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to find index columns has failed!\n", 0), 0u);
        EXPECT_EQ(operations->lastSql, ColumnSql(kSqlServerForm, 7, L""));
        // The column read fails before any DDL is built, so no partial statement is left in the
        // buffer.
        EXPECT_TRUE(operations->messageBuffer.empty());
        TearDown();
    }
    {
        // No header row: the key is named.
        RecordedSql sql;
        // The header read succeeds without a row. This is an error with a message of its own, not
        // a database failure.
        NoRowsElsewhere(sql);
        Start(sql);
        structVqlObject table = Table(2);
        EXPECT_FALSE(operations->DropIndex(table, 12, true));
        EXPECT_EQ(operations->GetLastError(), L"Index 12 was not found in the repository.\n");
        EXPECT_EQ(view->Of(L"error: "), Statements{L"Index 12 was not found in the repository.\n"});
    }
}

TEST_F(IndexSql, PartitionLookUps)
{
    RecordedSql sql;
    // Four rows give three names. The second P2 is dropped, the NULL becomes an empty name, and
    // the order of the rows is kept.
    sql.When(L"all_tab_partitions")
        .Column(L"partition_name", "varchar")
        .Row({L"P2"})
        .Row({std::nullopt})
        .Row({L"P2"})
        .Row({L"P1"});
    // Functions and schemes are freed of duplicates separately. Two rows with the same function
    // give one function and two schemes, so the two lists cannot be paired by position.
    sql.When(L"sys.partition_functions")
        .Column(L"f", "varchar")
        .Column(L"s", "varchar")
        .Row({L"pf_year", L"ps_year"})
        .Row({L"pf_year", L"ps_other"});
    Start(sql);
    structVqlObject table = Table(5);
    // A quoted schema loses its quotes and keeps its case, and the apostrophe is doubled for the
    // SQL literal: 'o''wner'. The unquoted table name orders is searched for in upper case.
    table.schema = L"\"o'wner\"";
    std::int32_t count = -1;
    // Starts with an old entry to show that the list is replaced, not extended.
    std::vector<CString> names = {L"stale"};
    EXPECT_TRUE(operations->ListOraclePartitions(table, count, names));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names, (std::vector<CString>{L"P2", L"", L"P1"}));
    table = Table(2);
    // Here the quotes stay, since object_id takes the name as written; only the apostrophe is
    // doubled.
    table.secondQualifiedName = L"sales.\"o'rders\"";
    std::vector<CString> functions;
    std::vector<CString> schemes;
    EXPECT_TRUE(operations->ListSqlServerPartitionSchemes(table, functions, schemes));
    EXPECT_EQ(functions, std::vector<CString>{L"pf_year"});
    EXPECT_EQ(schemes, (std::vector<CString>{L"ps_year", L"ps_other"}));
    EXPECT_EQ(
        Sent(sql),
        (Statements{L"SELECT partition_name FROM   all_tab_partitions WHERE  table_owner =  'o''wner' AND    "
                    L"table_name =  'ORDERS' ORDER BY partition_position ",
                    L"SELECT DISTINCT pf.name, ps.name FROM   sys.tables AS t INNER JOIN sys.indexes AS i ON    "
                    L"(t.object_id = i.object_id) INNER JOIN sys.partition_schemes AS ps ON    "
                    L"(ps.data_space_id= i.data_space_id ) INNER JOIN sys.partition_functions AS pf ON    "
                    L"(pf.function_id = ps.function_id) WHERE  t.object_id = object_id(N'sales.\"o''rders\"');"}));

    // A query the target refuses gives nothing, quietly.
    RecordedSql refused;
    refused.Otherwise().Error("42S02", L"no such view", 942);
    TearDown();
    Start(refused);
    names = {L"stale"};
    // A failure also clears the results: the count goes back to 0 and the old name disappears, so
    // a caller that ignores the return value sees no partitions.
    EXPECT_FALSE(operations->ListOraclePartitions(Table(5), count, names));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(operations->ListSqlServerPartitionSchemes(Table(2), functions, schemes));
    EXPECT_TRUE(view->Of(L"error: ").empty());
    // Both refused queries must have given their connections back.
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

}  // namespace
}  // namespace Orvalin::TargetAccess
