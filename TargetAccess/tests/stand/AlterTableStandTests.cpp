// Altering tables: a ParAccel and a Greenplum table on a real PostgreSQL
// target changed in the repository until every listed statement has run and
// the table validates again, a Custom table on SQLite that gains a column,
// and the change entries of the other target types on recorded data
// sources.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextHelpers.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/TableChangeList.h"
#include "TargetAccess/tests/stand/TableRecords.h"
#include "TargetAccess/tests/stand/TargetStand.h"
#include "tests/support/TestSql.h"

namespace Orvalin::TargetAccess {
namespace {

using Stand::RecordedRdbms;
using Stand::RecordedSql;
using Statements = std::vector<std::wstring>;

// Ends each statement in a change entry's DDL, the last one included. The expected texts append it
// and Listed splits at it, so a DDL of two statements holds it twice.
const CString AlterSeparator = L"{VQ_EOS}";

// One column of the repository's table 500.
struct RepositoryColumn {
    // Becomes fc_col_key. The tests pick a column by it in their later updates, and Entries shows
    // it as the second field of the column's entry.
    int key;
    std::wstring name;
    std::wstring type;
    std::wstring nulls;
    // The default as an SQL expression, so a text default brings its own quotes, as in 'none'.
    // Without a value the column is stored with a NULL default, which means it has none.
    std::optional<std::wstring> defaultValue;
    // The tests set this to 1 for the column that the table is distributed or indexed by; N leaves
    // the column out of that key.
    std::wstring primaryIndex = L"N";
};

// One row of a target's column query: name, type, length, precision, scale,
// nullable text, default, default constraint.
struct TargetColumnRow {
    std::wstring name;
    std::wstring type;
    // The length, precision and scale are what the target's catalog would report, including the
    // values it gives for types declared without any, such as precision 53 for double precision.
    int length;
    int precision;
    int scale;
    // Spelled as the target's own query returns it, and even the sense differs. PostgreSQL rows
    // use YES for a nullable column and SQL Server rows use 1, but in the Netezza rows "t" marks a
    // column that is not nullable: ID has "t" and matches a repository column with nulls flag N.
    std::wstring nullable;
    // In the catalog's spelling, which the comparison has to see through: 'none'::character
    // varying must equal the repository's 'none', and ((0)) must equal 0.
    std::optional<std::wstring> defaultValue;
    // The name of the default's constraint. The SQL Server and PDW rows fill it where there is a
    // default, because the expected statements drop the constraint by this name.
    std::wstring constraint;
};

// Each test first writes the repository's definition of table 500 with SetColumns and SetStorage,
// then describes the same table in an object from Table, and compares what AlterTable lists with
// the expected entries. The target side is either a real database or recorded answers to the
// catalog queries. A definition stays until it is replaced, so a test with several steps changes
// just the rows that the next step is about.
class AlterTable : public Testing::TargetStand {
protected:
    // Runs a statement on the repository with each $ replaced by the schema prefix of its tables.
    // The replacement covers the whole text, so a dollar sign inside a literal would be replaced
    // as well.
    static void Put(const std::wstring& sql) { Repository().Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix())); }

    // Table 500, sales.orders, known to exist.
    static structVqlObject Table(int connectionKey, int databaseType)
    {
        structVqlObject table;
        table.found = true;
        // States that the table is there. Tests that create the table, or that drop or create it
        // behind the operations object's back, set -1 instead.
        table.existsInTarget = 1;
        // Has to be the key that SetColumns and SetStorage write their rows under; Alter also
        // checks that the entries carry it.
        table.objKey = 500;
        table.objType = 5;
        table.typeName = L"Fact Table";
        table.connectionKey = connectionKey;
        table.dbType = databaseType;
        table.name = L"orders";
        table.schema = L"sales";
        table.database = L"dw";
        table.qualifiedName = L"dw.sales.orders";
        // The tests that keep both qualified names expect this shorter one in the listed
        // statements.
        table.secondQualifiedName = L"sales.orders";
        // Type 5, the one used with the Oracle recording, gets no terminator. The Hive test clears
        // its terminator itself.
        table.terminator = databaseType == 5 ? L"" : L";";
        return table;
    }

    // The repository's columns of table 500, replacing those before.
    static void SetColumns(const std::vector<RepositoryColumn>& columns)
    {
        // The old rows go first, so a second call does not add to them. Anything a test put on
        // those rows with a separate update is lost too and has to be written again after the
        // call.
        Put(L"DELETE FROM $vq_fact_col WHERE fc_obj_key = 500");
        // Incremented before use, so fc_order runs from 1 in the order of the list. That order
        // matters to the tests, since a rename is recognised by position and a different column
        // order is reported.
        int order = 0;
        // A quote in the default is doubled for the literal: 'none' is sent as '''none''' and
        // stored as 'none'. Names and types are inserted as they stand and so must not contain a
        // quote.
        for (const RepositoryColumn& column : columns)
            Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_nulls_flag, "
                L"fc_default_value, fc_primary_index_ind, fc_order) VALUES (500, " +
                std::to_wstring(column.key) + L", '" + column.name + L"', '" + column.type + L"', '" + column.nulls +
                L"', " + (column.defaultValue ? L"'" + ReplaceAll(*column.defaultValue, L"'", L"''") + L"'" : L"NULL") +
                L", '" + column.primaryIndex + L"', " + std::to_wstring(++order) + L")");
    }

    // Both arguments are comma lists without a leading comma and must match in number.
    // SetStorage(L"ft_pct_free", L"10") inserts the values 500, 'D' and 10. The values are SQL
    // literals, so texts need their quotes, as in L"'H'". Without arguments the row has just its
    // key and type.
    static void SetStorage(const std::wstring& columns = L"", const std::wstring& values = L"")
    {
        // Removes the row of an earlier call, so that an option set for one step does not carry
        // over into the next.
        Put(L"DELETE FROM $vq_fact_tab WHERE ft_obj_key = 500");
        Put(L"INSERT INTO $vq_fact_tab (ft_obj_key, ft_type_ind" + (columns.empty() ? L"" : L", " + columns) +
            L") VALUES (500, 'D'" + (values.empty() ? L"" : L", " + values) + L")");
    }

    // Records the answer to the column query that matches the pattern. The result columns have to
    // be declared before the rows, and the fields of a row follow the order of TargetColumnRow.
    static void TargetColumns(RecordedSql& sql, const std::wstring& pattern, const std::vector<TargetColumnRow>& rows)
    {
        RecordedSql& rule = Testing::ColumnQueryColumns(sql.When(pattern));
        // Numbers are handed over as text. The default is passed on as an optional, so a missing
        // one becomes a NULL field and not an empty text.
        for (const TargetColumnRow& row : rows)
            rule.Row({row.name, row.type, std::to_wstring(row.length), std::to_wstring(row.precision),
                      std::to_wstring(row.scale), row.nullable, row.defaultValue, row.constraint});
    }

    // The eleven columns of the Db2 and Oracle storage rows: the tablespace,
    // five extent numbers, percent free and four switch texts.
    static RecordedSql& StorageRowColumns(RecordedSql& rule)
    {
        // The order is what counts here, since the placeholder names a to e say nothing. The
        // Oracle test shows the positions: its row gives the tablespace, then a next extent of
        // 1048576 in third place, a minimum of 1, a percent increase of 5 and a percent free of
        // 10.
        rule.Column(L"tablespace", "varchar");
        for (const wchar_t* number : {L"a", L"b", L"c", L"d", L"e", L"free"})
            rule.Column(number, "integer");
        for (const wchar_t* flag : {L"compression", L"volatile", L"append_mode"})
            rule.Column(flag, "char");
        // Hands the rule back so that the caller can chain Row to it, with one value for each of
        // the eleven columns.
        return rule.Column(L"logindexbuild", "varchar");
    }

    // The entries as "status|column key|name|description|DDL".
    static Statements Entries(const structTableChangeList& changes)
    {
        Statements entries;
        // The list keeps its entries in parallel arrays, so one index gives the status, key, name,
        // description and DDL of the same entry, and count is the limit for all of them.
        for (std::int32_t i = 0; i < changes.count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // The status of a column changed in place is a sum: 16 for the name, 32 for the data
            // type, 64 for nulls and 128 for the default. A new type with a new default therefore
            // reads 160. The column key is 0 in an entry for the whole table and 4294967295, the
            // largest unsigned 32-bit number, for a target column that the repository does not
            // have.
            entries.push_back(std::to_wstring(changes.status[at]) + L"|" + std::to_wstring(changes.columnKey[at]) +
                              L"|" + changes.name[at] + L"|" + changes.description[at] + L"|" + changes.ddl[at].Text());
        }
        return entries;
    }

    // Returns the listed changes without running them, so the target stays as it was. With quiet
    // set to 1 the "Validate OK." entry is left out, but a difference in column order is still
    // reported.
    Statements Alter(const structVqlObject& table, std::uint32_t quiet = 0)
    {
        structTableChangeList changes;
        changes.quiet = quiet;
        // An EXPECT and not an ASSERT, because a fatal GoogleTest assertion needs a function that
        // returns void.
        EXPECT_TRUE(operations->AlterTable(table, changes, 0)) << Utf16ToUtf8(operations->GetLastError());
        for (std::int32_t i = 0; i < changes.count; ++i)
            EXPECT_EQ(changes.objectKey[static_cast<std::size_t>(i)], 500u);
        return Entries(changes);
    }

    // Every statement of the entries' DDL, in order.
    static Statements Listed(const structTableChangeList& changes)
    {
        Statements statements;
        for (std::int32_t i = 0; i < changes.count; ++i) {
            const CString& ddl = changes.ddl[static_cast<std::size_t>(i)].Text();
            // With a DDL of A{VQ_EOS}B{VQ_EOS}, 18 characters long, the separator is found at 1
            // and at 10. The loop adds A, moves start to 9, adds B and moves start to 18, the end
            // of the text.
            std::size_t start = 0;
            for (std::size_t at = ddl.find(AlterSeparator); at != CString::npos; at = ddl.find(AlterSeparator, start)) {
                statements.push_back(ddl.substr(start, at - start));
                start = at + AlterSeparator.size();
            }
            // Text after the last separator would not reach the result, so it has to fail here. An
            // entry without DDL passes with 0 on both sides and adds no statement.
            EXPECT_EQ(start, ddl.size()) << "every statement ends with the separator";
        }
        return statements;
    }

    // The table as the repository first defines it: PostgreSQL reports the
    // timestamp, time and double precision columns with their default
    // precision.
    static void OriginalColumns()
    {
        // ChangeRunAndValidate updates these columns by their keys, and the Greenplum test records
        // a catalog with the same seven. A change to a key, type or position here has to be made
        // in both.
        SetColumns({{1, L"id", L"integer", L"N", std::nullopt},
                    {2, L"code", L"varchar(10)", L"Y", std::nullopt},
                    {3, L"amount", L"numeric(10,2)", L"Y", std::nullopt},
                    {4, L"note", L"varchar(20)", L"Y", L"'none'"},
                    {5, L"created", L"timestamp", L"Y", std::nullopt},
                    {6, L"at_time", L"time", L"Y", std::nullopt},
                    {7, L"ratio", L"double precision", L"Y", std::nullopt}});
    }

    // Changes the repository's definition of table 500 and the object's
    // tablespace in every way a PostgreSQL-based target alters in place,
    // lists them, runs every listed statement on the target and validates.
    void ChangeRunAndValidate(structVqlObject table, Stand::OdbcConnection& direct)
    {
        // Needs the definition from OriginalColumns in the repository and a table created from it
        // on the target. The updates touch different keys, so that each kind of change can be told
        // apart in the list; column 1 stays as it is and must not appear.
        Put(L"UPDATE $vq_fact_col SET fc_col_name = 'code2' WHERE fc_col_key = 2");
        Put(L"UPDATE $vq_fact_col SET fc_nulls_flag = 'N' WHERE fc_col_key = 3");
        Put(L"UPDATE $vq_fact_col SET fc_data_type = 'varchar(40)' WHERE fc_col_key = 4");
        Put(L"UPDATE $vq_fact_col SET fc_default_value = '1.5' WHERE fc_col_key = 7");
        // The second change to column 4. Together with its new type it must give a single entry,
        // of status 32 + 128 = 160, with two statements.
        Put(L"UPDATE $vq_fact_col SET fc_default_value = NULL WHERE fc_col_key = 4");
        // Order 8 puts the new column last, which is also where PostgreSQL adds it. The validation
        // after the run therefore finds the columns in the same order.
        Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_nulls_flag, "
            L"fc_default_value, fc_order) VALUES (500, 8, 'extra', 'integer', 'Y', '0', 8)");
        // The table was passed by value, so this changes the local copy and the caller has to set
        // its own tablespace afterwards.
        table.tablespace = L"pg_default";
        // The list itself is needed here, not just its text from Alter, since Listed takes the
        // statements to run from it.
        structTableChangeList changes;
        ASSERT_TRUE(operations->AlterTable(table, changes, 0)) << Utf16ToUtf8(operations->GetLastError());
        const CString s = AlterSeparator;
        // The entry for the table comes first, then the changed columns in repository order.
        // Descriptions join several changes with an ampersand and a line break.
        EXPECT_EQ(
            Entries(changes),
            (Statements{L"4|0|orders|Alter Tablespace to 'pg_default'|ALTER TABLE sales.orders SET TABLESPACE "
                        L"pg_default" +
                            s,
                        L"16|2|orders - code2|Alter name from code.|ALTER TABLE sales.orders RENAME COLUMN code TO "
                        L"code2" +
                            s,
                        L"64|3|orders - amount|Alter nulls to FALSE.|ALTER TABLE sales.orders ALTER COLUMN amount "
                        L"SET NOT NULL" +
                            s,
                        L"160|4|orders - note|Alter data type to varchar(40) & \r\n default to .|ALTER TABLE "
                        L"sales.orders ALTER COLUMN note TYPE varchar(40)" +
                            s + L"ALTER TABLE sales.orders ALTER COLUMN note DROP DEFAULT" + s,
                        L"128|7|orders - ratio|Alter default to 1.5.|ALTER TABLE sales.orders ALTER COLUMN ratio "
                        L"SET DEFAULT 1.5" +
                            s,
                        L"8|8|orders - extra|Add Column extra.|ALTER TABLE sales.orders ADD extra integer NULL "
                        L"DEFAULT 0" +
                            s}));
        // Runs the statements in listed order on a connection of the test's own. SET NOT NULL
        // succeeds because the table has no rows.
        for (const std::wstring& statement : Listed(changes))
            direct.Execute(statement);
        // A statement that failed to do what its entry describes would leave a difference and show
        // up as an entry here.
        EXPECT_EQ(Alter(table), Statements{L"0|0|orders|Validate OK.\n|"});
        EXPECT_TRUE(view->Of(L"error: ").empty());
        // Each connection taken from the pool for listing and validating must have been given
        // back; a slot still marked as in use would be a leak.
        for (const TargetOperations::PoolSlot& slot : operations->pool)
            EXPECT_FALSE(slot.inUse);
    }
};

TEST_F(AlterTable, AParAccelTableCreatedChangedAndValidatedOnPostgres)
{
    Stand::PostgresTarget target;
    // The first two numbers must be those given to Table below: the connection's key, and the
    // database type that decides which dialect is listed.
    AddConnections({Connection(700, 10, target.Dsn())});
    const Stand::StandInfo& stand = Stand::Stand();
    Stand::OdbcConnection direct(target.Dsn(), stand.user, stand.password);
    // PostgreSQL does not create a schema along with a table, so this has to run before the table
    // is created.
    direct.Execute(L"CREATE SCHEMA sales");
    OriginalColumns();
    SetStorage();

    structVqlObject table = Table(700, 10);
    // The table is not there yet. Creating it must set this to 1 in the same object, which is
    // checked after the call.
    table.existsInTarget = -1;
    table.database.clear();
    table.qualifiedName = L"sales.orders";
    // A table in the default tablespace reads none: the repository's text
    // stands for it. It starts in another one.
    table.tablespace = L"users";
    // Builds the table from the repository's columns, so that the validation below compares two
    // sides that come from the same definition.
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, true, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(table.existsInTarget, 1);
    EXPECT_EQ(direct.Scalar(L"SELECT tablespace FROM pg_tables WHERE tablename = 'orders'"), L"users");
    EXPECT_EQ(direct.Scalar(L"SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = 'sales' AND "
                            L"table_name = 'orders'"),
              L"7");

    // Unchanged, timestamp, time and double precision included.
    EXPECT_EQ(Alter(table), Statements{L"0|0|orders|Validate OK.\n|"});
    EXPECT_TRUE(Alter(table, 1).empty()) << "quiet";

    ChangeRunAndValidate(table, direct);
    // pg_tables shows NULL for a table in the database's default tablespace, so a missing value
    // proves that the move to pg_default took place.
    EXPECT_EQ(direct.Scalar(L"SELECT tablespace FROM pg_tables WHERE tablename = 'orders'"), std::nullopt);
    // Brings the test's own object in line with the move, which was made on a copy.
    table.tablespace = L"pg_default";

    // A name change with a type change is an add and a drop; a column the
    // repository does not have is dropped, without a statement here.
    direct.Execute(L"ALTER TABLE sales.orders ADD COLUMN spare integer");
    // Column 4 was note varchar(40). Neither its name nor its type matches now, so nothing ties
    // memo to note, and a rename, which would keep the data, is not listed.
    Put(L"UPDATE $vq_fact_col SET fc_col_name = 'memo', fc_data_type = 'varchar(50)' WHERE fc_col_key = 4");
    // Repository columns are listed before the columns found just on the target. The two drops
    // carry the key 4294967295 and an empty DDL, so running this list would leave note and spare
    // in place.
    EXPECT_EQ(Alter(table), (Statements{L"8|4|orders - memo|Add Column memo.|ALTER TABLE sales.orders ADD memo "
                                        L"varchar(50) NULL " +
                                            AlterSeparator,
                                        L"256|4294967295|orders - note|Drop Column note.|",
                                        L"256|4294967295|orders - spare|Drop Column spare.|"}));

    // A missing table: one entry with its creation DDL, separators removed.
    direct.Execute(L"DROP TABLE sales.orders");
    // The table was dropped on the direct connection, so the 1 set when it was created no longer
    // holds.
    table.existsInTarget = -1;
    const Statements missing = Alter(table);
    // Fatal, because the lines below read the first entry.
    ASSERT_EQ(missing.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means
    // that the entry begins with this text. The rest of the creation DDL is left open.
    EXPECT_EQ(missing[0].rfind(L"1|0|orders|sales.orders does not exist.\n|CREATE TABLE sales.orders (\n  id integer "
                               L"NOT NULL, code2 varchar(10), amount numeric(10,2) NOT NULL \n",
                               0),
              0u)
        << Utf16ToUtf8(missing[0]);
    // The creation DDL ends its statement with <EOS>, the mark used in SQL blocks, and not with
    // the separator that Listed looks for.
    EXPECT_NE(missing[0].find(L"TABLESPACE pg_default \n<EOS>"), std::wstring::npos);
    EXPECT_EQ(missing[0].find(AlterSeparator), std::wstring::npos);

    // The same columns in another order.
    direct.Execute(
        L"CREATE TABLE sales.orders (code2 varchar(10), id integer NOT NULL, amount numeric(10,2) NOT NULL, "
        L"memo varchar(50), created timestamp, at_time time, ratio double precision DEFAULT 1.5, extra "
        L"integer DEFAULT 0)");
    table.existsInTarget = -1;
    // Names, types, nulls and defaults all match, so the status is 0 and there is no DDL. The
    // entry appears although quiet is set, unlike a plain "Validate OK.".
    EXPECT_EQ(Alter(table, 1), Statements{L"0|0|orders|Columns validate OK - but different column order.\n|"});
}

// Greenplum's catalog answers as PostgreSQL gives them for the same table
// (a plain PostgreSQL has no distribution catalog), then its distribution
// forms.
TEST_F(AlterTable, GreenplumValidatesItsDefaultPrecisionsAndAltersItsDistribution)
{
    // Records one state of the table: its object id, its tablespace, the columns it is distributed
    // by and its seven columns. The tablespace and the distribution vary between the two
    // recordings below.
    const auto greenplum = [&](RecordedSql& sql, std::optional<std::wstring> tablespace,
                               const std::vector<std::wstring>& distribution) {
        sql.When(L"SELECT pg_class.oid").Column(L"oid", "integer").Row({L"16400"});
        // Without a value the answer is a NULL name, as for a table in the default tablespace.
        sql.When(L"SELECT spcname").Column(L"spcname", "varchar").Row({tablespace});
        RecordedSql& policy = sql.When(L"UNNEST(attrnums)").Column(L"attnum", "integer");
        // The distribution is answered in two steps. For {id} the policy query returns the number
        // 1, and the query for "attnum = 1" returns the name id. An empty list gives a policy
        // without rows, which stands for random distribution.
        for (std::size_t i = 0; i < distribution.size(); ++i)
            policy.Row({std::to_wstring(i + 1)});
        for (std::size_t i = 0; i < distribution.size(); ++i)
            sql.When(L"attnum = " + std::to_wstring(i + 1)).Column(L"attname", "varchar").Row({distribution[i]});
        // The target reports precision 6 for timestamp and time and 53 for double precision, while
        // the repository names none. The first validation below passes only if these count as the
        // defaults of the types.
        TargetColumns(sql, L"information_schema.columns",
                      {{L"id", L"integer", 0, 32, 0, L"NO", std::nullopt, L""},
                       {L"code", L"character varying", 10, 0, 0, L"YES", std::nullopt, L""},
                       {L"amount", L"numeric", 0, 10, 2, L"YES", std::nullopt, L""},
                       {L"note", L"character varying", 20, 0, 0, L"YES", L"'none'::character varying", L""},
                       {L"created", L"timestamp without time zone", 0, 6, 0, L"YES", std::nullopt, L""},
                       {L"at_time", L"time without time zone", 0, 6, 0, L"YES", std::nullopt, L""},
                       {L"ratio", L"double precision", 0, 53, 0, L"YES", std::nullopt, L""}});
    };
    RecordedSql random;
    greenplum(random, std::nullopt, {});
    RecordedSql hashed;
    greenplum(hashed, L"users", {L"id"});
    // One connection for each starting state: random distribution in the default tablespace, and
    // hash on id in the tablespace users.
    AddConnections({Connection(720, 7, random.Dsn()), Connection(721, 7, hashed.Dsn())});
    OriginalColumns();
    SetStorage();

    structVqlObject table = Table(720, 7);
    EXPECT_EQ(Alter(table), Statements{L"0|0|orders|Validate OK.\n|"});

    // Hash on the repository's distribution columns.
    SetStorage(L"ft_primary_index_unique", L"'H'");
    // H asks for a hash distribution but names no column; this mark on column 1 is what puts id
    // into DISTRIBUTED BY.
    Put(L"UPDATE $vq_fact_col SET fc_primary_index_ind = '1' WHERE fc_col_key = 1");
    EXPECT_EQ(Alter(table), Statements{L"4|0|orders|Alter Distribution Keys to 'id'|ALTER TABLE sales.orders SET WITH "
                                       L"(REORGANIZE=TRUE) DISTRIBUTED BY (id)" +
                                       AlterSeparator});

    // Random, after a tablespace change.
    SetStorage(L"ft_primary_index_unique", L"'R'");
    // Starts from the hashed recording in the tablespace users. Column 1 still has its index mark,
    // but R must win over it.
    table = Table(721, 7);
    table.tablespace = L"ts2";
    // Both changes belong to the table, so they share one entry of status 4 that has two
    // statements, the tablespace's first.
    EXPECT_EQ(Alter(table),
              Statements{L"4|0|orders|Alter Tablespace to 'ts2' & \r\n to 'Random (Round-Robin)'|ALTER "
                         L"TABLE sales.orders SET TABLESPACE ts2" +
                         AlterSeparator + L"ALTER TABLE sales.orders SET WITH (REORGANIZE=TRUE) DISTRIBUTED RANDOMLY" +
                         AlterSeparator});
}

TEST_F(AlterTable, ACustomTableOnSqliteGainsAColumn)
{
    Stand::SqliteTarget sqlite;
    AddConnections({Connection(710, 13, sqlite.Dsn())});
    SetColumns(
        {{1, L"code", L"varchar(20)", L"N", std::nullopt}, {2, L"amount", L"numeric(12,2)", L"Y", std::nullopt}});
    SetStorage();
    structVqlObject table = Table(710, 13);
    table.existsInTarget = -1;
    // The SQLite table has neither schema nor database, so all its names are the bare table name
    // and the listed statements use that.
    table.schema.clear();
    table.database.clear();
    table.name = L"orders";
    table.qualifiedName = L"orders";
    table.secondQualifiedName = L"orders";
    ASSERT_TRUE(operations->CreateOrRecreateTable(table, true, false, false, true))
        << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(Alter(table), Statements{L"0|0|orders|Validate OK.\n|"});

    // Added with the next free key and order, so the new column comes last in the repository, just
    // as SQLite appends it to the table.
    Put(L"INSERT INTO $vq_fact_col (fc_obj_key, fc_col_key, fc_col_name, fc_data_type, fc_nulls_flag, fc_order) "
        L"VALUES (500, 3, 'note', 'varchar(30)', 'Y', 3)");
    structTableChangeList changes;
    ASSERT_TRUE(operations->AlterTable(table, changes, 0)) << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(Entries(changes), Statements{L"8|3|orders - note|Add Column note.|ALTER TABLE orders ADD note "
                                           L"varchar(30) NULL " +
                                           AlterSeparator});
    TaskRunContext context;
    // Runs the statements through the operations object, unlike the PostgreSQL test with its
    // direct connection. The key 710 must be that of the connection registered above, and a
    // statement that fails ends the test.
    for (const std::wstring& statement : Listed(changes))
        ASSERT_TRUE(operations->ExecuteSqlBlock(710, table, KelTest::TestSql(statement), context, true))
            << Utf16ToUtf8(operations->GetLastError());
    EXPECT_EQ(Alter(table), Statements{L"0|0|orders|Validate OK.\n|"});
}

TEST_F(AlterTable, SqlServerFilegroupsRenamesNullsDefaultsAndDrops)
{
    // Records one of two states of the table: one that differs from the repository in each column,
    // and one that already agrees with it.
    const auto sqlServer = [&](RecordedSql& sql, const std::wstring& filegroup, bool changed) {
        // Declares the result columns but gives no row, so the table counts as not partitioned.
        sql.When(L"sys.partition_schemes AS ps").Column(L"pf", "varchar").Column(L"ps", "varchar");
        sql.When(L"sysfilegroups").Column(L"groupname", "varchar").Row({filegroup});
        if (changed)
            TargetColumns(sql, L"syscolumns",
                          {{L"id", L"int", 10, 10, 0, L"1", std::nullopt, L""},
                           {L"code", L"varchar", 10, 10, 0, L"1", std::nullopt, L""},
                           {L"amount", L"decimal", 10, 10, 2, L"1", L"((1))", L"DF_amount"},
                           {L"old_col", L"int", 10, 10, 0, L"1", L"((0))", L"DF_old"}});
        else
            TargetColumns(sql, L"syscolumns",
                          {{L"id", L"int", 10, 10, 0, L"0", std::nullopt, L""},
                           {L"code2", L"varchar", 10, 10, 0, L"1", std::nullopt, L""},
                           {L"amount", L"decimal", 10, 10, 2, L"0", L"((0))", L"DF_amount"}});
    };
    RecordedSql changed;
    sqlServer(changed, L"FG_OLD", true);
    RecordedSql same;
    sqlServer(same, L"", false);
    AddConnections({Connection(730, 2, changed.Dsn()), Connection(731, 2, same.Dsn())});
    // The target reports plain int for the identity column. The identity part must not count as a
    // type difference, and the statement that alters the nulls of id leaves it out.
    SetColumns({{1, L"id", L"int identity(1,1)", L"N", std::nullopt},
                {2, L"code2", L"varchar(10)", L"Y", std::nullopt},
                {3, L"amount", L"decimal(10,2)", L"N", L"0"}});
    SetStorage();

    structVqlObject table = Table(730, 2);
    table.tablespace = L"FG_NEW";
    const CString s = AlterSeparator;
    // The filegroup change has status 1024 and no statement. For amount, 64 + 128 = 192: the old
    // default's constraint is dropped first, since a column can have just one default, and the new
    // default is added last. The constraint of old_col also has to go before the column, because
    // SQL Server refuses to drop a column that a constraint depends on.
    EXPECT_EQ(Alter(table),
              (Statements{
                  L"1024|0|orders|Alter Filegroup to 'FG_NEW'|",
                  L"64|1|orders - id|Alter nulls to FALSE.|ALTER TABLE sales.orders ALTER COLUMN id int NOT NULL" + s,
                  L"16|2|orders - code2|Alter name from code.|EXEC sp_rename 'sales.orders.code','code2', 'COLUMN'" + s,
                  L"192|3|orders - amount|Alter nulls to FALSE & \r\n default to 0.|ALTER TABLE sales.orders DROP "
                  L"CONSTRAINT DF_amount" +
                      s + L"ALTER TABLE sales.orders ALTER COLUMN amount decimal(10,2) NOT NULL" + s +
                      L"ALTER TABLE sales.orders ADD DEFAULT 0 FOR amount" + s,
                  L"256|4294967295|orders - old_col|Drop Column old_col.|ALTER TABLE sales.orders DROP CONSTRAINT "
                  L"DF_old" +
                      s + L"ALTER TABLE sales.orders DROP COLUMN old_col" + s}));

    // "[PRIMARY]" counts as no filegroup; "((0))" is the default 0.
    table = Table(731, 2);
    table.tablespace = L"[PRIMARY]";
    EXPECT_EQ(Alter(table), Statements{L"0|0|orders|Validate OK.\n|"});
}

TEST_F(AlterTable, Db2SwitchesRenamesTypesDefaultsNullsAndAdds)
{
    RecordedSql sql(RecordedRdbms::Db2);
    // The row says that append and volatile are off. Table sets no tablespace, so TS is not
    // expected to give an entry.
    StorageRowColumns(sql.When(L"syscat.tables"))
        .Row({L"TS", L"0", L"0", L"0", L"0", L"0", L"-1", L"N", L" ", L"N", std::nullopt});
    // Db2 reports the names in capitals and the repository has them in small letters. ID and id
    // have to match without an entry.
    TargetColumns(sql, L"syscat.columns",
                  {{L"ID", L"INTEGER", 4, 4, 0, L"Y", std::nullopt, L""},
                   {L"QTY", L"INTEGER", 4, 4, 0, L"Y", L"1", L""},
                   {L"NOTE", L"VARCHAR", 10, 10, 0, L"Y", std::nullopt, L""}});
    AddConnections({Connection(740, 3, sql.Dsn())});
    SetColumns({{1, L"id", L"integer", L"Y", std::nullopt},
                {2, L"qty2", L"integer", L"N", L"5"},
                {3, L"note", L"varchar(20)", L"Y", std::nullopt},
                {4, L"extra", L"char(2)", L"N", L"'a'"}});
    // Both switches are on here and off in the recorded row, so one statement turns on the two
    // together.
    SetStorage(L"ft_attributes", L"'Append=TRUE;Volatile=TRUE;'");

    const CString s = AlterSeparator;
    // For qty2 the status is 16 + 64 + 128 = 208. The rename has to run first because the
    // statements after it already use the new name, and the old default is dropped before the new
    // one is set.
    EXPECT_EQ(
        Alter(Table(740, 3)),
        (Statements{L"4|0|orders|Alter APPEND ON & \r\n VOLATILE|ALTER TABLE sales.orders APPEND ON VOLATILE " + s,
                    L"208|2|orders - qty2|Alter name from QTY & \r\n nulls to FALSE & \r\n default to 5.|ALTER "
                    L"TABLE sales.orders RENAME COLUMN QTY TO qty2" +
                        s + L"ALTER TABLE sales.orders ALTER COLUMN qty2 DROP DEFAULT" + s +
                        L"ALTER TABLE sales.orders ALTER COLUMN qty2 SET DEFAULT 5" + s +
                        L"ALTER TABLE sales.orders ALTER COLUMN qty2 SET NOT NULL" + s,
                    L"32|3|orders - note|Alter data type to varchar(20).|ALTER TABLE sales.orders ALTER COLUMN "
                    L"note SET DATA TYPE varchar(20)" +
                        s,
                    L"8|4|orders - extra|Add Column extra.|ALTER TABLE sales.orders ADD extra char(2) NOT NULL "
                    L"DEFAULT 'a'" +
                        s}));
}

TEST_F(AlterTable, OracleExtentsTablespaceAndModify)
{
    RecordedSql sql(RecordedRdbms::Oracle);
    // The extents are in bytes here, while the repository's ft_next_kb is in kilobytes.
    StorageRowColumns(sql.When(L"all_tables"))
        .Row({L"USERS", L"65536", L"1048576", L"1", L"2147483645", L"5", L"10", std::nullopt, std::nullopt,
              std::nullopt, std::nullopt});
    // The default of NAME reads "NULL " with a blank. It must count as no default, since the
    // repository has none for this column and no entry is expected.
    TargetColumns(sql, L"all_tab_columns",
                  {{L"ID", L"NUMBER", 22, 10, 0, L"N", std::nullopt, L""},
                   {L"NAME", L"VARCHAR2", 20, -1, -1, L"Y", L"NULL ", L""},
                   {L"QTY", L"NUMBER", 22, 10, 2, L"N", L"0", L""}});
    AddConnections({Connection(750, 5, sql.Dsn())});
    SetColumns({{1, L"id", L"number(10)", L"N", std::nullopt},
                {2, L"name", L"varchar2(20)", L"Y", std::nullopt},
                {3, L"qty", L"number(12,2)", L"Y", L"0"}});
    const CString s = AlterSeparator;
    // The recorded target keeps its old qty in all three steps, so this entry ends each list. Its
    // status is 32 + 64 = 96, and a single MODIFY carries type, default and nulls; the default is
    // repeated although it has not changed.
    const CString qty =
        L"96|3|orders - qty|Alter data type to number(12,2) & \r\n nulls to TRUE.|ALTER TABLE "
        L"sales.orders MODIFY ( qty number(12,2) DEFAULT 0 NULL )" +
        s;

    // Extents of 0 are never compared; a percent increase of 0 is.
    SetStorage(L"ft_pct_increase, ft_pct_free", L"0, 10");
    structVqlObject table = Table(750, 5);
    // The percent increase of 0 differs from the recorded 5 and is listed. The percent free of 10
    // is the same on both sides and is not.
    EXPECT_EQ(Alter(table), (Statements{L"4|0|orders|Alter Percent Increase from '5' to '0'|ALTER TABLE sales.orders "
                                        L"STORAGE(PCTINCREASE 0)" +
                                            s,
                                        qty}));

    // The tablespace moves as the repository writes it; extents in
    // kilobytes against the target's bytes.
    SetStorage(L"ft_next_kb, ft_min_extents, ft_max_extents, ft_pct_increase, ft_pct_free",
               L"128, 2, 2147483645, 5, 20");
    table.tablespace = L"USERS2";
    // The 128 kilobytes become 128 * 1024 = 131072 bytes in the statement, while the description
    // shows both values in their own units. The maximum and the percent increase equal the
    // recorded ones and are left out.
    EXPECT_EQ(Alter(table),
              (Statements{L"4|0|orders|Alter Tablespace to 'USERS2' & \r\n Next Extent from '1048576' to '128' & \r\n "
                          L"Min Extent from '1' to '2' & \r\n Percent Free from '10' to '20'|ALTER TABLE sales.orders "
                          L"MOVE TABLESPACE USERS2" +
                              s + L"ALTER TABLE sales.orders STORAGE (NEXT 131072)" + s +
                              L"ALTER TABLE sales.orders STORAGE(MINEXTENTS 2)" + s +
                              L"ALTER TABLE sales.orders PCTFREE 20" + s,
                          qty}));
    // 1024 kilobytes are 1048576 bytes, exactly the recorded next extent. With the tablespace back
    // to USERS nothing but the column change remains.
    SetStorage(L"ft_next_kb, ft_min_extents, ft_pct_increase, ft_pct_free", L"1024, 1, 5, 10");
    table.tablespace = L"USERS";
    EXPECT_EQ(Alter(table), Statements{qty});
}

TEST_F(AlterTable, TeradataRebuildsPrimaryIndexColumnsAndLaterColumns)
{
    RecordedSql sql(RecordedRdbms::Teradata);
    sql.When(L"SHOW TABLE")
        .Column(L"RequestText", "varchar")
        .Row({L"CREATE SET TABLE dw.orders ,NO FALLBACK (id INTEGER)"});
    TargetColumns(sql, L"DBC.ColumnsV",
                  {{L"amount", L"D", 8, 10, 2, L"N", std::nullopt, L""},
                   {L"id", L"I", 4, 0, 0, L"N", std::nullopt, L""},
                   {L"qty", L"I", 4, 0, 0, L"N", std::nullopt, L""},
                   {L"old", L"I", 4, 0, 0, L"Y", std::nullopt, L""}});
    AddConnections({Connection(760, 4, sql.Dsn())});
    SetColumns({{1, L"amount", L"decimal(12,2)", L"N", std::nullopt},
                {2, L"id", L"bigint", L"N", std::nullopt, L"1"},
                {3, L"qty", L"integer", L"Y", std::nullopt},
                {4, L"note", L"varchar(10)", L"Y", std::nullopt},
                {5, L"ident", L"integer generated always as identity", L"Y", std::nullopt}});
    // Must follow SetColumns, which writes the rows anew. The blanks around the format are
    // expected to be trimmed, and the quote in the title to be doubled again in the DDL.
    Put(L"UPDATE $vq_fact_col SET fc_format = ' X(10) ', fc_display_name = 'Note''s' WHERE fc_col_key = 4");
    SetStorage();

    const CString s = AlterSeparator;
    // The type of amount changes through a second column of status 512: add it as nullable, copy
    // the values, drop the old one, rename, and set NOT NULL last, when the rows have their
    // values. The primary index column id gets 1024 and no statement. The repository columns after
    // it get 1024 too, although qty and note still list one.
    EXPECT_EQ(Alter(Table(760, 4)),
              (Statements{L"512|1|orders - amount|Alter data type to decimal(12,2).|ALTER TABLE sales.orders ADD "
                          L"vq_temp_new decimal(12,2) NULL" +
                              std::wstring(8, L' ') + s + L"UPDATE sales.orders SET vq_temp_new = amount" + s +
                              L"ALTER TABLE sales.orders DROP amount" + s +
                              L"ALTER TABLE sales.orders RENAME vq_temp_new TO amount" + s +
                              L"ALTER TABLE sales.orders ADD amount NOT NULL" + s,
                          L"1024|2|orders - id|Alter data type to bigint.|",
                          L"1024|3|orders - qty|Alter nulls to TRUE.|ALTER TABLE sales.orders ADD qty  NULL" + s,
                          L"1024|4|orders - note|Add Column note.|ALTER TABLE sales.orders ADD note varchar(10)  NULL  "
                          L"TITLE 'Note''s'    FORMAT 'X(10)' " +
                              s,
                          L"1024|5|orders - ident|Add Column ident.|",
                          L"256|4294967295|orders - old|Drop Column old.|ALTER TABLE sales.orders DROP old" + s}));
}

TEST_F(AlterTable, NetezzaAndPdwChangesThatNeedTheTableRecreated)
{
    RecordedSql netezza;
    netezza.When(L"SELECT objid").Column(L"objid", "integer").Row({L"200123"});
    // No rows for the distribution and none for the organizing columns, which agrees with a
    // repository row that has no storage options.
    netezza.When(L"_V_TABLE_DIST_MAP").Column(L"ATTNAME", "varchar");
    netezza.When(L"_v_table_organize_column").Column(L"ATTNAME", "varchar");
    // Netezza gives the length inside the type's text, so CHARACTER VARYING(20) has to match
    // varchar(20) while the numeric fields are 0.
    TargetColumns(netezza, L"_v_relation_column",
                  {{L"ID", L"INTEGER", 0, 0, 0, L"t", std::nullopt, L""},
                   {L"CODE", L"CHARACTER VARYING(20)", 0, 0, 0, L"f", std::nullopt, L""},
                   {L"OLD", L"INTEGER", 0, 0, 0, L"f", std::nullopt, L""}});
    RecordedSql pdw;
    pdw.When(L"distribution_policy_desc").Column(L"d", "varchar").Row({L"HASH"});
    pdw.When(L"distribution_ordinal").Column(L"name", "varchar").Row({L"id"});
    TargetColumns(pdw, L"sys.columns a",
                  {{L"amt", L"decimal", 10, 10, 2, L"1", L"((0))", L"DF_amt"},
                   {L"code", L"varchar", 10, 10, 0, L"1", std::nullopt, L""},
                   {L"id", L"int", 10, 10, 0, L"0", std::nullopt, L""}});
    // Differs from the recording before it in the distribution, and already has the new default of
    // amt and the new name code2.
    RecordedSql roundRobin;
    roundRobin.When(L"distribution_policy_desc").Column(L"d", "varchar").Row({L"ROUND_ROBIN"});
    roundRobin.When(L"distribution_ordinal").Column(L"name", "varchar");
    TargetColumns(roundRobin, L"sys.columns a",
                  {{L"amt", L"decimal", 10, 10, 2, L"1", L"((1))", L"DF_amt"},
                   {L"code2", L"varchar", 10, 10, 0, L"1", std::nullopt, L""},
                   {L"id", L"int", 10, 10, 0, L"0", std::nullopt, L""}});
    AddConnections(
        {Connection(770, 6, netezza.Dsn()), Connection(771, 11, pdw.Dsn()), Connection(772, 11, roundRobin.Dsn())});
    const CString s = AlterSeparator;

    // Netezza cannot change nulls in place.
    SetColumns({{1, L"id", L"integer", L"N", L"0"}, {2, L"code", L"varchar(20)", L"N", std::nullopt}});
    SetStorage();
    // The default changes in place with 128, while the nulls of code get 1024 and no statement.
    // The dropped column keeps the capitals that the target reports.
    EXPECT_EQ(
        Alter(Table(770, 6)),
        (Statements{L"128|1|orders - id|Alter default to 0.|ALTER TABLE sales.orders ALTER COLUMN id SET DEFAULT 0" + s,
                    L"1024|2|orders - code|Alter nulls to FALSE.|",
                    L"256|4294967295|orders - OLD|Drop Column OLD.|ALTER TABLE sales.orders DROP COLUMN OLD "
                    L"CASCADE" +
                        s}));

    // PDW: neither a rename nor a change of a distribution column.
    SetColumns({{1, L"amt", L"decimal(10,2)", L"Y", L"1"},
                {2, L"code2", L"varchar(10)", L"Y", std::nullopt},
                {3, L"id", L"bigint", L"N", std::nullopt, L"1"}});
    SetStorage(L"ft_primary_index_unique", L"'H'");
    // The recorded hash on id agrees with the repository, so the columns are compared one by one.
    // The default of amt can still be replaced in place; the other two changes get 1024 without a
    // statement.
    EXPECT_EQ(Alter(Table(771, 11)),
              (Statements{L"128|1|orders - amt|Alter default to 1.|ALTER TABLE sales.orders DROP CONSTRAINT DF_amt" +
                              s + L"ALTER TABLE sales.orders ADD DEFAULT 1 FOR amt" + s,
                          L"1024|2|orders - code2|Alter name from code.|",
                          L"1024|3|orders - id|Alter data type to bigint.|"}));

    // Another distribution: the table is made anew.
    Put(L"UPDATE $vq_fact_col SET fc_data_type = 'int' WHERE fc_col_key = 3");
    // With id back to int the columns agree with this recording, so the round-robin distribution
    // is the one difference left. It gives an entry for the whole table.
    EXPECT_EQ(Alter(Table(772, 11)), Statements{L"1024|0|orders|Alter Distribution to Hash(id)|"});
}

TEST_F(AlterTable, HiveChangesAndReplacesColumnsUnlessPartitioned)
{
    // A partitioned table lists its partition column last and once more
    // after the marker.
    const auto hive = [&](RecordedSql& sql, bool partitioned) {
        const std::vector<std::wstring> names = partitioned ? std::vector<std::wstring>{L"id", L"extra", L"dt"}
                                                            : std::vector<std::wstring>{L"id", L"dt", L"extra"};
        // Rows go to the rule begun last: the catalog's first.
        Testing::CatalogCallColumns(sql.When(L"SQLColumnsW(", RecordedSql::Match::Contains));
        for (const std::wstring& name : names)
            sql.Row({std::nullopt, L"sales", L"orders", name, L"12", name == L"id" ? L"INT" : L"STRING", L"10", L"4",
                     L"0", L"10", L"1", std::nullopt});
        // Kept as a reference, so that the loop and the partition block below add their rows to
        // this rule.
        RecordedSql& describe = sql.When(L"DESCRIBE")
                                    .Column(L"col_name", "varchar")
                                    .Column(L"data_type", "varchar")
                                    .Column(L"comment", "varchar");
        for (const std::wstring& name : names)
            describe.Row({name, name == L"id" ? L"int" : L"string", std::nullopt});
        // The block after the marker is what tells a partition column from an ordinary one: dt
        // appears in the plain list and again here.
        if (partitioned)
            describe.Row({L"", L"", std::nullopt})
                .Row({L"# Partition Information", L"", std::nullopt})
                .Row({L"# col_name", L"", std::nullopt})
                .Row({L"", L"", std::nullopt})
                .Row({L"dt", L"string", std::nullopt});
    };
    RecordedSql plain;
    hive(plain, false);
    RecordedSql partitioned;
    hive(partitioned, true);
    AddConnections({Connection(780, 8, plain.Dsn()), Connection(781, 8, partitioned.Dsn())});
    // The partition columns of a partitioned table are read for the object.
    Put(L"INSERT INTO $vq_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (500, 'orders', 5)");
    const CString s = AlterSeparator;
    // For Hive the schema and the database are both sales, and the statements have no terminator.
    const auto table = [](int key) {
        structVqlObject hiveTable = Table(key, 8);
        hiveTable.database = L"sales";
        hiveTable.terminator.clear();
        return hiveTable;
    };

    // A rename at the same position, an add and a drop, which replaces the
    // columns.
    SetColumns({{1, L"id", L"int", L"Y", std::nullopt},
                {2, L"day", L"string", L"Y", std::nullopt},
                {3, L"amount", L"double", L"Y", L"0"}});
    SetStorage();
    // The column day takes the place and type of dt, so it is a rename. The columns amount and
    // extra share a place but not a type, so they become an add and a drop. Hive has no statement
    // that drops a single column, hence REPLACE COLUMNS with the whole repository list. The
    // default of amount appears in neither statement.
    EXPECT_EQ(
        Alter(table(780)),
        (Statements{L"16|2|orders - day|Alter name from dt.|ALTER TABLE sales.orders CHANGE dt day string" + s,
                    L"8|3|orders - amount|Add Column amount.|ALTER TABLE sales.orders ADD COLUMNS (amount double)" + s,
                    L"256|4294967295|orders - extra|Drop Column(s) extra|ALTER TABLE sales.orders REPLACE COLUMNS "
                    L"(id int, day string, amount double)" +
                        s}));

    // On a partitioned table every change needs the table made anew.
    SetColumns({{1, L"id", L"int", L"Y", std::nullopt},
                {2, L"dt", L"string", L"Y", std::nullopt},
                {3, L"name", L"string", L"Y", std::nullopt}});
    // Marks dt as the partition column in the repository too, so that the partitioning agrees and
    // the other columns are compared.
    Put(L"UPDATE $vq_fact_col SET fc_attributes = 'VqPartFlag~;' WHERE fc_col_key = 2");
    SetStorage(L"ft_attributes", L"'IsPartitioned;'");
    // The add and the drop have the status 1024 in place of 8 and 256, and no DDL.
    EXPECT_EQ(Alter(table(781)), (Statements{L"1024|3|orders - name|Add Column name.|",
                                             L"1024|4294967295|orders - extra|Drop Column(s) extra|"}));

    // The partition flag of a column differs: the table is made anew.
    Put(L"UPDATE $vq_fact_col SET fc_attributes = NULL WHERE fc_col_key = 2");
    // Gives column 3 the name that the target has, so that the cleared partition flag is the one
    // difference left to report.
    Put(L"UPDATE $vq_fact_col SET fc_col_name = 'extra' WHERE fc_col_key = 3");
    EXPECT_EQ(Alter(table(781)), Statements{L"1024|2|orders - dt|Alter partitioning to 'not partitioned'.|"});
}

}  // namespace
}  // namespace Orvalin::TargetAccess
