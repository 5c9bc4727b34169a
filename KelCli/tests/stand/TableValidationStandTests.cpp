// Table validation on real targets: the table information of a plain
// PostgreSQL database (information_schema) and of a SQLite file (the ODBC
// catalog), the temporary table built from the create DDL, and the Alter DDL
// through the stand-in template engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "CommonLib/tests/ErrorOf.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/Commands/Deployment/TableValidation.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"
#include "tests/services/StandInServices.h"
#include "tests/stand/RecordedSql.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"
#include "tests/support/TestSql.h"

namespace Orvalin::KelCli {
namespace {

using Orvalin::Testing::ErrorOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Keys under which the targets are registered as connection rows. The other tests use keys outside
// these two: 799 for a connection that is not there, 710 upwards for recorded targets.
constexpr int PostgresKey = 700;
constexpr int SqliteKey = 701;

// Gives each test a repository of its own with one PostgreSQL and one SQLite target registered in
// it, and a data access logged on to that repository. A test arranges the target's tables through
// `target`, the repository's rows through Put or Cust, then calls the validation code and looks at
// both ends. The starting table is cust (a int NOT NULL, b varchar(20)), which the DDL of the
// tests is compared with.
class TableValidationStand : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the data source names of both targets
    // exist and can be written into the repository's connection rows.
    TableValidationStand()
    {
        const Stand::StandInfo& info = Stand::Stand();
        m_repository = ConnectToMetadataRepository(Stand::kSqlServerDsn, info.user, info.password, L"", 1);
        // The data access gets a plain pointer and m_repository keeps the ownership, so the
        // repository has to outlive it.
        access = std::make_unique<DeployerDataAccess>(m_repository.get());
        access->ConnectMetaRepository(L"", L"", L"", 0);
        // The third argument is the database type and must agree with the dbType the tests put
        // into their objects: 10 here as in Cust, 1 for SQLite as in the orders table.
        Stand::TargetConnection postgres =
            Stand::StandLoginConnection(PostgresKey, L"Postgres", 10, postgresTarget.Dsn());
        Stand::TargetConnection sqlite = Stand::StandLoginConnection(SqliteKey, L"Sqlite", 1, sqliteTarget.Dsn());
        Stand::AddTargetConnections(Stand::kSqlServerDsn, MetaSchemaPrefix(), {postgres, sqlite});
        target.Execute(L"CREATE TABLE cust (a int NOT NULL, b varchar(20))");
    }

    // The operations object of the data access itself, so that a test calling
    // FetchTableInformation directly goes through the same connections as one calling
    // ValidateTable.
    TargetAccess::TargetOperations& Targets() { return *access->TargetOperationsObject(); }

    // Runs one statement in the repository with each dollar sign replaced by the schema prefix, so
    // `$vq_pro_line` becomes the prefixed table name. A text that needs its own dollar signs
    // cannot pass through here: `$OBJECT$` would lose both.
    static void Put(const std::wstring& sql)
    {
        Stand::OdbcConnection(Stand::kSqlServerDsn, Stand::Stand().user, Stand::Stand().password)
            .Execute(ReplaceAll(sql, L"$", MetaSchemaPrefix()));
    }

    // Dimension 500, cust, in the public schema of the PostgreSQL target,
    // with the create DDL given.
    structVqlObject Cust(const std::wstring& ddl)
    {
        // Written without Put because the DDL may hold `$OBJECT$`, which must reach the repository
        // unchanged. Quotes are doubled for the literal, so `IS 'made'` is sent as `IS ''made''`.
        // An empty DDL adds no row, and each call with a DDL adds another one, so a test makes
        // that call once.
        if (!ddl.empty())
            Stand::OdbcConnection(Stand::kSqlServerDsn, Stand::Stand().user, Stand::Stand().password)
                .Execute(L"INSERT INTO " + MetaSchemaPrefix() +
                         L"vq_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (500, 'D', '" +
                         ReplaceAll(ddl, L"'", L"''") + L"')");
        // The object is filled in by hand and has no vq_obj_object row; only its DDL is read from
        // the repository, by the key 500. The qualified names leave the database out, which is why
        // a test can change `database` without changing which table is meant.
        structVqlObject table;
        table.found = true;
        table.objKey = 500;
        table.objType = 6;
        table.typeName = L"Dimension";
        table.connectionKey = PostgresKey;
        table.dbType = 10;
        table.name = L"cust";
        table.shortName = L"cust";
        table.database = postgresTarget.Database();
        table.schema = L"public";
        table.qualifiedName = L"public.cust";
        table.secondQualifiedName = L"public.cust";
        table.schemaQualifiedName = L"public.cust";
        table.terminator = L";";
        return table;
    }

    // The names in the target that look like temporary tables, sorted so that they can be compared
    // as a list. Tables a test made itself under such names are included.
    std::vector<std::wstring> TemporaryTables() const
    {
        // string_agg over no rows gives NULL, not an empty text; value_or turns that into the
        // empty string that the return line maps to an empty list.
        const std::wstring names = target
                                       .Scalar(
                                           L"SELECT string_agg(table_name, ',' ORDER BY table_name) FROM "
                                           L"information_schema.tables WHERE table_name LIKE 'vq_tmp_%'")
                                       .value_or(L"");
        return names.empty() ? std::vector<std::wstring>{} : SplitString(names, L',');
    }

    // The order of these members matters. They are built from top to bottom: the repository before
    // the login to it, the PostgreSQL database before `target`, which needs its data source name.
    // They are destroyed in reverse, so the data access goes before the repository it points to,
    // and the connections go before the databases.
    Stand::FreshRepository fresh;
    Stand::PostgresTarget postgresTarget;
    Stand::SqliteTarget sqliteTarget;
    Stand::OdbcConnection target{postgresTarget.Dsn(), Stand::Stand().user, Stand::Stand().password};
    std::unique_ptr<MetadataRepository> m_repository;
    std::unique_ptr<DeployerDataAccess> access;
};

TEST_F(TableValidationStand, PostgresReadsThroughTheInformationSchema)
{
    // The catalogue is asked for the name it holds: a delimited name as
    // written, a regular one as the target folds it.
    target.Execute(L"CREATE TABLE \"Typed\" (v varchar(50) DEFAULT 'x', d decimal(10,2), i int NOT NULL)");
    // An empty DDL is enough here, since FetchTableInformation reads the table that exists and the
    // test does not compare it with a definition.
    structVqlObject typed = Cust(L"");
    typed.name = L"typed";
    EXPECT_FALSE(FetchTableInformation(typed, Targets())) << "typed is not \"Typed\"";
    typed.name = L"\"Typed\"";
    const auto information = FetchTableInformation(typed, Targets());
    // An assertion that ends the test, because the lines below dereference the optional.
    ASSERT_TRUE(information);
    EXPECT_EQ(information->catalog, postgresTarget.Database());
    EXPECT_EQ(information->schema, L"public");
    EXPECT_EQ(information->name, L"Typed");
    EXPECT_TRUE(information->additionalInformation.empty());
    ASSERT_EQ(information->columns.size(), 3u);
    // The suffix comes from what the catalogue holds for the type. A text has only a length,
    // giving (50); a number has precision and scale, giving (10, 2). PostgreSQL also reports 32
    // and 0 for an integer, so that one reads integer(32, 0).
    EXPECT_EQ(information->columns[0].dataType, L"character varying(50)");
    EXPECT_EQ(information->columns[1].dataType, L"numeric(10, 2)");
    EXPECT_EQ(information->columns[2].dataType, L"integer(32, 0)");
    ASSERT_EQ(information->columns[0].additionalInformation.size(), 2u);
    EXPECT_EQ(information->columns[0].additionalInformation[0].key, L"COLUMN_DEFAULT");
    // Only a part is compared, because PostgreSQL stores the default as an expression with a cast
    // after the literal.
    EXPECT_THAT(information->columns[0].additionalInformation[0].value, HasSubstr(L"'x'"));
    EXPECT_EQ(information->columns[2].additionalInformation[1].value, L"NO");

    typed.name = L"no_such_table";
    EXPECT_FALSE(FetchTableInformation(typed, Targets()));
    // Within double quotes an apostrophe is a legal part of a name, so the lookup is made and
    // finds nothing. The same name without the quotes, below, is refused with an error instead of
    // an empty answer.
    typed.name = L"\"o'brien\"";
    EXPECT_FALSE(FetchTableInformation(typed, Targets())) << "the name is a literal, not SQL";
    typed.name = L"o'brien";
    EXPECT_EQ(ErrorOf([&] { FetchTableInformation(typed, Targets()); }),
              "The object o'brien is not sent to its target: oo_name, \"o'brien\", is not one ParAccel name.");
    // The name is still the refused o'brien, yet the connection error is the one reported: the
    // connection is obtained before the name is checked.
    typed.connectionKey = 799;
    EXPECT_EQ(ErrorOf([&] { FetchTableInformation(typed, Targets()); }), "Unable to connect to target");
}

// Reads a table through the catalog functions of the ODBC driver, whose entries have other keys
// and values than those of information_schema.
TEST_F(TableValidationStand, SqliteReadsThroughTheOdbcCatalog)
{
    {
        // The table is made on a connection from the pool, in a block of its own, so that the slot
        // is given back before FetchTableInformation needs a connection to the same target.
        TargetAccess::TargetOperations::PooledConnection pooled;
        ASSERT_TRUE(Targets().Acquire(SqliteKey, pooled));
        // EXPECT and not ASSERT: a failure must still run on to ReleaseConnection, while an ASSERT
        // would leave the function with the slot taken.
        EXPECT_TRUE(TargetAccess::OdbcSucceeded(TargetAccess::ExecuteText(
            pooled.statement,
            TargetSql(L"CREATE TABLE orders (id integer NOT NULL, name varchar(30), price decimal(10,2))"))));
        Targets().ReleaseConnection(pooled.slot);
    }
    // Connection, type and name are all this lookup gets; the schema stays empty.
    structVqlObject orders;
    orders.connectionKey = SqliteKey;
    orders.dbType = 1;
    orders.name = L"orders";
    const auto information = FetchTableInformation(orders, Targets());
    ASSERT_TRUE(information);
    EXPECT_EQ(information->catalog, L"") << "a NULL catalog";
    EXPECT_EQ(information->name, L"orders");
    ASSERT_EQ(information->additionalInformation.size(), 1u);
    EXPECT_EQ(information->additionalInformation[0].key, L"comment");
    ASSERT_EQ(information->columns.size(), 3u);
    EXPECT_EQ(information->columns[0].name, L"id");
    // The driver's type name is the declared type; the size suffix follows
    // the ODBC type: none for an integer, the size for a text.
    EXPECT_EQ(information->columns[0].dataType, L"INTEGER");
    EXPECT_EQ(information->columns[1].dataType, L"varchar(30)(30)");
    ASSERT_EQ(information->columns[0].additionalInformation.size(), 3u);
    EXPECT_EQ(information->columns[0].additionalInformation[0].key, L"nullable");
    // The catalog route answers with true or false, while the information_schema route in the test
    // above keeps the catalogue's own word, NO.
    EXPECT_EQ(information->columns[0].additionalInformation[0].value, L"false");
    EXPECT_EQ(information->columns[1].additionalInformation[0].value, L"true");

    orders.name = L"none";
    EXPECT_FALSE(FetchTableInformation(orders, Targets()));
}

// A connection can name an SQL block that replaces the built-in lookup. The block holds two
// statements separated by <EOS>, the first describing the table and the second its columns.
TEST_F(TableValidationStand, TheConnectionsOwnSqlBlockDescribesTheTable)
{
    // Three rows make the link: this attribute of the connection points to block 800, the header
    // names the block, and vq_pro_line holds its text, which `lines` writes.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_val_1) VALUES (" + std::to_wstring(PostgresKey) +
        L", 'E', 800)");
    Put(L"INSERT INTO $vq_pro_header (ph_obj_key, ph_name, ph_type) VALUES (800, 'info', 'B')");
    const auto lines = [](const std::wstring& code) {
        // The old line goes first, so that the block consists of just the text given in this call.
        Put(L"DELETE FROM $vq_pro_line WHERE pl_obj_key = 800");
        Put(L"INSERT INTO $vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (800, 1, '" +
            ReplaceAll(code, L"'", L"''") + L"')");
    };
    const std::wstring key128(128, L'k');
    // The first three columns are catalog, schema and name; the rest is read in threes as key,
    // description and value. Here seven are left: key1/Label/NULL, then the 128-character
    // key/Other/v, and 'extra' remains over and makes no triple. In the second statement the
    // number, name and type of the column come before its triple ck/CD/cv.
    lines(L"SELECT 'c', 's', 'cust', 'key1', 'Label', NULL, '" + key128 +
          L"', 'Other', 'v', 'extra' <EOS> SELECT 'c', 's', 'cust', 1, 'a', 'int', 'ck', 'CD', 'cv' <EOS>");
    structVqlObject table = Cust(L"");
    auto information = FetchTableInformation(table, Targets());
    ASSERT_TRUE(information);
    ASSERT_EQ(information->additionalInformation.size(), 2u) << "3 + 7 columns: two triples";
    EXPECT_EQ(information->additionalInformation[0].value, L"") << "NULL reads empty";
    EXPECT_EQ(information->additionalInformation[1].key, key128);
    ASSERT_EQ(information->columns.size(), 1u);
    EXPECT_EQ(information->columns[0].additionalInformation[0].description, L"CD");

    // One character more than the limit: 129 in place of 128. The message quotes the 128 that were
    // kept. The second statement, which has too few columns to describe anything, does not change
    // the error.
    lines(L"SELECT 'c', 's', 'cust', '" + key128 + L"x', 'd', 'v' <EOS> SELECT 1 <EOS>");
    EXPECT_EQ(ErrorOf([&] { FetchTableInformation(table, Targets()); }),
              "An additional information triple key was truncated; ensure that the key is no more than 128 "
              "characters long. The truncated key was '" +
                  Utf16ToUtf8(key128) + "'.");

    // One statement is too few and three are too many. The texts above end in <EOS> and still
    // count as two, so an empty rest after the last separator is not a statement.
    for (const std::wstring code : {L"SELECT 1", L"SELECT 1 <EOS> SELECT 2 <EOS> SELECT 3"}) {
        lines(code);
        EXPECT_EQ(ErrorOf([&] { FetchTableInformation(table, Targets()); }),
                  "The Table/Column Information SQL Block does not contain exactly two statements");
    }
    // The second statement would fail if it ran, because the column does not exist. An empty
    // answer without an error therefore shows that it was not sent.
    lines(L"SELECT 'c', 's', 't' WHERE 1 = 0 <EOS> SELECT no_such_column");
    EXPECT_FALSE(FetchTableInformation(table, Targets())) << "no table row: the columns are not read";
}

// ValidateTable runs the create DDL under a temporary name and compares that table with the real
// one. Columns a and b match, so the missing c is the only change.
TEST_F(TableValidationStand, AnAddedColumnIsFoundThroughATemporaryTable)
{
    // The first three names are taken, so the search has to move on to vq_tmp_cust4, and the
    // clean-up has to drop that one and leave these three alone.
    target.Execute(L"CREATE TABLE vq_tmp_cust1 (x int)");
    target.Execute(L"CREATE TABLE vq_tmp_cust2 (x int)");
    target.Execute(L"CREATE TABLE vq_tmp_cust3 (x int)");
    // The DDL names the table in two ways, [TABLEOWNER].[cust] and $OBJECT$, and both must be
    // replaced by the temporary name. A form that was not recognised would call the notifier,
    // which fails this test.
    const structVqlObject table = Cust(
        L"CREATE TABLE [TABLEOWNER].[cust] (a int NOT NULL, b varchar(20), c date)<EOS>"
        L"COMMENT ON TABLE $OBJECT$ IS 'made'");
    const auto result = access->ValidateTable(
        table, false, [](const std::vector<CString>& texts) { ADD_FAILURE() << Utf16ToUtf8(texts.at(1)); });
    ASSERT_TRUE(result.actualTable);
    ASSERT_EQ(result.changes.size(), 1u);
    EXPECT_EQ(std::get<ColumnAddition>(result.changes[0]).columnName, L"c");
    EXPECT_THAT(TemporaryTables(), ElementsAre(L"vq_tmp_cust1", L"vq_tmp_cust2", L"vq_tmp_cust3"))
        << "vq_tmp_cust4 was made and dropped";
}

// Without a table in the target there is nothing to compare column by column, so the whole
// difference is a single TableCreation and actualTable stays empty. The notifier may be null.
TEST_F(TableValidationStand, AMissingTableIsOneCreation)
{
    target.Execute(L"DROP TABLE cust");
    const auto result = access->ValidateTable(Cust(L"CREATE TABLE $OBJECT$ (a int)"), false, nullptr);
    EXPECT_FALSE(result.actualTable);
    ASSERT_EQ(result.changes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<TableCreation>(result.changes[0]));
    EXPECT_TRUE(TemporaryTables().empty());
}

TEST_F(TableValidationStand, NineTakenNamesAskForACleanUp)
{
    // The search tries the digits 1 to 9 after the name and then gives up; it does not go on to
    // 10.
    for (int n = 1; n <= 9; ++n)
        target.Execute(L"CREATE TABLE vq_tmp_cust" + std::to_wstring(n) + L" (x int)");
    structVqlObject table = Cust(L"CREATE TABLE $OBJECT$ (a int)");
    // The database only shows in the message here. The call fails before it creates anything, so a
    // name that does not exist does no harm.
    table.database = L"dw";
    EXPECT_EQ(ErrorOf([&] { FetchTableInformationViaTemporaryTable(table, Targets(), nullptr); }),
              "Unable to find an unused temporary table name.  Please clean up tables beginning with 'vq_tmp_cust' "
              "in 'dw.public'.");
    // With neither database nor schema the message ends after the table pattern, without an empty
    // 'in' part.
    table.database.clear();
    table.schema.clear();
    EXPECT_EQ(ErrorOf([&] { FetchTableInformationViaTemporaryTable(table, Targets(), nullptr); }),
              "Unable to find an unused temporary table name.  Please clean up tables beginning with "
              "'vq_tmp_cust'.");
}

// The first statement can be pointed at a temporary table, the second cannot, since it spells out
// fixed_t. Running it would create a real table in the target during a mere comparison, so this
// has to be allowed explicitly.
TEST_F(TableValidationStand, DdlWithAFixedNameIsNotedAndRefusedUnlessAllowed)
{
    const structVqlObject table = Cust(L"CREATE TABLE $OBJECT$ (a int)<EOS>CREATE TABLE fixed_t (a int)");
    std::vector<std::wstring> notes;
    const auto notify = [&](const std::vector<CString>& texts) {
        EXPECT_EQ(texts.at(0), L"cust");
        notes.push_back(texts.at(1));
    };
    EXPECT_EQ(ErrorOf([&] { access->ValidateTable(table, false, notify); }),
              "Create DDL template or override does not contain table name in a substitutable format");
    // Two notes come before the error: the statement concerned, and the option that lets it
    // through.
    EXPECT_THAT(notes, ElementsAre(L"** NOTE ** Create DDL statement does not contain table name in a "
                                   L"substitutable format: CREATE TABLE fixed_t (a int)",
                                   L"** NOTE ** To allow validation anyway, set the option 'Allow alter table "
                                   L"processing with noncompliant DDL'."));
    EXPECT_TRUE(TemporaryTables().empty());
    // The count is zero because the refusal comes before the fixed statement is run.
    EXPECT_EQ(target.Scalar(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'fixed_t'"), L"0");

    notes.clear();
    // With the option the statement runs as written. Only the first note remains, and fixed_t is
    // left behind in the target; the clean-up covers the temporary table alone.
    const auto result = access->ValidateTable(table, true, notify);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_TRUE(result.actualTable);
    EXPECT_EQ(target.Scalar(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'fixed_t'"), L"1");
    EXPECT_TRUE(TemporaryTables().empty());
}

TEST_F(TableValidationStand, APartWayFailureLeavesNoTemporaryTable)
{
    // The first statement succeeds and makes the temporary table, the second fails on an unknown
    // column. The driver's error must reach the caller and the table must still be dropped on the
    // way out.
    const structVqlObject table = Cust(L"CREATE TABLE $OBJECT$ (a int)<EOS>CREATE INDEX ON $OBJECT$ (no_such)");
    EXPECT_THAT(ErrorOf([&] { access->ValidateTable(table, false, nullptr); }), HasSubstr("no_such"));
    EXPECT_TRUE(TemporaryTables().empty());
}

// The DDL text is not built by the data access: it sends the comparison to the template engine and
// returns the answer as it comes. Without a template for the object it stops with an error.
TEST_F(TableValidationStand, AlterDdlComesFromTheTemplateEngine)
{
    EXPECT_EQ(ErrorOf([&] { access->GenerateAlterDdl(L"cust", 500, 6, {}); }),
              "No Alter DDL template defined for object 'cust'");

    Orvalin::Testing::ServiceScript script;
    // The scripted answer is found by the template's name, so this must match the th_name of the
    // header row below.
    script.OnEvaluate("cust alter", 200, "OK", "text/plain", "ALTER TABLE cust ADD c date");
    Orvalin::Testing::StandInOperatorSettings engine(script);
    Put(L"INSERT INTO $vq_tem_header (th_obj_key, th_name, th_type) VALUES (9001, 'cust alter', '6')");
    // Ties template 9001 to object 500; this and the header row are what the first call in this
    // test lacked.
    Put(L"INSERT INTO $vq_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (500, 'L', '9', 9001)");
    const auto comparison =
        access->ValidateTable(Cust(L"CREATE TABLE $OBJECT$ (a int NOT NULL, b varchar(20), c date)"), false, nullptr);
    EXPECT_EQ(access->GenerateAlterDdl(L"cust", 500, 6, comparison).Text(), L"ALTER TABLE cust ADD c date");
    // The flag is needed because the loop checks nothing when no request carries the comparison;
    // without it the test would pass on an empty list.
    bool sent = false;
    for (const auto& request : engine.Requests())
        if (request.body.find("actualTable") != std::string::npos) {
            sent = true;
            EXPECT_THAT(request.body, HasSubstr("changes"));
        }
    EXPECT_TRUE(sent);
}

// Compiling answers with true or false and reports through two callbacks, notes for what it is
// about to do and traces for failures. The steps build on each other: the function must not exist
// at first, then exist for the repeated compile to fail.
TEST_F(TableValidationStand, ProceduresCompileOnTheirTarget)
{
    structVqlProcedure procedure;
    procedure.connectKey = PostgresKey;
    std::vector<std::wstring> notes;
    std::vector<std::wstring> traces;
    const auto note = [&](const CString& text) { notes.push_back(text); };
    const auto trace = [&](const CString& text) { traces.push_back(text); };
    // The name holds an apostrophe, so it has to survive as a delimited name in the statement; the
    // checks below write it as 'o''p' in their literals.
    const CString text = L"CREATE FUNCTION \"o'p\"() RETURNS int AS $$ SELECT 1 -- one\n $$ LANGUAGE sql";
    // Only the type changes between the calls. The connection stays the PostgreSQL one, so the
    // handling for type 1 and for type 10 can be compared on the same database. The procedure is
    // captured by reference, so a later change of its connectKey takes effect.
    const auto compile = [&](int type, bool execute) {
        procedure.connectionDbType = type;
        procedure.dbType = type;
        return access->CompileProcedure(1, L"o'p", KelTest::TestSql(text), L"", procedure, structVqlObject{}, execute,
                                        note, trace);
    };

    EXPECT_TRUE(compile(10, false));
    EXPECT_THAT(notes, ElementsAre(L"-- Compile procedure found in o'p.sql"));
    EXPECT_EQ(target.Scalar(L"SELECT COUNT(*) FROM pg_proc WHERE proname = 'o''p'"), L"0") << "nothing ran";

    // An "other" target takes the text with the comment's quote removed.
    EXPECT_TRUE(compile(1, true));
    EXPECT_TRUE(traces.empty());
    EXPECT_EQ(target.Scalar(L"SELECT COUNT(*) FROM pg_proc WHERE proname = 'o''p'"), L"1");

    // Once it exists: a failure there, reported (on Netezza, Greenplum and
    // ParAccel with every message the driver gives) and answered as one.
    EXPECT_FALSE(compile(1, true));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], ::testing::StartsWith(L"Attempt to compile the procedure o'p has failed!"));
    // For this type the driver's line breaks are taken out, so the trace is one line.
    EXPECT_EQ(traces[0].find(L'\n'), std::wstring::npos);
    traces.clear();
    EXPECT_FALSE(compile(10, true));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], ::testing::StartsWith(L"Attempt to compile procedure failed!"));

    // A missing connection is answered with false and a trace, where FetchTableInformation throws.
    procedure.connectKey = 799;
    traces.clear();
    EXPECT_FALSE(compile(10, true));
    EXPECT_THAT(traces, ElementsAre(L"Unable to create a target statement handle"));
}

TEST_F(TableValidationStand, TableSlotsOfTheDataAccessReachTheTarget)
{
    target.Execute(L"DROP TABLE cust");
    structVqlObject table = Cust(L"CREATE TABLE $OBJECT$ (a int)");
    // The result says whether the check could be made, not whether the table is there: it is true
    // although cust was just dropped. The finding itself is written to existsInTarget, 0 for
    // absent and 1 for present.
    ASSERT_TRUE(access->TableExists(table));
    EXPECT_EQ(table.existsInTarget, 0);

    // Text left from earlier work; the create must clear it, or old messages would be mixed with
    // its own.
    Targets().messageBuffer = L"old{VQ_EOS}";
    ASSERT_TRUE(access->CreateOrRecreateTable(table, 1, 0, 0, 0, 0, 0)) << Utf16ToUtf8(access->GetLastErrorText());
    EXPECT_EQ(table.existsInTarget, 1);
    EXPECT_EQ(Targets().messageBuffer.find(L"old"), CString::npos) << "the buffer was emptied first";
    EXPECT_EQ(target.Scalar(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'cust'"), L"1");

    // A copy, so that `table` keeps the state the create gave it for the drop below. With -1 in
    // place of 0 or 1 the field does not say whether the table exists, and the create must still
    // refuse.
    structVqlObject again = table;
    again.existsInTarget = -1;
    EXPECT_FALSE(access->CreateOrRecreateTable(again, 1, 0, 0, 0, 0, 0)) << "an existing table is refused";
    EXPECT_THAT(access->GetLastErrorText(), HasSubstr(L"already exists"));

    ASSERT_TRUE(access->DropTable(table, true)) << Utf16ToUtf8(access->GetLastErrorText());
    EXPECT_EQ(target.Scalar(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'cust'"), L"0");
}

// Procedures compiled on recorded targets: the statements each RDBMS gets.
class CompileRecorded : public TableValidationStand {
protected:
    // Compiles p1 (full name dbo.p1) on a recorded target of the type.
    bool Compile(Stand::RecordedSql& sql, int type, const CString& text, const CString& procType = L"P")
    {
        // Each call takes a new key, so two recorded targets in one test do not share a connection
        // row. The tests that register their own target use 720 and 730 and do not call this
        // helper.
        const int key = nextKey++;
        Stand::AddTargetConnections(
            Stand::kSqlServerDsn, MetaSchemaPrefix(),
            {Stand::StandLoginConnection(key, L"Recorded " + std::to_wstring(key), type, sql.Dsn())});
        structVqlProcedure procedure;
        procedure.connectKey = key;
        procedure.connectionDbType = type;
        procedure.dbType = type;
        procedure.procType = procType;
        structVqlObject object;
        // SQL Server's drop statement uses this full name, while the trace messages use the short
        // p1.
        object.qualifiedName = L"dbo.p1";
        // Cleared on each call, so a test sees only the messages of its latest compile.
        traces.clear();
        return access->CompileProcedure(1, L"p1", KelTest::TestSql(text), L"", procedure, object, true, nullptr,
                                        [&](const CString& trace) { traces.push_back(trace); });
    }

    // The statements sent for the compile itself. The session calls and the database name query
    // that may surround them are taken out, so that the tests can compare complete lists in order.
    static std::vector<std::wstring> Executed(const Stand::RecordedSql& sql)
    {
        std::vector<std::wstring> statements = sql.Statements();
        std::erase_if(statements, [](const std::wstring& statement) {
            return statement.rfind(L"{CALL DBMS_SESSION", 0) == 0 || statement == L"SELECT DB_NAME()";
        });
        return statements;
    }

    std::vector<std::wstring> traces;
    int nextKey = 710;
};

TEST_F(CompileRecorded, SqlServerDropsAnExistingObjectAndCreatesItAgain)
{
    Stand::RecordedSql sql;
    // The rule applies to one match only: the first CREATE fails because the object exists, and
    // the second, after the drop, succeeds. Without the limit the repeated CREATE would fail too.
    sql.When(L"CREATE PROCEDURE").Times(1).Error("42S01", L"There is already an object named 'p1'.", 2714);
    EXPECT_TRUE(Compile(sql, 2, L"CREATE PROCEDURE p1\nAS SELECT 1"));
    // One batch covers both kinds, because the name may belong to a procedure or to a function;
    // each part acts only if it finds an object of its kind.
    const std::wstring drop =
        L"IF EXISTS (SELECT name FROM   sysobjects WHERE id = object_id('dbo.p1') AND type = 'P')  DROP PROCEDURE "
        L"dbo.p1 IF EXISTS (SELECT name FROM   sysobjects WHERE id = object_id('dbo.p1') AND (type = 'FN' OR type = "
        L"'TF' OR type = 'IF'))  DROP FUNCTION dbo.p1";
    EXPECT_THAT(Executed(sql),
                ElementsAre(L"CREATE PROCEDURE p1\r\nAS SELECT 1", drop, L"CREATE PROCEDURE p1\r\nAS SELECT 1"));
    EXPECT_TRUE(traces.empty());

    Stand::RecordedSql failing;
    // This rule has no limit and reports a different error, so the compile fails. The line break
    // inside the message is removed without a blank in its place, hence `Incorrectsyntax.` below.
    failing.When(L"CREATE").Error("42000", L"Incorrect\r\nsyntax.", 102);
    EXPECT_FALSE(Compile(failing, 2, L"CREATE PROCEDURE p1 AS"));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], ::testing::StartsWith(L"Attempt to compile the procedure p1 has failed!"));
    EXPECT_THAT(traces[0], HasSubstr(L"Incorrectsyntax."));
}

TEST_F(CompileRecorded, Db2DropsAProcedureOrAFunction)
{
    // The kind of drop is read from the text itself, with leading blanks and lower case accepted.
    // The text goes out unchanged both times, with its plain line feeds, unlike on SQL Server,
    // where they become CR LF.
    for (const auto& [text, drop] : {std::pair{L"  CREATE PROCEDURE p1 ()\nBEGIN END", L"DROP PROCEDURE p1"},
                                     std::pair{L"create function p1 () returns int\nreturn 1", L"DROP FUNCTION p1"}}) {
        Stand::RecordedSql sql(Stand::RecordedRdbms::Db2);
        sql.When(L"p1 ()").Times(1).Error("42723", L"exists", -454);
        EXPECT_TRUE(Compile(sql, 3, text));
        EXPECT_THAT(Executed(sql), ElementsAre(text, drop, text));
    }
    Stand::RecordedSql sql(Stand::RecordedRdbms::Db2);
    // Error -456 leads to the drop just as -454 does above. This time the drop fails as well, so
    // the trace speaks of the drop for the recompile and the result is false.
    sql.When(L"p1 ()").Times(1).Error("42723", L"exists", -456);
    sql.When(L"DROP").Error("42704", L"undefined", -204);
    EXPECT_FALSE(Compile(sql, 3, L"CREATE PROCEDURE p1 ()\nBEGIN END"));
    EXPECT_THAT(traces, ElementsAre(L"Attempt to drop the procedure p1 for recompile has failed\nAttempt to compile "
                                    L"procedure failed!\nundefined\nundefined"));
}

TEST_F(CompileRecorded, TeradataReplacesAndScansForErrorLines)
{
    Stand::RecordedSql sql(Stand::RecordedRdbms::Teradata);
    // Teradata gets no drop: when the macro exists, the text is sent again with CREATE MACRO
    // turned into REPLACE MACRO, which explains the extra blanks in the expected statement. The
    // line feed of CR LF is removed and the CR stays.
    sql.When(L"CREATE MACRO").Error("HY000", L"exists", -5588);
    // The statement succeeds, but its result rows are the compiler's output. The row `ok` passes,
    // and the one beginning with `*** Error` makes the compile a failure and ends up in the trace.
    sql.When(L"REPLACE MACRO").Column(L"line", "varchar").Row({L"ok"}).Row({L"*** Error :E(L3) bad"});
    EXPECT_FALSE(Compile(sql, 4, L"CREATE MACRO p1 AS (SELECT 1;)\r\n", L"M"));
    EXPECT_THAT(Executed(sql),
                ElementsAre(L"CREATE MACRO p1 AS (SELECT 1;)\r", L" REPLACE MACRO  p1 AS (SELECT 1;)\r"));
    EXPECT_THAT(traces, ElementsAre(L"Attempt to compile the procedure p1 has failed!!!*** Error :E(L3) bad"));
}

// Here the text is not run directly: it is handed to the procedure Vq_Procedure_Compile in the
// target as a literal. The test registers its own target because the Compile helper takes the
// direct way.
TEST_F(CompileRecorded, ThroughTheRepositoryProcedure)
{
    Stand::RecordedSql sql;
    Stand::AddTargetConnections(Stand::kSqlServerDsn, MetaSchemaPrefix(),
                                {Stand::StandLoginConnection(720, L"Recorded", 2, sql.Dsn())});
    structVqlProcedure procedure;
    procedure.connectKey = 720;
    procedure.connectionDbType = 2;
    procedure.dbType = 2;
    std::vector<std::wstring> notes;
    EXPECT_TRUE(access->CompileProcedureThroughRepository(
        1, L"[o'p]", TargetSql(L"CREATE PROCEDURE x AS SELECT 'a'"), L"", L"u", procedure, structVqlObject{}, true,
        false, [&](const CString& note) { notes.push_back(note); }, nullptr));
    EXPECT_THAT(Executed(sql),
                ElementsAre(L"{ call Vq_Procedure_Compile('[o''p]', 'CREATE PROCEDURE x AS SELECT ''a''', ?, ?) };"))
        << "the name and the text are each one literal";
    EXPECT_THAT(notes, ElementsAre(L"-- Compile procedure found in [o'p].sql"));

    // The log is emptied before each further step, so that Executed shows only what that call
    // sent.
    sql.ClearLog();
    traces.clear();
    // This name would close the literal and add an argument of its own to the call. It has to be
    // refused before anything is sent, and the trace names the field it came from.
    EXPECT_FALSE(access->CompileProcedureThroughRepository(1, L"o', 'x", TargetSql(L"x"), L"", L"u", procedure,
                                                           structVqlObject{}, true, false, nullptr,
                                                           [&](const CString& trace) { traces.push_back(trace); }));
    EXPECT_TRUE(Executed(sql).empty()) << "a name that is no name is refused before anything is sent";
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], HasSubstr(L"ph_name"));

    sql.ClearLog();
    // The first of the two flags is execute. Without it the call still answers true, and null
    // callbacks are accepted.
    EXPECT_TRUE(access->CompileProcedureThroughRepository(1, L"p", TargetSql(L"x"), L"", L"u", procedure,
                                                          structVqlObject{}, false, false, nullptr, nullptr));
    EXPECT_TRUE(Executed(sql).empty()) << "nothing runs without execute";

    sql.When(L"Vq_Procedure_Compile").Error("42000", L"no\nsuch", 2812);
    traces.clear();
    EXPECT_FALSE(access->CompileProcedureThroughRepository(1, L"p", TargetSql(L"x"), L"", L"u", procedure,
                                                           structVqlObject{}, true, false, nullptr,
                                                           [&](const CString& trace) { traces.push_back(trace); }));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_THAT(traces[0], ::testing::StartsWith(L"Attempt to compile the procedure p has failed!"));
    EXPECT_THAT(traces[0], HasSubstr(L"nosuch"));
}

TEST_F(CompileRecorded, OracleSucceedsOnlyWithoutInformation)
{
    Stand::RecordedSql sql(Stand::RecordedRdbms::Oracle);
    // The comment shows what is changed before sending: `it's {x}?` loses the quote, the opening
    // brace and the question mark and becomes `its x}`. Quotes, braces and question marks can have
    // a meaning to an ODBC driver. CR LF becomes a single line feed.
    EXPECT_TRUE(Compile(sql, 5, L"CREATE PROCEDURE p1 AS -- it's {x}?\r\nBEGIN NULL; END;"));
    EXPECT_THAT(Executed(sql), ElementsAre(L"CREATE PROCEDURE p1 AS -- its x}\nBEGIN NULL; END;"));

    Stand::RecordedSql warned(Stand::RecordedRdbms::Oracle);
    // Oracle creates a procedure that does not compile and reports this only as information beside
    // a successful statement. The compile must therefore count such a message as a failure.
    warned.When(L"CREATE").Info("01000", L"Warning: Procedure created with\ncompilation errors", 24344);
    EXPECT_FALSE(Compile(warned, 5, L"CREATE PROCEDURE p1 AS BEGIN x; END;"));
    EXPECT_THAT(traces, ElementsAre(L"Attempt to compile the procedure p1 has failed!Warning: Procedure created "
                                    L"withcompilation errors"));
}

TEST_F(CompileRecorded, TeradataTakesAFirstFetchWithoutRowsAsSuccess)
{
    Stand::RecordedSql sql(Stand::RecordedRdbms::Teradata);
    // The statement opens a result, and the first fetch gives error 10510 in place of a row. That
    // means there is no output to scan, so the compile succeeded. Another error at the same place,
    // 2801 below, is a real failure to read the output.
    sql.When(L"CREATE PROCEDURE").Column(L"line", "varchar").FetchError("HY000", L"no rows", 10510);
    EXPECT_TRUE(Compile(sql, 4, L"CREATE PROCEDURE p1 () BEGIN END;"));
    EXPECT_TRUE(traces.empty());

    Stand::RecordedSql failing(Stand::RecordedRdbms::Teradata);
    failing.When(L"CREATE PROCEDURE").Column(L"line", "varchar").FetchError("HY000", L"lost", 2801);
    EXPECT_FALSE(Compile(failing, 4, L"CREATE PROCEDURE p1 () BEGIN END;"));
    EXPECT_THAT(traces, ElementsAre(L"Attempt to scan compile results has failed!\nlost"));
}

TEST_F(CompileRecorded, ARefusedIdentifierModeLooksNamesUpInUpperCase)
{
    Stand::RecordedSql sql;
    // Two ways are closed here: information_schema cannot be queried, and the driver refuses the
    // attribute that makes it treat names as identifiers. The lookup then has to convert the names
    // itself, so dbo and Orders are asked for as DBO and ORDERS.
    sql.When(L"information_schema").Error("42S02", L"Invalid object name", 208);
    sql.When(L"SQLSetStmtAttr(SQL_ATTR_METADATA_ID)", Stand::RecordedSql::Match::Equals)
        .Error("HYC00", L"Optional feature not implemented");
    sql.When(L"SQLTablesW", Stand::RecordedSql::Match::Contains)
        .Column(L"TABLE_CAT", "varchar")
        .Column(L"TABLE_SCHEM", "varchar")
        .Column(L"TABLE_NAME", "varchar")
        .Column(L"TABLE_TYPE", "varchar")
        .Column(L"REMARKS", "varchar")
        .Row({std::nullopt, L"DBO", L"ORDERS", L"TABLE", std::nullopt});
    // Held by reference so that the columns can be added in steps. They follow the 18 columns ODBC
    // defines for SQLColumns, and each Row below must give its 18 values in the same order.
    auto& columns = sql.When(L"SQLColumnsW", Stand::RecordedSql::Match::Contains);
    for (const wchar_t* name : {L"TABLE_CAT", L"TABLE_SCHEM", L"TABLE_NAME", L"COLUMN_NAME"})
        columns.Column(name, "varchar");
    columns.Column(L"DATA_TYPE", "smallint").Column(L"TYPE_NAME", "varchar").Column(L"COLUMN_SIZE", "integer");
    columns.Column(L"BUFFER_LENGTH", "integer").Column(L"DECIMAL_DIGITS", "smallint");
    columns.Column(L"NUM_PREC_RADIX", "smallint").Column(L"NULLABLE", "smallint").Column(L"REMARKS", "varchar");
    columns.Column(L"COLUMN_DEF", "varchar").Column(L"SQL_DATA_TYPE", "smallint");
    columns.Column(L"SQL_DATETIME_SUB", "smallint").Column(L"CHAR_OCTET_LENGTH", "integer");
    columns.Column(L"ORDINAL_POSITION", "integer").Column(L"IS_NULLABLE", "varchar");
    columns.Row({std::nullopt, L"DBO", L"ORDERS", L"ID", L"4", L"int", L"10", L"4", L"0", L"10", L"0", std::nullopt,
                 std::nullopt, L"4", std::nullopt, std::nullopt, L"1", L"NO"});
    // The two nullability columns disagree with each other on purpose of the check below: NULLABLE
    // is 1 and IS_NULLABLE is `yes` in lower case. The expected result is false, so the text
    // column decides and must read exactly YES.
    columns.Row({std::nullopt, L"DBO", L"ORDERS", L"NOTE", L"12", L"varchar", L"20", L"20", std::nullopt, std::nullopt,
                 L"1", L"a note", L"'x'", L"12", std::nullopt, L"20", L"2", L"yes"});
    Stand::AddTargetConnections(Stand::kSqlServerDsn, MetaSchemaPrefix(),
                                {Stand::StandLoginConnection(730, L"Recorded", 2, sql.Dsn())});
    structVqlObject orders;
    orders.connectionKey = 730;
    orders.schema = L"dbo";
    orders.name = L"Orders";
    const auto information = FetchTableInformation(orders, Targets());
    ASSERT_TRUE(information);
    EXPECT_EQ(information->name, L"ORDERS");
    EXPECT_EQ(information->catalog, L"") << "a NULL catalog";
    ASSERT_EQ(information->columns.size(), 2u);
    // Both rows carry a size, 10 and 20, but only the text type shows it.
    EXPECT_EQ(information->columns[0].dataType, L"int") << "an integer gets no suffix";
    EXPECT_EQ(information->columns[1].dataType, L"varchar(20)");
    EXPECT_EQ(information->columns[0].additionalInformation[0].value, L"false");
    EXPECT_EQ(information->columns[1].additionalInformation[0].value, L"false") << "only YES is true";
    // Of the three entries of a column the first is the nullability, the second the default and
    // the third the remark.
    EXPECT_EQ(information->columns[1].additionalInformation[1].value, L"'x'");
    EXPECT_EQ(information->columns[1].additionalInformation[2].value, L"a note");
    std::vector<std::wstring> calls;
    // The log also holds other kinds of entries; only the catalog calls are kept, whose first
    // field is the text of the call.
    for (const auto& entry : sql.Log())
        if (entry.kind == "catalog" && !entry.fields.empty() && entry.fields[0])
            calls.push_back(*entry.fields[0]);
    // The table is looked up before its columns, both with the converted names. The catalog is
    // passed as an empty text, and NULL in the last place of the second call asks for every
    // column.
    EXPECT_THAT(calls, ElementsAre(L"SQLTablesW('', 'DBO', 'ORDERS', '')", L"SQLColumnsW('', 'DBO', 'ORDERS', NULL)"));
}

}  // namespace
}  // namespace Orvalin::KelCli
