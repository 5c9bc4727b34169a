// A repository made on the stand as the program makes one: table, index and
// view definitions, upgrade ALTER statements and stored routines of each
// RDBMS, written as that RDBMS takes them, run in an empty database and are
// seen through that RDBMS's data dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"

using namespace Orvalin::Stand;

namespace {

// Sends each RDBMS's own DDL over its DSN, reads the result back with dictionary queries and
// compares the rows with literal ones. A test's own connection runs what has to succeed, RefusalOf
// turns a refusal into its SQLSTATE, and NativeErrorOf repeats the trip through the program's
// connection classes to get the vendor's number. The database is shared by the suite and the tests
// do not clean up after themselves, so tables, recorded calls and scripted faults stay for the
// tests that follow. New object names must therefore be distinct, and checks that count without a
// filter depend on what ran earlier.
class StandDefinitions : public ::testing::Test {
protected:
    // One empty database for the suite: each form works in its own schema.
    static void SetUpTestSuite() { s_empty = std::make_unique<EmptyDatabase>(); }
    // The tests hold their connections in local variables, so none of those is still open when the
    // database object is destroyed here, ahead of static destruction.
    static void TearDownTestSuite() { s_empty.reset(); }

    static OdbcConnection Connect(const wchar_t* dsn) { return OdbcConnection(dsn, Stand().user, Stand().password); }

    // The native error of the first diagnostic record of a failing
    // statement, as the program reads it; 0 when the statement succeeds.
    static int NativeErrorOf(const wchar_t* dsn, const std::wstring& sql)
    {
        auto environment = Orvalin::Rdbms::Environment::Create(1);
        // This is a session apart from the test's own connection, so rows that a test inserts
        // beforehand, such as a scripted compile fault, must already be committed to have an
        // effect here.
        auto connection = environment->Connect(dsn, Stand().user, Stand().password, 1);
        // Only the statement is inside the try: an exception from connecting escapes and fails the
        // test instead of passing for a native error.
        try {
            connection->CreateStatement()->ExecDirect(sql);
        } catch (const Orvalin::Rdbms::ExceptionBase& e) {
            // front() on an empty list is undefined, so an exception that carries no record yields
            // 0.
            return e.Records().empty() ? 0 : e.Records().front().NativeError;
        }
        return 0;
    }

    // The SQLSTATE of a statement the stand refuses; "accepted" when it runs.
    static std::string RefusalOf(const OdbcConnection& db, const std::wstring& sql)
    {
        try {
            db.Execute(sql);
        } catch (const OdbcError& e) {
            // An SQLSTATE has five characters and so can never equal "accepted"; one string
            // comparison tells the caller both whether the statement ran and why not.
            return e.state;
        }
        return "accepted";
    }

    // The index queries order by column position alone, which ties between indexes: vq_sx_idx1 and
    // vq_sx_pk both have a column at position 1. Sorting whole rows makes the comparison
    // independent of how the server breaks the tie. The rows are taken by value, so a query result
    // can be sorted in place.
    static std::vector<Row> Sorted(std::vector<Row> rows)
    {
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static std::unique_ptr<EmptyDatabase> s_empty;
};

std::unique_ptr<EmptyDatabase> StandDefinitions::s_empty;

// Has to stay the first test: GoogleTest runs tests in the order of definition unless told to
// shuffle, and the later ones leave vq_ tables behind that would make the count differ from 0.
TEST_F(StandDefinitions, TheEmptyDatabaseHasTheSchemasButNoRepository)
{
    for (const wchar_t* dsn : {kSqlServerDsn, kOracleDsn, kTeradataDsn}) {
        OdbcConnection db = Connect(dsn);
        // The same name under all three DSNs shows that the three forms are views of one database,
        // not three databases.
        EXPECT_EQ(db.Scalar(L"SELECT current_database()"), s_empty->Database());
        EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema IN ('dbo', 'kelrepo', "
                            L"'kel_user') OR table_name LIKE 'vq%'"),
                  L"0");
    }
    EXPECT_EQ(Connect(kOracleDsn).Scalar(L"SELECT default_tablespace FROM user_users WHERE username = USER"), L"USERS");
}

// SQL Server: a table with an identity column and an index, its upgrade
// statements, the data-dictionary reads of validation, and a procedure with
// its drop batch and call.
TEST_F(StandDefinitions, SqlServerDefinitionsRunAndShowInItsDictionary)
{
    OdbcConnection db = Connect(kSqlServerDsn);
    db.Execute(
        L"CREATE TABLE dbo.vq_sx (\n  sx_key integer IDENTITY(1,1) NOT NULL,\n  sx_name varchar(64) NOT NULL,\n"
        L"  sx_when datetime NULL,\n  sx_amount decimal(10, 2) NULL,\n"
        L"  CONSTRAINT vq_sx_pk PRIMARY KEY (sx_key)\n)");
    db.Execute(L"CREATE UNIQUE INDEX vq_sx_idx1 ON dbo.vq_sx (sx_name, sx_when)");
    db.Execute(L"ALTER TABLE vq_sx\nADD sx_a varchar(10),\nsx_b integer");
    // ALTER COLUMN changes one column per statement, so the batch holds two statements with only a
    // line break between them, and both must take effect. NOT NULL can be added to sx_b because
    // the table has no rows yet.
    db.Execute(
        L"ALTER TABLE vq_sx ALTER COLUMN sx_a varchar(20)\nALTER TABLE vq_sx ALTER COLUMN sx_b integer NOT NULL");
    // For a varchar, prec is the declared length, for a number its digits: sx_name gives 64,
    // sx_amount 10 with scale 2. A type without a scale has NULL there, which ISNULL turns into 0.
    // The text is kept in a variable because it runs again after the columns are dropped.
    const std::wstring columns =
        L"SELECT a.name, c.name, ISNULL(a.prec, 0), ISNULL(a.prec, 0), ISNULL(a.scale, 0)\n"
        L"FROM sysobjects b, syscolumns a, systypes c\nWHERE b.id = OBJECT_ID(N'dbo.vq_sx') AND b.id = a.id\n"
        L"AND a.xusertype = c.xusertype\nORDER BY colid;";
    EXPECT_EQ(db.Query(columns), (std::vector<Row>{{L"sx_key", L"int", L"10", L"10", L"0"},
                                                   {L"sx_name", L"varchar", L"64", L"64", L"0"},
                                                   {L"sx_when", L"datetime", L"23", L"23", L"3"},
                                                   {L"sx_amount", L"decimal", L"10", L"10", L"2"},
                                                   {L"sx_a", L"varchar", L"20", L"20", L"0"},
                                                   {L"sx_b", L"int", L"10", L"10", L"0"}}));
    // sx_a was altered without saying NULL or NOT NULL and stays nullable; sx_b was altered to NOT
    // NULL. The column list above does not show this, hence the separate reads.
    EXPECT_EQ(db.Scalar(L"SELECT isnullable FROM syscolumns WHERE id = OBJECT_ID(N'dbo.vq_sx') AND name = 'sx_a'"),
              L"1");
    EXPECT_EQ(db.Scalar(L"SELECT isnullable FROM syscolumns WHERE id = OBJECT_ID(N'dbo.vq_sx') AND name = 'sx_b'"),
              L"0");
    // One DROP COLUMN covers both names, taking six columns to four. It must precede the INSERT
    // below, which gives no value for sx_b, a NOT NULL column without a default.
    db.Execute(L"ALTER TABLE vq_sx\nDROP COLUMN sx_a,\nsx_b");
    EXPECT_EQ(db.Query(columns).size(), 4u);

    db.Execute(L"INSERT INTO dbo.vq_sx (sx_name) VALUES ('one')");
    // @@IDENTITY belongs to the session, so it has to be read on the connection that made the
    // insert; IDENT_CURRENT goes by table name instead.
    EXPECT_EQ(db.Scalar(L"SELECT @@IDENTITY"), L"1");
    EXPECT_EQ(db.Scalar(L"SELECT IDENT_CURRENT('vq_sx')"), L"1");
    EXPECT_EQ(db.Scalar(L"SELECT COLUMNPROPERTY (a.id, b.name, 'IsIdentity')\nFROM sysobjects a, syscolumns b\n"
                        L"WHERE a.id = OBJECT_ID(N'dbo.VQ_SX')\nAND UPPER(b.name) = 'SX_KEY'\nAND a.id = b.id;"),
              L"1");

    // Bit 2 of status marks a unique index, so (status & 2)/2 is 1 for the unique index and the
    // key alike. The escaped underscore keeps LIKE from taking it as a wildcard: 'VQ\_%' matches
    // VQ_SX but not VQSX.
    const std::wstring indexes =
        L"SELECT a.name index_name, d.name table_name, c.name colname, '', '', b.keyno colorder, "
        L"convert(bit,(a.status& 2)/2)\nFROM sysobjects d, sysindexes a, sysindexkeys b, syscolumns c\n"
        L"WHERE d.id = a.id\nAND a.id = b.id\nAND a.indid = b.indid\nAND b.id = c.id\nAND b.colid = c.colid\n"
        L"AND (UPPER(d.name) LIKE 'VQ\\_%' ESCAPE '\\' OR UPPER(d.name) LIKE 'VX\\_%' ESCAPE '\\')\nORDER BY b.keyno;";
    EXPECT_EQ(Sorted(db.Query(indexes)), (std::vector<Row>{{L"vq_sx_idx1", L"vq_sx", L"sx_name", L"", L"", L"1", L"1"},
                                                           {L"vq_sx_idx1", L"vq_sx", L"sx_when", L"", L"", L"2", L"1"},
                                                           {L"vq_sx_pk", L"vq_sx", L"sx_key", L"", L"", L"1", L"1"}}));
    // The index of the key is rebuilt where it stands, never dropped; as
    // SQL Server, the stand rebuilds only an index of the table named.
    const std::wstring keyFile = L"SELECT relfilenode FROM pg_class WHERE relname = 'vq_sx_pk'";
    // PostgreSQL gives an index a new relfilenode when it is rewritten. Reading it before and
    // after therefore proves that REBUILD did real work and was not merely accepted.
    const auto keyBefore = db.Scalar(keyFile);
    // 2BP01 is PostgreSQL's code for an object that others still depend on, here the primary key
    // constraint that needs its index.
    EXPECT_EQ(RefusalOf(db, L"DROP INDEX vq_sx.vq_sx_pk"), "2BP01");
    EXPECT_EQ(RefusalOf(db, L"ALTER INDEX vq_sx_pk ON dbo.vq_sx REBUILD"), "accepted");
    EXPECT_NE(db.Scalar(keyFile), keyBefore);
    // 42704 stands for an undefined object. The index does exist at this point, but not on the
    // table named; further down the same code comes back because the index has been dropped.
    EXPECT_EQ(RefusalOf(db, L"ALTER INDEX vq_sx_idx1 ON dbo.vq_other REBUILD"), "42704");
    db.Execute(L"DROP INDEX vq_sx.vq_sx_idx1");
    EXPECT_EQ(db.Query(indexes).size(), 1u);
    EXPECT_EQ(RefusalOf(db, L"ALTER INDEX vq_sx_idx1 ON dbo.vq_sx REBUILD"), "42704");

    // A procedure is recorded, listed as 'P', dropped by the drop batch.
    const std::wstring exists =
        L"SELECT COUNT(*) FROM sysobjects WHERE id = OBJECT_ID(N'dbo.[vq sx proc]') AND type = 'P'";
    db.Execute(L"CREATE PROCEDURE dbo.[vq sx proc]\n  @a int\nAS\nSELECT 'it''s' WHERE @a = 1");
    EXPECT_EQ(db.Scalar(exists), L"1");
    EXPECT_NE(NativeErrorOf(kSqlServerDsn, L"CREATE PROCEDURE dbo.[vq sx proc] AS SELECT 1"), 0);
    // Two guarded drops in one batch: a procedure has type 'P' and so meets only the first
    // condition, while the second is for functions. Once the procedure is gone neither holds,
    // which is why the batch can be run again.
    const std::wstring dropBatch =
        L"IF EXISTS (\n    SELECT name\n    FROM sysobjects\n    WHERE id = OBJECT_ID(N'dbo.[vq sx proc]') AND type = "
        L"'P'\n)\nDROP PROCEDURE dbo.[vq sx proc]\nIF EXISTS (\n    SELECT name\n    FROM sysobjects\n    WHERE id = "
        L"OBJECT_ID(N'dbo.[vq sx proc]') AND (type = 'FN' OR type = 'TF' OR type = 'IF')\n)\nDROP FUNCTION "
        L"dbo.[vq sx proc]";
    db.Execute(dropBatch);
    EXPECT_EQ(db.Scalar(exists), L"0");
    db.Execute(dropBatch);  // nothing to drop: no failure

    // A scripted compile fault fails with its native code.
    db.Execute(L"INSERT INTO public.kel_stand_compile_fault VALUES ('vq_sx_bad', 2812, 'Invalid object name')");
    EXPECT_EQ(NativeErrorOf(kSqlServerDsn, L"CREATE PROCEDURE dbo.vq_sx_bad AS SELECT 1"), 2812);
}

TEST_F(StandDefinitions, AProcedureCallAnswersItsResultCodeAndMessage)
{
    OdbcConnection db = Connect(kSqlServerDsn);
    // A row holds the procedure's name, the code, the message and optionally a pattern for the
    // arguments. The name is matched without regard to case: Vq_Failing below finds this row.
    // update_dim_date has no row and gets code 0 with an empty message.
    db.Execute(L"INSERT INTO public.kel_stand_call_answer VALUES ('vq_failing', -1, 'it went wrong')");
    // A row with an argument pattern answers only the calls it matches, and
    // before the row without one.
    db.Execute(L"INSERT INTO public.kel_stand_call_answer VALUES ('vq_failing', -99, 'probed', '^1, ''CHECKIT''')");
    // The field second is the call's second argument, which decides between the two rows: "1,
    // 'CHECKIT', ..." matches the pattern ^1, 'CHECKIT' and gives -99, while "1, 'Vq_Failing',
    // ..." falls to the row without a pattern and gives -1.
    struct Case {
        std::wstring name;
        std::wstring second;
        std::wstring message;
        int code;
    };
    auto environment = Orvalin::Rdbms::Environment::Create(1);
    auto connection = environment->Connect(kSqlServerDsn, Stand().user, Stand().password, 1);
    for (const Case& c :
         {Case{L"update_dim_date", L"update_dim_date", L"", 0},
          Case{L"Vq_Failing", L"Vq_Failing", L"it went wrong", -1}, Case{L"vq_failing", L"CHECKIT", L"probed", -99}}) {
        auto statement = connection->CreateStatement();
        Orvalin::Rdbms::WCharDataType message;
        Orvalin::Rdbms::SLongDataType code;
        // Parameters are bound in the order of the question marks, message before code. Both are
        // bound by address and must live until the call has run.
        statement->BindParameters(
            {{SQL_PARAM_OUTPUT, std::nullopt, &message, 80, 0}, {SQL_PARAM_OUTPUT, std::nullopt, &code, 1, 0}});
        statement->ExecDirect(L"{call dbo." + c.name + L"(1, '" + c.second + L"', '" + c.name + L"', 0, 0, ?, ?)}");
        EXPECT_EQ(Orvalin::Rdbms::ToWString(message), c.message);
        EXPECT_EQ(code.Value(), c.code);
        // The statement is free for the next one.
        EXPECT_EQ(statement->ExecDirect(L"SELECT 1"), Orvalin::Rdbms::SqlResult::Success);
    }
    // Names are recorded as the caller spelled them and the placeholders as question marks. The
    // query has no filter, so a procedure call made by an earlier test in this database would show
    // up here as an extra row.
    EXPECT_EQ(db.Query(L"SELECT name, arguments FROM public.kel_stand_call ORDER BY id"),
              (std::vector<Row>{{L"dbo.update_dim_date", L"1, 'update_dim_date', 'update_dim_date', 0, 0, ?, ?"},
                                {L"dbo.Vq_Failing", L"1, 'Vq_Failing', 'Vq_Failing', 0, 0, ?, ?"},
                                {L"dbo.vq_failing", L"1, 'CHECKIT', 'vq_failing', 0, 0, ?, ?"}}));
}

// Oracle: a table in the tablespace USERS, its upgrade statements, the
// dictionary reads of validation and the procedure views.
TEST_F(StandDefinitions, OracleDefinitionsRunAndShowInItsDictionary)
{
    OdbcConnection db = Connect(kOracleDsn);
    const std::wstring owner = Stand().user;
    db.Execute(
        L"CREATE TABLE vq_ox (\n  ox_key INTEGER NOT NULL,\n  ox_name VARCHAR2(64 BYTE) NOT NULL,\n"
        L"  ox_when DATE,\n  ox_amount NUMBER(10,2),\n  ox_text CLOB,\n"
        L"  CONSTRAINT vq_ox_pk PRIMARY KEY (ox_key)\n) TABLESPACE USERS");
    db.Execute(L"CREATE INDEX vq_ox_idx1 ON vq_ox (ox_name) TABLESPACE USERS");
    db.Execute(L"CREATE SEQUENCE vq_ox_seq START WITH 1 INCREMENT BY 1");
    db.Execute(L"ALTER TABLE vq_ox\nADD (\nox_a VARCHAR2(10),\nox_b DATE\n)");
    db.Execute(L"ALTER TABLE vq_ox\nMODIFY (\nox_a VARCHAR2(20) NOT NULL,\nox_b DATE\n)");
    // Oracle stores unquoted names in upper case, hence 'VQ_OX'. DECODE matches NULL with NULL, so
    // a column without a character set reports its bytes (DATE 7, NUMBER 22) and a text column its
    // characters (OX_NAME 64). NVL shows the missing precision of OX_KEY as 0.
    const std::wstring columns =
        L"SELECT column_name, data_type, DECODE(character_set_name, null, data_length, char_length), "
        L"NVL(data_precision, 0), NVL(data_scale, 0)\nFROM all_tab_columns\nWHERE table_name = 'VQ_OX'\n"
        L"AND owner = UPPER('" +
        owner + L"')\nORDER BY column_id";
    EXPECT_EQ(db.Query(columns), (std::vector<Row>{{L"OX_KEY", L"NUMBER", L"22", L"0", L"0"},
                                                   {L"OX_NAME", L"VARCHAR2", L"64", L"0", L"0"},
                                                   {L"OX_WHEN", L"DATE", L"7", L"0", L"0"},
                                                   {L"OX_AMOUNT", L"NUMBER", L"22", L"10", L"2"},
                                                   {L"OX_TEXT", L"CLOB", L"0", L"0", L"0"},
                                                   {L"OX_A", L"VARCHAR2", L"20", L"0", L"0"},
                                                   {L"OX_B", L"DATE", L"7", L"0", L"0"}}));
    EXPECT_EQ(db.Scalar(L"SELECT nullable FROM all_tab_columns WHERE table_name = 'VQ_OX' AND column_name = 'OX_A'"),
              L"N");
    db.Execute(L"ALTER TABLE vq_ox\nDROP (\nox_a,\nox_b\n)");
    EXPECT_EQ(db.Query(columns).size(), 5u);
    // pg_tables gives NULL for a table in the database's default tablespace, so a name here shows
    // that the TABLESPACE clause was carried out.
    EXPECT_EQ(db.Scalar(L"SELECT tablespace FROM pg_tables WHERE tablename = 'vq_ox'"), L"users");

    // A target table with its physical attributes, and a view over it, as
    // the existence check and the storage read of a target object see them.
    db.Execute(L"CREATE TABLE " + owner +
               L".load_ox (\n  a integer\n) \n PCTFREE 20 \nSTORAGE ( INITIAL 64K  NEXT 64K  PCTINCREASE 0 ) \n");
    db.Execute(L"CREATE VIEW " + owner + L".view_ox AS SELECT a FROM " + owner + L".load_ox");
    // Starts with the quote and bracket that close UPPER('load_ox, so each query below must end in
    // an open literal right before this text is appended.
    const std::wstring ofOwnerUpper = L"') AND   UPPER(owner) = UPPER('" + owner + L"') ";
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(1) FROM all_tables WHERE UPPER(table_name) = UPPER('load_ox" + ofOwnerUpper),
              L"1");
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(1) FROM all_tables WHERE UPPER(table_name) = UPPER('view_ox" + ofOwnerUpper),
              L"0");
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(1) FROM all_views WHERE UPPER(view_name) = UPPER('view_ox" + ofOwnerUpper),
              L"1");
    // load_ox names no tablespace and reports USERS, the user's default. PCTFREE 20 comes back as
    // written, while the INITIAL 64K of the storage clause is read as 0.
    EXPECT_EQ(db.Query(L"SELECT tablespace_name, NVL(initial_extent,0), NVL(pct_free,0) FROM all_tables WHERE owner "
                       L"= UPPER('" +
                       owner + L"') AND   table_name = UPPER('load_ox') "),
              (std::vector<Row>{{L"USERS", L"0", L"20"}}));

    const std::wstring indexes =
        L"SELECT UPPER(a.index_name), UPPER(a.table_name), UPPER(a.column_name), UPPER(b.index_type), "
        L"UPPER(b.uniqueness), a.column_position, 0\nFROM all_ind_columns a, all_indexes b\nWHERE "
        L"UPPER(a.index_owner) = UPPER('" +
        owner +
        L"')\nAND a.index_owner = b.owner\nAND a.index_name = b.index_name\n"
        L"AND (UPPER(a.table_name) LIKE 'VQ\\_%' ESCAPE '\\' OR UPPER(a.table_name) LIKE 'VX\\_%' ESCAPE '\\')\n"
        L"ORDER BY a.column_position";
    EXPECT_EQ(Sorted(db.Query(indexes)),
              (std::vector<Row>{{L"VQ_OX_IDX1", L"VQ_OX", L"OX_NAME", L"NORMAL", L"NONUNIQUE", L"1", L"0"},
                                {L"VQ_OX_PK", L"VQ_OX", L"OX_KEY", L"NORMAL", L"UNIQUE", L"1", L"0"}}));
    // The index of the key is rebuilt where it stands, never dropped.
    const std::wstring keyFile = L"SELECT relfilenode FROM pg_class WHERE relname = 'vq_ox_pk'";
    const auto keyBefore = db.Scalar(keyFile);
    EXPECT_EQ(RefusalOf(db, L"DROP INDEX VQ_OX_PK"), "2BP01");
    EXPECT_EQ(RefusalOf(db, L"ALTER INDEX " + owner + L".VQ_OX_PK REBUILD"), "accepted");
    EXPECT_NE(db.Scalar(keyFile), keyBefore);
    EXPECT_EQ(db.Scalar(L"SELECT increment_by\nFROM all_sequences\nWHERE UPPER(sequence_name) = UPPER('vq_ox_seq')\n"
                        L"AND UPPER(sequence_owner) = UPPER('" +
                        owner + L"')"),
              L"1");

    // Procedures: recorded valid, their source in all_source; a scripted
    // fault leaves one invalid with its error in all_errors until it
    // compiles again.
    db.Execute(L"CREATE OR REPLACE PROCEDURE Vq_Ox_Proc AS\nBEGIN\n  NULL;\nEND;");
    const std::wstring status = L"SELECT status\nFROM all_objects\nWHERE UPPER(object_name) = UPPER('";
    const std::wstring ofOwner = L"')\nAND UPPER(owner) = UPPER('" + owner + L"')\n";
    EXPECT_EQ(db.Scalar(status + L"vq_ox_proc" + ofOwner + L"AND object_type IN ('PROCEDURE', 'FUNCTION')"), L"VALID");
    // The source begins at PROCEDURE, without CREATE OR REPLACE, and keeps the spelling of the
    // name. Each row ends in a line break, even the last, though the statement has none after
    // END;.
    EXPECT_EQ(
        db.Query(L"SELECT text\nFROM all_source\nWHERE UPPER(name) = UPPER('vq_ox_proc" + ofOwner + L"ORDER BY line"),
        (std::vector<Row>{{L"PROCEDURE Vq_Ox_Proc AS\n"}, {L"BEGIN\n"}, {L"  NULL;\n"}, {L"END;\n"}}));
    db.Execute(
        L"INSERT INTO public.kel_stand_compile_fault VALUES ('vq_ox_proc', 24344, "
        L"'PLS-00201: identifier ''X'' must be declared')");
    // 24344 is Oracle's code for a routine created with compilation errors: the statement reports
    // it, yet the routine is recorded, and the next reads find it INVALID.
    EXPECT_EQ(NativeErrorOf(kOracleDsn, L"CREATE OR REPLACE PROCEDURE Vq_Ox_Proc AS\nBEGIN\n  X;\nEND;"), 24344);
    EXPECT_EQ(db.Scalar(status + L"vq_ox_proc" + ofOwner + L"AND object_type IN ('PROCEDURE', 'FUNCTION')"),
              L"INVALID");
    EXPECT_EQ(db.Query(L"SELECT DISTINCT text\nFROM all_errors\nWHERE name = UPPER('Vq_Ox_Proc')\nAND owner = UPPER('" +
                       owner + L"')"),
              (std::vector<Row>{{L"PLS-00201: identifier 'X' must be declared"}}));
    EXPECT_EQ(db.Query(L"SELECT object_name, object_type\nFROM all_objects\nWHERE status = 'INVALID'\n"
                       L"AND object_type IN ('PROCEDURE','FUNCTION','PACKAGE')\nAND UPPER(owner) = UPPER('" +
                       owner + L"')"),
              (std::vector<Row>{{L"VQ_OX_PROC", L"PROCEDURE"}}));
    // The fault must go before the recompile, or it would apply again. The recorded body still
    // holds the undeclared X, so it is the fault row and not the source that decides validity.
    // This empties the whole table, including the row the SQL Server test left.
    db.Execute(L"DELETE FROM public.kel_stand_compile_fault");
    db.Execute(L"ALTER PROCEDURE VQ_OX_PROC COMPILE");
    EXPECT_EQ(db.Scalar(status + L"vq_ox_proc" + ofOwner + L"AND object_type IN ('PROCEDURE', 'FUNCTION')"), L"VALID");
    EXPECT_TRUE(db.Query(L"SELECT text FROM all_errors WHERE name = 'VQ_OX_PROC'").empty());
    EXPECT_EQ(NativeErrorOf(kOracleDsn, L"ALTER PROCEDURE vq_no_such_proc COMPILE"), 4043);
}

// Teradata: a table with its options and primary index, its rebuild through
// a temporary table, views with their lock request, and procedures.
TEST_F(StandDefinitions, TeradataDefinitionsRunAndShowInItsDictionary)
{
    OdbcConnection db = Connect(kTeradataDsn);
    // The definitions name kelrepo outright while the dictionary reads filter on this value, so
    // both must mean the same database for rows to be found.
    const std::wstring database = Stand().teradataDatabase;
    const std::wstring table =
        L"CREATE MULTISET TABLE kelrepo.vq_tx ,NO FALLBACK ,\n     NO BEFORE JOURNAL,\n     NO AFTER JOURNAL,\n"
        L"     CHECKSUM = DEFAULT,\n     DEFAULT MERGEBLOCKRATIO\n     (\n"
        L"      tx_key INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 1 INCREMENT BY 1) NOT NULL,\n"
        L"      tx_name VARCHAR(64))\nUNIQUE PRIMARY INDEX ( tx_key )";
    db.Execute(table);
    db.Execute(L"CREATE SET TABLE kelrepo.vq_ty (ty_a INTEGER, ty_b VARCHAR(10)) PRIMARY INDEX (ty_b, ty_a)");
    // A table without a primary index, as a load table is made: no index.
    db.Execute(
        L"CREATE MULTISET TABLE kelrepo.load_tx  \n, NO FALLBACK  \n, FREESPACE = 0 PERCENT (\n  a integer) \nNO "
        L"PRIMARY INDEX \n");
    EXPECT_EQ(db.Scalar(L"SELECT TableKind FROM DBC.TablesV WHERE TableName = 'load_tx'"), L"T");
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM DBC.IndicesV WHERE TableName = 'load_tx'"), L"0");
    // Teradata repeats ADD or DROP for each column. The blank line between the clauses belongs to
    // the statement and must not end it.
    db.Execute(L"ALTER TABLE kelrepo.vq_tx\nADD tx_a VARCHAR(10),\n\nADD tx_b INTEGER");
    db.Execute(L"ALTER TABLE kelrepo.vq_tx\nDROP tx_a,\n\nDROP tx_b");
    const std::wstring indexes =
        L"SELECT TableName, TableName, ColumnName, IndexType, UniqueFlag, ColumnPosition, 0\nFROM DBC.IndicesV\n"
        L"WHERE DatabaseName = '" +
        database +
        L"'\nAND IndexNumber = 1\nAND (TableName LIKE 'vq\\_%' ESCAPE '\\' OR TableName LIKE 'vx\\_%' ESCAPE '\\')\n"
        L"ORDER BY ColumnPosition;";
    // ColumnPosition follows the index, not the table: PRIMARY INDEX (ty_b, ty_a) puts ty_b at 1
    // and ty_a at 2 although ty_a is declared first. Only vq_tx was made with UNIQUE and has the
    // flag Y.
    const std::vector<Row> expected{{L"vq_tx", L"vq_tx", L"tx_key", L"P", L"Y", L"1", L"0"},
                                    {L"vq_ty", L"vq_ty", L"ty_a", L"P", L"N", L"2", L"0"},
                                    {L"vq_ty", L"vq_ty", L"ty_b", L"P", L"N", L"1", L"0"}};
    EXPECT_EQ(Sorted(db.Query(indexes)), expected);
    EXPECT_EQ(db.Query(L"SELECT ColumnName\nFROM DBC.ColumnsV\nWHERE UPPER(TableName) = UPPER('vq_tx')\n"
                       L"AND UPPER(DatabaseName) = UPPER('" +
                       database + L"')\nAND IdColType IN ('GD','GA');"),
              (std::vector<Row>{{L"tx_key"}}));

    // Rebuilt through a temporary copy, as an upgrade does: the primary
    // index goes with the renamed table.
    db.Execute(L"CREATE SET TABLE kelrepo.vq_ty_tmp (ty_a INTEGER, ty_b VARCHAR(20)) PRIMARY INDEX (ty_b, ty_a)");
    // SELECT * relies on both tables having their columns in the same order. The copy comes before
    // the drop, and the drop before the rename, which needs the old name free. vq_ty has no rows
    // here, so an insert of nothing must not count as a failure.
    db.Execute(L"INSERT INTO kelrepo.vq_ty_tmp SELECT * FROM kelrepo.vq_ty");
    db.Execute(L"DROP TABLE kelrepo.vq_ty");
    db.Execute(L"RENAME TABLE kelrepo.vq_ty_tmp TO kelrepo.vq_ty");
    // vq_ty_tmp would also match the pattern 'vq\_%', so equal rows show both that the index moved
    // to vq_ty and that nothing is left under the temporary name.
    EXPECT_EQ(Sorted(db.Query(indexes)), expected);

    // A view over the table, with its lock request; made again it fails
    // with Teradata's "already exists", which REPLACE VIEW does not.
    const std::wstring view =
        L"CREATE VIEW kelrepo.vq_tv\n(tx_key,\ntx_name)\nAS LOCK ROW FOR ACCESS\n"
        L"SELECT tx_key,\ntx_name\nFROM kelrepo.vq_tx";
    db.Execute(view);
    // Teradata writes NULL for the identity column and gets a key.
    db.Execute(L"INSERT INTO kelrepo.vq_tx (tx_key, tx_name) VALUES (NULL, 'seen')");
    EXPECT_EQ(db.Scalar(L"SELECT tx_key FROM kelrepo.vq_tx"), L"1");
    EXPECT_EQ(db.Scalar(L"SELECT tx_name FROM kelrepo.vq_tv"), L"seen");
    EXPECT_EQ(NativeErrorOf(kTeradataDsn, view), -3804);
    // "CREATE VIEW" is 11 characters long, so substr(11) keeps everything from the space before
    // kelrepo.vq_tv onwards, and the same definition runs under the other verb.
    EXPECT_EQ(NativeErrorOf(kTeradataDsn, L"REPLACE VIEW" + view.substr(11)), 0);
    EXPECT_EQ(db.Scalar(L"SELECT TableKind FROM DBC.TablesV WHERE TableName = 'vq_tv'"), L"V");

    // Procedures: REPLACE records one, DROP removes it, a second DROP fails.
    db.Execute(L"REPLACE PROCEDURE kelrepo.vq_tx_proc ()\nBEGIN\n  DELETE FROM kelrepo.vq_tx;\nEND;");
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM public.kel_stand_routine WHERE schema_name = 'kelrepo'"), L"1");
    // The row inserted before the view was read is still there: recording the procedure did not
    // run the DELETE in its body.
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM kelrepo.vq_tx"), L"1");
    db.Execute(L"DROP PROCEDURE kelrepo.vq_tx_proc");
    EXPECT_NE(NativeErrorOf(kTeradataDsn, L"DROP PROCEDURE kelrepo.vq_tx_proc"), 0);
    // The filter on the schema matters, as the count is meant for this test's procedure and the
    // table is shared by the suite.
    EXPECT_EQ(db.Scalar(L"SELECT COUNT(*) FROM public.kel_stand_routine WHERE schema_name = 'kelrepo'"), L"0");
}

}  // namespace
