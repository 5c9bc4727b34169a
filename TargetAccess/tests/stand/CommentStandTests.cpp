// Comments, sequences and moves between schemas: made for real on a
// PostgreSQL target as ParAccel; every comment, sequence and move form per
// target type, the refusals, SQL Server's second deployment of a comment and
// Oracle's existing sequence on recorded targets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/SqlText.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// The message buffer ends a statement it holds with this mark. Expected buffers are therefore
// written as statement plus mark, repeated, so a mark left out or written twice fails the
// comparison as surely as a wrong statement does.
const CString kCommentEos = L"{VQ_EOS}";

// An object is described in two places that must agree. The record from Table gives the names and
// the connection, and the repository rows give the descriptions, which ApplyComments looks up by
// the record's key and type. A test that changes objKey or objType needs rows to match, as the
// view with key 800 shows.
class TargetComments : public Testing::TargetStand {
protected:
    // The `$` is replaced wherever it stands, in the values as well as before the table names, so
    // the seeded texts must not contain one.
    static void Put(const std::wstring& sql) { Repository().Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // Fact table 500, orders, in the schema of the database on the
    // connection.
    static structVqlObject Table(int connectionKey, int type, const CString& schema = L"sales",
                                 const CString& database = L"db")
    {
        structVqlObject table;
        // AddCommentedTable stores its rows under this same key and type. With another key here
        // ApplyComments would not find the descriptions.
        table.objKey = 500;
        table.objType = 5;
        table.typeName = L"Fact Table";
        table.connectionKey = connectionKey;
        table.dbType = type;
        table.name = L"orders";
        table.schema = schema;
        table.database = database;
        // An empty part is left out together with its dot. Schema sales and database db give
        // sales.orders and db.sales.orders, while with both empty the three names are simply
        // orders.
        table.schemaQualifiedName = schema.empty() ? table.name : schema + L"." + table.name;
        table.qualifiedName =
            database.empty() ? table.schemaQualifiedName : database + L"." + table.schemaQualifiedName;
        // This name has no database in it. The comment and move statements expected below are
        // written with it, sales.orders, while the refusals of a move quote the longer
        // db.sales.orders.
        table.secondQualifiedName = table.schemaQualifiedName;
        // Oracle (5) and Hive (8) get no semicolon. The blank before it belongs to the comment
        // statement itself, which is why the Oracle texts expected below end in a blank.
        table.terminator = type == 5 || type == 8 ? L"" : L";";
        table.sequenceName = L"orders_seq";
        // Unlike the names above, this one always carries the schema and its dot, so a test that
        // makes a sequence has to pass a schema.
        table.qualifiedSequenceName = schema + L".orders_seq";
        return table;
    }

    // Fact table 500 in the repository: its description and its columns'
    // source strategies (empty: NULL).
    static void AddCommentedTable(const std::wstring& description,
                                  const std::vector<std::pair<std::wstring, std::wstring>>& columns)
    {
        Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (500, 'orders', 5)");
        // The description goes through QuoteSqlString, so texts with quotes such as Customers'
        // orders reach the repository unchanged and any escaping seen later is that of the comment
        // statement.
        Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_table_name, ft_description) VALUES (500, 'orders', " +
            QuoteSqlString(description) + L")");
        // Keys count from 5000 and positions from 1, so the second column is 5001 at position 2.
        // The position decides the order of the column comments. Column names are put between
        // quotes as they are and must not hold a quote themselves.
        for (std::size_t i = 0; i < columns.size(); ++i)
            Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_order, fc_src_strategy) VALUES "
                L"(500, " +
                std::to_wstring(5000 + i) + L", '" + columns[i].first + L"', " + std::to_wstring(i + 1) + L", " +
                (columns[i].second.empty() ? L"NULL" : QuoteSqlString(columns[i].second)) + L")");
    }
};

// Nothing is executed here: ApplyComment is called with its last argument false and leaves its
// statement in the message buffer, so target types without a data source on the stand can be
// covered too.
TEST_F(TargetComments, CommentStatementsPerTargetType)
{
    struct Case {
        const char* what;
        int type;
        int objectType;
        CString schema;
        // Empty for a comment on the object itself, otherwise the column that is commented.
        CString column;
        // The statement without its end mark. Empty means that nothing is generated and the call
        // still succeeds, which differs from the refusal of custom targets further down.
        CString expected;
    };
    // SQL Server strips the brackets before it doubles the quotes: [d'w] becomes d'w and then
    // d''w. An empty schema becomes dbo there. For a view, Teradata, Netezza, Greenplum and
    // ParAccel say VIEW, but Oracle and DB2 say TABLE. Once a column is named the kind of object
    // no longer matters, except on SQL Server, which still states table or view before the column.
    // Types 10 and 1 are objects that take no comment.
    const std::vector<Case> cases = {
        {"SQL Server table", 2, 5, L"dw", L"",
         L"EXECUTE sp_addextendedproperty N'Comment', N'It''s' , N'schema' , N'dw', N'table' ,'orders';"},
        {"SQL Server view column, the names' quotes doubled", 2, 18, L"[d'w]", L"[o'id]",
         L"EXECUTE sp_addextendedproperty N'Comment', N'It''s' , N'schema' , N'd''w', N'view' ,'orders', N'column', "
         L"N'o''id';"},
        {"SQL Server without a schema", 2, 12, L"", L"",
         L"EXECUTE sp_addextendedproperty N'Comment', N'It''s' , N'schema' , N'dbo', N'view' ,'orders';"},
        {"Teradata view", 4, 18, L"dw", L"", L"COMMENT ON VIEW dw.orders IS 'It''s' ;"},
        {"Netezza dimension view", 6, 12, L"dw", L"", L"COMMENT ON VIEW dw.orders IS 'It''s' ;"},
        {"Greenplum view", 7, 18, L"dw", L"", L"COMMENT ON VIEW dw.orders IS 'It''s' ;"},
        {"ParAccel view", 10, 18, L"dw", L"", L"COMMENT ON VIEW dw.orders IS 'It''s' ;"},
        {"Oracle view", 5, 18, L"dw", L"", L"COMMENT ON TABLE dw.orders IS 'It''s' "},
        {"DB2 view", 3, 18, L"dw", L"", L"COMMENT ON TABLE dw.orders IS 'It''s' ;"},
        {"Teradata table", 4, 5, L"dw", L"", L"COMMENT ON TABLE dw.orders IS 'It''s' ;"},
        {"Oracle column", 5, 6, L"dw", L"id", L"COMMENT ON COLUMN dw.orders.id IS 'It''s' "},
        {"ParAccel column of a view", 10, 18, L"dw", L"id", L"COMMENT ON COLUMN dw.orders.id IS 'It''s' ;"},
        {"PDW", 11, 5, L"dw", L"", L""},
        {"Tabular", 12, 5, L"dw", L"", L""},
        {"an index", 2, 10, L"dw", L"", L""},
        {"a procedure", 2, 1, L"dw", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No connection 699 is added in this test, which works because the statements are only
        // generated.
        structVqlObject object = Table(699, c.type, c.schema, L"");
        object.objType = c.objectType;
        // The buffer collects over calls. Without this the text of the case before would stand in
        // front of the expected one.
        operations->messageBuffer.clear();
        EXPECT_TRUE(operations->ApplyComment(object, c.column, L"It's", false))
            << Utf16ToUtf8(operations->GetLastError());
        EXPECT_EQ(operations->messageBuffer, c.expected.empty() ? CString() : c.expected + kCommentEos);
    }

    // Custom targets are refused; objects that take no comments are left
    // alone by both operations.
    structVqlObject custom = Table(699, 13);
    // A custom target returns false with a message, where PDW and Tabular above return true with
    // an empty buffer. Callers can tell "not possible here" from "nothing to do".
    EXPECT_FALSE(operations->ApplyComment(custom, L"", L"It's", false));
    EXPECT_EQ(operations->GetLastError(),
              L"Comments are not supported for custom databases (" + TargetTypeDisplayName(13) + L")");
    structVqlObject index = Table(699, 2);
    index.objType = 10;
    // Both results are preset to the opposite of what is expected, so the checks prove that
    // ApplyComments writes them even when it leaves the object alone.
    bool commented = true;
    int count = 5;
    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->ApplyComments(index, true, &commented, &count));
    EXPECT_FALSE(commented);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(operations->messageBuffer, L"");
}

// SQL Server keeps the comment as an extended property, and adding one that exists is an error.
// The add is tried first and the update follows on that error, so no query is needed beforehand to
// learn whether the property is there.
TEST_F(TargetComments, ASecondDeploymentOnSqlServerUpdatesTheProperty)
{
    RecordedSql sql;
    // The rule answers statements that contain this procedure name. The update calls
    // sp_updateextendedproperty, which does not contain it, and so gets through.
    sql.When(L"sp_addextendedproperty")
        .Error("42000", L"Property cannot be added. Property 'Comment' already exists for 'dw.orders'.", 15233);
    AddConnections({Connection(300, 2, sql.Dsn())});
    structVqlObject table = Table(300, 2, L"dw");
    const CString added =
        L"EXECUTE sp_addextendedproperty N'Comment', N'Orders' , N'schema' , N'dw', N'table' "
        L",'orders';";
    // Derived from the first statement to state the rule that the two differ in the procedure's
    // name and in nothing else.
    const CString updated = ReplaceAll(added, L"sp_addextendedproperty", L"sp_updateextendedproperty");
    EXPECT_TRUE(operations->ApplyComment(table, L"", L"Orders", true));
    // The buffer holds both statements in the order they were sent, the failed one included.
    EXPECT_EQ(operations->messageBuffer, added + kCommentEos + updated + kCommentEos);
    EXPECT_EQ(TargetStatements(sql), (Statements{added, updated}));
    // A failure that the update makes good is not shown to the user.
    EXPECT_TRUE(view->Of(L"sql: ").empty());

    // Any other failure: the statement is shown, and nothing else.
    RecordedSql refusing(RecordedRdbms::Teradata);
    refusing.When(L"COMMENT ON").Error("42000", L"no access", 3523);
    AddConnections({Connection(301, 4, refusing.Dsn())});
    operations->messageBuffer.clear();
    EXPECT_FALSE(operations->ApplyComment(Table(301, 4), L"id", L"Key", true));
    // Teradata has no second statement to fall back on, so the error ends the call and the
    // statement that failed is shown.
    EXPECT_EQ(view->Of(L"sql: "), Statements{L"COMMENT ON COLUMN sales.orders.id IS 'Key' ;"});
    // The last error stays empty: a caller learns of the failure from the false result, not from
    // GetLastError.
    EXPECT_EQ(operations->GetLastError(), L"");
    EXPECT_TRUE(view->Of(L"error: ").empty());
    // The failing path has to hand its connection back as well. A slot still marked in use here
    // would be lost to later statements.
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

// ApplyComments returns true although a column failed. What was really commented has to be read
// from its two results, one for the object and one for the columns.
TEST_F(TargetComments, AFailedCommentDoesNotStopTheOthers)
{
    // One column for each outcome: id and note are commented, amount has no text, bad is refused.
    // The refused one stands before note, so the last statement proves that the loop went on.
    AddCommentedTable(L"Orders", {{L"id", L"The key"}, {L"amount", L""}, {L"bad", L"Refused"}, {L"note", L"Noted"}});
    RecordedSql sql(RecordedRdbms::Teradata);
    // The text orders.bad occurs in the statement for that column alone, so the others succeed.
    sql.When(L"orders.bad").Error("42000", L"no such column", 5628);
    AddConnections({Connection(310, 4, sql.Dsn())});
    bool commented = false;
    int count = 0;
    EXPECT_TRUE(operations->ApplyComments(Table(310, 4), true, &commented, &count));
    EXPECT_TRUE(commented);
    // The table's own comment is reported by the flag and not counted: four columns less one
    // without text and one refused make 2.
    EXPECT_EQ(count, 2) << "the empty text is skipped, the failure not counted";
    // The table comes first, then the columns by position. The refused statement is in the list
    // because it did reach the target.
    EXPECT_EQ(TargetStatements(sql), (Statements{L"COMMENT ON TABLE sales.orders IS 'Orders' ;",
                                                 L"COMMENT ON COLUMN sales.orders.id IS 'The "
                                                 L"key' ;",
                                                 L"COMMENT ON COLUMN sales.orders.bad IS 'Refused' ;",
                                                 L"COMMENT ON COLUMN sales.orders.note IS 'Noted' ;"}));
}

// ORA-00955 says that the name is taken, not by what. CreateSequence asks the catalog after that
// error and treats the sequence as existing if the count is not zero. Three data sources give the
// three outcomes: a sequence is there, another object has the name, and a different error.
TEST_F(TargetComments, SequencesAndAnOracleSequenceThatExists)
{
    RecordedSql oracle(RecordedRdbms::Oracle);
    oracle.When(L"CREATE SEQUENCE").Error("42000", L"ORA-00955: name is already used by an existing object", 955);
    RecordedSql refusing(RecordedRdbms::Oracle);
    refusing.When(L"CREATE SEQUENCE").Error("42000", L"ORA-01031: insufficient privileges", 1031);
    // The name is a table's: the catalog has no sequence of it.
    RecordedSql tableNamed(RecordedRdbms::Oracle);
    tableNamed.When(L"CREATE SEQUENCE").Error("42000", L"ORA-00955: name is already used by an existing object", 955);
    // A count of 0 after "name is already used" means that the name belongs to something else, so
    // the creation has failed.
    tableNamed.When(L"all_sequences").Column(L"count", "integer").Row({L"0"});
    AddConnections(
        {Connection(320, 5, oracle.Dsn()), Connection(321, 5, refusing.Dsn()), Connection(322, 5, tableNamed.Dsn())});

    // With execution off the statement is generated without the catalog being asked, which is why
    // the rule for all_sequences can wait until the next call.
    EXPECT_TRUE(operations->CreateSequence(Table(320, 5), false));
    EXPECT_EQ(operations->messageBuffer, L"CREATE SEQUENCE sales.orders_seq" + kCommentEos);
    EXPECT_TRUE(TargetStatements(oracle).empty());

    oracle.When(L"all_sequences").Column(L"count", "integer").Row({L"1"});
    bool found = false;
    EXPECT_TRUE(operations->CreateSequence(Table(320, 5), true, &found));
    EXPECT_TRUE(found);
    // The call succeeded, yet GetLastError holds this text, and the view receives it as
    // information. A filled last error is therefore no sign of failure for sequences.
    EXPECT_EQ(operations->GetLastError(), L"Sequence orders_seq already exists\n");
    EXPECT_EQ(view->Of(L"information: "), Statements{L"Sequence orders_seq already exists\n"});
    // The catalog is asked in upper case, 'ORDERS_SEQ' and 'SALES', since Oracle stores unquoted
    // names that way. Asked as written, the sequence would not be found.
    EXPECT_EQ(
        TargetStatements(oracle),
        (Statements{
            L"CREATE SEQUENCE sales.orders_seq",
            L"SELECT COUNT(1) FROM all_sequences WHERE sequence_name = 'ORDERS_SEQ' AND sequence_owner = 'SALES'"}));

    // The variable still holds true from connection 320, so the check after this call shows that a
    // failure resets it.
    EXPECT_FALSE(operations->CreateSequence(Table(322, 5), true, &found));
    EXPECT_FALSE(found);
    // A find from the end that may start at position 0 only is a test for the beginning of the
    // text: 0 means that the message starts with it.
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to Create sequence has failed!\nORA-00955", 0), 0u)
        << Utf16ToUtf8(operations->GetLastError());

    EXPECT_FALSE(operations->CreateSequence(Table(321, 5), true));
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to Create sequence has failed!\n", 0), 0u);
    EXPECT_NE(operations->GetLastError().find(L"ORA-01031"), std::wstring::npos)
        << Utf16ToUtf8(operations->GetLastError());
    // The statement is shown for connections 322 and 321. Connection 320 failed with the same
    // error as 322 but found its sequence, so it shows none.
    EXPECT_EQ(view->Of(L"sql: "),
              (Statements{L"CREATE SEQUENCE sales.orders_seq", L"CREATE SEQUENCE sales.orders_seq"}));
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

// MoveTable compares target type, connection and database of the two records before it writes a
// statement. What it will not do is told in the refusal text, while an error of the target goes to
// GetLastError.
TEST_F(TargetComments, MovesAndTheirRefusalsPerTargetType)
{
    RecordedSql sql;
    Stand::TargetConnection own = Connection(330, 2, sql.Dsn());
    // This is the database that an empty database name in a record can be resolved to. The case
    // with two empty names needs both sides to resolve alike.
    own.database = L"salesdb";
    // A second key for the same data source, so that a move can cross connections while the
    // database names stay equal.
    AddConnections({own, Connection(331, 2, sql.Dsn())});
    struct Case {
        const char* what;
        int type;
        int movedType;
        CString database;
        CString movedDatabase;
        int movedConnection;
        CString expected;  // the statement, or the refusal
        bool refused;
    };
    const CString custom = TargetTypeDisplayName(13);
    // Wording and form depend on the type. SQL Server and PDW transfer into the new schema,
    // Greenplum sets the schema of the table, and Hive renames to the new database and table name
    // without the schema: hdb.sales.orders becomes hdb2.orders. Crossing connections is refused
    // even with equal names, which gives the odd looking 'db' and 'db'. Teradata's refusal names
    // the new database where the others name the new schema.
    const std::vector<Case> cases = {
        {"across target types", 2, 5, L"db", L"db", 330, L"Moving from SQL Server to Oracle.", true},
        {"SQL Server", 2, 2, L"db", L"db", 330, L"ALTER SCHEMA repl TRANSFER sales.orders;", false},
        {"SQL Server, the connection's database with itself", 2, 2, L"", L"", 330,
         L"ALTER SCHEMA repl TRANSFER sales.orders;", false},
        {"SQL Server across databases", 2, 2, L"db", L"other", 330, L"Cannot move between database 'db' and 'other'.",
         true},
        {"Greenplum", 7, 7, L"db", L"db", 330, L"ALTER TABLE sales.orders SET SCHEMA repl;", false},
        {"ParAccel across databases", 10, 10, L"db", L"other", 330, L"Can not move between database 'db' and 'other'.",
         true},
        {"PDW", 11, 11, L"db", L"db", 330, L"ALTER SCHEMA repl TRANSFER sales.orders;", false},
        {"PDW across connections", 11, 11, L"db", L"db", 331, L"Can not move between database 'db' and 'db'.", true},
        {"Hive renames into the new database", 8, 8, L"hdb", L"hdb2", 330,
         L"ALTER TABLE hdb.sales.orders RENAME TO hdb2.orders", false},
        {"Oracle", 5, 5, L"db", L"db", 330, L"Oracle does not support move of db.sales.orders to repl", true},
        {"DB2", 3, 3, L"db", L"db", 330, L"DB2 does not support move of db.sales.orders to repl", true},
        {"Teradata", 4, 4, L"db", L"db", 330, L"Teradata does not support move of db.sales.orders to db", true},
        {"Netezza", 6, 6, L"db", L"db", 330, L"Netezza does not support move of db.sales.orders to repl", true},
        {"Custom", 13, 13, L"db", L"db", 330,
         L"Moving from schema to schema is not supported for custom databases -- from db.sales.orders to repl (" +
             custom + L")",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const structVqlObject current = Table(330, c.type, L"sales", c.database);
        structVqlObject moved = Table(c.movedConnection, c.movedType, L"repl", c.movedDatabase);
        CString refusal;
        operations->messageBuffer.clear();
        EXPECT_EQ(operations->MoveTable(current, moved, false, refusal), !c.refused);
        // A refused move is judged by its refusal text and an accepted one by the buffer. The
        // check below adds that a refusal leaves no statement behind.
        EXPECT_EQ(c.refused ? refusal : operations->messageBuffer, c.refused ? c.expected : c.expected + kCommentEos);
        if (c.refused) {
            EXPECT_EQ(operations->messageBuffer, L"");
        }
    }
    // Fifteen cases ran without a move being executed. The one statement the data source may have
    // seen is the question for its own database.
    EXPECT_TRUE(sql.Statements().empty() || TargetStatements(sql) == Statements{L"SELECT DB_NAME()"});

    // The target refuses the move.
    RecordedSql refusing;
    refusing.When(L"ALTER SCHEMA").Error("42000", L"Cannot find the schema 'repl'", 15151);
    AddConnections({Connection(332, 2, refusing.Dsn())});
    CString refusal;
    EXPECT_FALSE(operations->MoveTable(Table(332, 2), Table(332, 2, L"repl"), true, refusal));
    // The refusal stays empty because the move was allowed and it was the target that failed. A
    // caller has to look at both texts.
    EXPECT_EQ(refusal, L"");
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to alter db/schema has failed!\n ", 0), 0u)
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(view->Of(L"sql: "), Statements{L"ALTER SCHEMA repl TRANSFER sales.orders;"});
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

// The recorded tests compare texts. This one lets a real server run them and reads the results
// back from its catalog, going through comments, a sequence and a move on the same table.
TEST_F(TargetComments, CommentsASequenceAndAMoveOnAPostgresTarget)
{
    Stand::PostgresTarget target;
    AddConnections({Connection(600, 10, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    // A connection apart from the pool, which sees what the operations have really committed.
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE SCHEMA repl");
    direct.Execute(L"CREATE TABLE sales.orders (id integer, amount integer)");
    direct.Execute(L"CREATE VIEW sales.v_orders AS SELECT id FROM sales.orders");
    AddCommentedTable(L"Customers' orders", {{L"id", L"The order's key"}, {L"amount", L""}});
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (800, 'v_orders', 18)");
    Put(L"INSERT INTO $vq_view_tab (vt_obj_key, vt_table_name, vt_description) VALUES (800, 'v_orders', 'Orders by "
        L"id')");
    Put(L"INSERT INTO $vq_view_col (vc_obj_key, vc_col_key, vc_col_name, vc_order, vc_src_strategy) VALUES (800, "
        L"8000, 'id', 1, 'Its key')");

    // The database is left empty, so the names are those that the server knows: sales.orders.
    structVqlObject table = Table(600, 10, L"sales", L"");
    bool commented = false;
    int count = 0;
    ASSERT_TRUE(operations->ApplyComments(table, true, &commented, &count)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_TRUE(commented);
    EXPECT_EQ(count, 1);
    // The record starts as the one for orders and keeps its longer qualified names. The statements
    // expected for the view show that secondQualifiedName is the name used.
    structVqlObject viewRecord = Table(600, 10, L"sales", L"");
    viewRecord.objKey = 800;
    viewRecord.objType = 18;
    viewRecord.name = L"v_orders";
    viewRecord.secondQualifiedName = L"sales.v_orders";
    ASSERT_TRUE(operations->ApplyComments(viewRecord, true, &commented, &count))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_TRUE(commented);
    // The count belongs to a single call. It is 1 again and not 2 after the table's column.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(operations->messageBuffer, L"COMMENT ON TABLE sales.orders IS 'Customers'' orders' ;" + kCommentEos +
                                             L"COMMENT ON COLUMN sales.orders.id IS 'The order''s key' ;" +
                                             kCommentEos + L"COMMENT ON VIEW sales.v_orders IS 'Orders by id' ;" +
                                             kCommentEos + L"COMMENT ON COLUMN sales.v_orders.id IS 'Its key' ;" +
                                             kCommentEos);
    // The results are joined with bars. The amount column has no comment, and without COALESCE its
    // null would turn the whole text into null.
    EXPECT_EQ(direct.Scalar(L"SELECT obj_description('sales.orders'::regclass, 'pg_class') || '|' || "
                            L"col_description('sales.orders'::regclass, 1) || '|' || "
                            L"COALESCE(col_description('sales.orders'::regclass, 2), '-') || '|' || "
                            L"obj_description('sales.v_orders'::regclass, 'pg_class') || '|' || "
                            L"col_description('sales.v_orders'::regclass, 1)"),
              L"Customers' orders|The order's key|-|Orders by id|Its key");

    operations->messageBuffer.clear();
    // Preset to true so that the false expected after a fresh creation has to come from the call.
    bool found = true;
    ASSERT_TRUE(operations->CreateSequence(table, true, &found)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_FALSE(found);
    EXPECT_EQ(direct.Scalar(L"SELECT nextval('sales.orders_seq')"), L"1");
    // The sequence that is there is the table's, and keeps its values.
    EXPECT_TRUE(operations->CreateSequence(table, true, &found)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_TRUE(found);
    EXPECT_EQ(operations->GetLastError(), L"Sequence orders_seq already exists\n");
    // The first nextval above took 1. A sequence that had been dropped and made again would give 1
    // once more, so 2 shows that it was left alone.
    EXPECT_EQ(direct.Scalar(L"SELECT nextval('sales.orders_seq')"), L"2");
    ASSERT_TRUE(operations->DropSequence(table, true, &found)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_TRUE(found);
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM information_schema.sequences"), L"0");
    // Dropping is repeatable: a sequence that is missing counts as success, with found set to
    // false.
    EXPECT_TRUE(operations->DropSequence(table, true, &found)) << "none there to drop";
    EXPECT_FALSE(found);
    // A table that holds the name leaves the key without a sequence.
    direct.Execute(L"CREATE TABLE sales.orders_seq (id integer)");
    // PostgreSQL keeps tables and sequences in one set of names per schema, so this table blocks
    // the sequence. As on Oracle above, that is a failure and not "already exists".
    EXPECT_FALSE(operations->CreateSequence(table, true, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to Create sequence has failed!\n", 0), 0u);
    EXPECT_TRUE(operations->DropSequence(table, true, &found)) << "the table is no sequence to drop";
    EXPECT_FALSE(found);
    direct.Execute(L"DROP TABLE sales.orders_seq");

    operations->messageBuffer.clear();
    CString refusal;
    // Comes last because the steps above rely on the table being in sales.
    ASSERT_TRUE(operations->MoveTable(table, Table(600, 10, L"repl", L""), true, refusal))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer, L"ALTER TABLE sales.orders SET SCHEMA repl;" + kCommentEos);
    EXPECT_EQ(direct.Scalar(L"SELECT table_schema FROM information_schema.tables WHERE table_name = 'orders'"),
              L"repl");
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

// The PostgreSQL family takes a backslash in a literal as an escape while
// standard_conforming_strings is off: a comment with quotes and backslashes,
// and a name with a backslash asked of the catalogue, come back exactly
// with it off and on, as ParAccel and as Greenplum, and the comment that
// would end its literal early adds no statement.
TEST_F(TargetComments, ALiteralIsTheTextItHoldsWhateverStandardConformingStrings)
{
    Stand::PostgresTarget target;
    // Two connections to one database, once as ParAccel (10) and once as Greenplum (7), so both
    // types are tested against the same server settings.
    AddConnections({Connection(600, 10, target.Dsn()), Connection(607, 7, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE TABLE sales.orders (id integer, amount integer)");
    direct.Execute(L"CREATE TABLE sales.\"a\\b\" (i integer)");
    // The table that the description below names in its text. It is counted at the end to show
    // that the text stayed text.
    direct.Execute(L"CREATE TABLE public.v (i integer)");
    // In characters this is x\'; DROP and so on. If only the quote were doubled, the literal would
    // read x\'' and, with the setting off, \' would be a quote inside it and the next quote its
    // end. The rest would then run as a statement.
    const std::wstring description = L"x\\'; DROP TABLE public.v; --";
    // Two backslashes, then a quoted letter, then a backslash before n. Read with escapes, the
    // pair would shrink to one and the last two characters would become a line break.
    const std::wstring idComment = L"a\\\\b 'q' \\n";
    // A backslash at the very end would take the closing quote with it when the setting is off,
    // leaving the literal open.
    const std::wstring amountComment = L"ends\\";
    AddCommentedTable(description, {{L"id", idComment}, {L"amount", amountComment}});

    for (const wchar_t* setting : {L"off", L"on"})
        for (const auto& [connection, type] : {std::pair{600, 10}, std::pair{607, 7}}) {
            SCOPED_TRACE(Utf16ToUtf8(setting) + " " + std::to_string(type));
            // A setting of the database applies to sessions that start later, so the connections
            // made before this line keep the old value.
            direct.Execute(L"ALTER DATABASE " + target.Database() + L" SET standard_conforming_strings = " + setting);
            // Takes away the table comment of the round before. Otherwise obj_description could
            // return the right text although this round had written nothing.
            direct.Execute(L"COMMENT ON TABLE sales.orders IS NULL");
            // A connection of its own, made with the setting.
            operations = std::make_unique<TargetOperations>(view.get());
            // Both directions have to be linked again, because the new operations object and the
            // meta object know each other by plain pointers.
            operations->metaCom = meta.get();
            meta->targetOperations = operations.get();
            // Asked on a new connection, since the direct one was opened before the setting was
            // changed.
            EXPECT_EQ(Stand::OdbcConnection(target.Dsn(), stand.user, stand.password)
                          .Scalar(L"SHOW standard_conforming_strings"),
                      setting);

            structVqlObject table = Table(connection, type, L"sales", L"");
            bool commented = false;
            int count = 0;
            ASSERT_TRUE(operations->ApplyComments(table, true, &commented, &count))
                << Utf16ToUtf8(operations->GetLastError());
            EXPECT_EQ(count, 2);
            EXPECT_EQ(direct.Scalar(L"SELECT obj_description('sales.orders'::regclass, 'pg_class')"), description);
            EXPECT_EQ(direct.Scalar(L"SELECT col_description('sales.orders'::regclass, 1)"), idComment);
            EXPECT_EQ(direct.Scalar(L"SELECT col_description('sales.orders'::regclass, 2)"), amountComment);

            structVqlObject odd = Table(connection, type, L"sales", L"");
            // The name is quoted as an identifier, as it must be in a statement. The catalog holds
            // it without the quotes, so the lookup has to remove them and keep the backslash.
            odd.name = L"\"a\\b\"";
            odd.schemaQualifiedName = odd.qualifiedName = odd.secondQualifiedName = L"sales.\"a\\b\"";
            ASSERT_TRUE(operations->TableExists(odd)) << Utf16ToUtf8(operations->GetLastError());
            // TableExists returns whether the question could be asked. The answer itself is in
            // this field, so both need checking.
            EXPECT_EQ(odd.existsInTarget, 1);
        }
    // After four rounds of the description, the table it speaks of is still there.
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public' AND tablename = 'v'"), L"1");
}

}  // namespace
}  // namespace Orvalin::TargetAccess
