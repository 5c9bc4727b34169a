// Whether tables exist on their targets and their drops: the exact SQL per
// database type on recorded data sources, Other and Custom targets on SQLite
// files, ParAccel and Greenplum on a real PostgreSQL target, Hive through the
// stand-in adapter and Tabular through a stand-in tabular program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/SqlText.h"
#include "CommonLib/tests/TempDir.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TableRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"
#include "tests/services/StandInServices.h"
#include "tests/support/TestSql.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// The tests share one pattern: fill a record by hand, pass it to the operations, then read
// existsInTarget from that same record. There -1 means not known, 0 absent and 1 present. A state
// other than -1 is taken as the answer without a query, so a test that wants the target asked must
// hand over a record still at -1.
class TargetTables : public Testing::TargetStand {
protected:
    static structVqlObject Table(int connectionKey, int databaseType)
    {
        return Testing::SampleTable(connectionKey, databaseType);
    }

    // This runs on the repository database, where the tests put connection attributes and target
    // rows. Statements for the target itself go through RunOnTarget or a direct connection.
    static void Execute(const std::wstring& sql) { Repository().Execute(sql); }

    // Statements run on the connection's target as a SQL block.
    void RunOnTarget(int connectionKey, const CString& block)
    {
        TaskRunContext context;
        // The owner record is given type 1 whatever the type of the connection, also for the
        // Custom connections of type 13.
        const structVqlObject owner = Table(connectionKey, 1);
        // A failing ASSERT_TRUE returns from this helper alone. The calling test goes on, so its
        // later expectations can fail as a consequence of a setup block that did not run.
        ASSERT_TRUE(operations->ExecuteSqlBlock(connectionKey, owner, KelTest::TestSql(block), context, true))
            << Utf16ToUtf8(operations->GetLastError());
    }

    // Asked anew.
    int ExistsNow(structVqlObject object)
    {
        // The record is a copy, so the caller's keeps its own state. Resetting the copy to -1
        // forces a real query, which is what makes this a check of the target after a drop rather
        // than of the state the drop wrote.
        object.existsInTarget = -1;
        EXPECT_TRUE(operations->TableExists(object));
        return object.existsInTarget;
    }
};

// The recorded rule answers 1 to any statement holding COUNT(1), so it does not check the wording.
// The wording is checked by comparing the log of what was sent with the expected text, character
// by character.
TEST_F(TargetTables, ExistenceQueriesPerDatabaseType)
{
    struct Case {
        int type;
        int objectType;
        CString schema;
        CString sql;
    };
    // The name "dim_o'ne" loses its delimiters and has its quote doubled, giving 'dim_o''ne'.
    // Types 2 and 11 keep the delimiters instead, because object_id parses a whole name. The
    // schema dbo is compared as DBO for types 3, 5 and 6 but stays dbo for type 7, and type 4
    // compares the database dw in its place. An empty schema drops the second condition. Type 5
    // ends in a blank, since its terminator is cleared below.
    const Case cases[] = {
        {2, 6, L"dbo", L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'dbo.\"dim_o''ne\"') ;"},
        {3, 6, L"dbo", L"SELECT COUNT(1) FROM syscat.tables WHERE tabname = 'dim_o''ne' AND   TabSchema = 'DBO' ;"},
        {4, 6, L"dbo", L"SELECT COUNT(1) FROM DBC.TablesV WHERE TableName = 'dim_o''ne' AND   DatabaseName = 'dw' ;"},
        {5, 18, L"dbo", L"SELECT COUNT(1) FROM all_views WHERE view_name = 'dim_o''ne' AND   owner = 'DBO' "},
        {5, 6, L"dbo", L"SELECT COUNT(1) FROM all_tables WHERE table_name = 'dim_o''ne' AND   owner = 'DBO' "},
        {6, 12, L"dbo", L"SELECT COUNT(1) FROM _v_view WHERE viewname = 'dim_o''ne' AND   schema = 'DBO' ;"},
        {6, 6, L"", L"SELECT COUNT(1) FROM _v_table WHERE tablename = 'dim_o''ne' ;"},
        {7, 18, L"", L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.VIEWS WHERE table_name = 'dim_o''ne' ;"},
        {7, 6, L"dbo",
         L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES WHERE table_name = 'dim_o''ne' AND   table_schema = 'dbo' ;"},
        {10, 6, L"", L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES WHERE table_name = 'dim_o''ne' ;"},
        {11, 6, L"dbo", L"SELECT COUNT(1) FROM sys.objects WHERE object_id = object_id(N'dw.dbo.\"dim_o''ne\"') ;"},
    };
    // The loop variable has to stay a reference: the connection key is worked out from its address
    // within the array. The third case, at index 2, gets key 202, and no two cases share a
    // connection.
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.sql));
        RecordedSql sql(c.type == 5 ? RecordedRdbms::Oracle : RecordedRdbms::SqlServer);
        sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
        const int key = 200 + static_cast<int>(&c - cases);
        AddConnections({Connection(key, c.type, sql.Dsn())});
        structVqlObject table = Table(key, c.type);
        table.objType = c.objectType;
        table.isView = c.objectType == 12 || c.objectType == 18;
        table.schema = c.schema;
        if (c.type == 5)
            table.terminator.clear();
        EXPECT_TRUE(operations->TableExists(table));
        EXPECT_EQ(table.existsInTarget, 1);
        Statements expected{c.sql};
        // Type 11 sends two statements, since the database is switched before its catalog is read.
        if (c.type == 11)  // the object's database first
            expected.insert(expected.begin(), L"USE dw");
        EXPECT_EQ(TargetStatements(sql), expected);
        // Known now: a second question sends nothing.
        sql.ClearLog();
        // The record now holds 1, so the answer comes from it. Callers that keep a record across a
        // change on the target get the old state until they reset it to -1.
        EXPECT_TRUE(operations->TableExists(table));
        EXPECT_TRUE(sql.Statements().empty());
    }
    // The view's events are not cleared between cases, so this one check covers the whole loop.
    // The slots are looked at for the same reason: each question has to give its pooled connection
    // back.
    EXPECT_TRUE(view->Of(L"error: ").empty());
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

// The return value and the state tell different things. True with -1 means that the query ran but
// gave no row, while false means that the question itself failed, so a caller has to look at both.
TEST_F(TargetTables, CountsNullsMissingRowsAndFailures)
{
    RecordedSql sql;
    // The closing quote belongs to the pattern: it ties each rule to the end of the literal, as in
    // N'dbo.none', so a rule answers for exactly one name.
    sql.When(L"dbo.none'").Column(L"n", "integer").Row({L"0"});
    sql.When(L"dbo.nul'").Column(L"n", "integer").Row({std::nullopt});
    sql.When(L"dbo.norow'").Column(L"n", "integer");
    sql.When(L"dbo.bad'").Error("42S02", L"Invalid object name 'sysobjects'.", 208);
    AddConnections({Connection(300, 2, sql.Dsn())});
    const auto exists = [&](const CString& name, bool& answered) {
        structVqlObject table = Table(300, 2);
        // Changing the name is enough here, because the query for type 2 is put together from
        // schema and name. The qualified names of the sample are left as they are.
        table.name = name;
        answered = operations->TableExists(table);
        return table.existsInTarget;
    };
    bool answered = false;
    EXPECT_EQ(exists(L"none", answered), 0);
    EXPECT_TRUE(answered);
    EXPECT_EQ(exists(L"nul", answered), 0) << "NULL counts as 0";
    EXPECT_EQ(exists(L"norow", answered), -1) << "no row: not known";
    EXPECT_TRUE(answered);
    EXPECT_TRUE(view->Of(L"error: ").empty());

    // The target's own diagnostic says why, not a fetch refused after it.
    EXPECT_EQ(exists(L"bad", answered), -1);
    EXPECT_FALSE(answered);
    EXPECT_EQ(operations->GetLastError(),
              L"Attempt to test if table exists has failed!\n Invalid object name 'sysobjects'.");
    // The source reports 42S02, and what comes back is S0002, the ODBC 2 form of the same state.
    // Code that compares states has to expect this form.
    EXPECT_EQ(operations->LastSqlState(), L"S0002");
    // The view was shown just the failing statement. The three questions before it, which ran
    // without an error, left no "sql: " event.
    EXPECT_EQ(view->Of(L"sql: "), Statements{L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'dbo.bad') ;"});
    EXPECT_FALSE(operations->pool[0].inUse);

    // The connection 300 is of type 2, but the record says 9, and the record's type is what
    // chooses the query. A type without a query fails with a message instead of counting as
    // absent.
    structVqlObject other = Table(300, 9);
    EXPECT_FALSE(operations->TableExists(other));
    EXPECT_EQ(operations->GetLastError(), L"Unsupported DBType for testing of table exist");
}

// Each case runs twice on the same record: once generating, which writes the statements to the
// message buffer, and once executing, which also sends them. The second run relies on the
// existence the first one found.
TEST_F(TargetTables, DropStatementsPerDatabaseType)
{
    struct Case {
        int type;
        int objectType;
        std::string version;
        CString statements;  // the message buffer while generating
    };
    // Here the name is an identifier and not a literal, so its quote stays single. Type 5 adds
    // PURGE unless the version text names release 9 or 8, and object type 9 puts a drop of the
    // materialized view before that of the table. Type 7 adds CASCADE. Each statement ends with
    // the marker {VQ_EOS}, also the last one.
    const Case cases[] = {
        {2, 6, "", L"DROP TABLE dbo.\"dim_o'ne\";{VQ_EOS}"},
        {3, 6, "", L"DROP TABLE dbo.\"dim_o'ne\";{VQ_EOS}"},
        {4, 6, "", L"DROP TABLE dbo.\"dim_o'ne\";{VQ_EOS}"},
        {5, 6, "", L"DROP TABLE dbo.\"dim_o'ne\" PURGE{VQ_EOS}"},
        {5, 9, "", L"DROP MATERIALIZED VIEW dbo.\"dim_o'ne\" {VQ_EOS}DROP TABLE dbo.\"dim_o'ne\" PURGE{VQ_EOS}"},
        {5, 6, "Oracle9i Enterprise Edition Release 9.2.0.1.0", L"DROP TABLE dbo.\"dim_o'ne\"{VQ_EOS}"},
        {5, 6, "oracle8i Release 8.1.7", L"DROP TABLE dbo.\"dim_o'ne\"{VQ_EOS}"},
        {6, 6, "", L"DROP TABLE dbo.\"dim_o'ne\";{VQ_EOS}"},
        {7, 6, "", L"DROP TABLE dbo.\"dim_o'ne\" CASCADE;{VQ_EOS}"},
        {10, 6, "", L"DROP TABLE dbo.\"dim_o'ne\";{VQ_EOS}"},
        {11, 6, "", L"DROP TABLE dbo.\"dim_o'ne\";{VQ_EOS}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.statements));
        RecordedSql sql(c.type == 5 ? RecordedRdbms::Oracle : RecordedRdbms::SqlServer, c.version);
        sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
        const int key = 400 + static_cast<int>(&c - cases);
        AddConnections({Connection(key, c.type, sql.Dsn())});
        structVqlObject table = Table(key, c.type);
        table.objType = c.objectType;
        if (c.type == 5)
            table.terminator.clear();
        operations->messageBuffer.clear();
        EXPECT_TRUE(operations->DropTable(table, false));
        EXPECT_EQ(operations->messageBuffer, c.statements);
        EXPECT_EQ(table.existsInTarget, 1) << "generating drops nothing";
        for (const std::wstring& statement : TargetStatements(sql))
            EXPECT_EQ(statement.find(L"DROP"), std::wstring::npos) << "generating runs no drop";

        // Executing runs them; the existence is known already.
        sql.ClearLog();
        operations->messageBuffer.clear();
        EXPECT_TRUE(operations->DropTable(table, true)) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(table.existsInTarget, 0);
        Statements expected;
        // The marker is 8 characters long, hence the step of end + 8. The materialized view case
        // yields two statements, the first keeping its trailing blank, which the comparison needs.
        // Text behind the last marker would be left out.
        for (std::size_t at = 0, end; (end = c.statements.find(L"{VQ_EOS}", at)) != CString::npos; at = end + 8)
            expected.push_back(c.statements.substr(at, end - at));
        Statements ran = TargetStatements(sql);
        // Switching the database is not part of a drop's text in the buffer, so statements that
        // start with USE are taken out before the two lists are compared.
        std::erase_if(ran, [](const std::wstring& statement) { return statement.rfind(L"USE ", 0) == 0; });
        EXPECT_EQ(ran, expected);
        EXPECT_EQ(operations->messageBuffer, c.statements);
    }
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

TEST_F(TargetTables, AbsentTablesFailedDropsAndMaterializedViews)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    // The question for GONE also contains COUNT(1) and so fits the next rule too. The test needs
    // the 0 of this rule, which is why the narrower pattern is set first.
    sql.When(L"'GONE'").Column(L"n", "integer").Row({L"0"});
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    sql.When(L"DROP MATERIALIZED VIEW").Error("42000", L"ORA-12003: materialized view does not exist", 12003);
    sql.When(L"DROP TABLE dw.locked").Error("42000", L"ORA-00054: resource busy", 54);
    AddConnections({Connection(450, 5, sql.Dsn())});

    // Absent while executing: nothing runs, and the text says so.
    structVqlObject gone = Table(450, 5);
    gone.name = L"GONE";
    gone.qualifiedName = L"dw.GONE";
    gone.secondQualifiedName = L"dw.GONE";
    gone.terminator.clear();
    // Dropping an absent table counts as success, yet the last error holds a text. A filled last
    // error is therefore no sign of failure by itself; the return value is.
    EXPECT_TRUE(operations->DropTable(gone, true));
    EXPECT_EQ(operations->GetLastError(), L"Dimension dw.GONE does not exist.");
    EXPECT_TRUE(operations->messageBuffer.empty());
    // Absent while generating: the statement all the same.
    EXPECT_TRUE(operations->DropTable(gone, false));
    EXPECT_EQ(operations->messageBuffer, L"DROP TABLE dw.GONE PURGE{VQ_EOS}");

    // An aggregate that is no materialized view is dropped as a table; a drop
    // the database refuses fails.
    operations->messageBuffer.clear();
    // Without this the counts of "sql: " and "error: " events below would take in what the drops
    // of GONE left.
    view->events.clear();
    structVqlObject aggregate = Table(450, 5);
    aggregate.objType = 9;
    // Just the name used in the drop is changed. The existence query still asks for the sample's
    // own name, gets 1 from the COUNT(1) rule, and so the drop goes ahead to its two refused
    // statements.
    aggregate.secondQualifiedName = L"dw.locked";
    aggregate.terminator.clear();
    EXPECT_FALSE(operations->DropTable(aggregate, true));
    EXPECT_EQ(view->Of(L"sql: "), (Statements{L"DROP MATERIALIZED VIEW dw.locked ", L"DROP TABLE dw.locked PURGE"}));
    EXPECT_EQ(operations->GetLastError().rfind(L"Drop failed!\n ", 0), 0u);
    EXPECT_NE(operations->GetLastError().find(L"resource busy"), CString::npos);
    EXPECT_EQ(view->Of(L"error: ").size(), 1u) << "the materialized view's failure is not reported";
    // A refused drop leaves the state at 1, so the record still matches the target and the drop
    // can be tried again.
    EXPECT_EQ(aggregate.existsInTarget, 1);
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

// Other and Custom targets are SQLite files: the probe, and drops with and
// without the connection's own statement.
TEST_F(TargetTables, OtherAndCustomTargetsOnSqlite)
{
    for (const int type : {1, 13}) {
        SCOPED_TRACE(type);
        Stand::SqliteTarget sqlite;
        Stand::TargetConnection plain = Connection(510 + type, type, sqlite.Dsn());
        AddConnections({plain});
        RunOnTarget(510 + type, L"CREATE TABLE present (a integer)");

        structVqlObject table = Table(510 + type, type);
        // The probe uses the qualified name and the drop the second qualified name, so both are
        // set. The record for the missing table changes the first alone, and that is enough to
        // make it absent.
        table.qualifiedName = L"present";
        table.secondQualifiedName = L"present";
        EXPECT_TRUE(operations->TableExists(table));
        EXPECT_EQ(table.existsInTarget, 1);
        structVqlObject missing = table;
        missing.existsInTarget = -1;
        missing.qualifiedName = L"missing";
        // This differs from the catalog queries, where a failing statement makes the answer false
        // and leaves -1. A probe reads the table itself, so its failure is the normal sign of
        // absence and is not reported as an error.
        EXPECT_TRUE(operations->TableExists(missing)) << "a failing probe means absent";
        EXPECT_EQ(missing.existsInTarget, 0);
        EXPECT_TRUE(view->Of(L"error: ").empty());

        operations->messageBuffer.clear();
        EXPECT_TRUE(operations->DropTable(table, true)) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(operations->messageBuffer, L"DROP TABLE present;{VQ_EOS}");
        EXPECT_EQ(ExistsNow(table), 0);
    }

    // A Custom connection's own drop statement: comments stripped, tokens
    // replaced, no terminator added.
    Stand::SqliteTarget sqlite;
    Stand::TargetConnection custom = Connection(530, 13, sqlite.Dsn());
    // The stored text has a comment line, a line break and a token. What remains of it is DROP
    // TABLE IF EXISTS own, without the semicolon that the record's terminator would give.
    custom.attributes = {{L"DropTableSQL~", L"-- the connection's own\r\nDROP TABLE IF EXISTS $OBJECT$"}};
    AddConnections({custom});
    RunOnTarget(530, L"CREATE TABLE own (a integer)");
    structVqlObject table = Table(530, 13);
    table.database.clear();
    table.schema.clear();
    table.name = L"own";
    table.qualifiedName = L"own";
    table.secondQualifiedName = L"own";
    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->DropTable(table, false));
    EXPECT_EQ(operations->messageBuffer, L"DROP TABLE IF EXISTS own{VQ_EOS}");
    EXPECT_EQ(ExistsNow(table), 1);
    EXPECT_TRUE(operations->DropTable(table, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(ExistsNow(table), 0);

    // A Custom connection the repository does not know.
    structVqlObject orphan = Table(539, 13);
    // With the existence already known no probe is sent, so the failure below comes from the
    // drop's own reading of the connection, which has no row for key 539.
    orphan.existsInTarget = 1;
    EXPECT_FALSE(operations->DropTable(orphan, false));
    EXPECT_EQ(operations->GetLastError(), L"Failed to retrieve Connection info.");
    EXPECT_EQ(view->Of(L"error: "), Statements{L"Failed to retrieve Connection info."});
}

// ParAccel and Greenplum on the PostgreSQL target: tables without a schema
// are found by name, and drops run.
TEST_F(TargetTables, ParAccelAndGreenplumOnPostgres)
{
    Stand::PostgresTarget target;
    // Both connections lead to the same database, so the loop below just asks questions. The drops
    // wait until both types have been through it.
    AddConnections({Connection(600, 10, target.Dsn()), Connection(601, 7, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE TABLE sales.fact_orders (id integer)");
    direct.Execute(L"CREATE VIEW sales.v_orders AS SELECT id FROM sales.fact_orders");
    direct.Execute(L"CREATE TABLE public.dim_store (id integer)");

    for (const int type : {10, 7}) {
        SCOPED_TRACE(type);
        const int key = type == 10 ? 600 : 601;
        const auto exists = [&](const CString& name, const CString& schema, int objectType) {
            structVqlObject object = Table(key, type);
            object.name = name;
            object.schema = schema;
            object.objType = objectType;
            object.isView = objectType == 18;
            EXPECT_TRUE(operations->TableExists(object)) << Utf16ToUtf8(operations->GetLastError());
            return object.existsInTarget;
        };
        // PostgreSQL stores undelimited names in lower case, and the upper case names of the
        // record still find the table.
        EXPECT_EQ(exists(L"FACT_ORDERS", L"SALES", 6), 1);
        EXPECT_EQ(exists(L"fact_orders", L"", 6), 1) << "no schema: by name";
        EXPECT_EQ(exists(L"fact_orders", L"public", 6), 0);
        EXPECT_EQ(exists(L"v_orders", L"sales", 18), 1);
        EXPECT_EQ(exists(L"fact_orders", L"sales", 18), 0) << "a table is no view";
        EXPECT_EQ(exists(L"dim_store", L"", 6), 1);
    }

    // Greenplum drops with CASCADE, which takes the view along.
    structVqlObject fact = Table(601, 7);
    fact.name = L"fact_orders";
    fact.schema = L"sales";
    fact.secondQualifiedName = L"sales.fact_orders";
    EXPECT_TRUE(operations->DropTable(fact, true)) << Utf16ToUtf8(operations->GetLastError());
    // pg_class lists tables and views alike, so one count of 0 shows that both are gone.
    // PostgreSQL refuses to drop a table that a view depends on unless CASCADE is given.
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_class WHERE relname IN ('fact_orders', 'v_orders')"), L"0");
    structVqlObject store = Table(600, 10);
    store.name = L"dim_store";
    store.schema = L"";
    // Without a schema the name is resolved by the search path, which leads to public, where the
    // table was made.
    store.secondQualifiedName = L"dim_store";
    EXPECT_TRUE(operations->DropTable(store, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_class WHERE relname = 'dim_store'"), L"0");
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

// Hive: existence by SHOW TABLES on the target, drops by the adapter.
TEST_F(TargetTables, HiveDropsGoThroughTheAdapter)
{
    using Orvalin::Testing::ServiceScript;
    using Orvalin::Testing::StandInAdapter;
    const std::string task = R"({"actionType":1,"objectId":500,"runId":5,"sequenceId":0,"taskId":0,)"
                             R"("taskStatus":"Completed","messages":[{"messageTimestamp":"t1",)"
                             R"("messageText":"dropped","messageStatus":"I"}]})";
    ServiceScript script;
    script.On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task)
        .On("GET", "/hgx/rest/v1/object/500/ddl/DROP", 200, "OK", "application/json",
            R"(["DROP TABLE sales.dim_one", "-- by the adapter"])")
        .On("GET", "/hgx/rest/v1/object/501/ddl/DROP", 500, "Internal Server Error", "text/plain", "broken");
    StandInAdapter adapter(script, StandInAdapter::Secret{7, "secret"});
    Execute(L"INSERT INTO " + MetaSchemaPrefix() +
            L"vq_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (0, 'Z', 7, 'secret')");
    Execute(L"INSERT INTO " + MetaSchemaPrefix() +
            L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (700, 'B', 'CP_HGX_Host[VQH]127.0.0.1[VQH]"
            L"CP_HGX_Port[VQH]" +
            std::to_wstring(adapter.Port()) + L"[VQH]')");

    RecordedSql sql;
    // Hive has no count to read: a row means present and an empty result means absent. For the
    // catalog queries an empty result leaves the state not known instead.
    sql.When(L"SHOW TABLES IN sales 'dim_one'").Column(L"tab_name", "varchar").Row({L"dim_one"});
    sql.When(L"SHOW TABLES IN sales 'gone'").Column(L"tab_name", "varchar");
    AddConnections({Connection(700, 8, sql.Dsn())});
    structVqlObject table = Table(700, 8);
    table.name = L"dim_one";
    table.schema.clear();
    table.database = L"sales";
    table.terminator.clear();

    EXPECT_TRUE(operations->DropTable(table, false)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"DROP TABLE sales.dim_one{VQ_EOS}-- by the adapter{VQ_EOS}");
    EXPECT_EQ(table.existsInTarget, 1);
    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->DropTable(table, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(table.existsInTarget, 0);
    EXPECT_EQ(operations->messageBuffer, L"t1: [I] dropped{VQ_EOS}");
    EXPECT_EQ(sql.Statements(), Statements{L"SHOW TABLES IN sales 'dim_one'"}) << "nothing dropped over ODBC";
    std::vector<std::string> requests;
    for (const auto& request : adapter.Requests())
        requests.push_back(request.method + " " + request.target);
    // Generating fetches the statements and executing posts a task. Executing does not fetch the
    // statements first, so the list has one request for each call.
    EXPECT_EQ(requests, (std::vector<std::string>{"GET /hgx/rest/v1/object/500/ddl/DROP", "POST /hgx/rest/v1/task"}));

    structVqlObject gone = table;
    gone.existsInTarget = -1;
    gone.name = L"gone";
    EXPECT_TRUE(operations->TableExists(gone));
    EXPECT_EQ(gone.existsInTarget, 0);

    // The adapter refuses: the drop fails with its text.
    structVqlObject refused = table;
    refused.objKey = 501;
    // Taking the table as present keeps SHOW TABLES out of this case, so that the scripted status
    // 500 for object 501 is what the drop meets.
    refused.existsInTarget = 1;
    operations->messageBuffer.clear();
    EXPECT_FALSE(operations->DropTable(refused, false));
    EXPECT_FALSE(operations->GetLastError().empty());
    EXPECT_EQ(operations->messageBuffer, operations->GetLastError() + L"{VQ_EOS}");
}

// Tabular tables are looked for and dropped by the tabular program, here a
// stand-in that writes the audit file it is told.
TEST_F(TargetTables, TabularTablesGoThroughTheTabularProgram)
{
    Orvalin::Testing::TempDir programs;
    std::filesystem::create_symlink(KEL_TABULAR_STAND_IN, programs.Path() / "VqlTab11");
    // Appending an empty path leaves a trailing separator, so the setting names a folder to which
    // the program's name can be added directly.
    operations->tabularProgramFolder = Utf8ToUtf16((programs.Path() / "").string());
    AddConnections({Connection(800, 12, L"")});
    // The record leads to its connection through this target row: target key 80 points to
    // connection 800. Without such a row the question fails, as the last part of the test shows.
    Execute(L"INSERT INTO " + MetaSchemaPrefix() +
            L"vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (80, 800, 'Model')");
    structVqlObject table = Table(800, 12);
    table.targetKey = 80;
    table.name = L"fact_sales";

    struct Case {
        const char* audit;
        bool answered;
        int state;
        CString lastError;
        CString buffer;
    };
    // The first line of the audit is the answer: 1 is present, -1 is absent and 0 is a failure
    // that leaves the state at -1. In the failing case the text from the third line on becomes the
    // last error, so "line one" is kept and "no answer" is not.
    const Case cases[] = {
        {"1\nfound\n", true, 1, L"", L""},
        {"-1\nnot there\n", true, 0, L"", L""},
        {"0\nno answer\nline one\n", false, -1, L"line one\r\n", L"line one{VQ_EOS}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audit);
        ::setenv("KEL_TAB_STAND_IN_AUDIT", c.audit, 1);
        table.existsInTarget = -1;
        // The old text shows what happens to the buffer: an answer empties it, while a failure
        // writes behind what is there, giving stale, line one and VqlTab11 in that order.
        operations->messageBuffer = L"stale{VQ_EOS}";
        EXPECT_EQ(operations->TableExists(table), c.answered);
        EXPECT_EQ(table.existsInTarget, c.state);
        EXPECT_EQ(operations->GetLastError(), c.lastError);
        if (c.answered)
            EXPECT_EQ(operations->messageBuffer, L"") << "emptied by the answer";
        else
            EXPECT_EQ(operations->messageBuffer.rfind(L"stale{VQ_EOS}" + c.buffer + L"VqlTab11{VQ_EOS}", 0), 0u);
    }

    // The drop: the program's answer 1 or -1 is success.
    ::setenv("KEL_TAB_STAND_IN_AUDIT", "1\ndropped\n", 1);
    table.existsInTarget = 1;
    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->DropTable(table, false)) << "nothing to generate";
    EXPECT_TRUE(operations->messageBuffer.empty());
    EXPECT_TRUE(operations->DropTable(table, true));
    EXPECT_EQ(table.existsInTarget, 0);
    // The buffer holds the program's arguments, one to a piece, followed by the audit text. The
    // search covers just the end of the arguments, so those before it can differ.
    EXPECT_NE(operations->messageBuffer.find(L"--drop-table{VQ_EOS}fact_sales{VQ_EOS}dropped{VQ_EOS}"), CString::npos);
    ::setenv("KEL_TAB_STAND_IN_AUDIT", "0\nrefused\n", 1);
    table.existsInTarget = 1;
    EXPECT_FALSE(operations->DropTable(table, true));
    EXPECT_EQ(table.existsInTarget, 1);
    ::unsetenv("KEL_TAB_STAND_IN_AUDIT");

    // No target record.
    table.targetKey = 81;
    // The state has to be reset, because a known one would be returned without the target being
    // looked up.
    table.existsInTarget = -1;
    EXPECT_FALSE(operations->TableExists(table));
    EXPECT_EQ(operations->GetLastError(), L"Failed to get target info");
}

}  // namespace
}  // namespace Orvalin::TargetAccess
