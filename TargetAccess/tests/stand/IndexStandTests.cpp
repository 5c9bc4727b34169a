// Indexes made and dropped for real: on a PostgreSQL target as ParAccel and
// Greenplum for a table outside the search path, on a SQLite target as
// Custom from its two DDL templates through the stand-in template engine,
// and on Hive through the stand-in adapter; the DDL templates' link owners
// and failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "TargetAccess/tests/stand/TargetStand.h"
#include "TemplateTypes/TemplateTypes.h"
#include "tests/services/StandInServices.h"
#include "tests/support/TestSql.h"

namespace Orvalin::TargetAccess {
namespace {

using Orvalin::Testing::ServiceScript;
using Orvalin::Testing::StandInAdapter;
using Orvalin::Testing::StandInOperatorSettings;
using Statements = std::vector<std::wstring>;

// The marker that TargetOperations puts after each entry it adds to messageBuffer. The expected
// texts spell it out, so they also check where one entry ends and the next begins.
const CString S = L"{VQ_EOS}";

// Sets up indexes as rows of the repository and tables as records in memory. The two meet through
// key 500: AddIndex writes it as the owner of the index and Table returns it as the object key, so
// CreateIndex and DropIndex, given the record and an index key, find the rows. A change of the key
// in one place needs the same change in the other, and in the template link rows of the tests.
class TargetIndex : public Testing::TargetStand {
protected:
    // Every dollar sign in the text becomes the schema prefix, so a value in the SQL cannot hold
    // one. The statement goes through the repository connection of the stand, not through a slot
    // of the program.
    static void Put(const std::wstring& sql) { Repository().Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // The optional lets a test ask whether a column has been filled in at all, as the checks of
    // ih_rebuilt do, without knowing the value.
    static std::optional<std::wstring> Get(const std::wstring& sql)
    {
        return Repository().Scalar(ReplaceAll(sql, L"$", MetaSchemaPrefix()));
    }

    // The header row of an index of table 500 with its columns.
    static void AddIndex(int key, const std::wstring& name, const std::wstring& settings,
                         const std::vector<std::wstring>& columns)
    {
        // The settings are extra columns and their values in one text, cut at the first equals
        // sign. For "ih_unique, ih_tablespace='Y', 'pg_default'" the column list gains "ih_unique,
        // ih_tablespace" and the value list gains "'Y', 'pg_default'". Both halves must name the
        // same number of items in the same order, and text values bring their own quotes. An empty
        // text adds nothing to either list.
        Put(L"INSERT INTO $vq_index_header (ih_obj_key, ih_index_key, ih_index_name, ih_active" +
            (settings.empty() ? L"" : L", " + settings.substr(0, settings.find(L'='))) + L") VALUES (500, " +
            std::to_wstring(key) + L", '" + name + L"', 'Y'" +
            (settings.empty() ? L"" : L", " + settings.substr(settings.find(L'=') + 1)) + L")");
        // Column numbers start at 1 and follow the order of the vector, which is the order
        // expected in the index: {a, b} is stored as 1 and 2 and comes out as (a,b).
        for (std::size_t i = 0; i < columns.size(); ++i)
            Put(L"INSERT INTO $vq_index_col (ic_index_key, ic_column_no, ic_column) VALUES (" + std::to_wstring(key) +
                L", " + std::to_wstring(i + 1) + L", '" + columns[i] + L"')");
    }

    // Connection 800, a Hive target reached through the adapter, which
    // signs with secret 3.
    void ReachAdapter(const StandInAdapter& adapter)
    {
        AddConnections({Connection(800, 8, L"")});
        Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (800, 'B', "
            L"'CP_HGX_Host[VQH]127.0.0.1[VQH]CP_HGX_Port[VQH]" +
            std::to_wstring(adapter.Port()) + L"[VQH]')");
        // The number 3 and the text have to match the Secret that the tests give to
        // StandInAdapter, or the two sides would sign with different values.
        Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (0, 'Z', 3, 'key')");
    }

    // Table 500, sales.orders, on the connection.
    static structVqlObject Table(int connectionKey, int databaseType)
    {
        // The database type is passed in beside the connection key and has to be the one that
        // connection was recorded with. The names are given already qualified; the expected
        // statements use them as they stand here.
        structVqlObject table;
        table.objKey = 500;
        table.objType = 5;
        table.typeName = L"Fact Table";
        table.connectionKey = connectionKey;
        table.dbType = databaseType;
        table.name = L"orders";
        table.schema = L"sales";
        table.qualifiedName = L"sales.orders";
        table.secondQualifiedName = L"sales.orders";
        table.schemaQualifiedName = L"sales.orders";
        table.terminator = L";";
        return table;
    }
};

TEST_F(TargetIndex, ParAccelAndGreenplumIndexesOnAPostgresTableOutsideTheSearchPath)
{
    Stand::PostgresTarget target;
    // Both connections lead to the same database and differ only in type, 10 and 7. One look at
    // the system catalog therefore shows the indexes made through either.
    AddConnections({Connection(600, 10, target.Dsn()), Connection(601, 7, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    // A session outside the pool. It prepares the schema and reads the result, so the checks do
    // not depend on the code under test.
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE TABLE sales.orders (a integer, b integer)");
    // Index 7 carries the unique flag and a tablespace, index 8 the clustered flag and a fill
    // factor of 70. Between them the two creates cover these optional parts of the statement.
    AddIndex(7, L"orders_ix", L"ih_unique, ih_tablespace='Y', 'pg_default'", {L"a", L"b"});
    AddIndex(8, L"orders_gp", L"ih_clustered_ind, ih_pct_free='Y', 70", {L"b"});
    // Reads what the server really holds, as "name unique clustered" with 1 or 0 for the flags:
    // "orders_gp 0 1" is a clustered index that is not unique. The order by name keeps the
    // comparison independent of the order of creation.
    const auto indexes = [&] {
        Statements found;
        for (const auto& row :
             direct.Query(L"SELECT c.relname, i.indisunique, i.indisclustered FROM pg_index i JOIN pg_class c ON "
                          L"c.oid = i.indexrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                          L"'sales' ORDER BY 1"))
            found.push_back(row[0].value_or(L"") + L" " + row[1].value_or(L"") + L" " + row[2].value_or(L""));
        return found;
    };

    structVqlObject paraccel = Table(600, 10);
    ASSERT_TRUE(operations->CreateIndex(paraccel, 7, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE UNIQUE INDEX orders_ix ON sales.orders (a,b) TABLESPACE pg_default;" + S);
    structVqlObject greenplum = Table(601, 7);
    // The buffer grows from call to call, so it is emptied here to see the second create alone.
    // The two drops further down are left to add up and are compared as one text.
    operations->messageBuffer.clear();
    ASSERT_TRUE(operations->CreateIndex(greenplum, 8, true)) << Utf16ToUtf8(operations->GetLastError());
    // Clustering takes a statement of its own after the create, since PostgreSQL has no such
    // clause in CREATE INDEX. CLUSTER ON only marks the index, and that mark is the last 1 in
    // "orders_gp 0 1" below.
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE INDEX orders_gp ON sales.orders USING BTREE (b) WITH ( FILLFACTOR = "
              L"70 );" +
                  S + L"ALTER TABLE sales.orders CLUSTER ON orders_gp" + S);
    EXPECT_EQ(indexes(), (Statements{L"orders_gp 0 1", L"orders_ix 1 0"}));
    EXPECT_TRUE(Get(L"SELECT ih_rebuilt FROM $vq_index_header WHERE ih_index_key = 7")) << "stamped";
    EXPECT_EQ(view->Of(L"status I|"), (Statements{L"||0|orders_ix created.|||0|0|", L"||0|orders_gp created.|||0|0|"}));

    // Found for the drop by their qualified names.
    operations->messageBuffer.clear();
    // PostgreSQL puts an index in the schema of its table, so the create may give the bare index
    // name. A drop looks a bare name up in the search path, where sales is not found, so it has to
    // say sales.orders_ix.
    EXPECT_TRUE(operations->DropIndex(paraccel, 7, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_TRUE(operations->DropIndex(greenplum, 8, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"DROP INDEX sales.orders_ix ;" + S + L"DROP INDEX sales.orders_gp ;" + S);
    EXPECT_TRUE(indexes().empty());
    EXPECT_TRUE(view->Of(L"error: ").empty());

    // Once more: the target says the index is gone.
    EXPECT_FALSE(operations->DropIndex(paraccel, 7, true));
    // Only the start of the message is compared: rfind from position 0 gives 0 when the text
    // begins with the prefix and npos otherwise. What follows is the target's own wording.
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to drop index orders_ix on Fact Table sales.orders has "
                                               L"failed.\n ",
                                               0),
              0u)
        << Utf16ToUtf8(operations->GetLastError());
    // The drop that has just failed must give its connection back as well. A slot still marked in
    // use would be lost to later acquisitions.
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

TEST_F(TargetIndex, ACustomIndexOnSqliteFromItsTwoTemplates)
{
    ServiceScript script;
    script.OnEvaluate("ix create", 200, "OK", "text/plain", "CREATE UNIQUE INDEX orders_ux ON orders (a)")
        .OnEvaluate("ix drop", 200, "OK", "text/plain", "DROP INDEX orders_ux");
    StandInOperatorSettings engine(script);
    Stand::SqliteTarget sqlite;
    AddConnections({Connection(700, 13, sqlite.Dsn())});
    // The SQLite file is reached through the pool, as the operations reach it.
    const auto onTarget = [&](const CString& sql) {
        // Takes a connection, runs one statement and returns the first column of the first row.
        // The slot is released before the return, so the create or drop that comes next can have
        // the same connection.
        Testing::Taken taken;
        EXPECT_TRUE(Acquire(700, taken));
        ExecuteText(taken.statement, KelTest::TestSql(sql));
        // Stays -1 when no row is fetched, as for CREATE TABLE, so a missing answer cannot pass
        // for a count of 0.
        SQLINTEGER value = -1;
        SQLLEN indicator = 0;
        VqOdbc::SQLBindCol(taken.statement, 1, SQL_C_SLONG, &value, sizeof value, &indicator);
        VqOdbc::SQLFetch(taken.statement);
        operations->ReleaseConnection(taken.slot);
        return value;
    };
    onTarget(L"CREATE TABLE orders (a integer)");
    AddIndex(7, L"orders_ux", L"", {L"a"});
    Put(L"INSERT INTO $vq_tem_header (th_obj_key, th_name, th_type) VALUES (9001, 'ix create', '6'), (9002, 'ix "
        L"drop', '6')");
    // One link row of the table holds two pairs of kind and template key: kind 7 leads to 9001,
    // used by the create, and kind 8 to 9002, used by the drop. The row is stored under the
    // table's key 500, not under the index's key 7.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1, ta_ind_2, ta_val_2) VALUES "
        L"(500, 'L', '7', 9001, '8', 9002)");
    const auto indexCount = [&] {
        return onTarget(L"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'orders_ux'");
    };

    structVqlObject table = Table(700, 13);
    ASSERT_TRUE(operations->CreateIndex(table, 7, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"CREATE UNIQUE INDEX orders_ux ON orders (a)" + S) << "the text unchanged";
    EXPECT_EQ(indexCount(), 1);
    operations->messageBuffer.clear();
    ASSERT_TRUE(operations->DropIndex(table, 7, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"DROP INDEX orders_ux" + S);
    EXPECT_EQ(indexCount(), 0);

    // The engine rendered each for the index itself.
    std::vector<std::string> evaluated;
    // Keeps only the rendering requests, so other traffic with the engine does not disturb the
    // comparison.
    for (const auto& request : engine.Requests())
        if (request.target == "/evaluate")
            evaluated.push_back(request.body);
    // The bodies are compared as text, so the order of the JSON members counts too. The index is
    // passed as a reference by its key 7, and env is null.
    const auto body = [](const std::string& name) {
        return R"({"initial_data":{"env":null,"index":{"_REF":"/objectsById/7"},"options":{"_REF":"/options"}},)"
               R"("template_name":")" +
               name + R"("})";
    };
    EXPECT_EQ(evaluated, (std::vector<std::string>{body("ix create"), body("ix drop")}));
}

TEST_F(TargetIndex, DdlTemplatesTheirOwnersAndFailures)
{
    // The create template fails and also leaves two lines of output, while the view template
    // succeeds. So one script serves both the error path and the good path.
    ServiceScript script;
    script
        .OnEvaluate("ix create", 500, "Internal Server Error", "application/json",
                    R"({"status":422,"message":"Unknown token","developerMessage":"line 3"})")
        .OnEvaluateOutput("ix create", "rendering\nstopped at line 3\n")
        .OnEvaluate("view ddl", 200, "OK", "text/plain", "CREATE VIEW v AS SELECT 1");
    StandInOperatorSettings engine(script);
    Put(L"INSERT INTO $vq_tem_header (th_obj_key, th_name, th_type) VALUES (9001, 'ix create', '6'), (9003, 'view "
        L"ddl', '6')");
    // Kind 7 is linked to the failing template 9001 and kind 3 to the good one, 9003. Kind 8 is
    // left out on purpose for the last check of the test.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1, ta_ind_2, ta_val_2) VALUES "
        L"(500, 'L', '7', 9001, '3', 9003)");
    structVqlObject table = Table(700, 13);

    // The table's own link of its kind.
    CString ddl;
    TemplateType type;
    EXPECT_TRUE(operations->EvaluateDdlTemplate(table, TargetOperations::CreateDdlTemplateKind, ddl, type))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(ddl, L"CREATE VIEW v AS SELECT 1");
    EXPECT_EQ(type, TemplateType(TemplateTypeCode::Ddl));
    // A text on entry: nothing is asked.
    operations->lastError = L"kept";
    EXPECT_FALSE(operations->EvaluateDdlTemplate(table, TargetOperations::CreateDdlTemplateKind, ddl, type));
    EXPECT_EQ(operations->GetLastError(), L"kept");

    // An index record with its parent takes the parent's links; without,
    // its own, of which it has none.
    structVqlObject index = table;
    index.objKey = 7;
    index.objType = 10;
    // Needed before the next call, which would otherwise be refused for the text left in ddl and
    // would prove nothing about the links.
    ddl.clear();
    EXPECT_FALSE(operations->EvaluateDdlTemplate(index, TargetOperations::IndexCreateDdlTemplateKind, ddl, type));
    // False alone does not tell a failure from a missing template. The caller has to look at the
    // last error: empty means that nothing is linked, a text means that the rendering failed.
    EXPECT_TRUE(operations->GetLastError().empty()) << "no template: the built-in DDL applies";
    // With the parent set, the links are looked up under 500 instead of 7, so the same call now
    // reaches template 9001 and its error.
    index.parentObjKey = 500;
    index.parentObjType = 5;
    operations->messageBuffer.clear();
    EXPECT_FALSE(operations->EvaluateDdlTemplate(index, TargetOperations::IndexCreateDdlTemplateKind, ddl, type));
    EXPECT_EQ(operations->GetLastError(), L"evaluate: Unknown token");
    EXPECT_EQ(operations->messageBuffer, L"rendering" + S + L"stopped at line 3" + S);
    EXPECT_TRUE(ddl.empty());
    // No drop template is linked.
    EXPECT_FALSE(operations->EvaluateDdlTemplate(index, TargetOperations::IndexDropDdlTemplateKind, ddl, type));
    // The "Unknown token" of the call before must be gone, or a missing template would look like a
    // failed one.
    EXPECT_TRUE(operations->GetLastError().empty());
}

TEST_F(TargetIndex, HiveIndexesAreTheAdaptersWork)
{
    // The create's reply (run 1) and the drop's, each naming its action.
    const auto task = [](int runId, const std::string& status, const std::string& text) {
        // Run 1 gives action 2, the create, and any other run action 1, the drop. A status of
        // Completed marks the message I, anything else E. The text goes into the JSON unescaped,
        // so a line break has to be passed as a backslash and an n, as the drop's reply does.
        return R"({"actionType":)" + std::to_string(runId == 1 ? 2 : 1) + R"(,"objectId":7,"runId":)" +
               std::to_string(runId) + R"(,"sequenceId":0,"taskId":0,"taskStatus":")" + status +
               R"(","messages":[{"messageTimestamp":"t","messageText":")" + text + R"(","messageStatus":")" +
               (status == "Completed" ? "I" : "E") + R"("}]})";
    };
    ServiceScript script;
    // Both replies answer the same method and path, so they are used up in the order given: the
    // first task sent gets the create's reply and the second the drop's.
    script.On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(1, "Completed", "built"))
        .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(2, "Error Completion", "no such\\nindex"))
        .On("GET", "/hgx/rest/v1/object/7/ddl/CREATE", 200, "OK", "application/json", R"(["CREATE INDEX ix ON t"])")
        .On("GET", "/hgx/rest/v1/object/7/ddl/DROP", 500, "Internal Server Error", "application/json",
            R"({"status":500,"message":"Adapter down","developerMessage":""})");
    StandInAdapter adapter(script, StandInAdapter::Secret{3, "key"});
    ReachAdapter(adapter);
    AddIndex(7, L"orders_ix", L"", {L"a"});
    structVqlObject table = Table(800, 8);

    EXPECT_TRUE(operations->CreateIndex(table, 7, true)) << Utf16ToUtf8(operations->GetLastError());
    // A message of the reply is written as timestamp, status in brackets and text: "t", "I" and
    // "built" give "t: [I] built".
    EXPECT_EQ(operations->messageBuffer, L"t: [I] built" + S);
    EXPECT_EQ(view->Of(L"begin: "), Statements{L"Creating Index orders_ix."});
    EXPECT_TRUE(Get(L"SELECT ih_rebuilt FROM $vq_index_header WHERE ih_index_key = 7")) << "stamped";

    operations->messageBuffer.clear();
    EXPECT_FALSE(operations->DropIndex(table, 7, true));
    EXPECT_EQ(operations->GetLastError(), L"no such\nindex");
    // The error comes first as one entry with its line break kept. The same message then follows
    // from the task log, cut at the break, with the timestamp and status repeated on each line.
    EXPECT_EQ(operations->messageBuffer, L"no such\nindex" + S + L"t: [E] no such" + S + L"t: [E] index" + S);

    // Without executing: the adapter's DDL, or its failure.
    operations->messageBuffer.clear();
    // With the last argument false no task is sent. The DDL is fetched with a GET and put in the
    // buffer as the adapter wrote it.
    EXPECT_TRUE(operations->CreateIndex(table, 7, false));
    EXPECT_EQ(operations->messageBuffer, L"CREATE INDEX ix ON t" + S);
    operations->messageBuffer.clear();
    EXPECT_FALSE(operations->DropIndex(table, 7, false));
    EXPECT_EQ(operations->GetLastError(), L"get drop DDL: Adapter down");
    EXPECT_EQ(operations->messageBuffer, L"get drop DDL: Adapter down" + S);

    std::vector<std::string> sent;
    for (const auto& request : adapter.Requests())
        sent.push_back(request.method + " " + request.target + " " + request.body);
    // Two tasks and two GETs in all, so the calls that do not execute started no work. The
    // create's GET carries query parameters that the scripted path lacks, and it still matches.
    // The GETs end in a blank because their body is empty.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        R"(POST /hgx/rest/v1/task {"actionType":2,"objectId":7,"sequenceId":0,"taskId":0})",
                        R"(POST /hgx/rest/v1/task {"actionType":1,"objectId":7,"sequenceId":0,"taskId":0})",
                        "GET /hgx/rest/v1/object/7/ddl/CREATE?tokens=false&columnsOnly=false ",
                        "GET /hgx/rest/v1/object/7/ddl/DROP ",
                    }));
}

// An adapter that says "100 Continue" (and "102 Processing") before each
// real reply: each index is judged by its own reply, never by the one
// before it, each over a connection of its own.
TEST_F(TargetIndex, HiveIndexesAreEachJudgedByTheirOwnReplyAfterInterimReplies)
{
    const auto task = [](int objectId, const std::string& status, const std::string& text) {
        return R"({"actionType":2,"objectId":)" + std::to_string(objectId) +
               R"(,"runId":1,"sequenceId":0,"taskId":0,"taskStatus":")" + status +
               R"(","messages":[{"messageTimestamp":"t","messageText":")" + text + R"(","messageStatus":")" +
               (status == "Completed" ? "I" : "E") + R"("}]})";
    };
    ServiceScript script;
    // The refusal comes first and the success second, so a mix-up shows: if the reply for 7 were
    // still waiting when 8 is asked for, index 8 would be reported as refused too.
    script
        .OnAfterInterim(1, "POST", "/hgx/rest/v1/task", 200, "OK", "application/json",
                        task(7, "Error Completion", "seven refused"))
        .OnAfterInterim(2, "POST", "/hgx/rest/v1/task", 200, "OK", "application/json",
                        task(8, "Completed", "eight built"));
    StandInAdapter adapter(script, StandInAdapter::Secret{3, "key"});
    ReachAdapter(adapter);
    AddIndex(7, L"seven_ix", L"", {L"a"});
    AddIndex(8, L"eight_ix", L"", {L"b"});
    structVqlObject table = Table(800, 8);

    EXPECT_FALSE(operations->CreateIndex(table, 7, true));
    EXPECT_EQ(operations->GetLastError(), L"seven refused");
    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->CreateIndex(table, 8, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"t: [I] eight built" + S);

    const auto requests = adapter.Requests();
    // Stops the test here if a request is missing, since the lines below index into the list.
    ASSERT_EQ(requests.size(), 2u);
    // With a connection for each request, bytes left unread after one reply cannot be taken for
    // the start of the next.
    EXPECT_NE(requests[1].connection, requests[0].connection);
    EXPECT_THAT(requests[0].body, ::testing::HasSubstr(R"("objectId":7)"));
    EXPECT_THAT(requests[1].body, ::testing::HasSubstr(R"("objectId":8)"));
}

}  // namespace
}  // namespace Orvalin::TargetAccess
