// Table statistics: the statements of a table's statistics attribute run
// for real on a PostgreSQL target, their failures and the statistics drops
// of Teradata on recorded targets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/SqlText.h"
#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// The tests plant a statistics text in the repository and hand a table record to the shared
// operations object. Both sides use object key 500, and that common key is how a record is tied to
// its text.
class TargetStatistics : public Testing::TargetStand {
protected:
    // Puts the prefix of the repository's schema in place of each dollar sign, so the SQL passed
    // in can hold none of its own.
    static void Put(const std::wstring& sql) { Repository().Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // Put would also replace the dollar signs of $OBJECT$ and spoil the token before the tested
    // code sees it.
    static void AddStatisticsText(const std::wstring& text)
    {
        // Not through Put: the text has tokens of its own.
        Repository().Execute(L"INSERT INTO " + MetaSchemaPrefix() +
                             L"vq_table_attributes (ta_obj_key, ta_type, ta_text_12) VALUES (500, 'S', " +
                             QuoteSqlString(text) + L")");
    }

    // The connection key must be one given to AddConnections. With database "sales" and name
    // "orders" the three qualified names are all sales.orders, the text that $OBJECT$ turns into;
    // without a database they are the bare name.
    static structVqlObject Table(int connectionKey, int type, const CString& database, const CString& name)
    {
        structVqlObject table;
        table.objKey = 500;
        table.objType = 5;
        // Error messages start with this type name, as in "Fact Table db.orders does not exist."
        table.typeName = L"Fact Table";
        table.connectionKey = connectionKey;
        table.dbType = type;
        table.name = name;
        table.database = database;
        table.qualifiedName = database.empty() ? name : database + L"." + name;
        table.secondQualifiedName = table.qualifiedName;
        table.schemaQualifiedName = table.qualifiedName;
        table.terminator = L";";
        return table;
    }
};

TEST_F(TargetStatistics, TheStatementsOfTheAttributeRunOnAPostgresTarget)
{
    Stand::PostgresTarget target;
    AddConnections({Connection(600, 10, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    // A connection of the test's own, so that setup and the final check do not go through the
    // operations under test.
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE TABLE sales.orders (id integer)");
    // PostgreSQL does not update reltuples on insert, so reading 3 there at the end shows that
    // ANALYZE really ran.
    direct.Execute(L"INSERT INTO sales.orders VALUES (1), (2), (3)");
    // The line comment and the blanks at both ends must not reach the target, and the token must
    // become the qualified name.
    AddStatisticsText(L"  -- refreshed after each load\r\nANALYZE $OBJECT$;\r\nANALYZE sales.orders (id);  ");

    structVqlObject table = Table(600, 10, L"sales", L"orders");
    // Starts with old content to show that the call replaces the log instead of adding to it.
    CString log = L"old";
    ASSERT_TRUE(operations->CollectStatistics(table, true, log)) << Utf16ToUtf8(operations->GetLastError());
    // The text is cut at its semicolons, so the line break after the first one stays at the head
    // of the second statement. That is the blank line here and the \r\n after the first {VQ_EOS}
    // below.
    EXPECT_EQ(log,
              L"ANALYZE sales.orders; executed successfully.\r\n\r\nANALYZE sales.orders (id); executed "
              L"successfully.\r\n");
    EXPECT_EQ(operations->messageBuffer, L"ANALYZE sales.orders;{VQ_EOS}\r\nANALYZE sales.orders (id);{VQ_EOS}")
        << "the empty part after the last \";\" is skipped";
    EXPECT_EQ(direct.Scalar(L"SELECT reltuples::integer FROM pg_class WHERE relname = 'orders'"), L"3");
}

TEST_F(TargetStatistics, FailuresAreLoggedPerStatementAndTheRestRuns)
{
    RecordedSql sql(RecordedRdbms::Teradata);
    // Answers the existence check that comes before the statements: 1 means the table is there, 0
    // that it is absent.
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    // Refuses the second of three statements, so the test can see that the third is still sent
    // while the call as a whole returns false.
    sql.When(L"COLUMN (b)").Error("42000", L"Column b not found", 5628);
    AddConnections({Connection(400, 4, sql.Dsn())});
    AddStatisticsText(
        L"COLLECT STATISTICS COLUMN (a) ON $OBJECT$;COLLECT STATISTICS COLUMN (b) ON "
        L"$OBJECT$;COLLECT STATISTICS COLUMN (c) ON $OBJECT$");
    structVqlObject table = Table(400, 4, L"db", L"orders");
    CString log;
    EXPECT_FALSE(operations->CollectStatistics(table, true, log));
    const CString a = L"COLLECT STATISTICS COLUMN (a) ON db.orders;";
    const CString b = L"COLLECT STATISTICS COLUMN (b) ON db.orders;";
    const CString c = L"COLLECT STATISTICS COLUMN (c) ON db.orders;";
    Statements sent = TargetStatements(sql);
    // The first statement sent is the existence check, so the comparison starts after it. The last
    // part of the text had no semicolon and is sent with one.
    EXPECT_EQ(Statements(sent.begin() + 1, sent.end()), (Statements{a, b, c}));
    // A result of 0 from rfind at position 0 means that the log starts with this text; the
    // driver's own message follows it.
    EXPECT_EQ(log.rfind(a + L" executed successfully.\r\n" + b + L" Failed Failure during Stats Collection ", 0), 0u)
        << Utf16ToUtf8(log);
    EXPECT_NE(log.find(L"Column b not found"), std::wstring::npos);
    // 25 is the length of " executed successfully." with its line break, so this compares exactly
    // the last entry.
    EXPECT_EQ(log.substr(log.size() - (c.size() + 25)), c + L" executed successfully.\r\n");
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);

    // Absent while executing; only composed otherwise.
    RecordedSql absent(RecordedRdbms::Teradata);
    absent.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    AddConnections({Connection(401, 4, absent.Dsn())});
    structVqlObject missing = Table(401, 4, L"db", L"orders");
    EXPECT_FALSE(operations->CollectStatistics(missing, true, log));
    EXPECT_EQ(log, L"Fact Table db.orders does not exist.");
    EXPECT_EQ(operations->GetLastError(), log);
    operations->messageBuffer.clear();
    // Without executing, the absence of the table does not matter: the call succeeds, empties the
    // log and leaves the statements in the message buffer.
    EXPECT_TRUE(operations->CollectStatistics(missing, false, log));
    EXPECT_EQ(log, L"");
    EXPECT_EQ(operations->messageBuffer, a + L"{VQ_EOS}" + b + L"{VQ_EOS}" + c + L"{VQ_EOS}");
    // The one statement is the existence check of the executing call; composing sent nothing.
    EXPECT_EQ(TargetStatements(absent).size(), 1u);

    // A table without statistics statements.
    Put(L"DELETE FROM $vq_table_attributes");
    operations->messageBuffer.clear();
    // Having nothing to run counts as success, and no earlier error text may remain.
    EXPECT_TRUE(operations->CollectStatistics(table, true, log));
    EXPECT_EQ(log, L"");
    EXPECT_EQ(operations->GetLastError(), L"");
    EXPECT_EQ(operations->messageBuffer, L"");
}

// A statistic is dropped when the wanted column is one of the names in its comma-separated list,
// compared without regard to case.
TEST_F(TargetStatistics, TeradataStatisticsOfAColumnAreDropped)
{
    // Asks whether the statistics view exists; the view is read after a positive answer.
    const CString probe =
        L"SELECT count(*) FROM dbc.TablesV WHERE UPPER(DatabaseName) = 'DBC' AND UPPER(TableName) = 'STATSV';";
    // The names as the catalog holds them, a delimited one without its
    // quotes.
    const CString read = L"SELECT ColumnName FROM dbc.StatsV WHERE DatabaseName = 'db' AND TableName = 'o''rders';";
    RecordedSql sql(RecordedRdbms::Teradata);
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    sql.When(L"dbc.TablesV").Column(L"n", "integer").Row({L"1"});
    // For column b, " a,b " matches once trimmed and "B" matches despite its case. "c,ab" holds b
    // just as part of a longer name, and the null and blank rows are passed over.
    sql.When(L"dbc.StatsV")
        .Column(L"ColumnName", "varchar")
        .Row({L" a,b "})
        .Row({L"B"})
        .Row({L"c,ab"})
        .Row({std::nullopt})
        .Row({L" "})
        .Row({L"c, b"});
    AddConnections({Connection(410, 4, sql.Dsn())});
    structVqlObject table = Table(410, 4, L"db", L"\"o'rders\"");

    // Not executing: the catalog is read all the same.
    EXPECT_TRUE(operations->DropStatistics(table, L"ALTER TABLE \"o'rders\" DROP b  ", false))
        << Utf16ToUtf8(operations->GetLastError());
    const CString dropAb = L"DROP STATS COLUMN(a,b) ON db.\"o'rders\";";
    const CString dropB = L"DROP STATS COLUMN(B) ON db.\"o'rders\";";
    EXPECT_EQ(operations->messageBuffer, dropAb + L"{VQ_EOS}" + dropB + L"{VQ_EOS}") << "\"c, b\" names \" b\", not b";
    Statements sent = TargetStatements(sql);
    // Unlike CollectStatistics, this checks the table's existence even when not executing, hence
    // the skipped first statement. The drops themselves are not sent.
    EXPECT_EQ(Statements(sent.begin() + 1, sent.end()), (Statements{probe, read}));

    sql.ClearLog();
    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->DropStatistics(table, L"B", true)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(TargetStatements(sql), (Statements{probe, read, dropAb, dropB})) << "the existence is known";
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
    EXPECT_TRUE(view->Of(L"error: ").empty());

    // No statistics on the column, no statistics view, a drop refused.
    EXPECT_FALSE(operations->DropStatistics(table, L"z", false));
    EXPECT_EQ(operations->GetLastError(), L"No Statistics on table to drop.");
    RecordedSql noView(RecordedRdbms::Teradata);
    noView.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    noView.When(L"dbc.TablesV").Column(L"n", "integer").Row({L"0"});
    // All reads succeed on this source and just the drop is refused, which gives a different
    // message from having no statistics.
    RecordedSql refusing(RecordedRdbms::Teradata);
    refusing.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    refusing.When(L"dbc.TablesV").Column(L"n", "integer").Row({L"1"});
    refusing.When(L"dbc.StatsV").Column(L"ColumnName", "varchar").Row({L"a"});
    refusing.When(L"DROP STATS").Error("42000", L"no access", 3523);
    AddConnections({Connection(411, 4, noView.Dsn()), Connection(412, 4, refusing.Dsn())});
    structVqlObject withoutView = Table(411, 4, L"db", L"orders");
    EXPECT_FALSE(operations->DropStatistics(withoutView, L"a", true));
    EXPECT_EQ(operations->GetLastError(), L"No Statistics on table to drop.");
    // One entry comes from column z and one from the source without the view: a failure is shown
    // to the view as well as kept as the last error.
    EXPECT_EQ(view->Of(L"error: "),
              (Statements{L"No Statistics on table to drop.", L"No Statistics on table to drop."}));
    structVqlObject refused = Table(412, 4, L"db", L"orders");
    EXPECT_FALSE(operations->DropStatistics(refused, L"a", true));
    EXPECT_EQ(operations->GetLastError().rfind(L"Attempt to drop STATISTICS failed, cannot drop STATISTICS!\n ", 0), 0u)
        << Utf16ToUtf8(operations->GetLastError());

    // An absent table while executing.
    RecordedSql absent(RecordedRdbms::Teradata);
    absent.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    AddConnections({Connection(413, 4, absent.Dsn())});
    structVqlObject missing = Table(413, 4, L"db", L"orders");
    EXPECT_FALSE(operations->DropStatistics(missing, L"a", true));
    EXPECT_EQ(operations->GetLastError(), L"Fact Table db.orders does not exist.");
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

}  // namespace
}  // namespace Orvalin::TargetAccess
