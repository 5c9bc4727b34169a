// Whether tables exist, answered from one read of a target's catalog per
// connection while the catalog is held: the read's SQL per database type on
// recorded data sources, and on a real PostgreSQL target the creations and
// drops it follows and the statements that make it stop.
#include <gtest/gtest.h>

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

class HeldTableCatalog : public Testing::TargetStand {
protected:
    void SetUp() override
    {
        TargetStand::SetUp();
        operations->HoldTableCatalog(true);
    }

    // Asked anew.
    int ExistsNow(structVqlObject object)
    {
        object.existsInTarget = -1;
        EXPECT_TRUE(operations->TableExists(object)) << Utf16ToUtf8(operations->GetLastError());
        return object.existsInTarget;
    }
};

TEST_F(HeldTableCatalog, OneReadPerSchemaAndDatabaseType)
{
    struct Case {
        int type;
        CString schema;
        CString sql;  // the one statement of three questions
    };
    // The schema as the catalog holds it: Db2, Oracle and Netezza fold a
    // regular name to upper case, the PostgreSQL family to lower case; a
    // delimited one is held as it is written.
    const Case cases[] = {
        {3, L"dbo", L"SELECT tabname FROM syscat.tables WHERE TabSchema = 'DBO' ;"},
        {4, L"dbo", L"SELECT TableName FROM DBC.TablesV WHERE DatabaseName = 'dw' ;"},
        {5, L"\"d'bo\"", L"SELECT table_name FROM all_tables WHERE owner = 'd''bo' "},
        {6, L"dbo", L"SELECT tablename FROM _v_table WHERE schema = 'DBO' ;"},
        {6, L"", L"SELECT tablename FROM _v_table ;"},
        {7, L"dbo", L"SELECT table_name FROM INFORMATION_SCHEMA.TABLES WHERE table_schema = 'dbo' ;"},
        {10, L"", L"SELECT table_name FROM INFORMATION_SCHEMA.TABLES ;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.sql));
        RecordedSql sql(c.type == 5 ? RecordedRdbms::Oracle : RecordedRdbms::SqlServer);
        // Padded as Db2 and Teradata give names; a regular name as each
        // catalog would hold it.
        sql.When(L"SELECT").Column(L"name", "varchar").Row({L"dim_o'ne  "}).Row({L"FACT_TWO"}).Row({L"fact_two"});
        const int key = 700 + static_cast<int>(&c - cases);
        AddConnections({Connection(key, c.type, sql.Dsn())});
        structVqlObject table = Testing::SampleTable(key, c.type);
        table.schema = c.schema;
        if (c.type == 5)
            table.terminator.clear();
        const bool padded = c.type == 3 || c.type == 4;
        EXPECT_EQ(ExistsNow(table), padded ? 1 : 0) << "the delimited name, as it is written";
        table.name = L"Fact_Two";
        EXPECT_EQ(ExistsNow(table), 1) << "the regular name, as its catalog folds it";
        table.name = L"fact_three";
        EXPECT_EQ(ExistsNow(table), 0);
        EXPECT_EQ(TargetStatements(sql), Statements{c.sql});
    }
    EXPECT_TRUE(view->Of(L"error: ").empty());
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

TEST_F(HeldTableCatalog, ViewsOtherTypesAndOddNamesAreAskedOnTheirOwn)
{
    RecordedSql sql;
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    sql.When(L"SELECT table_name").Column(L"name", "varchar");
    sql.When(L"SELECT TableName").Column(L"name", "varchar");
    AddConnections({Connection(720, 2, sql.Dsn()), Connection(721, 10, sql.Dsn()), Connection(722, 4, sql.Dsn())});
    structVqlObject table = Testing::SampleTable(720, 2);
    EXPECT_EQ(ExistsNow(table), 1);
    structVqlObject view18 = Testing::SampleTable(721, 10);
    view18.objType = 18;
    view18.isView = true;
    EXPECT_EQ(ExistsNow(view18), 1);
    // A name beyond ASCII: a catalog that compares without regard to case
    // might fold it otherwise, and is asked on its own; one that holds names
    // as they are answers from its read.
    structVqlObject wide = Testing::SampleTable(722, 4);
    wide.name = L"t\u00e4ble";
    EXPECT_EQ(ExistsNow(wide), 1);
    wide = Testing::SampleTable(721, 10);
    wide.name = L"t\u00e4ble";
    EXPECT_EQ(ExistsNow(wide), 0);
    EXPECT_EQ(
        TargetStatements(sql),
        (Statements{L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'dbo.\"dim_o''ne\"') ;",
                    L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.VIEWS WHERE table_name = 'dim_o''ne' AND   "
                    L"table_schema = 'dbo' ;",
                    L"SELECT COUNT(1) FROM DBC.TablesV WHERE TableName = 't\u00e4ble' AND   DatabaseName = 'dw' ;",
                    L"SELECT table_name FROM INFORMATION_SCHEMA.TABLES WHERE table_schema = 'dbo' ;"}));
}

TEST_F(HeldTableCatalog, AReadThatFailsLeavesTheQuestionToTheCountingQuery)
{
    RecordedSql sql;
    sql.When(L"SELECT table_name").Error("42501", L"permission denied for information_schema", 7);
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    AddConnections({Connection(730, 10, sql.Dsn())});
    structVqlObject table = Testing::SampleTable(730, 10);
    EXPECT_EQ(ExistsNow(table), 1);
    table.name = L"other";
    EXPECT_EQ(ExistsNow(table), 1);
    EXPECT_EQ(TargetStatements(sql),
              (Statements{L"SELECT table_name FROM INFORMATION_SCHEMA.TABLES WHERE table_schema = 'dbo' ;",
                          L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES WHERE table_name = 'dim_o''ne' AND   "
                          L"table_schema = 'dbo' ;",
                          L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES WHERE table_name = 'other' AND   "
                          L"table_schema = 'dbo' ;"}));
    EXPECT_TRUE(view->Of(L"error: ").empty());
    EXPECT_TRUE(operations->GetLastError().empty());
}

// On PostgreSQL: the same answers as the counting queries give, from one
// read per schema; a statement that may change the tables ends the reads.
TEST_F(HeldTableCatalog, ParAccelAndGreenplumOnPostgres)
{
    Stand::PostgresTarget target;
    AddConnections({Connection(740, 10, target.Dsn()), Connection(741, 7, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    direct.Execute(L"CREATE TABLE sales.fact_orders (id integer)");
    direct.Execute(L"CREATE VIEW sales.v_orders AS SELECT id FROM sales.fact_orders");
    direct.Execute(L"CREATE TABLE public.dim_store (id integer)");
    for (const int type : {10, 7}) {
        SCOPED_TRACE(type);
        const int key = type == 10 ? 740 : 741;
        const auto exists = [&](const CString& name, const CString& schema) {
            structVqlObject object = Testing::SampleTable(key, type);
            object.name = name;
            object.schema = schema;
            return ExistsNow(object);
        };
        EXPECT_EQ(exists(L"FACT_ORDERS", L"SALES"), 1);
        EXPECT_EQ(exists(L"fact_orders", L""), 1) << "no schema: by name";
        EXPECT_EQ(exists(L"fact_orders", L"public"), 0);
        EXPECT_EQ(exists(L"v_orders", L"sales"), 1) << "the table catalog lists views too";
        EXPECT_EQ(exists(L"dim_store", L""), 1);
        EXPECT_EQ(exists(L"dim_store", L"sales"), 0);
    }

    TaskRunContext context;
    const structVqlObject owner = Testing::SampleTable(740, 10);
    ASSERT_TRUE(
        operations->ExecuteSqlBlock(740, owner, TargetSql(L"CREATE TABLE sales.late (id integer)"), context, true));
    structVqlObject late = Testing::SampleTable(740, 10);
    late.name = L"late";
    late.schema = L"sales";
    EXPECT_EQ(ExistsNow(late), 1) << "made after the read";
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

}  // namespace
}  // namespace Orvalin::TargetAccess
