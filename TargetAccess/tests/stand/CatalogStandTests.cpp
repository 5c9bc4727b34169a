// The catalog and information queries of the target operations: their exact
// SQL per database type on recorded data sources, and storage areas, row
// counts, server and database names and a ParAccel function drop on a real
// PostgreSQL target.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// Drives the fixture's `operations` object through the queries it composes and checks both its
// answers and the statement text that reached the data source. Most tests script a `RecordedSql`
// with replies, register a connection on its DSN under a key, then call an operation with a record
// carrying that key and database type. The key picks the connection and the type picks the SQL
// dialect, so the two have to be set together. Failures are read back through `GetLastError` and
// the events collected by `view`, and `operations->pool` shows whether the connection slot was
// given back. Keys differ from test to test and from case to case.
class TargetCatalog : public Testing::TargetStand {
protected:
    // A table on the target of the connection.
    static structVqlObject Table(int connectionKey, int databaseType, const CString& qualifiedName)
    {
        // Both qualified names start out equal, and tests then change one of them: `CountRows`
        // reads `qualifiedName`, while `ReorgTable` reads `secondQualifiedName`. The Db2 query
        // takes `name` and `schema` instead.
        structVqlObject table;
        table.objKey = 500;
        table.objType = 6;
        table.connectionKey = connectionKey;
        table.dbType = databaseType;
        table.name = L"t1";
        table.schema = L"dbo";
        table.qualifiedName = qualifiedName;
        table.secondQualifiedName = qualifiedName;
        table.terminator = L";";
        return table;
    }
};

TEST_F(TargetCatalog, StorageAreasPerDatabaseType)
{
    struct Case {
        int type;
        bool partitioned;
        CString partitionText;
        CString sql;
    };
    // Texts are compared exactly, so spacing and the terminator count: type 5 is expected without
    // a semicolon, the others with one. The partition text is put into a string literal, hence
    // `o'id` comes out as `(o''id)`. Types 7 and 10 share one query.
    const Case cases[] = {
        {2, false, L"",
         L"SELECT DISTINCT groupname FROM dbo.sysfilegroups WHERE UPPER(groupname) <> 'PRIMARY' ORDER BY 1;"},
        {2, true, L"",
         L"SELECT DISTINCT groupname FROM dbo.sysfilegroups WHERE UPPER(groupname) <> 'PRIMARY' ORDER BY 1;"},
        {2, true, L"o'id", L"SELECT DISTINCT name + '(o''id)' FROM sys.partition_schemes ORDER BY 1;"},
        {3, false, L"",
         L"SELECT DISTINCT tbspace FROM syscat.tablespaces WHERE datatype IN ('A','L') ORDER BY tbspace;"},
        {4, false, L"",
         L"SELECT DISTINCT databasename FROM dbc.databases WHERE DBKind IN ('D','U') AND databasename NOT IN "
         L"('All','console','Crashdumps','DBC','DBCMANAGER','PUBLIC','dbcmngr','dbqrymgr','SysAdmin','SystemFe',"
         L"'Sys_Calendar','TDPUSER') ORDER BY DatabaseName;"},
        {5, false, L"", L"SELECT DISTINCT tablespace_name FROM user_tablespaces ORDER BY tablespace_name"},
        {7, false, L"", L"SELECT DISTINCT spcname FROM pg_catalog.pg_tablespace ORDER BY spcname;"},
        {10, false, L"", L"SELECT DISTINCT spcname FROM pg_catalog.pg_tablespace ORDER BY spcname;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.sql));
        RecordedSql sql;
        // Four rows come back whatever is asked. `FG_ONE` and the 70-character name survive,
        // giving a count of 2, and the long name is cut to 64 characters.
        sql.Otherwise()
            .Column(L"name", "varchar")
            .Row({L"FG_ONE"})
            .Row({std::nullopt})
            .Row({L""})
            .Row({std::wstring(70, L'x')});
        // The index comes from the address of `c`, which works because the loop binds a reference
        // into `cases`; a copy would break the subtraction. The eight cases get keys 200 to 207,
        // so each talks to its own recorded source.
        const int key = 200 + static_cast<int>(&c - cases);
        AddConnections({Connection(key, c.type, sql.Dsn())});
        int count = 0;
        std::vector<CString> areas;
        EXPECT_TRUE(operations->ListStorageAreas(key, c.type, c.partitioned, c.partitionText, count, areas));
        EXPECT_EQ(TargetStatements(sql), Statements{c.sql});
        EXPECT_EQ(count, 2);
        EXPECT_EQ(areas, (std::vector<CString>{L"FG_ONE", std::wstring(64, L'x')})) << "NULL and empty skipped";
        // The slot has to be free again after the listing.
        EXPECT_FALSE(operations->pool[0].inUse);
    }

    // A query the target refuses lists nothing and says so.
    RecordedSql refused;
    refused.Otherwise().Error("42S02", L"Invalid object name 'dbo.sysfilegroups'.", 208);
    AddConnections({Connection(250, 2, refused.Dsn())});
    // Starts at a value other than zero so that the check below proves the call resets the count
    // on failure and doesn't just leave it alone.
    int count = 5;
    std::vector<CString> areas;
    EXPECT_FALSE(operations->ListStorageAreas(250, 2, false, L"", count, areas));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(areas.empty());
    EXPECT_NE(operations->GetLastError().find(L"Invalid object name"), CString::npos);
    EXPECT_FALSE(operations->pool[0].inUse);
}

TEST_F(TargetCatalog, RowCountsOnARecordedTarget)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    // The patterns end in a space because `CountRows` puts one between the table name and the
    // terminator. It also keeps a pattern from fitting a longer name that begins the same way.
    sql.When(L"COUNT(1) FROM dw.dbo.t1 ").Column(L"n", "integer").Row({L"42"});
    // A column without a row is an empty result set, which differs from the next rule, where one
    // row holds NULL. The first counts as -1, the second as 0.
    sql.When(L"COUNT(1) FROM dw.dbo.empty ").Column(L"n", "integer");
    sql.When(L"COUNT(1) FROM dw.dbo.null ").Column(L"n", "integer").Row({std::nullopt});
    sql.When(L"COUNT(1) FROM dw.dbo.gone ").Error("S0002", L"table or view does not exist", 942);
    AddConnections({Connection(300, 5, sql.Dsn())});
    structVqlObject table = Table(300, 5, L"dw.dbo.t1");
    table.terminator = L"";
    EXPECT_EQ(operations->CountRows(table), 42);
    EXPECT_EQ(sql.Statements().back(), L"SELECT COUNT(1) FROM dw.dbo.t1 ");
    table.existsInTarget = 1;
    table.qualifiedName = L"dw.dbo.empty";
    EXPECT_EQ(operations->CountRows(table), -1) << "no row";
    table.qualifiedName = L"dw.dbo.null";
    EXPECT_EQ(operations->CountRows(table), 0);
    // The -1 for an empty result raises no error event, so the return value alone doesn't tell it
    // from a refused statement; the error event does.
    EXPECT_TRUE(view->Of(L"error: ").empty());

    // The statement fails: reported with the target's own diagnostic, not a
    // fetch refused after it, and the slot released.
    table.qualifiedName = L"dw.dbo.gone";
    EXPECT_EQ(operations->CountRows(table), -1);
    EXPECT_EQ(operations->GetLastError(), L"Attempt to count rows has failed!\n");
    EXPECT_EQ(operations->lastSql, L"SELECT COUNT(1) FROM dw.dbo.gone ");
    EXPECT_EQ(operations->LastSqlState(), L"S0002");
    // Three counts ran before this one, yet a single statement is listed: the SQL text is shown to
    // the view for the failed count, not for those that worked.
    EXPECT_EQ(view->Of(L"sql: "), Statements{L"SELECT COUNT(1) FROM dw.dbo.gone "});
    EXPECT_EQ(view->Of(L"error: "), Statements{L"Attempt to count rows has failed!\n"});
    const auto status = view->Of(L"status E|");
    // Asserted, not expected, since the next line indexes the first element.
    ASSERT_EQ(status.size(), 1u);
    // The status event carries the target's native code and message between bars, here 942 and its
    // text.
    EXPECT_NE(status[0].find(L"|942|table or view does not exist|"), std::wstring::npos) << Utf16ToUtf8(status[0]);
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

TEST_F(TargetCatalog, Db2ReorganisationOnARecordedTarget)
{
    RecordedSql sql(RecordedRdbms::Db2);
    // These patterns match the name literal inside the query, after quoting. The name `"T'1"`
    // loses its delimiters and has its quote doubled, giving `'T''1'`.
    sql.When(L"'T''1'").Column(L"REORG_PENDING", "char").Row({L"Y"});
    sql.When(L"'T2'").Column(L"REORG_PENDING", "char").Row({L"N"});
    sql.When(L"REORG TABLE dbo.t3").Error("42704", L"undefined name", -204);
    AddConnections({Connection(310, 3, sql.Dsn())});
    // A delimited name is asked as Db2 holds it, a regular one as Db2 folds
    // it.
    structVqlObject table = Table(310, 3, L"dbo.\"T'1\"");
    table.name = L"\"T'1\"";
    EXPECT_TRUE(operations->IsReorgPending(table));
    // The schema `dbo` is a regular name, so it is asked as `'DBO'` in both queries. `T2` is upper
    // case already and stays as it is.
    table.name = L"T2";
    EXPECT_FALSE(operations->IsReorgPending(table));
    // `qualifiedName` still holds the first table here, so the `dbo.t2` in the expected command
    // shows which of the two names is used.
    table.secondQualifiedName = L"dbo.t2";
    EXPECT_TRUE(operations->ReorgTable(table));
    EXPECT_EQ(sql.Statements(),
              (Statements{L"SELECT REORG_PENDING FROM TABLE(SYSPROC.ADMIN_GET_TAB_INFO('DBO','T''1'));",
                          L"SELECT REORG_PENDING FROM TABLE(SYSPROC.ADMIN_GET_TAB_INFO('DBO','T2'));",
                          L"CALL SYSPROC.ADMIN_CMD('REORG TABLE dbo.t2') ;"}));
    EXPECT_TRUE(view->Of(L"error: ").empty());

    // A reorganisation the database refuses is a failure.
    table.secondQualifiedName = L"dbo.t3";
    EXPECT_FALSE(operations->ReorgTable(table));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the fixed sentence comes first and the database's diagnostic follows it.
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to reorganise table has failed!\n ", 0), 0u);
    EXPECT_NE(operations->GetLastError().find(L"undefined name"), CString::npos);
    EXPECT_FALSE(operations->pool[0].inUse);
}

TEST_F(TargetCatalog, ProcedureDropsPerDatabaseType)
{
    struct Case {
        int type;
        CString procType;
        CString sql;
    };
    // Types 7 and 10 drop a job procedure as a function with this fixed parameter list. The runs
    // of spaces are part of the expected text.
    const CString jobArguments =
        L"(p_sequence   integer, p_job_name   varchar(256), p_task_name  varchar(256), p_job_id     integer, "
        L"p_task_id    integer, p_parameters varchar[][], p_return_msg varchar(1024), p_status     integer)";
    // A delimited name with a quote in it: its quote doubled in the
    // literal only.
    const Case cases[] = {
        {2, L"P",
         L"IF EXISTS (SELECT name FROM   sysobjects WHERE  id = object_id(N'dw.dbo.\"up_o''load\"') AND    type = "
         L"'P')  DROP PROCEDURE dw.dbo.\"up_o'load\";"},
        {2, L"F",
         L"IF EXISTS (SELECT name FROM   sysobjects WHERE  id = object_id(N'dw.dbo.\"up_o''load\"') AND    ( type = "
         L"'FN' OR type = 'IF' OR type = 'TF' ))  DROP FUNCTION dw.dbo.\"up_o'load\";"},
        {3, L"P", L" DROP PROCEDURE dw.dbo.\"up_o'load\";"},
        {3, L"F", L" DROP FUNCTION dw.dbo.\"up_o'load\";"},
        {3, L"B", L" DROP FUNCTION dw.dbo.\"up_o'load\";"},
        {4, L"P", L" DROP PROCEDURE dw.dbo.\"up_o'load\";"},
        {4, L"F", L" DROP FUNCTION dw.dbo.\"up_o'load\";"},
        {4, L"M", L" DROP MACRO dw.dbo.\"up_o'load\";"},
        {5, L"P", L"DROP PROCEDURE dw.dbo.\"up_o'load\";"},
        {5, L"F", L"DROP FUNCTION dw.dbo.\"up_o'load\";"},
        {7, L"P", L"DROP FUNCTION dw.dbo.\"up_o'load\"" + jobArguments + L";"},
        {10, L"P", L"DROP FUNCTION dw.dbo.\"up_o'load\"" + jobArguments + L";"},
        {11, L"P", L"DROP PROCEDURE dw.dbo.\"up_o'load\";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.sql));
        RecordedSql sql(RecordedRdbms::SqlServer);
        const int key = 400 + static_cast<int>(&c - cases);
        AddConnections({Connection(key, c.type, sql.Dsn())});
        structVqlProcedure procedure;
        procedure.connectKey = key;
        // For type 2 the target key matters: with one set, the drop goes to the connection in
        // `connectKey`; without one it goes to the repository, as a later test shows.
        procedure.targetKey = 1;
        procedure.dbType = c.type;
        procedure.procType = c.procType;
        procedure.name = L"\"up_o'load\"";
        procedure.qualifiedName = L"dw.dbo.\"up_o'load\"";
        procedure.database = L"dw";
        procedure.terminator = L";";
        // None of the expected texts contains this value, so arguments already in the record must
        // not leak into the drop for these types, not even where a signature is written.
        procedure.arguments = L"stale";
        operations->messageBuffer.clear();
        // With `false` the statement is only written to `messageBuffer`, closed by the `{VQ_EOS}`
        // mark. With `true` it is sent, and the mark isn't part of what the target receives.
        EXPECT_TRUE(operations->DropProcedure(procedure, false));
        EXPECT_EQ(operations->messageBuffer, c.sql + L"{VQ_EOS}");
        EXPECT_TRUE(sql.Statements().empty()) << "composed only";
        EXPECT_TRUE(operations->DropProcedure(procedure, true));
        Statements expected{c.sql};
        // `USE` goes out as a statement of its own, built from `procedure.database`. It doesn't
        // appear in the composed text checked above.
        if (c.type == 11)  // the procedure's database first
            expected.insert(expected.begin(), L"USE dw");
        EXPECT_EQ(TargetStatements(sql), expected);
    }
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

TEST_F(TargetCatalog, ANetezzaProcedureIsDroppedByItsSignature)
{
    RecordedSql sql;
    // This rule and the next both fit the lookup for `UP_LOAD`. The specific one stands first, and
    // its row is the one the test expects; the general one answers other names with no rows.
    sql.When(L"UPPER('UP_LOAD')").Column(L"arguments", "varchar").Row({L"(INTEGER, CHARACTER VARYING(20))"});
    sql.When(L"_v_procedure").Column(L"arguments", "varchar");
    sql.When(L"DROP PROCEDURE dw.admin.up_fail").Error("42000", L"permission denied", 1100);
    AddConnections({Connection(450, 6, sql.Dsn())});
    structVqlProcedure procedure;
    procedure.connectKey = 450;
    procedure.dbType = 6;
    procedure.procType = L"P";
    procedure.name = L"UP_LOAD";
    procedure.qualifiedName = L"dw.admin.up_load";
    procedure.terminator = L";";
    EXPECT_TRUE(operations->DropProcedure(procedure, true));
    // The lookup writes the signature back into the caller's record, and the drop appends it to
    // the qualified name.
    EXPECT_EQ(procedure.arguments, L"(INTEGER, CHARACTER VARYING(20))");
    EXPECT_EQ(sql.Statements(),
              (Statements{L"SELECT arguments FROM _v_procedure WHERE UPPER(procedure) = UPPER('UP_LOAD');",
                          L"DROP PROCEDURE dw.admin.up_load(INTEGER, CHARACTER VARYING(20));"}));
    EXPECT_EQ(operations->messageBuffer, L"DROP PROCEDURE dw.admin.up_load(INTEGER, CHARACTER VARYING(20));{VQ_EOS}");

    // One _v_procedure does not list: nothing to drop.
    sql.ClearLog();
    // Executing a drop fills this buffer too, so it has to be emptied before the check that
    // nothing was composed.
    operations->messageBuffer.clear();
    procedure.name = L"\"up_o'gone\"";
    procedure.procType = L"F";
    EXPECT_TRUE(operations->DropProcedure(procedure, true));
    EXPECT_EQ(sql.Statements(),
              Statements{L"SELECT arguments FROM _v_procedure WHERE UPPER(procedure) = UPPER('up_o''gone');"});
    EXPECT_TRUE(operations->messageBuffer.empty());
    // The signature found by the first call must be gone, or a later use of the record would carry
    // the arguments of another procedure.
    EXPECT_TRUE(procedure.arguments.empty());

    // A drop the database refuses.
    procedure.name = L"UP_LOAD";
    procedure.procType = L"P";
    procedure.qualifiedName = L"dw.admin.up_fail";
    EXPECT_FALSE(operations->DropProcedure(procedure, true));
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to drop procedure has failed!\n ", 0), 0u);
    EXPECT_FALSE(operations->pool[0].inUse);
}

// A SQL Server procedure without a target lives in the repository's own
// database (connection key 0), here the stand's.
TEST_F(TargetCatalog, ASqlServerProcedureWithoutATargetIsDroppedInTheRepository)
{
    Stand::OdbcConnection repository = Repository();
    repository.Execute(L"CREATE PROCEDURE dbo.up_orphan AS SELECT 1");
    const auto exists = [&repository] {
        return repository.Scalar(L"SELECT COUNT(*) FROM sysobjects WHERE id = OBJECT_ID('dbo.up_orphan')") == L"1";
    };
    // Without this, a creation that had no effect would let the later check for absence pass for
    // the wrong reason.
    ASSERT_TRUE(exists());
    structVqlProcedure procedure;
    procedure.connectKey = 77;  // no such connection: not used
    procedure.dbType = 2;
    procedure.procType = L"P";
    procedure.name = L"up_orphan";
    procedure.qualifiedName = L"dbo.up_orphan";
    procedure.terminator = L";";
    EXPECT_TRUE(operations->DropProcedure(procedure, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_FALSE(exists());
    // Type 2 succeeds on a repeat because its statement tests for existence first. Type 10 has no
    // such test, and its second drop fails on the PostgreSQL target below.
    EXPECT_TRUE(operations->DropProcedure(procedure, true)) << "a procedure that is gone already";
}

TEST_F(TargetCatalog, QueriesOnAPostgresTarget)
{
    Stand::PostgresTarget target;
    Stand::TargetConnection paraccel = Connection(600, 10, target.Dsn());
    // Both connections lead to the same live database. This one also carries its own server, port
    // and database name, so differing answers come from the record and not from the target.
    Stand::TargetConnection named = Connection(601, 7, target.Dsn());
    named.attributes = {{L"DBServer~", L"gp.example.com"}, {L"DBPort~", L"5432"}};
    named.database = L"gpdb";
    AddConnections({paraccel, named});
    const Stand::StandInfo& stand = Stand::Stand();
    // A separate connection prepares the data and later checks the result, so the outcome isn't
    // judged through the code under test.
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE TABLE sales (id integer)");
    direct.Execute(L"INSERT INTO sales VALUES (1), (2), (3)");
    // PostgreSQL identifies a function by its argument types, so these must agree in order and
    // type with the list the drop writes. Lengths such as `varchar(256)` don't take part in the
    // match.
    direct.Execute(
        L"CREATE FUNCTION public.up_job(p_sequence integer, p_job_name varchar(256), p_task_name varchar(256), "
        L"p_job_id integer, p_task_id integer, p_parameters varchar[][], p_return_msg varchar(1024), p_status "
        L"integer) RETURNS integer AS 'SELECT 1' LANGUAGE sql");

    int count = 0;
    std::vector<CString> areas;
    EXPECT_TRUE(operations->ListStorageAreas(600, 10, false, L"", count, areas));
    // The first two tablespaces exist in every PostgreSQL cluster; `users` belongs to this target.
    // The order is that of the query's `ORDER BY`.
    EXPECT_EQ(areas, (std::vector<CString>{L"pg_default", L"pg_global", L"users"}));
    EXPECT_EQ(count, 3);

    structVqlObject table = Table(600, 10, L"public.sales");
    EXPECT_EQ(operations->CountRows(table), 3);
    table.qualifiedName = L"public.nothing";
    EXPECT_EQ(operations->CountRows(table), -1);
    EXPECT_EQ(operations->GetLastError(), L"Attempt to count rows has failed!\n");
    view->events.clear();

    structVqlConnection connection;
    // Only the key is set; `GetConnection` loads the rest of the record, and
    // `GetServerAndDatabase` depends on that having worked.
    connection.objKey = 600;
    ASSERT_TRUE(meta->GetConnection(connection));
    CString server, port, database, user, password;
    EXPECT_TRUE(operations->GetServerAndDatabase(connection, server, port, database, user, password));
    EXPECT_EQ(server, L"127.0.0.1");
    EXPECT_EQ(database, target.Database());
    EXPECT_EQ(user, stand.user);
    EXPECT_EQ(password, stand.password);
    connection.objKey = 601;
    ASSERT_TRUE(meta->GetConnection(connection));
    // The same variables are passed again, so the checks below also show that the earlier answers
    // are overwritten.
    EXPECT_TRUE(operations->GetServerAndDatabase(connection, server, port, database, user, password));
    EXPECT_EQ(server, L"gp.example.com") << "the connection's own";
    EXPECT_EQ(port, L"5432");
    EXPECT_EQ(database, L"gpdb");

    structVqlProcedure procedure;
    procedure.connectKey = 600;
    procedure.targetKey = 1;
    procedure.dbType = 10;
    procedure.procType = L"P";
    procedure.name = L"up_job";
    procedure.qualifiedName = L"public.up_job";
    procedure.terminator = L";";
    EXPECT_TRUE(operations->DropProcedure(procedure, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_proc WHERE proname = 'up_job'"), L"0");
    EXPECT_FALSE(operations->DropProcedure(procedure, true)) << "dropped already";
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to drop procedure has failed!\n ", 0), 0u);
    EXPECT_FALSE(operations->pool[0].inUse);
}

// Where two records of an object are placed, when the connections decide.
TEST_F(TargetCatalog, TargetLocationsOfTwoConnections)
{
    RecordedSql sql;
    Stand::TargetConnection warehouse = Connection(700, 7, sql.Dsn());
    warehouse.database = L"dw";
    // The flag decides whether a comparison takes place: 700 against 701 is compared, 701 against
    // 702 is not, though their databases differ as well.
    warehouse.dataWarehouse = true;
    Stand::TargetConnection other = Connection(701, 7, sql.Dsn());
    other.database = L"other";
    Stand::TargetConnection same = Connection(702, 7, sql.Dsn());
    // Differs from `dw` in case alone, so the unchanged result for 700 against 702 shows that
    // database names are compared without regard to case.
    same.database = L"DW";
    AddConnections({warehouse, other, same});
    // Can call `Table` without capturing anything because that helper is static.
    const auto record = [](int connectionKey, int targetKey, const CString& database) {
        structVqlObject object = Table(connectionKey, 7, L"t1");
        object.targetKey = targetKey;
        object.database = database;
        return object;
    };
    EXPECT_TRUE(operations->IsTargetLocationChanged(record(700, 1, L""), record(701, 2, L"")));
    EXPECT_FALSE(operations->IsTargetLocationChanged(record(700, 1, L""), record(702, 2, L""))) << "same database";
    EXPECT_FALSE(operations->IsTargetLocationChanged(record(701, 1, L""), record(702, 2, L"")))
        << "neither is the data warehouse: not compared";
    EXPECT_TRUE(operations->IsTargetLocationChanged(record(700, 1, L""), record(701, 2, L"dw2")));
    EXPECT_TRUE(view->Of(L"error: ").empty());

    // Key 799 was not registered. The result is false, the same as for an unchanged location, so a
    // caller has to look at the last error to tell the two apart.
    EXPECT_FALSE(operations->IsTargetLocationChanged(record(700, 1, L""), record(799, 2, L"")));
    EXPECT_EQ(operations->GetLastError(), L"Failed to retrieve info for connection 799.");
    EXPECT_EQ(view->Of(L"error: "), Statements{L"Failed to retrieve info for connection 799."});
}

}  // namespace
}  // namespace Orvalin::TargetAccess
