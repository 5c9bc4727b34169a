// Views and view replications: made and dropped for real on a PostgreSQL
// target as ParAccel and Greenplum and on a SQLite target as Custom; the
// exact statements per target database type on recorded data sources; a
// replica's DDL template through the stand-in template engine.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"
#include "tests/services/StandInServices.h"
#include "tests/support/TestSql.h"

namespace Orvalin::TargetAccess {
namespace {

using Orvalin::Testing::ServiceScript;
using Orvalin::Testing::StandInOperatorSettings;
using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// Ends each statement in messageBuffer, so the expected texts are built as statement + kViewEos,
// one after another. After CreateView has executed over ODBC the last statement stands there
// without it.
const CString kViewEos = L"{VQ_EOS}";

// One column of a view: its name, source table and column, transformation
// code and display name (empty: NULL).
struct ViewColumn {
    // Goes into the INSERT between plain quotes, not through Value, so it must hold no quote of
    // its own.
    std::wstring name;
    // Matched with the repository's tables whatever its letter case: sales and SALES lead to one
    // FROM entry. A table the repository does not know keeps its bare name.
    std::wstring table;
    std::wstring column;
    // When given, it takes the place of table.column in the select list, as SALES.amt * 100 does
    // for amount.
    std::wstring transform;
    // Appears only in Teradata statements, as the column's TITLE.
    std::wstring display;
};

// The helpers write a view's definition into the repository, while View builds the record handed
// to the operations in memory. The two meet only through the object key, so a test must use the
// same key for both.
class TargetViews : public Testing::TargetStand {
protected:
    // Every $ in the text becomes the metadata schema prefix, those inside literals too, so a text
    // meant to keep its $ cannot go through here. Each call opens a connection of its own.
    static void Put(const std::wstring& sql) { Repository().Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // Returns a complete SQL value, quotes included, so callers must not add their own. An empty
    // text becomes the bare word NULL, and Sale's id becomes 'Sale''s id'.
    static std::wstring Value(const std::wstring& text) { return text.empty() ? L"NULL" : QuoteSqlString(text); }

    // Writes the object row (type 18), the view row and one row for each column. The name is put
    // between quotes as it is, so it must not contain one.
    static void AddView(int key, const std::wstring& name, const std::vector<ViewColumn>& columns)
    {
        Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (" + std::to_wstring(key) + L", '" +
            name + L"', 18)");
        Put(L"INSERT INTO $vq_view_tab (vt_obj_key, vt_table_name) VALUES (" + std::to_wstring(key) + L", '" + name +
            L"')");
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const ViewColumn& c = columns[i];
            // Column keys are the view's key times ten plus the index: view 800 gets 8000, 8001
            // and 8002. An eleventh column would get 8010, which is also the first key of view
            // 801. vc_order counts from 1.
            Put(L"INSERT INTO $vq_view_col (vc_obj_key, vc_col_key, vc_col_name, vc_order, vc_src_table, "
                L"vc_src_column, vc_transform_code, vc_display_name) VALUES (" +
                std::to_wstring(key) + L", " + std::to_wstring(key * 10 + static_cast<int>(i)) + L", '" + c.name +
                L"', " + std::to_wstring(i + 1) + L", " + Value(c.table) + L", " + Value(c.column) + L", " +
                Value(c.transform) + L", " + Value(c.display) + L")");
        }
    }

    // The target is put into the statement unquoted, so a caller passes either a key such as 912
    // or the word NULL for a replica without a target. The replication key also serves as
    // vr_order, which makes replica 1 come before replica 2.
    static void AddReplica(int viewKey, int replicationKey, const std::wstring& name, const std::wstring& target,
                           const std::wstring& where, const std::wstring& lockMode = L"")
    {
        Put(L"INSERT INTO $vq_view_repl (vr_obj_key, vr_repl_key, vr_view_name, vr_target_key, vr_order, "
            L"vr_view_where, vr_lock_mode) VALUES (" +
            std::to_wstring(viewKey) + L", " + std::to_wstring(replicationKey) + L", '" + name + L"', " + target +
            L", " + std::to_wstring(replicationKey) + L", " + Value(where) + L", " + Value(lockMode) + L")");
    }

    // Fills the names the way the statements need them but stores nothing. existsInTarget keeps
    // its default, so a test that depends on a given answer sets it after this call.
    static structVqlObject View(int key, int connectionKey, int type, const CString& name, const CString& schema,
                                const CString& database)
    {
        structVqlObject record;
        record.objKey = key;
        record.objType = 18;
        record.isView = true;
        record.typeName = L"View";
        record.connectionKey = connectionKey;
        record.dbType = type;
        record.name = name;
        record.schema = schema;
        record.database = database;
        record.schemaQualifiedName = schema.empty() ? name : schema + L"." + name;
        // Teradata (4) has no schema level, so its name is database and view only. With schema dw
        // and database db, v_sales becomes db.v_sales on type 4 and db.dw.v_sales on the others;
        // an empty part is left out together with its dot.
        record.qualifiedName =
            type == 4 ? (database.empty() ? name : database + L"." + name)
                      : (database.empty() ? record.schemaQualifiedName : database + L"." + record.schemaQualifiedName);
        record.secondQualifiedName = record.schemaQualifiedName;
        // Oracle (5) statements carry no terminator; the expected texts of the replicas rely on
        // this.
        record.terminator = type == 5 ? L"" : L";";
        return record;
    }

    // The sales view of the recorded cases: three columns over a stage table
    // the repository knows (in two letter cases) and one it does not.
    static void AddSalesView()
    {
        // The data source name is empty because this connection only has to own target 911; the
        // tests never connect through it.
        AddConnections({Connection(610, 2, L"")});
        Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) VALUES "
            L"(911, 610, 'Stage', 'tdb', 'tsch')");
        // The target key on the object row is what leads from the table sales to database tdb and
        // schema tsch, giving tdb.tsch.sales in the FROM list.
        Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (510, 'sales', 7, "
            L"911)");
        Put(L"INSERT INTO $vq_stage_tab (st_obj_key, st_table_name) VALUES (510, 'sales')");
        // The columns cover three cases: a plain source column with a quote in its display name, a
        // transformation over the same table in capitals, and a table without a repository row.
        // Three columns therefore give two FROM entries.
        AddView(800, L"v_sales",
                {{L"sale_id", L"sales", L"id", L"", L"Sale's id"},
                 {L"amount", L"SALES", L"amt", L"SALES.amt * 100", L""},
                 {L"region", L"regions", L"name", L"", L""}});
    }
};

// Only composes: the third argument of CreateView is false, and connection 699 is never written
// into the repository, so each statement has to come out without reaching a target. The view's
// existence is set by hand instead of being asked for.
TEST_F(TargetViews, CreateStatementsPerTargetType)
{
    AddSalesView();
    AddView(801, L"v_none", {{L"x", L"", L"", L"1", L""}});
    // The closing bracket is left out because what follows it differs: some forms continue with ")
    // \nAS" and others with ")\nAS", without the blank.
    const CString columns = L"(\nsale_id, \namount, \nregion";
    const CString select = L"sales.id, \nSALES.amt * 100, \nregions.name";
    // Only sale_id has a display name, so it alone gets a TITLE, with the quote in the name
    // doubled. The blank before its comma belongs to the expected text.
    const CString titled = L"sales.id (TITLE 'Sale''s id') , \nSALES.amt * 100, \nregions.name";
    // The known table is written with database and schema and keeps its short name as alias, so
    // sales.id in the select list and in a WHERE still resolves. The unknown one is its own alias.
    const CString from = L" \nFROM tdb.tsch.sales sales \n   , regions regions ";
    struct Case {
        const char* what;
        int type;
        // Copied into existsInTarget. In these cases it decides the verb on SQL Server (ALTER) and
        // Teradata (REPLACE), while the DB2, Greenplum and PDW cases stay with CREATE VIEW
        // although the view exists.
        int exists;
        // In script form the statement keeps CREATE and the placeholder $OBJECT$ even for an
        // existing view, so the second case differs from the first in both verb and name.
        bool scriptForm;
        structVqlViewInfo info;
        CString expected;  // empty: refused with the no-source-tables text
        int key = 800;
    };
    structVqlViewInfo plain;
    structVqlViewInfo where;
    where.viewWhere = L"WHERE sales.id > 0";
    // A lock text that is a whole clause is written once, as it stands, before the SELECT.
    structVqlViewInfo rowLock;
    rowLock.lockMode = L"LOCK ROW FOR ACCESS";
    // A bare mode is built into one LOCK TABLE line for each source table instead, here two lines
    // ending in FOR ACCESS.
    structVqlViewInfo tableLock;
    tableLock.lockMode = L"ACCESS";
    tableLock.isDistinct = 1;
    // The text begins with its own FROM, in small letters and after blanks, and still has to be
    // recognised: the built FROM list is left out, while the table locks are kept.
    structVqlViewInfo fromWhere;
    fromWhere.lockMode = L"ACCESS";
    fromWhere.viewWhere = L"  from sales join regions on 1 = 1";
    // The definition replaces the whole select part, but the column list in front of AS still
    // comes from the repository's columns.
    structVqlViewInfo userDefined;
    userDefined.isUserDefined = 1;
    userDefined.definition = L"SELECT 1, 2, 3";
    // A full statement is used alone, without the built header or column list; only $OBJECT$ in it
    // is replaced, here by db.v_sales.
    structVqlViewInfo complete;
    complete.isUserDefined = 1;
    complete.isFullStatement = 1;
    complete.definition = L"REPLACE VIEW $OBJECT$ AS SELECT 1 AS x;";
    // A FROM of its own makes up for missing source tables. View 801 is therefore created with it
    // on SQL Server, but still refused on Teradata.
    structVqlViewInfo dual;
    dual.viewWhere = L"FROM dual";
    const std::vector<Case> cases = {
        {"SQL Server, existing", 2, 1, false, where,
         L"ALTER VIEW dw.v_sales" + columns + L") \nAS \nSELECT \n" + select + from + L" \nWHERE sales.id > 0"},
        {"SQL Server, existing, as a script", 2, 1, true, plain,
         L"CREATE VIEW $OBJECT$" + columns + L") \nAS \nSELECT \n" + select + from},
        {"SQL Server, new", 2, 0, false, plain,
         L"CREATE VIEW dw.v_sales" + columns + L") \nAS \nSELECT \n" + select + from},
        {"Teradata, existing, row lock once", 4, 1, false, rowLock,
         L"REPLACE VIEW db.v_sales" + columns + L") \nAS \nLOCK ROW FOR ACCESS\nSELECT \n" + titled + from},
        {"Teradata, a table lock per table, distinct", 4, 0, false, tableLock,
         L"CREATE VIEW db.v_sales" + columns +
             L") \nAS \nLOCK TABLE tdb.tsch.sales FOR ACCESS\nLOCK TABLE regions FOR ACCESS\nSELECT DISTINCT \n" +
             titled + from},
        {"Teradata, a where text of its own FROM", 4, 0, false, fromWhere,
         L"CREATE VIEW db.v_sales" + columns +
             L")\nAS\nLOCK TABLE tdb.tsch.sales FOR ACCESS\nLOCK TABLE regions FOR ACCESS\nSELECT \n" + titled +
             L" \n  from sales join regions on 1 = 1"},
        {"Oracle", 5, 1, false, plain,
         L"CREATE OR REPLACE VIEW dw.v_sales" + columns + L") \nAS \nSELECT \n" + select + from},
        {"Netezza", 6, 0, false, plain,
         L"CREATE OR REPLACE VIEW dw.v_sales" + columns + L") \nAS \nSELECT \n" + select + from},
        {"ParAccel", 10, 1, false, plain,
         L"CREATE OR REPLACE VIEW dw.v_sales" + columns + L") \nAS \nSELECT \n" + select + from},
        {"Greenplum", 7, 1, false, plain, L"CREATE VIEW dw.v_sales" + columns + L") \nAS \nSELECT \n" + select + from},
        {"PDW", 11, 1, false, plain, L"CREATE VIEW dw.v_sales" + columns + L") \nAS \nSELECT \n" + select + from},
        {"DB2", 3, 1, false, plain, L"CREATE VIEW dw.v_sales" + columns + L") \nAS \nSELECT \n" + select + from},
        {"user-defined", 2, 0, false, userDefined, L"CREATE VIEW dw.v_sales" + columns + L") \nAS\nSELECT 1, 2, 3"},
        {"complete statement", 4, 1, false, complete, L"REPLACE VIEW db.v_sales AS SELECT 1 AS x;"},
        {"no source tables", 2, 0, false, plain, L"", 801},
        {"no source tables, FROM of its own", 2, 0, false, dual,
         L"CREATE VIEW dw.v_none(\nx)\nAS\nSELECT \n1 \nFROM dual", 801},
        {"no source tables on Teradata, FROM of its own", 4, 0, false, dual, L"", 801},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        structVqlObject v = View(c.key, 699, c.type, c.key == 800 ? L"v_sales" : L"v_none", L"dw", L"db");
        v.existsInTarget = c.exists;
        // CreateView takes the view info by reference and can change it, so each case works on a
        // copy.
        structVqlViewInfo info = c.info;
        // Statements are appended to the buffer, so without clearing it a case would also see the
        // text of the one before.
        operations->messageBuffer.clear();
        // A refusal must leave the buffer untouched, so that no half-built statement gets into a
        // script.
        if (c.expected.empty()) {
            EXPECT_FALSE(operations->CreateView(v, info, false, false, c.scriptForm));
            EXPECT_EQ(operations->GetLastError(), L"The specified view had no src tables defined. Aborting...");
            EXPECT_EQ(operations->messageBuffer, L"");
            continue;
        }
        EXPECT_TRUE(operations->CreateView(v, info, false, false, c.scriptForm))
            << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(operations->messageBuffer, c.expected + kViewEos);
    }

    // Regenerated: the user's definition is set aside.
    structVqlObject v = View(800, 699, 2, L"v_sales", L"dw", L"db");
    // Starts from the user-defined info so that the regenerate flag, the fourth argument, has
    // something to set aside. The expected text is the built select again, not SELECT 1, 2, 3, and
    // both fields are cleared in the caller's record.
    structVqlViewInfo info = userDefined;
    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->CreateView(v, info, false, true, false));
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE VIEW dw.v_sales" + columns + L") \nAS \nSELECT \n" + select + from + kViewEos);
    EXPECT_EQ(info.isUserDefined, 0);
    EXPECT_EQ(info.definition, L"");
    // Covers the two refused cases as well: they set the last error but show no error in the view.
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

TEST_F(TargetViews, DropStatementsPerTargetTypeAndAbsentViews)
{
    AddSalesView();
    struct Case {
        int type;
        Statements sent;  // after the existence query
    };
    // Greenplum (7) drops with CASCADE. PDW (11) first has to change to the view's database,
    // because the DROP itself names only schema and view.
    const std::vector<Case> cases = {
        {2, {L"DROP VIEW dw.v_sales;"}},
        {4, {L"DROP VIEW dw.v_sales;"}},
        {7, {L"DROP VIEW dw.v_sales CASCADE;"}},
        {11, {L"USE db", L"DROP VIEW dw.v_sales;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RecordedSql sql(c.type == 4 ? RecordedRdbms::Teradata : RecordedRdbms::SqlServer);
        // The count of 1 answers the existence query that precedes an executed drop; with 0 no
        // DROP would be sent.
        sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
        const int key = 620 + c.type;
        AddConnections({Connection(key, c.type, sql.Dsn())});
        structVqlObject v = View(800, key, c.type, L"v_sales", L"dw", L"db");
        if (c.type == 4)
            v.qualifiedName = L"dw.v_sales";  // $OBJECT$ on Teradata
        operations->messageBuffer.clear();
        ASSERT_TRUE(operations->DropView(v, true)) << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(v.existsInTarget, 0);
        Statements sent = TargetStatements(sql);
        // Must come before the erase below, which would be undefined on an empty list.
        ASSERT_FALSE(sent.empty());
        // On PDW the existence check takes two statements, on the other types one.
        sent.erase(sent.begin(), sent.begin() + (c.type == 11 ? 2 : 1));  // the existence query
        // USE statements for other databases are left out of the comparison; USE db stays, as it
        // has to come directly before the PDW drop.
        std::erase_if(sent, [](const std::wstring& s) { return s.rfind(L"USE ", 0) == 0 && s != L"USE db"; });
        EXPECT_EQ(sent, c.sent);
        // The buffer gets the DROP only. The USE db that PDW received is not part of it.
        EXPECT_EQ(operations->messageBuffer, c.sent.back() + kViewEos);
    }

    // Absent: nothing to drop, and said so.
    RecordedSql sql;
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    AddConnections({Connection(640, 2, sql.Dsn())});
    structVqlObject absent = View(800, 640, 2, L"v_sales", L"dw", L"db");
    operations->messageBuffer.clear();
    // An absent view counts as success, so the return value alone does not tell whether something
    // was dropped; the text is found in the last error. It names the view with its database,
    // unlike the DROP statement.
    EXPECT_TRUE(operations->DropView(absent, true));
    EXPECT_EQ(operations->GetLastError(), L"View db.dw.v_sales does not exist.");
    // The single statement is the existence query, so no DROP reached the target.
    EXPECT_EQ(TargetStatements(sql).size(), 1u);
    EXPECT_EQ(operations->messageBuffer, L"");
    // Not executing: the statement all the same.
    absent.existsInTarget = -1;
    EXPECT_TRUE(operations->DropView(absent, false));
    EXPECT_EQ(operations->messageBuffer, L"DROP VIEW dw.v_sales;" + kViewEos);

    // The target refuses the drop.
    RecordedSql refusing;
    refusing.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    // The existence query still answers 1, so the operation gets as far as the DROP before it
    // fails.
    refusing.When(L"DROP VIEW").Error("42000", L"permission denied", 229);
    AddConnections({Connection(641, 2, refusing.Dsn())});
    structVqlObject refused = View(800, 641, 2, L"v_sales", L"dw", L"db");
    EXPECT_FALSE(operations->DropView(refused, true));
    // Compares only the beginning of the text, since what follows is the message from the target.
    EXPECT_EQ(operations->GetLastError().rfind(L"Drop view failed!\n ", 0), 0u)
        << Utf16ToUtf8(operations->GetLastError());
    // The existence query set this to 1, and a failed drop must leave it so.
    EXPECT_EQ(refused.existsInTarget, 1);
    // The view shows the statement that failed. The successful drops earlier in this test used the
    // same view and left no such entry.
    EXPECT_EQ(view->Of(L"sql: "), Statements{L"DROP VIEW dw.v_sales;"});
    // Each connection has to go back to the pool after the failed drop too, or its slot would stay
    // taken.
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

TEST_F(TargetViews, ReplicaStatementsPerTargetType)
{
    AddSalesView();
    RecordedSql sql(RecordedRdbms::SqlServer);
    // The closing quote ties this answer to the base view's name in an existence query. The base
    // view is thus present and every other object absent, which makes the replicas new ones
    // created with CREATE.
    sql.When(L"v_sales'").Column(L"n", "integer").Row({L"1"});
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    RecordedSql teradata(RecordedRdbms::Teradata);
    teradata.When(L"TableName = 'v_sales'").Column(L"n", "integer").Row({L"1"});
    teradata.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    AddConnections({Connection(650, 2, sql.Dsn()), Connection(651, 4, teradata.Dsn())});
    // Target 912 has both database and schema. Target 913 has only a database, as Teradata needs,
    // so its replicas are named tdcopy.v_row and so on.
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) VALUES "
        L"(912, 650, 'Copies', 'repdb', 'rsch'), (913, 651, 'TD copies', 'tdcopy', NULL)");

    // SQL Server: the replica's database first, CR LF in what is sent.
    AddReplica(800, 1, L"v_copy", L"912", L"WHERE amount > 0");
    structVqlObject v = View(800, 650, 2, L"v_sales", L"dw", L"db");
    // A replica selects the view's own column names, not the source columns, and has no column
    // list. It reads the base view under its full name, database included, because it is created
    // from within repdb.
    const CString copy =
        L"CREATE VIEW rsch.v_copy \nAS \nSELECT sale_id, \n       amount, \n       region \nFROM "
        L"db.dw.v_sales \nWHERE amount > 0;";
    ASSERT_TRUE(operations->CreateViewReplications(v, true, false)) << Utf16ToUtf8(operations->GetLastError());
    // The database change is a statement of its own in the buffer. The buffer keeps plain line
    // feeds; the target received the same text with CR LF.
    EXPECT_EQ(operations->messageBuffer, L"USE repdb ;" + kViewEos + copy + kViewEos);
    Statements sent = TargetStatements(sql);
    // The existence queries come earlier in the log, so only the last two statements are compared.
    EXPECT_EQ(Statements(sent.end() - 2, sent.end()), (Statements{L"USE repdb ;", ReplaceAll(copy, L"\n", L"\r\n")}));
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.open) << "closed after each replica";

    // Teradata: into the target's database, titles and both lock forms.
    Put(L"DELETE FROM $vq_view_repl");
    AddReplica(800, 1, L"v_row", L"913", L"", L"LOCK ROW FOR ACCESS");
    // The blanks after the mode must not reach the statement: the expected text has a single blank
    // after ACCESS.
    AddReplica(800, 2, L"v_table", L"913", L"", L"ACCESS  ");
    structVqlObject tdView = View(800, 651, 4, L"v_sales", L"", L"db");
    operations->messageBuffer.clear();
    ASSERT_TRUE(operations->CreateViewReplications(tdView, true, false)) << Utf16ToUtf8(operations->GetLastError());
    // Without a WHERE the terminator stands alone on the last line. The TITLE follows its column
    // directly, without the blank before the comma that CreateView writes.
    const CString columns =
        L"SELECT sale_id (TITLE 'Sale''s id'), \n       amount, \n       region \nFROM db.v_sales \n;";
    const CString row = L"CREATE VIEW tdcopy.v_row \nAS \nLOCK ROW FOR ACCESS \n" + columns;
    const CString table = L"CREATE VIEW tdcopy.v_table \nAS \nLOCK TABLE db.v_sales FOR ACCESS \n" + columns;
    EXPECT_EQ(operations->messageBuffer, row + kViewEos + table + kViewEos);
    sent = TargetStatements(teradata);
    std::erase_if(sent, [](const std::wstring& s) { return s.find(L"COUNT(1)") != std::wstring::npos; });
    // Both replicas were sent in the order of vr_order, and with no USE before them, since the
    // Teradata name already contains the database.
    EXPECT_EQ(sent, (Statements{ReplaceAll(row, L"\n", L"\r\n"), ReplaceAll(table, L"\n", L"\r\n")}));

    // Not executing: an existing replica keeps CREATE in a script, and is
    // altered otherwise; nothing is sent.
    RecordedSql rowExists(RecordedRdbms::Teradata);
    rowExists.When(L"TableName = 'v_sales'").Column(L"n", "integer").Row({L"1"});
    // Now the replica v_row exists too, so the verb depends on the script form alone.
    rowExists.When(L"TableName = 'v_row'").Column(L"n", "integer").Row({L"1"});
    rowExists.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    AddConnections({Connection(652, 4, rowExists.Dsn())});
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database) VALUES (914, 652, 'TD', "
        L"'tdcopy')");
    Put(L"DELETE FROM $vq_view_repl WHERE vr_repl_key = 2");
    // Moves the remaining replica to the new connection. On connection 651 the same name would
    // still be reported as absent.
    Put(L"UPDATE $vq_view_repl SET vr_target_key = 914");
    tdView = View(800, 652, 4, L"v_sales", L"", L"db");
    for (const bool scriptForm : {false, true}) {
        rowExists.ClearLog();
        operations->messageBuffer.clear();
        ASSERT_TRUE(operations->CreateViewReplications(tdView, false, scriptForm));
        // Fourteen characters are enough to tell the verbs apart: "CREATE VIEW " has twelve and
        // "REPLACE VIEW " thirteen, and the rest is the start of tdcopy.
        EXPECT_EQ(operations->messageBuffer.substr(0, 14), scriptForm ? L"CREATE VIEW td" : L"REPLACE VIEW t");
        // Existence is still asked for when nothing is executed, so these queries are the only
        // statements allowed in the log.
        for (const std::wstring& s : TargetStatements(rowExists))
            EXPECT_NE(s.find(L"COUNT(1)"), std::wstring::npos) << Utf16ToUtf8(s);
    }

    // Other types: their verbs, the replica's schema.
    for (const int type : {5, 6, 7, 10, 3}) {
        SCOPED_TRACE(type);
        RecordedSql other(type == 5 ? RecordedRdbms::Oracle : RecordedRdbms::SqlServer);
        // Every object is reported as present, the replica included. DB2 (3) nevertheless keeps
        // CREATE VIEW.
        other.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
        AddConnections({Connection(660 + type, type, other.Dsn())});
        Put(L"DELETE FROM $vq_view_repl");
        // Keys are derived from the type to keep the rounds apart: type 5 uses target 925 on
        // connection 665, type 10 uses 930 on 670.
        Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (" +
            std::to_wstring(920 + type) + L", " + std::to_wstring(660 + type) + L", 'T', 'rsch')");
        AddReplica(800, 1, L"v_copy", std::to_wstring(920 + type), L"");
        structVqlObject typed = View(800, 660 + type, type, L"v_sales", L"dw", L"");
        operations->messageBuffer.clear();
        ASSERT_TRUE(operations->CreateViewReplications(typed, false, false)) << Utf16ToUtf8(operations->GetLastError());
        // Greenplum (7) gets CREATE OR REPLACE for a replica, although CreateView writes a plain
        // CREATE VIEW for it. On Oracle the terminator is empty, so the text ends with the line
        // feed.
        EXPECT_EQ(operations->messageBuffer,
                  CString(type == 3 ? L"CREATE VIEW " : L"CREATE OR REPLACE VIEW ") +
                      L"rsch.v_copy \nAS \nSELECT sale_id, \n       amount, \n       region \nFROM dw.v_sales \n" +
                      typed.terminator + kViewEos);
    }
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

// A replica without a target of an Oracle view lies in the repository
// user's schema, on the repository's own database (which stands in for
// that Oracle database here: its catalog view is made for the test).
TEST_F(TargetViews, AnOracleReplicaWithoutTargetGoesToTheRepositoryUsersSchema)
{
    AddSalesView();
    // The catalog view holds the replica's name in capitals, while the replica itself is called
    // v_copy in small letters.
    Repository().Execute(
        L"CREATE VIEW all_views AS SELECT CAST('V_COPY' AS varchar(64)) AS view_name, "
        L"CAST('X' AS varchar(64)) AS owner");
    RecordedSql oracle(RecordedRdbms::Oracle);
    oracle.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    AddConnections({Connection(670, 5, oracle.Dsn())});
    // The word NULL goes into the statement unquoted, which leaves the replica without a target
    // row to take a schema from.
    AddReplica(800, 1, L"v_copy", L"NULL", L"");
    structVqlObject v = View(800, 670, 5, L"v_sales", L"dw", L"");
    ASSERT_TRUE(operations->CreateViewReplications(v, false, false)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE OR REPLACE VIEW " + MetaUserName() +
                  L".v_copy \nAS \nSELECT sale_id, \n       amount, \n       region \nFROM dw.v_sales \n" + kViewEos);
    Repository().Execute(L"DROP VIEW all_views");
}

TEST_F(TargetViews, AViewOverTwoTablesAndItsReplicaOnAPostgresTarget)
{
    Stand::PostgresTarget target;
    AddConnections({Connection(600, 10, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE SCHEMA repl");
    direct.Execute(L"CREATE TABLE sales.orders (id integer, customer_id integer, amount integer)");
    direct.Execute(L"CREATE TABLE sales.customers (id integer, name varchar(20))");
    // The numbers are chosen for the checks below: doubled, the amounts 4 and 30 give the totals 8
    // and 60, and the replica's condition total > 10 keeps only the second row, Bo.
    direct.Execute(L"INSERT INTO sales.orders VALUES (1, 7, 4), (2, 8, 30)");
    direct.Execute(L"INSERT INTO sales.customers VALUES (7, 'Ann'), (8, 'Bo')");
    // Both targets lie on the same connection and differ only in schema, so the replica is created
    // in the same database as its view.
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (901, 600, 'Sales', "
        L"'sales'), (902, 600, 'Copies', 'repl')");
    // The source tables here are a fact and a dimension table, so their schema must be found
    // through those tables' rows just as through a stage table's.
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (500, 'orders', 5, "
        L"901), (501, 'customers', 6, 901)");
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_table_name) VALUES (500, 'orders')");
    Put(L"INSERT INTO $vq_dim_tab (dt_obj_key, dt_table_name) VALUES (501, 'customers')");
    AddView(800, L"v_orders",
            {{L"order_id", L"orders", L"id", L"", L""},
             {L"total", L"ORDERS", L"amount", L"ORDERS.amount * 2", L""},
             {L"customer_name", L"customers", L"name", L"", L""}});
    AddReplica(800, 1, L"v_orders_copy", L"902", L"WHERE total > 10");
    // Reads the catalog over the test's own connection, so it shows what the database really holds
    // and not what the operations believe.
    const auto views = [&] {
        Statements found;
        for (const auto& row : direct.Query(L"SELECT table_schema || '.' || table_name FROM information_schema.views "
                                            L"WHERE table_schema IN ('sales', 'repl') ORDER BY 1"))
            found.push_back(row[0].value_or(L""));
        return found;
    };

    structVqlObject v = View(800, 600, 10, L"v_orders", L"sales", L"");
    structVqlViewInfo info;
    info.canReplace = 1;
    // Can use the short names because the FROM list gives each table its own name as alias.
    info.viewWhere = L"WHERE orders.customer_id = customers.id";
    ASSERT_TRUE(operations->CreateView(v, info, true, false, false)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE OR REPLACE VIEW sales.v_orders(\norder_id, \ntotal, \ncustomer_name) \nAS \nSELECT "
              L"\norders.id, \nORDERS.amount * 2, \ncustomers.name \nFROM sales.orders orders \n   , "
              L"sales.customers customers  \nWHERE orders.customer_id = customers.id")
        << "the SQL block run took its statements off the buffer but the last";
    EXPECT_EQ(v.existsInTarget, 1);
    EXPECT_TRUE(Repository().Scalar(
        ReplaceAll(L"SELECT vt_dbcreated_dt FROM $vq_view_tab WHERE vt_obj_key = 800", L"$", MetaSchemaPrefix())))
        << "stamped";
    // Read as order, total and customer: 4 * 2 is 8 for Ann and 30 * 2 is 60 for Bo. The join
    // condition pairs each order with one customer.
    EXPECT_EQ(direct.Scalar(L"SELECT string_agg(order_id || ':' || total || ':' || customer_name, ',' ORDER BY "
                            L"order_id) FROM sales.v_orders"),
              L"1:8:Ann,2:60:Bo");

    operations->messageBuffer.clear();
    ASSERT_TRUE(operations->CreateViewReplications(v, true, false)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE OR REPLACE VIEW repl.v_orders_copy \nAS \nSELECT order_id, \n       total, \n       "
              L"customer_name \nFROM sales.v_orders \nWHERE total > 10;" +
                  kViewEos);
    EXPECT_EQ(direct.Scalar(L"SELECT string_agg(customer_name, ',') FROM repl.v_orders_copy"), L"Bo");
    EXPECT_EQ(views(), (Statements{L"repl.v_orders_copy", L"sales.v_orders"}));

    operations->messageBuffer.clear();
    // The replica has to go before its view: PostgreSQL refuses to drop a view that another one
    // depends on, and the statement for ParAccel (10) has no CASCADE.
    ASSERT_TRUE(operations->DropViewReplications(v, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"DROP VIEW repl.v_orders_copy;" + kViewEos);
    operations->messageBuffer.clear();
    ASSERT_TRUE(operations->DropView(v, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"DROP VIEW sales.v_orders;" + kViewEos);
    EXPECT_TRUE(views().empty());

    // Gone: a replica that is absent is not dropped again.
    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->DropViewReplications(v, true));
    EXPECT_EQ(operations->messageBuffer, L"");
    EXPECT_TRUE(view->Of(L"error: ").empty());
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

TEST_F(TargetViews, GreenplumRefusesToReplaceAViewAndDropsWithCascade)
{
    Stand::PostgresTarget target;
    AddConnections({Connection(601, 7, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE TABLE sales.orders (id integer)");
    direct.Execute(L"CREATE VIEW sales.v_base AS SELECT id FROM sales.orders");
    // Depends on v_base, so a drop of v_base without CASCADE would fail on this target.
    direct.Execute(L"CREATE VIEW sales.v_top AS SELECT id FROM sales.v_base");
    AddView(810, L"v_base", {{L"id", L"orders", L"id", L"", L""}});

    structVqlObject v = View(810, 601, 7, L"v_base", L"sales", L"");
    structVqlViewInfo info;
    // The statement for this type is a plain CREATE VIEW, so an existing view is refused
    // beforehand. The empty buffer below shows that no statement was written for it.
    EXPECT_FALSE(operations->CreateView(v, info, true, false, false));
    EXPECT_EQ(operations->GetLastError(), L"View sales.v_base already exists.");
    EXPECT_EQ(operations->messageBuffer, L"");

    ASSERT_TRUE(operations->DropView(v, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"DROP VIEW sales.v_base CASCADE;" + kViewEos);
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM information_schema.views WHERE table_schema = 'sales'"), L"0")
        << "the dependent view went with it";
}

TEST_F(TargetViews, ACustomViewAndItsOwnDropOnSqlite)
{
    Stand::SqliteTarget sqlite;
    Stand::TargetConnection custom = Connection(700, 13, sqlite.Dsn());
    // The connection brings its own drop statement. The comment line in front of it does not
    // appear in the composed text, and $OBJECT$ becomes v_items.
    custom.attributes = {{L"DropViewSQL~", L"-- the connection's own\r\nDROP VIEW IF EXISTS $OBJECT$"}};
    AddConnections({custom});
    TaskRunContext context;
    structVqlObject v = View(820, 700, 13, L"v_items", L"", L"");
    // The block is split at <EOS> into two statements, and the table must exist before the INSERT
    // and before the view over it.
    ASSERT_TRUE(operations->ExecuteSqlBlock(
        700, v, TargetSql(L"CREATE TABLE items (id integer, name text)<EOS>INSERT INTO items VALUES (1, 'pen')"),
        context, true));
    AddView(820, L"v_items", {{L"id", L"items", L"id", L"", L""}, {L"label", L"Items", L"name", L"", L""}});
    // Works on a copy with the answer reset to -1, so TableExists has to look in the target and v
    // keeps the state the operations gave it.
    const auto exists = [&] {
        structVqlObject asked = v;
        asked.existsInTarget = -1;
        EXPECT_TRUE(operations->TableExists(asked));
        return asked.existsInTarget;
    };

    structVqlViewInfo info;
    ASSERT_TRUE(operations->CreateView(v, info, true, false, false)) << Utf16ToUtf8(operations->GetLastError());
    // Neither schema nor database is set, and the repository has no row for items, so both names
    // stay bare. Items and items again share one FROM entry.
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE VIEW v_items(\nid, \nlabel) \nAS \nSELECT \nitems.id, \nItems.name \nFROM items items");
    EXPECT_EQ(exists(), 1);

    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->DropView(v, false));
    EXPECT_EQ(operations->messageBuffer, L"DROP VIEW IF EXISTS v_items" + kViewEos);
    EXPECT_EQ(exists(), 1) << "only composed";
    ASSERT_TRUE(operations->DropView(v, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(exists(), 0);

    // A Custom connection the repository does not know.
    structVqlObject orphan = View(820, 709, 13, L"v_items", L"", L"");
    // Existence is given in advance, so the failure comes from the missing connection and not from
    // the view being absent.
    orphan.existsInTarget = 1;
    EXPECT_FALSE(operations->DropView(orphan, false));
    EXPECT_FALSE(operations->DropViewReplications(orphan, false));
    EXPECT_EQ(operations->GetLastError(), L"Failed to retrieve Connection info.");
    // Each of the two refused calls reports the error once.
    EXPECT_EQ(view->Of(L"error: "), (Statements{L"Failed to retrieve Connection info.",
                                                L"Failed to retrieve Connection "
                                                L"info."}));
}

TEST_F(TargetViews, AReplicaTemplateOfTwoStatementsRunsThemInOrder)
{
    ServiceScript script;
    script.OnEvaluate("copy ddl", 200, "OK", "text/plain",
                      "CREATE VIEW repl.a AS SELECT 1 AS x<EOS>CREATE VIEW repl.b AS SELECT x FROM repl.a");
    StandInOperatorSettings engine(script);
    Stand::PostgresTarget target;
    AddConnections({Connection(602, 10, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA repl");
    direct.Execute(L"CREATE VIEW public.v_base AS SELECT 1 AS x");
    // The only column has a transformation and no source table. That is enough here, since the
    // template supplies the whole DDL.
    AddView(830, L"v_base", {{L"x", L"", L"", L"1", L""}});
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_schema) VALUES (931, 602, 'R', "
        L"'repl')");
    AddReplica(830, 5, L"a", L"931", L"");
    Put(L"INSERT INTO $vq_tem_header (th_obj_key, th_name, th_type) VALUES (9001, 'copy ddl', '6')");
    // Ties view 830 to template 9001, whose text then takes the place of the built CREATE
    // statement for its replica.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (830, 'L', '3', 9001)");

    structVqlObject v = View(830, 602, 10, L"v_base", L"public", L"");
    ASSERT_TRUE(operations->CreateViewReplications(v, true, false)) << Utf16ToUtf8(operations->GetLastError());
    // Both statements stay in the buffer after the run, each with its end mark, unlike after an
    // executed CreateView.
    EXPECT_EQ(operations->messageBuffer, L"CREATE VIEW repl.a AS SELECT 1 AS x" + kViewEos +
                                             L"CREATE VIEW repl.b AS SELECT x FROM repl.a" + kViewEos);
    EXPECT_EQ(direct.Scalar(L"SELECT x FROM repl.b"), L"1");
}

}  // namespace
}  // namespace Orvalin::TargetAccess

namespace Orvalin::TargetAccess {
namespace {

TEST_F(TargetViews, HiveViewsAndTheirCommentsGoThroughTheAdapter)
{
    using Orvalin::Testing::StandInAdapter;
    // The jobs' replies in turn, each naming its action: create, comment, drop.
    const auto task = [](int action) {
        // The object id must be the key of the view below, 840. The one message in the reply is
        // what later appears in the buffer as "t1: [I] done".
        return R"({"actionType":)" + std::to_string(action) +
               R"(,"objectId":840,"runId":5,"sequenceId":0,"taskId":0,)"
               R"("taskStatus":"Completed","messages":[{"messageTimestamp":"t1",)"
               R"("messageText":"done","messageStatus":"I"}]})";
    };
    // The three POST replies share one path and are used up in turn, so the test has to run its
    // jobs in this order: create, comment, drop. The GET replies are told apart by their paths.
    ServiceScript script;
    script.On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(2))
        .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(22))
        .On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task(1))
        .On("GET", "/hgx/rest/v1/object/840/ddl/CREATE", 200, "OK", "application/json",
            R"(["CREATE VIEW sales.v_hive AS SELECT 1"])")
        .On("GET", "/hgx/rest/v1/object/840/ddl/DROP", 200, "OK", "application/json", R"(["DROP VIEW sales.v_hive"])")
        .On("GET", "/hgx/rest/v1/object/840/ddl/COMMENT", 200, "OK", "application/json",
            R"x(["ALTER VIEW sales.v_hive SET TBLPROPERTIES ('comment' = 'Hive view')"])x");
    StandInAdapter adapter(script, StandInAdapter::Secret{7, "secret"});
    // Has to hold the same key and text as the adapter was given above, as both sides use them.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (0, 'Z', 7, 'secret')");
    // The port is known only once the adapter is running, so this row can only be written after
    // it.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (750, 'B', "
        L"'CP_HGX_Host[VQH]127.0.0.1[VQH]CP_HGX_Port[VQH]" +
        std::to_wstring(adapter.Port()) + L"[VQH]')");
    RecordedSql sql;
    // The ODBC side only has to answer whether the view exists; the DDL goes through the adapter.
    sql.When(L"SHOW TABLES IN sales 'v_hive'").Column(L"tab_name", "varchar").Row({L"v_hive"});
    AddConnections({Connection(750, 8, sql.Dsn())});
    structVqlObject v = View(840, 750, 8, L"v_hive", L"", L"sales");
    // The View helper gives every type but Oracle a semicolon, which is not wanted here.
    v.terminator.clear();
    structVqlViewInfo info;
    info.canReplace = 1;

    // Without execution the statement is fetched from the adapter by a GET and put into the
    // buffer.
    EXPECT_TRUE(operations->CreateView(v, info, false, false, false)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"CREATE VIEW sales.v_hive AS SELECT 1" + kViewEos);
    operations->messageBuffer.clear();
    // With execution a job is posted instead, and the buffer receives the job's message rather
    // than the statement.
    EXPECT_TRUE(operations->CreateView(v, info, true, false, false)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"t1: [I] done" + kViewEos);
    EXPECT_EQ(v.existsInTarget, 1);

    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->ApplyComments(v, false));
    EXPECT_EQ(operations->messageBuffer,
              L"ALTER VIEW sales.v_hive SET TBLPROPERTIES ('comment' = 'Hive view')" + kViewEos);
    // Uses up the second POST reply. Without this call the drop below would be answered with the
    // comment job's reply.
    EXPECT_TRUE(operations->ApplyComments(v, true));
    EXPECT_FALSE(operations->ApplyComment(v, L"", L"Hive view", false)) << "one comment alone is no Hive statement";

    operations->messageBuffer.clear();
    // View 840 has no replicas, so this succeeds and leaves neither text in the buffer nor a
    // request at the adapter.
    EXPECT_TRUE(operations->DropViewReplications(v, true));
    EXPECT_TRUE(operations->DropView(v, false)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"DROP VIEW sales.v_hive" + kViewEos);
    EXPECT_TRUE(operations->DropView(v, true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(v.existsInTarget, 0);

    std::vector<std::string> requests;
    // The part from the question mark on is cut off, so only method and path are compared. A
    // target without one is kept whole, as substr then runs to the end.
    for (const auto& request : adapter.Requests())
        requests.push_back(request.method + " " + request.target.substr(0, request.target.find('?')));
    // Each composing call shows up as a GET and each executing one as a POST. The refused single
    // comment and the call for replicas left no request.
    EXPECT_EQ(requests, (std::vector<std::string>{"GET /hgx/rest/v1/object/840/ddl/CREATE", "POST /hgx/rest/v1/task",
                                                  "GET /hgx/rest/v1/object/840/ddl/COMMENT", "POST /hgx/rest/v1/task",
                                                  "GET /hgx/rest/v1/object/840/ddl/DROP", "POST /hgx/rest/v1/task"}));
    // One existence query served the whole test, though the view was created and dropped in it.
    EXPECT_EQ(TargetStatements(sql), Statements{L"SHOW TABLES IN sales 'v_hive'"}) << "nothing else over ODBC";
}

}  // namespace
}  // namespace Orvalin::TargetAccess
