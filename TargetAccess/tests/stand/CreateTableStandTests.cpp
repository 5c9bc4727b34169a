// Creating tables: the generated CREATE TABLE text of every target type and
// its column layout, stored DDL and DDL templates, the after-create
// alterations, SQL Server partitions with the drop and retry of an existing
// function, on recorded data sources of a repository on the stand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonLib/TextHelpers.h"
#include "CommonLib/tests/TempDir.h"
#include "MetaAccess/MetaTextTrim.h"
#include "MetaAccess/VqlRecords.h"
#include "MetaAccess/VqlTableStorage.h"
#include "TargetAccess/tests/stand/TargetStand.h"
#include "tests/services/StandInServices.h"

namespace Orvalin::TargetAccess {
namespace {

using Orvalin::Testing::ServiceScript;
using Orvalin::Testing::StandInOperatorSettings;
using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// This mark ends an entry of the message buffer. The generated CREATE TABLE text carries a mark of
// its own, <EOS>, so a buffer shows both one after the other behind the table's DDL.
const CString CreateSeparator = L"{VQ_EOS}";

// A view that answers the table logging option as told.
class LoggingView : public Testing::RecordingView {
public:
    using RecordingView::RecordingView;
    // Without a value the view has given no answer, which the alterations treat differently from
    // option 1.
    std::optional<std::int32_t> GetTableLoggingOption() override { return logging; }
    std::optional<std::int32_t> logging;
};

// The tests work on two levels. Build returns the DDL text from a record and a storage structure
// given by hand, while CreateOrRecreateTable reads the storage from the repository and goes on to
// partitions, alterations and the target.
class CreateTable : public Testing::TargetStand {
protected:
    static void Put(const std::wstring& sql) { Repository().Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // Returned as an optional, so a test can ask whether there is a value at all without knowing
    // it, as for the creation date.
    static std::optional<std::wstring> Get(const std::wstring& sql)
    {
        return Repository().Scalar(ReplaceAll(sql, L"$", MetaSchemaPrefix()));
    }

    // Fact table 500, sales.orders, with three columns.
    static structVqlObject Table(int connectionKey, int databaseType)
    {
        // The key and type must match the rows that AddColumns and AddStorageRow insert. Tests
        // that need other columns change objKey after this.
        structVqlObject table;
        table.objKey = 500;
        table.objType = 5;
        table.typeName = L"Fact Table";
        table.connectionKey = connectionKey;
        table.dbType = databaseType;
        table.name = L"orders";
        table.schema = L"sales";
        table.database = L"dw";
        table.qualifiedName = L"dw.sales.orders";
        table.secondQualifiedName = L"sales.orders";
        // Hive is not treated apart here, so the Hive test clears the terminator itself.
        table.terminator = databaseType == 5 ? L"" : L";";
        // One value that appears as ON ts, IN ts or TABLESPACE ts depending on the target type,
        // and not at all in the Teradata and Netezza texts.
        table.tablespace = L"ts";
        return table;
    }

    // The third column carries a format, a title, compression and a case flag. These appear in the
    // Teradata text alone, so the other types also show that such attributes are left out.
    static void AddColumns()
    {
        // The default of name is written with tripled quotes so that the stored value is 'x' with
        // its quotes, ready to stand behind DEFAULT.
        Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_nulls_flag, "
            L"fc_default_value, fc_format, fc_display_name, fc_compress_flag, fc_compress_value, fc_case_flag, "
            L"fc_order) VALUES (500, 1, 'id', 'integer', 'N', NULL, NULL, NULL, NULL, NULL, NULL, 1), "
            L"(500, 2, 'name', 'varchar(10)', 'Y', '''x''', NULL, NULL, NULL, NULL, NULL, 2), "
            L"(500, 3, 'qty', 'decimal(5,0)', 'Y', NULL, 'ZZ9', 'Qty''s', 'Y', '0', 'c', 3)");
    }

    // The type indicator is the first column inserted, so the values must begin with it even when
    // no further columns are named, for example "'D', 10" for one extra column.
    static void AddStorageRow(const std::wstring& columns, const std::wstring& values)
    {
        Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_type_ind" + (columns.empty() ? L"" : L", " + columns) +
            L") VALUES (500, " + values + L")");
    }

    CString Build(const structVqlObject& table, const structVqlTableStorage& storage, bool keepTokens = false)
    {
        // The text starts filled, so a result with "stale" in it would show that the DDL was
        // appended and not replaced.
        TargetSql ddl(L"stale");
        EXPECT_TRUE(operations->BuildCreateTableDdl(table, storage, ddl, keepTokens))
            << Utf16ToUtf8(operations->GetLastError());
        return ddl.Text();
    }
};

// The layout shared by the types without column attributes. A nullable column gets no NULL, and
// the closing bracket belongs to the last column's line.
const CString OrdersColumns = L"  id integer NOT NULL, name varchar(10) DEFAULT 'x', qty decimal(5,0)) \n";

// The texts are compared to the blank, because a stored or exported script is made of exactly this
// text. No connection is used: the records have connection key 0.
TEST_F(CreateTable, GeneratedDdlOfEveryTargetType)
{
    AddColumns();
    struct Case {
        int type;
        structVqlTableStorage storage;
        CString ddl;
    };
    structVqlTableStorage sqlServer;
    sqlServer.dataCompression = L"PAGE";
    structVqlTableStorage db2;
    db2.compressed = 1;
    db2.indexSpace = L"ix";
    db2.pctFree = 10;
    structVqlTableStorage teradata;
    teradata.multiset = true;
    // Zero is a setting of its own and gives FREESPACE = 0 PERCENT. Leaving the clause out takes
    // -1, as in the next structure.
    teradata.pctFree = 0;
    // Blanks around the word and its case do not matter: it becomes MAXIMUM DATABLOCKSIZE. A size
    // such as 64K is written as DATABLOCKSIZE = 64K instead.
    teradata.dataBlockSize = L" maximum ";
    teradata.hasIndex = 1;
    teradata.uniqueIndex = 1;
    teradata.indexName = L"pi_orders";
    teradata.indexColumns = L"id";
    // Neither multiset nor an index is set. The text still says MULTISET, with NO PRIMARY INDEX at
    // its end.
    structVqlTableStorage teradataPlain;
    teradataPlain.fallback = true;
    teradataPlain.pctFree = -1;
    teradataPlain.dataBlockSize = L"64K";
    // A copy of the structure above, so fallback stays on. Adding an index is what turns the table
    // into a SET table, since multiset is false in both.
    structVqlTableStorage teradataFree = teradataPlain;
    teradataFree.pctFree = 75;
    teradataFree.dataBlockSize = L"minimum";
    // The index has no name and is not unique. The text keeps the place of the name, which leaves
    // two blanks before the columns.
    teradataFree.hasIndex = 1;
    teradataFree.indexColumns = L"id,name";
    structVqlTableStorage oracle;
    oracle.pctFree = 10;
    oracle.initialKb = 64;
    oracle.nextKb = 128;
    oracle.bufferPool = L"Keep";
    // Setting the minimum extents brings MAXEXTENTS into the clause as well, with its 0. The pool
    // "(none)" is a choice that writes nothing, unlike "Default" below, which is written.
    structVqlTableStorage oracleNoExtents;
    oracleNoExtents.pctIncrease = 5;
    oracleNoExtents.minExtents = 1;
    oracleNoExtents.bufferPool = L"(none)";
    // With nothing but zeros, PCTFREE 0 and PCTINCREASE 0 are still written, while the sizes and
    // extents are left out.
    structVqlTableStorage oracleAllZero;
    oracleAllZero.bufferPool = L"Default";
    structVqlTableStorage netezza;
    netezza.distributionType = L"Hash";
    netezza.distributionColumns = L"id";
    netezza.organizeColumns = L"name";
    structVqlTableStorage netezzaRandom;
    netezzaRandom.distributionType = L"Random";
    // The compression type and level belong to an append-only table. The next structure names ZLIB
    // too, but without appendOnly, and gets the fill factor in its place.
    structVqlTableStorage greenplum;
    greenplum.appendOnly = 1;
    greenplum.orientation = L"column";
    greenplum.dataCompression = L"ZLIB";
    greenplum.compressionLevel = 5;
    greenplum.distributionType = L"Hash";
    greenplum.distributionColumns = L"id";
    structVqlTableStorage greenplumHeap;
    greenplumHeap.pctFree = 70;
    greenplumHeap.dataCompression = L"ZLIB";
    greenplumHeap.distributionType = L"Random";
    // The distribution is recognised whatever its case: hash, Round_Robin and Replicate are
    // written in capitals. The post fix becomes a further entry in the WITH list here, while a
    // custom target gets it as a line of its own.
    structVqlTableStorage pdw;
    pdw.distributionType = L"hash";
    pdw.distributionColumns = L"id";
    pdw.postFix = L"CLUSTERED COLUMNSTORE INDEX";
    structVqlTableStorage pdwRoundRobin;
    pdwRoundRobin.distributionType = L"Round_Robin";
    structVqlTableStorage pdwReplicate;
    pdwReplicate.distributionType = L"Replicate";
    structVqlTableStorage pdwNone;
    structVqlTableStorage custom;
    custom.postFix = L"WITHOUT ROWID";
    // A post fix of blanks counts as none, so no empty line is written before the end mark.
    structVqlTableStorage blankPostFix;
    blankPostFix.postFix = L"   ";

    const CString head = L"CREATE TABLE sales.orders (\n";
    // Teradata's attributes make the third entry so long that it would pass 80 characters behind
    // the first two, which moves it to a line of its own. The quote in the title is doubled, and
    // the case flag c gives CASESPECIFIC.
    const CString teradataColumns =
        L"  id integer NOT NULL, name varchar(10) DEFAULT 'x' \n, qty decimal(5,0) COMPRESS 0 CASESPECIFIC FORMAT "
        L"'ZZ9' TITLE 'Qty''s') \n";
    const Case cases[] = {
        {2, sqlServer, head + OrdersColumns + L"ON ts \nWITH ( DATA_COMPRESSION=PAGE ) \n<EOS>"},
        {3, db2, head + OrdersColumns + L" COMPRESS YES IN ts \nINDEX IN ix \n<EOS>"},
        {4, teradata,
         L"CREATE MULTISET TABLE sales.orders  \n, NO FALLBACK  \n, FREESPACE = 0 PERCENT \n, MAXIMUM DATABLOCKSIZE "
         L"(\n" +
             teradataColumns + L"UNIQUE PRIMARY INDEX pi_orders (id) \n<EOS>"},
        {4, teradataPlain,
         L"CREATE MULTISET TABLE sales.orders  \n, FALLBACK \n, DATABLOCKSIZE = 64K (\n" + teradataColumns +
             L"NO PRIMARY INDEX \n<EOS>"},
        {4, teradataFree,
         L"CREATE SET TABLE sales.orders  \n, FALLBACK \n, FREESPACE = 75 PERCENT \n, MINIMUM DATABLOCKSIZE (\n" +
             teradataColumns + L"PRIMARY INDEX  (id,name) \n<EOS>"},
        {5, oracle,
         head + OrdersColumns +
             L" PCTFREE 10 \nTABLESPACE ts \nSTORAGE ( INITIAL 64K  NEXT 128K  PCTINCREASE 0  BUFFER_POOL Keep ) "
             L"\n<EOS>"},
        {5, oracleNoExtents,
         head + OrdersColumns +
             L" PCTFREE 0 \nTABLESPACE ts \nSTORAGE ( MINEXTENTS 1  MAXEXTENTS 0  PCTINCREASE 5 ) \n<EOS>"},
        {5, oracleAllZero,
         head + OrdersColumns + L" PCTFREE 0 \nTABLESPACE ts \nSTORAGE ( PCTINCREASE 0  BUFFER_POOL Default ) \n<EOS>"},
        {6, netezza, head + OrdersColumns + L" DISTRIBUTE ON HASH (id) \n ORGANIZE ON (name) \n<EOS>"},
        {6, netezzaRandom, head + OrdersColumns + L" DISTRIBUTE ON RANDOM \n<EOS>"},
        {7, greenplum,
         head + OrdersColumns +
             L" WITH (APPENDONLY = TRUE\n ,ORIENTATION = column\n ,COMPRESSTYPE = ZLIB\n ,COMPRESSLEVEL = 5 ) "
             L"\nTABLESPACE ts \n DISTRIBUTED BY (id) \n<EOS>"},
        {7, greenplumHeap,
         head + OrdersColumns +
             L" WITH (APPENDONLY = FALSE\n ,FILLFACTOR = 70 ) \nTABLESPACE ts \n DISTRIBUTED RANDOMLY \n<EOS>"},
        {10, structVqlTableStorage{}, head + OrdersColumns + L"TABLESPACE ts \n<EOS>"},
        {11, pdw,
         head + OrdersColumns + L"WITH (DISTRIBUTION = HASH (id) \n     ,CLUSTERED COLUMNSTORE INDEX \n     ) \n<EOS>"},
        {11, pdwRoundRobin, head + OrdersColumns + L"WITH (DISTRIBUTION = ROUND_ROBIN \n     ) \n<EOS>"},
        {11, pdwReplicate, head + OrdersColumns + L"WITH (DISTRIBUTION = REPLICATE \n     ) \n<EOS>"},
        {11, pdwNone, head + OrdersColumns + L"WITH (     ) \n<EOS>"},
        {13, custom, head + OrdersColumns + L"WITHOUT ROWID \n<EOS>"},
        {13, blankPostFix, head + OrdersColumns + L"<EOS>"},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the expected DDL itself tells which one failed.
        SCOPED_TRACE(Utf16ToUtf8(c.ddl));
        EXPECT_EQ(Build(Table(0, c.type), c.storage), c.ddl);
    }
}

// Kept tokens leave the object, file group, tablespace and index space to be filled in later. The
// columns stay as they are, so the same layout rules apply to both forms.
TEST_F(CreateTable, KeptTokensAndTheColumnLayout)
{
    AddColumns();
    structVqlTableStorage storage;
    storage.indexSpace = L"ix";
    // The record has a tablespace ts and a name, but the tokens take their place. SQL Server's
    // token is $FILEGROUP$, where DB2 and Oracle have $TABLESPACE$ for the same value.
    EXPECT_EQ(Build(Table(0, 2), storage, true),
              L"CREATE TABLE $OBJECT$ (\n" + OrdersColumns + L"ON $FILEGROUP$ \n<EOS>");
    EXPECT_EQ(Build(Table(0, 3), storage, true),
              L"CREATE TABLE $OBJECT$ (\n" + OrdersColumns + L"IN $TABLESPACE$ \nINDEX IN $INDEXSPACE$ \n<EOS>");
    // The position is the sum of the parts before it, so the clause must follow the PCTFREE line
    // directly and nothing may stand between.
    EXPECT_EQ(Build(Table(0, 5), storage, true).find(L"TABLESPACE $TABLESPACE$ \n"),
              CString(L"CREATE TABLE $OBJECT$ (\n").size() + OrdersColumns.size() + CString(L" PCTFREE 0 \n").size());
    // An empty tablespace writes no clause, with tokens or without.
    structVqlObject table = Table(0, 7);
    table.tablespace.clear();
    EXPECT_EQ(Build(table, storage, true).find(L"TABLESPACE"), CString::npos);

    // Seven short columns: three on the first line, four on the second.
    Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_order) VALUES "
        L"(501, 11, 'c1', 'integer', 1), (501, 12, 'c2', 'integer', 2), (501, 13, 'c3', 'integer', 3), "
        L"(501, 14, 'c4', 'integer', 4), (501, 15, 'c5', 'integer', 5), (501, 16, 'c6', 'integer', 6), "
        L"(501, 17, 'c7', 'integer', 7)");
    table = Table(0, 10);
    table.objKey = 501;
    table.tablespace.clear();
    // The three entries on the first line take far less than 80 characters, so this break comes
    // from the number of columns and not from their width.
    EXPECT_EQ(Build(table, {}),
              L"CREATE TABLE sales.orders (\n  c1 integer, c2 integer, c3 integer \n, c4 integer, c5 integer, c6 "
              L"integer, c7 integer) \n<EOS>");

    // A line breaks early when it would pass 80 characters; a first entry
    // that long is preceded by the break.
    const std::wstring longName(60, L'n');
    // With its 60 character name, the type and this default, the first entry comes to about 110
    // characters and can't fit a line.
    const std::wstring longDefault = L"'" + std::wstring(30, L'x') + L"'";
    Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_default_value, fc_order) "
        L"VALUES (502, 21, '" +
        longName + L"', 'integer', '" + ReplaceAll(longDefault, L"'", L"''") +
        L"', 1), (502, 22, 'b', 'varchar(30)', NULL, 2), (502, 23, 'c', 'integer', NULL, 3)");
    table.objKey = 502;
    // The break comes before the first entry although nothing stands on the line yet, which gives
    // a line holding one blank. The two short columns then share the line after it.
    EXPECT_EQ(Build(table, {}), L"CREATE TABLE sales.orders (\n \n  " + longName + L" integer DEFAULT " + longDefault +
                                    L" \n, b varchar(30), c integer) \n<EOS>");

    // A table without columns has none to read.
    table.objKey = 0;
    TargetSql ddl;
    // Key 0 is refused as a key, before any columns are looked for. A valid key without columns is
    // another case, with its own message in the next test.
    EXPECT_FALSE(operations->BuildCreateTableDdl(table, {}, ddl, false));
    EXPECT_EQ(operations->GetLastError(), L"Invalid Key or Object Type passed to GetColumn Info");
}

// The table `name` of the fact table `key` in the stand's own schema of the
// form a connection of `type` reaches.
structVqlObject StandTable(int connectionKey, int type, int key, const std::wstring& name)
{
    const Stand::StandInfo& stand = Stand::Stand();
    structVqlObject table;
    table.objKey = key;
    table.objType = 5;
    table.typeName = L"Fact Table";
    table.connectionKey = connectionKey;
    table.dbType = type;
    table.name = name;
    // SQL Server uses dbo, Teradata the stand's own database and the other types the schema named
    // after the user. This decides where a test's table ends up.
    table.schema = type == 2 ? std::wstring(L"dbo") : type == 4 ? stand.teradataDatabase : stand.user;
    table.qualifiedName = table.schema + L"." + name;
    // There is no database part, so both names are alike and messages quote the same name as the
    // statements.
    table.secondQualifiedName = table.qualifiedName;
    table.terminator = type == 5 ? L"" : L";";
    return table;
}

// No RDBMS takes a table without a column: such a table is refused before
// its DDL, saying why, and nothing reaches its target.
TEST_F(CreateTable, ATableWithoutColumnsIsRefusedBeforeItsDdlInEveryForm)
{
    // A header row without column rows. The table is known to the repository, so the refusal is
    // about its columns and not about a missing object.
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_type_ind) VALUES (510, 'D')");
    AddConnections({Connection(300, 2, Stand::kSqlServerDsn), Connection(301, 5, Stand::kOracleDsn),
                    Connection(302, 4, Stand::kTeradataDsn)});
    for (const auto& [key, type] : {std::pair{300, 2}, std::pair{301, 5}, std::pair{302, 4}}) {
        SCOPED_TRACE(type);
        structVqlObject table = StandTable(key, type, 510, L"empty_orders");
        // Cleared for each target so that the check below speaks of this call. The refusal must
        // come before any statement is written there.
        operations->messageBuffer.clear();
        EXPECT_FALSE(operations->CreateOrRecreateTable(table, true, false, false, false));
        EXPECT_EQ(operations->GetLastError(),
                  L"Fact Table " + table.qualifiedName + L" has no columns and cannot be created.");
        EXPECT_TRUE(operations->messageBuffer.empty()) << Utf16ToUtf8(operations->messageBuffer);
        // The count is not limited to a schema, so a table made in the wrong place would be
        // noticed too.
        EXPECT_EQ(Repository().Scalar(L"SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE tablename = 'empty_orders'"),
                  L"0");
    }
}

// Teradata keeps a table without a primary index only as MULTISET, whatever
// the table's own setting.
TEST_F(CreateTable, ATeradataTableWithoutAPrimaryIndexIsMadeMultiset)
{
    // The setting says 'N' for multiset and no index is described, the combination in which the
    // setting is overruled.
    Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_type_ind, ft_multiset_ind) VALUES (511, 'D', 'N')");
    Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_order) VALUES "
        L"(511, 41, 'id', 'integer', 1), (511, 42, 'name', 'varchar(10)', 2)");
    AddConnections({Connection(303, 4, Stand::kTeradataDsn)});
    structVqlObject table = StandTable(303, 4, 511, L"nopi_orders");
    // Must hold before going on: the next check takes the last statement shown, and there is none
    // if the creation ended early.
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, true, false, false, false))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(view->Of(L"sql: ").back().rfind(L"CREATE MULTISET TABLE " + table.qualifiedName + L" ", 0), 0u)
        << Utf16ToUtf8(view->Of(L"sql: ").back());
    // The shown text could be right and the statement still fail, so the table is looked for as
    // well.
    EXPECT_EQ(Repository().Scalar(L"SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE tablename = 'nopi_orders'"), L"1");
}

TEST_F(CreateTable, AnExistingTableIsRefusedAndGeneratingProducesEverything)
{
    AddColumns();
    // The attribute would lead to an alteration after the creation. It must not appear when the
    // existing table is refused, and must appear when the same table is generated.
    AddStorageRow(L"ft_attributes", L"'D', 'vardecimal=TRUE;'");
    RecordedSql sql;
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    AddConnections({Connection(200, 2, sql.Dsn())});

    structVqlObject table = Table(200, 2);
    EXPECT_FALSE(operations->CreateOrRecreateTable(table, true, false, false, true));
    EXPECT_EQ(operations->GetLastError(), L"Fact Table dw.sales.orders already exists.");
    // The existence test is the one thing sent. Neither the creation nor the alteration follows
    // it.
    EXPECT_EQ(TargetStatements(sql),
              Statements{L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'sales.orders') ;"});
    EXPECT_TRUE(operations->messageBuffer.empty());
    // The answer is kept in the record, which is why a test that uses the record again sets the
    // field back to -1 first.
    EXPECT_EQ(table.existsInTarget, 1);

    // Generating asks nothing of the target and produces the table and its
    // alteration.
    sql.ClearLog();
    table.existsInTarget = -1;
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, false, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    // Two statements of different kinds: the creation keeps its <EOS> in front of the separator,
    // the alteration has just the separator.
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE TABLE sales.orders (\n" + OrdersColumns + L"ON ts \n<EOS>" + CreateSeparator +
                  L"exec sys.sp_tableoption 'sales.orders', 'vardecimal storage format', 'on';" + CreateSeparator);
    EXPECT_TRUE(sql.Log().empty());
    // Generating leaves the question open. It neither asks nor assumes that the table now exists.
    EXPECT_EQ(table.existsInTarget, -1);

    // A tabular-model table produces nothing.
    operations->messageBuffer.clear();
    structVqlObject tabular = Table(200, 12);
    EXPECT_TRUE(operations->CreateOrRecreateTable(tabular, false, false, false, true));
    EXPECT_TRUE(operations->messageBuffer.empty());
    EXPECT_TRUE(sql.Log().empty());
}

// While the target's catalog is held, the table's own creation and drop
// are followed without asking the target again; a statement of another
// kind ends the reads, and the counting query asks.
TEST_F(CreateTable, AHeldCatalogFollowsTheTablesCreationAndDrop)
{
    AddColumns();
    RecordedSql sql;
    // The list read from the catalog holds another table and not orders, so orders counts as
    // missing at first.
    sql.When(L"SELECT table_name").Column(L"name", "varchar").Row({L"other"});
    // The counting query would answer 1. Had it been used, the creation would be refused and the
    // dropped table still be found, so the results below can come from the held list alone.
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"1"});
    AddConnections({Connection(210, 10, sql.Dsn())});
    // From here the first question reads the table names of the schema once, and later ones are
    // answered from that list.
    operations->HoldTableCatalog(true);
    const CString read = L"SELECT table_name FROM INFORMATION_SCHEMA.TABLES WHERE table_schema = 'sales' ;";

    structVqlObject table = Table(210, 10);
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, true, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    // A new record with no answer in it, so the 1 expected next comes from the list that the
    // creation has updated.
    structVqlObject again = Table(210, 10);
    EXPECT_TRUE(operations->TableExists(again));
    EXPECT_EQ(again.existsInTarget, 1);
    ASSERT_TRUE(operations->DropTable(again, true)) << Utf16ToUtf8(operations->GetLastError());
    structVqlObject gone = Table(210, 10);
    EXPECT_TRUE(operations->TableExists(gone));
    EXPECT_EQ(gone.existsInTarget, 0);
    const Statements followed = TargetStatements(sql);
    // Checked before the entries are read by index. Three statements for four questions and
    // actions mean that both existence tests after the first were answered without the target.
    ASSERT_EQ(followed.size(), 3u) << Utf16ToUtf8(followed.back());
    EXPECT_EQ(followed[0], read);
    EXPECT_EQ(followed[1].rfind(L"CREATE TABLE sales.orders (", 0), 0u) << Utf16ToUtf8(followed[1]);
    EXPECT_EQ(followed[2], L"DROP TABLE sales.orders;");

    sql.ClearLog();
    TaskRunContext context;
    // A rename changes the names behind the list's back. The list can't be trusted after a free
    // statement, so the next test has to go to the target.
    ASSERT_TRUE(
        operations->ExecuteSqlBlock(210, table, TargetSql(L"ALTER TABLE sales.other RENAME TO orders"), context, true));
    structVqlObject renamed = Table(210, 10);
    EXPECT_TRUE(operations->TableExists(renamed));
    EXPECT_EQ(renamed.existsInTarget, 1);
    // The narrower query for one table is used now, not a second reading of the whole schema.
    EXPECT_EQ(
        TargetStatements(sql),
        (Statements{
            L"ALTER TABLE sales.other RENAME TO orders",
            L"SELECT COUNT(1) FROM INFORMATION_SCHEMA.TABLES WHERE table_name = 'orders' AND   table_schema = 'sales' "
            L";"}));
    EXPECT_TRUE(view->Of(L"error: ").empty());
}

TEST_F(CreateTable, AfterCreateAlterationsPerType)
{
    AddColumns();
    // The attributes are pairs in one text, and the log setting has a second part after its
    // number. That part, On, is what the DB2 statement shows.
    AddStorageRow(L"ft_pct_free, ft_attributes", L"'D', 10, 'Volatile=TRUE;Append=TRUE;IndexBuildLog=0002;On;'");
    // Two Oracle load tables that differ in the post fix alone: none for 600, and a text that
    // already deals with logging for 601.
    Put(L"INSERT INTO $vq_load_tab (lt_obj_key, lt_post_fix) VALUES (600, NULL), (601, 'NOLOGGING')");
    Put(L"INSERT INTO $vq_load_col (lc_obj_key, lc_col_key, lc_col_name, lc_data_type, lc_order) VALUES "
        L"(600, 31, 'a', 'number(5)', 1), (601, 32, 'a', 'number(5)', 1)");
    LoggingView logging(meta.get());
    // Replaces the fixture's view, so that the logging option can be changed between calls through
    // the local object.
    operations->view = &logging;
    // Returns what follows the CREATE TABLE text. The record is passed by value, so one call
    // leaves no trace in the next.
    const auto generate = [&](structVqlObject table, bool keepTokens) {
        operations->messageBuffer.clear();
        EXPECT_TRUE(operations->CreateOrRecreateTable(table, false, keepTokens, true, true))
            << Utf16ToUtf8(operations->GetLastError());
        const CString buffer = operations->messageBuffer;
        const std::size_t end = buffer.find(L"<EOS>" + CreateSeparator);
        // The 5 is the length of <EOS>, so the cut is behind both marks. If the marks are missing
        // the whole buffer is returned, and a comparison with an empty text then fails instead of
        // passing by chance.
        return end == CString::npos ? buffer : buffer.substr(end + 5 + CreateSeparator.size());
    };

    EXPECT_EQ(
        generate(Table(0, 3), false),
        L"ALTER TABLE sales.orders \n       PCTFREE 10\n       VOLATILE\n       APPEND ON\n       LOG INDEX BUILD "
        L"On\n;" +
            CreateSeparator);
    structVqlObject greenplum = Table(0, 7);
    EXPECT_EQ(generate(greenplum, false), L"") << "no owner";
    greenplum.owner = L"etl";
    EXPECT_EQ(generate(greenplum, false), L"ALTER TABLE sales.orders OWNER TO etl;" + CreateSeparator);
    // With tokens kept, the owner becomes a token too. The owner still has to be set, as the empty
    // result above shows for a record without one.
    EXPECT_EQ(generate(greenplum, true), L"ALTER TABLE $OBJECT$ OWNER TO $OWNER$;" + CreateSeparator);

    // Oracle load tables are made NOLOGGING when the view's option is 1 and
    // their post fix says nothing of logging.
    structVqlObject load = Table(0, 5);
    load.objKey = 600;
    load.objType = 8;
    load.typeName = L"Load Table";
    // The view has given no option yet, so nothing is added although the table qualifies.
    EXPECT_EQ(generate(load, false), L"");
    logging.logging = 1;
    EXPECT_EQ(generate(load, false), L"ALTER TABLE sales.orders NOLOGGING" + CreateSeparator);
    // Of the two options tried, 1 and 2, only 1 leads to NOLOGGING.
    logging.logging = 2;
    EXPECT_EQ(generate(load, false), L"");
    logging.logging = 1;
    load.objKey = 601;
    EXPECT_EQ(generate(load, false), L"") << "the post fix speaks of logging";
    // The option is still 1 here, so the fact table is passed over for its type alone.
    EXPECT_EQ(generate(Table(0, 5), false), L"") << "only load tables";
}

// The DDL can come from three sources: stored text first, then the template, then generation. The
// source also decides whether the alterations follow, and for a template this differs between
// generating and executing.
TEST_F(CreateTable, StoredDdlAndTemplatesWhenExecutingAndGenerating)
{
    ServiceScript script;
    script.OnEvaluate("orders ddl", 200, "OK", "text/plain", "CREATE TABLE from_template (a int)");
    StandInOperatorSettings engine(script);
    AddColumns();
    AddStorageRow(L"ft_attributes", L"'D', 'vardecimal=TRUE;'");
    Put(L"INSERT INTO $vq_tem_header (th_obj_key, th_name, th_type) VALUES (9001, 'orders ddl', '6')");
    // Links table 500 to the template with key 9001. The names in the header and in the script
    // above must be the same, since the engine is asked by name.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (500, 'L', '3', 9001)");
    // Stored DDL made of blanks. If it counted as present, the template would not be reached.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (500, 'D', '   ')");
    RecordedSql sql;
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    AddConnections({Connection(200, 2, sql.Dsn())});

    // Generating: the template's text counts as generated DDL, followed by
    // the alterations; blank stored DDL counts as none.
    structVqlObject table = Table(200, 2);
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, false, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE TABLE from_template (a int)" + CreateSeparator +
                  L"exec sys.sp_tableoption 'sales.orders', 'vardecimal storage format', 'on';" + CreateSeparator);

    // Executing: the template's text is supplied DDL and runs alone.
    operations->messageBuffer.clear();
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, true, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    // The vardecimal alteration is missing here although the attribute is set, as supplied DDL is
    // taken to be complete.
    EXPECT_EQ(TargetStatements(sql),
              (Statements{L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'sales.orders') ;",
                          L"CREATE TABLE from_template (a int)"}));
    EXPECT_EQ(table.existsInTarget, 1);
    // A successful execution notes the creation date in the repository.
    EXPECT_TRUE(Get(L"SELECT ft_dbcreated_dt FROM $vq_fact_tab WHERE ft_obj_key = 500")) << "stamped";
    EXPECT_EQ(view->Of(L"sql: ").back(), L"CREATE TABLE from_template (a int)");

    // Stored DDL comes before the template.
    Put(L"UPDATE $vq_table_attributes SET ta_text_1 = '  CREATE TABLE stored (a int)<EOS>CREATE INDEX i ON stored "
        L"(a) ' WHERE ta_type = 'D'");
    sql.ClearLog();
    // The call before left 1 here, which would make the table count as existing. With -1 the
    // target is asked again.
    table.existsInTarget = -1;
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, true, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    // The stored text is split at its <EOS> and each part trimmed, so two statements arrive
    // without the blanks at either end.
    EXPECT_EQ(TargetStatements(sql),
              (Statements{L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'sales.orders') ;",
                          L"CREATE TABLE stored (a int)", L"CREATE INDEX i ON stored (a)"}));

    // A failing block is reported with the scheduler's status.
    sql.When(L"CREATE INDEX").Error("42000", L"Incorrect syntax near 'a'.", 102);
    sql.ClearLog();
    view->events.clear();
    table.existsInTarget = -1;
    EXPECT_FALSE(operations->CreateOrRecreateTable(table, true, false, false, true));
    // The record keeps the 0 from the existence test. One block that succeeded is not enough to
    // call the table created.
    EXPECT_EQ(table.existsInTarget, 0);
    ASSERT_EQ(view->Of(L"status E|").size(), 1u);
    EXPECT_NE(view->Of(L"status E|")[0].find(L"Incorrect syntax near 'a'."), std::wstring::npos)
        << Utf16ToUtf8(view->Of(L"status E|")[0]);
}

// A function can't be dropped while a scheme uses it, so when the name is taken the schemes are
// dropped first, then the function, and then the function is made anew. The names for the drops
// are taken from the texts themselves.
TEST_F(CreateTable, PartitionsAndTheRetryOfAnExistingFunction)
{
    AddColumns();
    const CString function = L"CREATE PARTITION FUNCTION pf (int) AS RANGE LEFT FOR VALUES (10)";
    // Two schemes in one text, the second written in mixed case, so the search for schemes must
    // not depend on case or stop at the first.
    const CString scheme =
        L"CREATE PARTITION SCHEME ps1 AS PARTITION pf ALL TO ([PRIMARY]) Create Partition Scheme "
        L"ps2 AS PARTITION pf ALL TO ([PRIMARY])";
    AddStorageRow(L"ft_part_function, ft_part_scheme", L"'P', '" + function + L"', '" + scheme + L"'");
    RecordedSql sql;
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    // The rule holds for one statement. The first attempt fails with "already an object" and the
    // second, after the drops, succeeds.
    sql.When(L"CREATE PARTITION FUNCTION").Times(1).Error("42S01", L"There is already an object named 'pf'.", 2714);
    AddConnections({Connection(200, 2, sql.Dsn())});

    // The drops go to the message buffer and run before the function is
    // made again.
    structVqlObject table = Table(200, 2);
    structVqlTableStorage storage;
    storage.partitionFunction = function;
    storage.partitionScheme = scheme;
    ASSERT_TRUE(operations->CreatePartition(table, storage, true)) << Utf16ToUtf8(operations->GetLastError());
    // The statements as the target must see them. The drop of ps2 keeps the spelling of the text,
    // "Scheme", and both schemes are made again by one statement.
    const Statements made{function + L";",
                          L"DROP PARTITION SCHEME ps1;",
                          L"DROP PARTITION Scheme ps2;",
                          L"DROP PARTITION FUNCTION pf ;",
                          function + L";",
                          scheme + L";"};
    EXPECT_EQ(TargetStatements(sql), made);
    // The buffer has the function once although it was sent twice, so a script saved from it does
    // not repeat the creation.
    EXPECT_EQ(operations->messageBuffer, function + L";" + CreateSeparator + L"DROP PARTITION SCHEME ps1;" +
                                             CreateSeparator + L"DROP PARTITION Scheme ps2;" + CreateSeparator +
                                             L"DROP PARTITION FUNCTION pf ;" + CreateSeparator + scheme + L";" +
                                             CreateSeparator);
    // The first failure was put right and is not reported.
    EXPECT_TRUE(view->Of(L"error: ").empty());

    // Creating the table makes its partitions first.
    RecordedSql full;
    full.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    full.When(L"CREATE PARTITION FUNCTION").Times(1).Error("42S01", L"There is already an object named 'pf'.", 2714);
    AddConnections({Connection(203, 2, full.Dsn())});
    table = Table(203, 2);
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, true, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    // The existence test comes before the partitions, so an existing table is refused without its
    // function and schemes being touched.
    Statements created{L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'sales.orders') ;"};
    created.insert(created.end(), made.begin(), made.end());
    // The <EOS> and the blank and line break before it are gone in the statement that is sent.
    created.push_back(L"CREATE TABLE sales.orders (\n" + OrdersColumns + L"ON ts");
    EXPECT_EQ(TargetStatements(full), created);
    EXPECT_EQ(table.existsInTarget, 1);

    // Another failure of the function is reported and ends the creation.
    RecordedSql refused;
    refused.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    // Without a limit of one this fails at each attempt, and its error is not the one for an
    // existing object, so no drops are tried.
    refused.When(L"CREATE PARTITION FUNCTION").Error("42000", L"Permission denied.", 262);
    AddConnections({Connection(201, 2, refused.Dsn())});
    table = Table(201, 2);
    EXPECT_FALSE(operations->CreateOrRecreateTable(table, true, false, false, true));
    EXPECT_EQ(operations->GetLastError().rfind(
                  L"Attempt to create Partition Function for Fact Table dw.sales.orders has failed.\n ", 0),
              0u);
    EXPECT_NE(operations->GetLastError().find(L"Permission denied."), CString::npos);
    // The function is the last statement, so neither the schemes nor the table were attempted
    // after it.
    EXPECT_EQ(TargetStatements(refused).back(), function + L";");
    for (const TargetOperations::PoolSlot& slot : operations->pool)
        EXPECT_FALSE(slot.inUse);

    // A scheme text whose drop is followed by no " AS " drops no scheme.
    RecordedSql again;
    again.When(L"CREATE PARTITION FUNCTION").Times(1).Error("42S01", L"There is already an object named 'pf'.", 2714);
    AddConnections({Connection(202, 2, again.Dsn())});
    table = Table(202, 2);
    storage.partitionFunction = function;
    // AS follows a line break and not a blank, so the end of the scheme's name is not found and no
    // drop can be written for it.
    storage.partitionScheme = L"CREATE PARTITION SCHEME ps\nAS PARTITION pf ALL TO ([PRIMARY])";
    EXPECT_TRUE(operations->CreatePartition(table, storage, true)) << Utf16ToUtf8(operations->GetLastError());
    // The function is still dropped and made again. On this recorded source that succeeds, and the
    // scheme's text is sent unchanged.
    EXPECT_EQ(TargetStatements(again), (Statements{function + L";", L"DROP PARTITION FUNCTION pf ;", function + L";",
                                                   storage.partitionScheme + L";"}));

    // Without both texts there is nothing to make.
    storage.partitionScheme.clear();
    // The log still holds the statements of the call before, so it is emptied before the check
    // that nothing is sent.
    again.ClearLog();
    EXPECT_TRUE(operations->CreatePartition(table, storage, true));
    EXPECT_TRUE(again.Log().empty());
}

// Hive tables are made by the adapter (its job when executing, its DDL when
// generating); tabular-model tables by the tabular program.
// Two tables, each made from a DDL template the template engine renders,
// while the engine sends one reply more than asked for after the first (in
// the same write, 1, 20 or 100 ms later, or as the body of a 204): each
// table's evaluate is sent once, over a connection of its own, and its own
// reply is what the target runs; nothing the second table did not ask for
// reaches the target.
TEST_F(CreateTable, EachTemplatesDdlIsItsOwnReplyWhateverElseTheEngineSends)
{
    using Orvalin::Testing::Then;
    const struct {
        const char* name;
        Then then;
    } cases[] = {
        {"a stray in the same write", Then::StrayInTheSameWrite},
        {"a stray 1 ms later", Then::StrayAfter1ms},
        {"a stray 20 ms later", Then::StrayAfter20ms},
        {"a stray 100 ms later", Then::StrayAfter100ms},
        {"a 204 carrying a reply", Then::StrayIn204},
    };
    AddColumns();
    // The second table needs a column of its own, or it would be refused before its template is
    // asked for.
    Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_nulls_flag, fc_order) "
        L"VALUES (501, 4, 'id', 'integer', 'N', 1)");
    Put(L"INSERT INTO $vq_tem_header (th_obj_key, th_name, th_type) VALUES (9001, 'first ddl', '6'), "
        L"(9002, 'second ddl', '6')");
    // Each table has its own template, so the text that reaches the target tells which reply was
    // used.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (500, 'L', '3', 9001), "
        L"(501, 'L', '3', 9002)");
    RecordedSql sql;
    sql.When(L"COUNT(1)").Column(L"n", "integer").Row({L"0"});
    AddConnections({Connection(200, 2, sql.Dsn())});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script and engine per case, so the requests counted below are those of this case.
        ServiceScript script;
        script
            .OnThen(c.then, ServiceScript::EvaluateKey("first ddl"), 200, "OK", "text/plain",
                    "CREATE TABLE sales.from_request_1 (a int)")
            .OnEvaluate("second ddl", 200, "OK", "text/plain", "CREATE TABLE sales.from_request_2 (a int)");
        StandInOperatorSettings engine(script);
        // One operations object for both tables, as a deployment has: its
        // templates share one engine and one client of the library.
        operations.reset();
        // Built in this order because the view takes the meta object and the operations take the
        // view. They are made anew for each case so that no connection to the engine of the case
        // before is carried over.
        meta = std::make_unique<CVqlMetaCom>();
        view = std::make_unique<Testing::RecordingView>(meta.get());
        operations = std::make_unique<TargetOperations>(view.get());
        operations->metaCom = meta.get();
        meta->targetOperations = operations.get();
        sql.ClearLog();
        structVqlObject first = Table(200, 2);
        // Starts as a copy of the first table. Key and names are changed together, since the key
        // selects the template and the names appear in the existence test.
        structVqlObject second = Table(200, 2);
        second.objKey = 501;
        second.name = L"orders2";
        second.qualifiedName = L"dw.sales.orders2";
        second.secondQualifiedName = L"sales.orders2";
        ASSERT_TRUE(operations->CreateOrRecreateTable(first, true, false, false, true))
            << Utf16ToUtf8(operations->GetLastError());
        ASSERT_TRUE(operations->CreateOrRecreateTable(second, true, false, false, true))
            << Utf16ToUtf8(operations->GetLastError());
        // Each existence test is followed by its own table's text. A reply shifted by one would
        // put from_request_1 or the stray text in the last place.
        EXPECT_EQ(TargetStatements(sql),
                  (Statements{L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'sales.orders') ;",
                              L"CREATE TABLE sales.from_request_1 (a int)",
                              L"SELECT COUNT(1) FROM sysobjects WHERE id = object_id(N'sales.orders2') ;",
                              L"CREATE TABLE sales.from_request_2 (a int)"}));
        std::vector<std::string> evaluated;
        std::set<int> connections;
        for (const auto& request : engine.Requests()) {
            // The body is cut at the template name, because what comes before it is of no concern
            // here. The name is the part that tells the requests apart.
            evaluated.push_back(request.method + " " + request.target + " " +
                                request.body.substr(request.body.find("\"template_name\"")));
            // Inserting a number that is already in the set fails, so this checks that no
            // connection carries a second evaluate.
            EXPECT_TRUE(connections.insert(request.connection).second) << "an evaluate on a connection again";
        }
        EXPECT_EQ(evaluated, (std::vector<std::string>{R"(POST /evaluate "template_name":"first ddl"})",
                                                       R"(POST /evaluate "template_name":"second ddl"})"}));
    }
}

// Both types leave the making of the table to another program, so the usual DDL text is not used.
// What is tested is how answers and refusals of these programs become the result, the last error
// and existsInTarget.
TEST_F(CreateTable, HiveThroughTheAdapterAndTabularThroughItsProgram)
{
    using Orvalin::Testing::StandInAdapter;
    const std::string task = R"({"actionType":2,"objectId":500,"runId":5,"sequenceId":0,"taskId":0,)"
                             R"("taskStatus":"Completed","messages":[{"messageTimestamp":"t1",)"
                             R"("messageText":"created","messageStatus":"I"}]})";
    ServiceScript script;
    // Object 500 gets DDL in two parts and a completed task, object 501 an error. The key in the
    // address selects the outcome.
    script.On("POST", "/hgx/rest/v1/task", 200, "OK", "application/json", task)
        .On("GET", "/hgx/rest/v1/object/500/ddl/CREATE", 200, "OK", "application/json",
            R"j(["CREATE TABLE $OBJECT$ (id int)", "-- by the adapter"])j")
        .On("GET", "/hgx/rest/v1/object/501/ddl/CREATE", 500, "Internal Server Error", "text/plain", "broken");
    StandInAdapter adapter(script, StandInAdapter::Secret{7, "secret"});
    // The adapter checks requests against the pair it was started with, so this row must hold the
    // same number and text as the line above.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (0, 'Z', 7, 'secret')");
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (700, 'B', "
        L"'CP_HGX_Host[VQH]127.0.0.1[VQH]CP_HGX_Port[VQH]" +
        std::to_wstring(adapter.Port()) + L"[VQH]')");
    RecordedSql sql;
    // A result with a column and no rows: the table does not exist, and the creation goes ahead.
    sql.When(L"SHOW TABLES IN").Column(L"tab_name", "varchar");
    AddConnections({Connection(700, 8, sql.Dsn())});
    structVqlObject table = Table(700, 8);
    table.terminator.clear();

    // Generating: the adapter's statements, tokens kept as asked.
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, false, true, true, true))
        << Utf16ToUtf8(operations->GetLastError());
    // The two texts of the adapter's list become two entries of the buffer, with $OBJECT$ left in
    // place as tokens were to be kept.
    EXPECT_EQ(operations->messageBuffer,
              L"CREATE TABLE $OBJECT$ (id int)" + CreateSeparator + L"-- by the adapter" + CreateSeparator);

    // Executing: the adapter's job makes it; nothing goes over ODBC but the
    // existence test.
    operations->messageBuffer.clear();
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, true, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(table.existsInTarget, 1);
    // The log covers the generating call too, which sent nothing. In the test the database dw
    // takes the place where other types have the schema sales.
    EXPECT_EQ(sql.Statements(), Statements{L"SHOW TABLES IN dw 'orders'"}) << "the Hive schema is the database";
    std::vector<std::string> requests;
    // The part from the question mark on is cut off, leaving method and path to compare.
    for (const auto& request : adapter.Requests())
        requests.push_back(request.method + " " + request.target.substr(0, request.target.find('?')));
    // Both calls are in this list: the GET belongs to generating and the POST to executing, so
    // executing did not ask for the DDL.
    EXPECT_EQ(requests, (std::vector<std::string>{"GET /hgx/rest/v1/object/500/ddl/CREATE", "POST /hgx/rest/v1/task"}));

    // The adapter refuses the DDL: its text is the error and the first item.
    structVqlObject refused = Table(700, 8);
    refused.objKey = 501;
    operations->messageBuffer.clear();
    EXPECT_FALSE(operations->CreateOrRecreateTable(refused, false, false, false, true));
    EXPECT_FALSE(operations->GetLastError().empty());
    // A script made from the buffer thus shows at its beginning why the DDL is missing.
    EXPECT_EQ(operations->messageBuffer.rfind(operations->GetLastError() + CreateSeparator, 0), 0u);

    // Tabular: the program's answer 1 or -1 is success.
    Orvalin::Testing::TempDir programs;
    std::filesystem::create_symlink(KEL_TABULAR_STAND_IN, programs.Path() / "VqlTab11");
    // Joining an empty part leaves a separator at the end of the folder, so a program name can be
    // put directly behind it.
    operations->tabularProgramFolder = Utf8ToUtf16((programs.Path() / "").string());
    AddConnections({Connection(800, 12, L"")});
    // The record's targetKey leads to this row, and a key without a row ends the call, as the last
    // case shows.
    Put(L"INSERT INTO $vq_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (80, 800, 'Model')");
    structVqlObject tabular = Table(800, 12);
    tabular.targetKey = 80;
    // Known as missing, so the 1 expected afterwards can only come from the program's success.
    tabular.existsInTarget = 0;
    ::setenv("KEL_TAB_STAND_IN_AUDIT", "1\ncreated\n", 1);
    operations->messageBuffer.clear();
    EXPECT_TRUE(operations->CreateOrRecreateTable(tabular, true, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(tabular.existsInTarget, 1);
    // The buffer holds the call's option in place of a statement.
    EXPECT_NE(operations->messageBuffer.find(L"--create-or-recreate-table" + CreateSeparator), CString::npos);
    ::setenv("KEL_TAB_STAND_IN_AUDIT", "0\nrefused\n", 1);
    // Set back because the successful call left 1, which would hide whether a refusal changes the
    // field.
    tabular.existsInTarget = 0;
    EXPECT_FALSE(operations->CreateOrRecreateTable(tabular, true, false, false, true));
    EXPECT_EQ(tabular.existsInTarget, 0);
    ::unsetenv("KEL_TAB_STAND_IN_AUDIT");
    // No target row has key 81, so the call fails while its target is looked up, whatever the
    // program would answer.
    tabular.targetKey = 81;
    EXPECT_FALSE(operations->CreateOrRecreateTable(tabular, true, false, false, true));
    EXPECT_EQ(operations->GetLastError(), L"Failed to get target info");
}

}  // namespace
}  // namespace Orvalin::TargetAccess
