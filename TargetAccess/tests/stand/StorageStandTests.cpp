// A table's storage as its target's catalog gives it: the exact catalog
// reads and what they set per database type on recorded data sources, and
// the object identifier and tablespace on a real PostgreSQL target.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MetaAccess/VqlRecords.h"
#include "MetaAccess/VqlTableStorage.h"
#include "TargetAccess/tests/stand/TableRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// Each test starts from a table and a storage record holding known old values, calls
// GetTargetTableStorage and compares. What still has its old value afterwards was not touched by
// the read for that database type.
class TargetStorage : public Testing::TargetStand {
protected:
    // The sample is dw.dbo."dim_o'ne" with tablespace FROM_REPOSITORY. Its apostrophe must appear
    // doubled inside SQL literals, and an unchanged tablespace shows that none was set.
    static structVqlObject Table(int connectionKey, int databaseType)
    {
        return Testing::SampleTable(connectionKey, databaseType);
    }

    // A record as the repository gives it.
    static structVqlTableStorage RepositoryStorage()
    {
        structVqlTableStorage storage;
        storage.objectKey = 500;
        storage.objectType = 6;
        // IndexBuildLog and vardecimal carry a four-digit length before their value: 0002 before
        // On, 0004 before TRUE. A changed value therefore needs a changed length, as the Db2 and
        // Oracle results show.
        storage.attributes = L"compress=TRUE;Append=TRUE;IndexBuildLog=0002;On;vardecimal=0004;TRUE;";
        storage.distributionType = L"Hash";
        storage.distributionColumns = L"old";
        storage.organizeColumns = L"old";
        storage.initialKb = 64;
        // Both flags start as true so that a read which turns them off can be seen.
        storage.fallback = true;
        storage.multiset = true;
        return storage;
    }
};

TEST_F(TargetStorage, ViewsAreLeftUntouched)
{
    RecordedSql sql;
    AddConnections({Connection(200, 2, sql.Dsn())});
    // For these two object types the call returns before sending a statement, although a usable
    // connection exists.
    for (const int type : {12, 18}) {
        structVqlObject table = Table(200, 2);
        table.objType = type;
        structVqlTableStorage storage = RepositoryStorage();
        EXPECT_TRUE(operations->GetTargetTableStorage(table, storage));
        EXPECT_EQ(storage, RepositoryStorage());
        // A result of true does not mean that storage was read; the loaded flag tells the two
        // apart.
        EXPECT_FALSE(storage.loaded);
        EXPECT_EQ(table.tablespace, L"FROM_REPOSITORY");
    }
    EXPECT_TRUE(sql.Log().empty());
}

// Both catalogs are asked for eleven columns in the same order: tablespace, five numbers, free
// percentage and four flags. Constants fill the places for which a catalog has no value, zeros for
// Db2 and empty strings for Oracle.
TEST_F(TargetStorage, Db2AndOracleStorageRows)
{
    RecordedSql db2(RecordedRdbms::Db2);
    // The four flags at the end lead to the attributes expected below: N removes compress, C gives
    // Volatile=TRUE, Y gives Append=TRUE and OFF gives the index build log value.
    db2.When(L"syscat.tables")
        .Column(L"tbspace", "varchar")
        .Column(L"a", "integer")
        .Column(L"b", "integer")
        .Column(L"c", "integer")
        .Column(L"d", "integer")
        .Column(L"e", "integer")
        .Column(L"pctfree", "integer")
        .Column(L"compression", "char")
        .Column(L"volatile", "char")
        .Column(L"append_mode", "char")
        .Column(L"logindexbuild", "varchar")
        .Row({L"TS_DATA", L"0", L"0", L"0", L"0", L"0", L"10", L"N", L"C", L"Y", L"OFF"});
    RecordedSql oracle(RecordedRdbms::Oracle);
    // The last four values are null because Oracle treats the empty strings in the select list as
    // null.
    oracle.When(L"all_tables")
        .Column(L"tablespace_name", "varchar")
        .Column(L"a", "integer")
        .Column(L"b", "integer")
        .Column(L"c", "integer")
        .Column(L"d", "integer")
        .Column(L"e", "integer")
        .Column(L"f", "integer")
        .Column(L"g", "char")
        .Column(L"h", "char")
        .Column(L"i", "char")
        .Column(L"j", "varchar")
        .Row({L"USERS", L"65536", L"1048576", L"1", L"2147483645", L"0", L"10", std::nullopt, std::nullopt,
              std::nullopt, std::nullopt});
    AddConnections({Connection(210, 3, db2.Dsn()), Connection(211, 5, oracle.Dsn())});

    structVqlObject table = Table(210, 3);
    structVqlTableStorage storage = RepositoryStorage();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage)) << Utf16ToUtf8(operations->GetLastError());
    // Schema and name are compared as literals, so the name loses its double quotes and has its
    // apostrophe doubled.
    EXPECT_EQ(TargetStatements(db2),
              Statements{L"SELECT tbspace, 0, 0, 0, 0, 0, pctfree, compression, volatile, append_mode, logindexbuild "
                         L"FROM syscat.tables WHERE tabschema = 'DBO' AND   tabname = 'dim_o''ne' ;"});
    EXPECT_TRUE(storage.loaded);
    EXPECT_EQ(table.tablespace, L"TS_DATA");
    EXPECT_EQ(storage.pctFree, 10);
    // The constant 0 of the query replaces the 64 from the repository.
    EXPECT_EQ(storage.initialKb, 0);
    // Attributes that the catalog decides are taken out and written again at the end. vardecimal
    // is not among them, so it keeps its value and moves to the front, and Off has length 0003.
    EXPECT_EQ(storage.attributes, L"vardecimal=0004;TRUE;Append=TRUE;Volatile=TRUE;IndexBuildLog=0003;Off;");

    table = Table(211, 5);
    // With no terminator on the record the statement ends in a blank, where the Db2 one ended in "
    // ;".
    table.terminator.clear();
    storage = RepositoryStorage();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(TargetStatements(oracle),
              Statements{L"SELECT tablespace_name, NVL(initial_extent,0), NVL(next_extent,0), NVL(min_extents,0), "
                         L"NVL(max_extents,0), NVL(pct_increase,0),NVL(pct_free,0),'','','',''FROM all_tables WHERE "
                         L"owner = 'DBO' AND   table_name = 'dim_o''ne' "});
    EXPECT_EQ(table.tablespace, L"USERS");
    EXPECT_EQ(storage.initialKb, 65536) << "bytes, as the catalog gives them";
    EXPECT_EQ(storage.nextKb, 1048576);
    EXPECT_EQ(storage.minExtents, 1);
    EXPECT_EQ(storage.maxExtents, 2147483645);
    EXPECT_EQ(storage.pctFree, 10);
    // Null flags leave compress, Append and Volatile out altogether, but IndexBuildLog is still
    // written, as the word Null with length 0004.
    EXPECT_EQ(storage.attributes, L"vardecimal=0004;TRUE;IndexBuildLog=0004;Null;");

    // A table the catalog does not know.
    RecordedSql empty(RecordedRdbms::Oracle);
    // A result with its column but no row: the statement itself works, yet the call must fail and
    // leave the record unloaded.
    empty.When(L"all_tables").Column(L"tablespace_name", "varchar");
    AddConnections({Connection(212, 5, empty.Dsn())});
    table = Table(212, 5);
    storage = RepositoryStorage();
    EXPECT_FALSE(operations->GetTargetTableStorage(table, storage));
    EXPECT_FALSE(storage.loaded);
    EXPECT_EQ(operations->GetLastError(),
              L"Attempt to fetch DB Storage Info has failed for Dimension dw.dbo.\"dim_o'ne\" has failed.\n ");
    EXPECT_FALSE(operations->pool[0].inUse);
}

// For Teradata the flags are taken from the words of the table's own DDL, as SHOW TABLE returns
// it.
TEST_F(TargetStorage, TeradataShowTable)
{
    // fallbackBefore is the value in the record before the call, needed because a DDL that does
    // not mention fallback leaves it alone.
    struct Case {
        std::wstring ddl;
        bool fallbackBefore;
        bool multiset;
        bool fallback;
    };
    // The first two cases set fallback against its earlier value, true to false and false to true.
    // The last two do not mention it and keep true and false. MULTISET counts just before TABLE:
    // as a column name, or within MULTISET_FLAG, it does not, and the flag goes from true to
    // false.
    const Case cases[] = {
        {L"CREATE MULTISET TABLE dw.t1 ,NO FALLBACK ,\r\n     NO BEFORE JOURNAL (a INTEGER)", true, true, false},
        {L"CREATE SET TABLE dw.t1 ,FALLBACK (MULTISET_FLAG INTEGER)", false, false, true},
        {L"CREATE TABLE dw.t1 (a INTEGER, MULTISET CHAR(1))", true, false, true},
        {L"CREATE TABLE dw.t1 (a INTEGER)", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.ddl));
        RecordedSql sql(RecordedRdbms::Teradata);
        sql.When(L"SHOW TABLE").Column(L"RequestText", "varchar").Row({c.ddl});
        // The position of the case in the array gives the keys 220 to 223, so each case reads from
        // its own recorded source.
        const int key = 220 + static_cast<int>(&c - cases);
        AddConnections({Connection(key, 4, sql.Dsn())});
        structVqlObject table = Table(key, 4);
        structVqlTableStorage storage = RepositoryStorage();
        storage.fallback = c.fallbackBefore;
        EXPECT_TRUE(operations->GetTargetTableStorage(table, storage)) << Utf16ToUtf8(operations->GetLastError());
        // The name stands here as an identifier, not in a literal, so it keeps its quotes and its
        // single apostrophe.
        EXPECT_EQ(TargetStatements(sql), Statements{L"SHOW TABLE dw.dbo.\"dim_o'ne\";"});
        EXPECT_EQ(storage.multiset, c.multiset);
        EXPECT_EQ(storage.fallback, c.fallback);
        EXPECT_EQ(table.tablespace, L"FROM_REPOSITORY");
    }
}

TEST_F(TargetStorage, SqlServerFilegroupsAndPartitionSchemes)
{
    RecordedSql sql;
    // Times(1) lets this rule answer once. The same query then falls to the empty rule after it,
    // so one source plays first a partitioned table and then a plain one.
    sql.When(L"sys.partition_schemes AS ps")
        .Times(1)
        .Column(L"pf", "varchar")
        .Column(L"ps", "varchar")
        .Row({L"pf_year", L"ps_year"});
    sql.When(L"sys.partition_schemes AS ps").Column(L"pf", "varchar").Column(L"ps", "varchar");
    sql.When(L"sysfilegroups").Column(L"groupname", "varchar").Row({L"FG_FACTS"});
    AddConnections({Connection(230, 2, sql.Dsn())});

    // On a partition scheme: nothing else is read.
    structVqlObject table = Table(230, 2);
    structVqlTableStorage storage = RepositoryStorage();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage));
    EXPECT_EQ(table.tablespace, L"FROM_REPOSITORY");
    EXPECT_TRUE(storage.loaded);
    // A row from the partition scheme query ends the read: the filegroup is not asked for and the
    // tablespace stays as it was, but the storage still counts as loaded.
    EXPECT_EQ(TargetStatements(sql).size(), 1u);

    sql.ClearLog();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage));
    EXPECT_EQ(table.tablespace, L"FG_FACTS");
    // The filegroup query comes last. It turns PRIMARY into an empty name, so the default
    // filegroup is not reported by name.
    EXPECT_EQ(
        TargetStatements(sql).back(),
        L"SELECT CASE s.groupname WHEN 'PRIMARY' THEN '' ELSE s.groupname END FROM dbo.sysfilegroups s, "
        L"dbo.sysindexes i WHERE i.groupid = s.groupid AND i.id = object_id(N'dw.dbo.\"dim_o''ne\"') AND i.indid in "
        L"(0, 1, 255);");
}

// The steps build on each other: the object identifier first, then with it the tablespace and the
// numbers of the distribution columns, then a name for each number.
TEST_F(TargetStorage, GreenplumDistributionOnTwoConnections)
{
    RecordedSql sql;
    sql.When(L"SELECT pg_class.oid").Column(L"oid", "integer").Row({L"16400"});
    // The outer join yields null when the table has no tablespace of its own, and the record then
    // keeps the one it had.
    sql.When(L"SELECT spcname").Column(L"spcname", "varchar").Row({std::nullopt});
    // The numbers come as 2, 1 on purpose: the names must follow this order and give "region,id",
    // not the order of the columns in the table.
    sql.When(L"UNNEST(attrnums)").Times(1).Column(L"attnum", "integer").Row({L"2"}).Row({L"1"});
    // Answers the second call with no distribution columns, which is read as random distribution.
    sql.When(L"UNNEST(attrnums)").Column(L"attnum", "integer");
    sql.When(L"attnum = 2").Column(L"attname", "varchar").Row({L"region"});
    sql.When(L"attnum = 1").Column(L"attname", "varchar").Row({L"id"});
    AddConnections({Connection(240, 7, sql.Dsn())});

    structVqlObject table = Table(240, 7);
    structVqlTableStorage storage = RepositoryStorage();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(TargetStatements(sql),
              (Statements{L"SELECT pg_class.oid FROM pg_catalog.pg_class JOIN pg_catalog.pg_namespace ON "
                          L"pg_namespace.oid = pg_class.relnamespace WHERE pg_class.relname = 'dim_o''ne' AND   "
                          L"pg_namespace.nspname = 'dbo' ",
                          L"SELECT spcname FROM pg_catalog.pg_class LEFT OUTER JOIN pg_catalog.pg_tablespace ON "
                          L"pg_tablespace.oid = pg_class.reltablespace WHERE pg_class.oid = 16400 ;",
                          L"SELECT UNNEST(attrnums)  FROM   pg_catalog.gp_distribution_policy WHERE localoid = 16400 ;",
                          L"SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = 16400 AND   attnum = 2 ;",
                          L"SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = 16400 AND   attnum = 1 ;"}));
    EXPECT_EQ(storage.distributionType, L"Hash");
    EXPECT_EQ(storage.distributionColumns, L"region,id");
    // The old organize columns are cleared even though no statement reads any for this type.
    EXPECT_EQ(storage.organizeColumns, L"");
    EXPECT_EQ(table.tablespace, L"FROM_REPOSITORY") << "the default tablespace";
    int slots = 0;
    for (const TargetOperations::PoolSlot& slot : operations->pool) {
        slots += slot.open ? 1 : 0;
        EXPECT_FALSE(slot.inUse);
    }
    EXPECT_EQ(slots, 2) << "the names were read on a second connection";

    // Distributed randomly; an object without schema is looked for in the
    // current one.
    sql.ClearLog();
    table.schema.clear();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage));
    EXPECT_EQ(storage.distributionType, L"Random");
    // The names from the first call must not survive in a record that is now distributed randomly.
    EXPECT_EQ(storage.distributionColumns, L"");
    EXPECT_NE(TargetStatements(sql).front().find(L"AND   pg_namespace.nspname = CURRENT_SCHEMA() "),
              std::wstring::npos);
}

// Netezza finds its columns through an object identifier, while PDW resolves the qualified name
// with object_id inside its queries. They also differ in how many distribution columns they keep.
TEST_F(TargetStorage, NetezzaAndPdwDistributions)
{
    RecordedSql netezza;
    netezza.When(L"SELECT objid").Column(L"objid", "integer").Row({L"200123"});
    netezza.When(L"_V_TABLE_DIST_MAP").Column(L"ATTNAME", "varchar").Row({L"ID"}).Row({L"REGION"});
    netezza.When(L"_v_table_organize_column").Column(L"ATTNAME", "varchar").Row({L"DAY"});
    RecordedSql pdw;
    pdw.When(L"distribution_policy_desc").Column(L"d", "varchar").Row({L"HASH"});
    pdw.When(L"distribution_ordinal").Column(L"name", "varchar").Row({L"customer_id"}).Row({L"second"});
    AddConnections({Connection(250, 6, netezza.Dsn()), Connection(251, 11, pdw.Dsn())});

    structVqlObject table = Table(250, 6);
    // Without a schema the Netezza lookup goes by table name alone; Greenplum puts the current
    // schema in its place.
    table.schema.clear();
    structVqlTableStorage storage = RepositoryStorage();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage)) << Utf16ToUtf8(operations->GetLastError());
    // The identifier 200123 from the first statement goes into the other two, which order by
    // sequence number so that the joined names keep the order of the key.
    EXPECT_EQ(TargetStatements(netezza),
              (Statements{L"SELECT objid FROM _v_table WHERE TABLENAME = 'dim_o''ne' ",
                          L"SELECT ATTNAME FROM _V_TABLE_DIST_MAP WHERE objid = 200123 ORDER BY DISTSEQNO;",
                          L"SELECT ATTNAME FROM  _v_table_organize_column WHERE objid = 200123 ORDER BY ORGSEQNO;"}));
    EXPECT_EQ(storage.distributionType, L"Hash");
    EXPECT_EQ(storage.distributionColumns, L"ID,REGION");
    EXPECT_EQ(storage.organizeColumns, L"DAY");

    table = Table(251, 11);
    storage = RepositoryStorage();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage)) << Utf16ToUtf8(operations->GetLastError());
    // The database is selected first, because the sys views describe the objects of the current
    // database.
    EXPECT_EQ(TargetStatements(pdw),
              (Statements{L"USE dw",
                          L"SELECT d.distribution_policy_desc FROM sys.pdw_table_distribution_properties d WHERE "
                          L"d.object_id = object_id(N'dw.dbo.\"dim_o''ne\"') ;",
                          L"SELECT c.name FROM sys.pdw_column_distribution_properties d LEFT JOIN sys.columns c ON "
                          L"c.object_id = d.object_id AND c.column_id = d.column_id WHERE d.object_id = "
                          L"object_id(N'dw.dbo.\"dim_o''ne\"') AND distribution_ordinal > 0 ORDER BY "
                          L"distribution_ordinal;"}));
    // The catalog's own spelling is kept here, whereas the Netezza result is written as "Hash".
    EXPECT_EQ(storage.distributionType, L"HASH");
    // Two rows are recorded, so a second name would show up if the read went on.
    EXPECT_EQ(storage.distributionColumns, L"customer_id") << "the first row";
    // PDW leaves the organize columns as they were, where Netezza overwrites them.
    EXPECT_EQ(storage.organizeColumns, L"old");
}

TEST_F(TargetStorage, HivePartitionedFlagAndOtherTypes)
{
    RecordedSql sql;
    Testing::CatalogCallColumns(sql.When(L"SQLColumnsW(", RecordedSql::Match::Contains))
        .Row({std::nullopt, L"s", L"t", L"id", L"4", L"INT", L"10", L"4", L"0", L"10", L"1", std::nullopt})
        .Row({std::nullopt, L"s", L"t", L"dt", L"12", L"STRING", L"10", L"4", L"0", L"10", L"1", std::nullopt});
    // This exact rule must come before the general DESCRIBE rule, which would otherwise answer
    // first. The rows list the columns, then a "# Partition Information" heading with dt repeated
    // under it, and that section is what marks the table as partitioned.
    sql.When(L"DESCRIBE sales.dim_one", RecordedSql::Match::Equals)
        .Column(L"col_name", "varchar")
        .Column(L"data_type", "varchar")
        .Column(L"comment", "varchar")
        .Row({L"id", L"int", std::nullopt})
        .Row({L"dt", L"string", std::nullopt})
        .Row({L"", L"", std::nullopt})
        .Row({L"# Partition Information", L"", std::nullopt})
        .Row({L"# col_name", L"", std::nullopt})
        .Row({L"", L"", std::nullopt})
        .Row({L"dt", L"string", std::nullopt});
    // Catches the DESCRIBE of any other table, such as other.dim_one further down, and lets it
    // fail.
    sql.When(L"DESCRIBE").Error("42000", L"no such table");
    // Both connections lead to the same source, so its log also shows whether the second type
    // sends anything.
    AddConnections({Connection(260, 8, sql.Dsn()), Connection(261, 1, sql.Dsn())});

    // Hive's names are of ASCII letters, digits and underscores.
    structVqlObject table = Table(260, 8);
    table.name = L"dim_one";
    table.database = L"sales";
    table.terminator.clear();
    structVqlTableStorage storage = RepositoryStorage();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage));
    EXPECT_EQ(storage.partitioned, 1);

    // A read that fails keeps the flag, and succeeds.
    table.database = L"other";
    storage.partitioned = 1;
    // A failed DESCRIBE is not an error of the call, so a result of true does not prove that the
    // flag is fresh.
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage));
    EXPECT_EQ(storage.partitioned, 1);

    sql.ClearLog();
    table = Table(261, 1);
    storage = RepositoryStorage();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage));
    structVqlTableStorage expected = RepositoryStorage();
    expected.loaded = true;
    // For this type the loaded flag is the sole change: the whole record is compared and no
    // statement may have been sent.
    EXPECT_EQ(storage, expected);
    EXPECT_TRUE(sql.Log().empty());
}

// On the PostgreSQL target: the object identifier and the tablespace, for
// ParAccel completely, for Greenplum up to its distribution, which a plain
// PostgreSQL has no catalog for.
TEST_F(TargetStorage, TablespacesOnPostgres)
{
    Stand::PostgresTarget target;
    // The same server appears under two database types, so the type alone decides whether a
    // distribution is read.
    AddConnections({Connection(700, 10, target.Dsn()), Connection(701, 7, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    direct.Execute(L"CREATE SCHEMA sales");
    // CREATE TABLE does not create a tablespace, so "users" must already exist on the server.
    direct.Execute(L"CREATE TABLE sales.fact_orders (id integer) TABLESPACE users");
    direct.Execute(L"CREATE TABLE public.plain (id integer)");

    structVqlObject table = Table(700, 10);
    // PostgreSQL stores unquoted names in lower case, so the lookup must find sales.fact_orders
    // although the record spells it differently.
    table.name = L"FACT_ORDERS";
    table.schema = L"Sales";
    structVqlTableStorage storage = RepositoryStorage();
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(table.tablespace, L"users");
    EXPECT_TRUE(storage.loaded);
    // This type empties the distribution fields, replacing the Hash and old columns of the
    // repository.
    EXPECT_EQ(storage.distributionType, L"");
    EXPECT_EQ(storage.distributionColumns, L"");

    table.name = L"plain";
    // With no schema the table is looked for in the current one, which is public unless the search
    // path says otherwise.
    table.schema.clear();
    // The call before set this to "users", so it is put back to show that the default tablespace
    // changes nothing.
    table.tablespace = L"FROM_REPOSITORY";
    EXPECT_TRUE(operations->GetTargetTableStorage(table, storage)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(table.tablespace, L"FROM_REPOSITORY") << "the default tablespace";

    table.name = L"missing";
    // The earlier calls on this record set the flag; without the reset the check below could not
    // tell that the failed read left it alone.
    storage.loaded = false;
    EXPECT_FALSE(operations->GetTargetTableStorage(table, storage));
    // The message uses the record's qualified name, which the test did not change, so "missing"
    // does not appear in it.
    EXPECT_EQ(operations->GetLastError(),
              L"Attempt to fetch Object ID has failed for Dimension dw.dbo.\"dim_o'ne\".\n ");
    EXPECT_FALSE(storage.loaded);

    // Greenplum reads the same, then fails on the distribution catalog.
    view->events.clear();
    table = Table(701, 7);
    table.name = L"fact_orders";
    table.schema = L"sales";
    storage = RepositoryStorage();
    EXPECT_FALSE(operations->GetTargetTableStorage(table, storage));
    // A failed call can leave the table partly updated, so a caller cannot take false to mean that
    // its records are unchanged.
    EXPECT_EQ(table.tablespace, L"users") << "read before the failure";
    EXPECT_EQ(operations->GetLastError().rfind(
                  L"Attempt to Get Distribution Info has failed for Dimension dw.dbo.\"dim_o'ne\" has failed.\n ", 0),
              0u);
    EXPECT_EQ(view->Of(L"error: ").size(), 1u);
    // The failure comes in the middle of several reads, and the connections must still have been
    // given back to the pool.
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);
}

}  // namespace
}  // namespace Orvalin::TargetAccess
