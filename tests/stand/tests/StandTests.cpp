// The repository test stand end to end: the real driver manager, the stand
// driver and PostgreSQL behind it, and the repository statements of each
// RDBMS as the program writes them.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>

#include "CommonLib/TextConversion.h"
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"
#include "tests/stand/Stand.h"
#include "tests/stand/StandOdbc.h"
#include "tests/stand/TargetDataSources.h"

using namespace Orvalin::Stand;

namespace {

struct SourceCase {
    const wchar_t* dsn;
    const wchar_t* dbmsName;
    std::vector<int> rdbmsTypes;  // what the program's RDBMS identification makes of it
};

const SourceCase kSources[] = {
    {kSqlServerDsn, L"Microsoft SQL Server", {Orvalin::Rdbms::RdbmsTypeSqlServer}},
    {kOracleDsn, L"Oracle", {Orvalin::Rdbms::RdbmsTypeOracle}},
    {kTeradataDsn, L"Teradata", {Orvalin::Rdbms::RdbmsTypeTeradata}},
    {kDb2Dsn, L"DB2/LINUXX8664", {Orvalin::Rdbms::RdbmsTypeDb2}},
    {kUnknownDsn, L"Quillon Data Engine", {}},
};

TEST(Stand, EachDataSourceReportsTheDbmsItStandsFor)
{
    const StandInfo& stand = Stand();
    for (const auto& source : kSources) {
        OdbcConnection db(source.dsn, stand.user, stand.password);
        EXPECT_EQ(db.Info(SQL_DBMS_NAME), source.dbmsName) << source.dsn;
        EXPECT_EQ(db.Scalar(L"SELECT current_database()"), stand.database);
    }
}

TEST(Stand, TheProgramIdentifiesEachDataSourceThroughItsDispatcher)
{
    const StandInfo& stand = Stand();
    auto environment = Orvalin::Rdbms::Environment::Create(10);
    for (const auto& source : kSources) {
        auto connection = environment->Connect(source.dsn, stand.user, stand.password, 1);
        EXPECT_EQ(connection->IdentifyRdbmsTypes(), source.rdbmsTypes) << source.dsn;
    }
}

// A Teradata session starts in the default database its data source names
// (the driver's key DefaultDatabase), or else in its user's, as DBC.Users
// gives it: the stand's login has one that holds no repository table, so a
// repository name without its database misses the repository.
TEST(Stand, ATeradataSessionStartsInTheDefaultDatabaseOfItsDataSource)
{
    const StandInfo& stand = Stand();
    FreshRepository fresh;
    auto named = ReadIniFile(stand.folder + "/odbc.ini").at("KelStandTeradata");
    named["Database"] = Orvalin::Utf16ToUtf8(fresh.Database());
    named["DefaultDatabase"] = "KelRepo";
    ProcessOdbcIni::Instance().SetDataSource("KelStandTeradataNamed", named);

    OdbcConnection unnamed(kTeradataDsn, stand.user, stand.password);
    EXPECT_EQ(unnamed.Scalar(L"SELECT current_schema()"), L"kel_login");
    EXPECT_THROW(unnamed.Scalar(L"SELECT COUNT(*) FROM vq_meta"), std::exception);
    EXPECT_EQ(unnamed.Scalar(L"SELECT COUNT(*) FROM " + stand.teradataDatabase + L".vq_meta"), L"0");

    OdbcConnection repository(L"KelStandTeradataNamed", stand.user, stand.password);
    EXPECT_EQ(repository.Scalar(L"SELECT current_schema()"), stand.teradataDatabase);
    EXPECT_EQ(repository.Scalar(L"SELECT COUNT(*) FROM vq_meta"), L"0");

    // The user's default database is the user's, whatever a session's is.
    for (OdbcConnection* session : {&unnamed, &repository})
        EXPECT_EQ(session->Scalar(L"SELECT CASE WHEN DefaultDataBase IS NULL THEN UserName ELSE DefaultDataBase END "
                                  L"FROM DBC.Users WHERE UserName = '" +
                                  stand.user + L"'"),
                  L"kel_login");
}

TEST(Stand, WrongPasswordIsRefusedByTheServer)
{
    const StandInfo& stand = Stand();
    try {
        OdbcConnection db(kSqlServerDsn, stand.user, L"not-the-password");
        FAIL() << "logged in with a wrong password";
    } catch (const OdbcError& e) {
        EXPECT_NE(std::string(e.what()).find("password authentication failed"), std::string::npos) << e.what();
    }
}

// The SQLite driver has only narrow entry points: the driver manager converts
// the login for it, and a short one used to be read past its end.
TEST(Stand, ADriverWithOnlyNarrowEntryPointsTakesTheWideLogin)
{
    for (const std::wstring user : {L"", L"u", L"kel"}) {
        SqliteTarget lite;
        OdbcConnection db(lite.Dsn(), user, user + L"pw");
        EXPECT_EQ(db.Info(SQL_DRIVER_NAME), L"sqlite3odbc.so") << Orvalin::Utf16ToUtf8(user);
        db.Execute(L"CREATE TABLE t (a int)");
        EXPECT_EQ(db.Execute(L"INSERT INTO t VALUES (1), (2)"), 2);
        EXPECT_EQ(db.Scalar(L"SELECT SUM(a) FROM t"), L"3");
    }
}

class StandRepository : public ::testing::Test {
protected:
    FreshRepository m_fresh;
    const StandInfo& m_stand = Stand();
};

// The API audit-log insert of each RDBMS, word for word, runs on the stand;
// the key comes back the way the program reads it on that RDBMS.
TEST_F(StandRepository, AuditLogInsertOfEachRdbmsRunsAndAssignsTheKey)
{
    const std::wstring values =
        L"'Name', 'it''s', '2024-03-05 07:08:09.000', '2024-03-05 07:08:10.000', 0, 'Success', 1, 2, 3)";
    // SQL Server's times in the form every login language reads alike.
    const std::wstring sqlServerValues =
        L"'Name', 'it''s', '2024-03-05T07:08:09.000', '2024-03-05T07:08:10.000', 0, 'Success', 1, 2, 3)";
    struct Case {
        const wchar_t* dsn;
        std::wstring insert;
        std::wstring readKey;
        std::wstring prefix;
    };
    const Case cases[] = {
        {kSqlServerDsn,
         L"INSERT INTO dbo.vq_kel_api_audit_log (kaal_name, kaal_description, kaal_time_started, kaal_time_finished, "
         L"kaal_result_code, kaal_result_message, kaal_num_inserted, kaal_num_updated, kaal_num_deleted) VALUES (" +
             sqlServerValues + L";",
         L"SELECT @@IDENTITY;", L"dbo."},
        {kOracleDsn,
         L"INSERT INTO " + m_stand.user +
             L".vq_kel_api_audit_log (kaal_key, kaal_name, kaal_description, kaal_time_started, kaal_time_finished, "
             L"kaal_result_code, kaal_result_message, kaal_num_inserted, kaal_num_updated, kaal_num_deleted) VALUES "
             L"(vq_kel_api_audit_log_seq.nextval, 'Name', 'it''s', TO_DATE('2024-03-05 07:08:09', 'yyyy-mm-dd "
             L"hh24:mi:ss'), TO_DATE('2024-03-05 07:08:10', 'yyyy-mm-dd hh24:mi:ss'), 0, 'Success', 1, 2, 3)",
         L"SELECT vq_kel_api_audit_log_seq.currval FROM dual", m_stand.user + L"."},
        {kTeradataDsn,
         L"INSERT INTO " + m_stand.teradataDatabase +
             L".vq_kel_api_audit_log (kaal_key, kaal_name, kaal_description, kaal_time_started, kaal_time_finished, "
             L"kaal_result_code, kaal_result_message, kaal_num_inserted, kaal_num_updated, kaal_num_deleted) VALUES "
             L"(NULL, " +
             values + L";",
         L"SELECT MAX(kaal_key) FROM " + m_stand.teradataDatabase + L".vq_kel_api_audit_log;",
         m_stand.teradataDatabase + L"."},
    };
    for (const auto& c : cases) {
        OdbcConnection db(c.dsn, m_stand.user, m_stand.password);
        for (const wchar_t* expected : {L"1", L"2"}) {
            EXPECT_EQ(db.Execute(c.insert), 1) << c.dsn;
            EXPECT_EQ(db.Scalar(c.readKey), expected) << c.dsn;
        }
        const auto rows = db.Query(
            L"SELECT kaal_key, kaal_parent_key, kaal_name, kaal_description, kaal_time_started, kaal_time_finished, "
            L"kaal_result_code, kaal_result_message, kaal_num_inserted, kaal_num_updated, kaal_num_deleted\nFROM " +
            c.prefix + L"vq_kel_api_audit_log\nWHERE UPPER(kaal_name) = UPPER('name');");
        ASSERT_EQ(rows.size(), 2u) << c.dsn;
        EXPECT_EQ(rows[0], (Row{L"1", std::nullopt, L"Name", L"it's", L"2024-03-05 07:08:09", L"2024-03-05 07:08:10",
                                L"0", L"Success", L"1", L"2", L"3"}))
            << c.dsn;
    }
}

// A column's width counts UTF-16 units, as the products count it, in every
// form: a character outside the Basic Multilingual Plane takes two, so that a
// text of 100 code points holding one is refused by a 100-wide column, which
// PostgreSQL's own type would take.
TEST_F(StandRepository, ColumnWidthsAreEnforced)
{
    const std::wstring astral = L"\U0001F600";
    struct Case {
        const char* what;
        std::wstring name;
        const char* state;  // nullptr: accepted
    };
    const Case cases[] = {
        {"100 units", std::wstring(100, L'x'), nullptr},
        {"100 units ending in two", std::wstring(98, L'x') + astral, nullptr},
        {"101 characters", std::wstring(101, L'x'), "22001"},
        {"100 characters, 101 units", std::wstring(99, L'x') + astral, "23514"},
    };
    const std::pair<const wchar_t*, std::wstring> forms[] = {
        {kSqlServerDsn, L"dbo."}, {kOracleDsn, m_stand.user + L"."}, {kTeradataDsn, m_stand.teradataDatabase + L"."}};
    for (const auto& [dsn, prefix] : forms) {
        OdbcConnection db(dsn, m_stand.user, m_stand.password);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " on " + Orvalin::Utf16ToUtf8(dsn));
            const std::wstring insert =
                L"INSERT INTO " + prefix + L"vq_kel_api_audit_log (kaal_name) VALUES ('" + c.name + L"')";
            if (c.state == nullptr) {
                EXPECT_EQ(db.Execute(insert), 1);
                continue;
            }
            try {
                db.Execute(insert);
                ADD_FAILURE() << "a name wider than its 100-unit column fitted";
            } catch (const OdbcError& e) {
                EXPECT_EQ(e.state, c.state) << e.what();
            }
        }
    }
}

// The widths' trigger refuses as a CHECK of each column would: the first
// check by name whose text takes too many UTF-16 units, a char value counted
// without its trailing blanks, on insert and update alike; a row with a null
// in a NOT NULL column is left to PostgreSQL's own refusal; a table given a
// narrower width checks the rows it holds. On a temporary table, which gets
// the trigger as every table does.
TEST_F(StandRepository, TheWidthsAreCheckedAsCheckConstraintsWouldCheckThem)
{
    OdbcConnection db(kPostgresDsn, m_stand.user, m_stand.password);
    db.Execute(
        L"CREATE TEMPORARY TABLE widths (k integer NOT NULL, a varchar(3), b char(3), c varchar(4), "
        L"d text, e varchar(10))");
    struct Case {
        const wchar_t* sql;
        const char* refusal;  // nullptr: accepted; else the SQLSTATE and what the message names
    };
    // 😀 is one code point and two UTF-16 units; é is one of each in two bytes.
    const Case cases[] = {
        {L"INSERT INTO widths (k, a, b, c) VALUES (1, 'ééé', 'éé', '😀😀')", nullptr},
        {L"INSERT INTO widths (k, a) VALUES (2, '😀ab')", "23514 kel_utf16_2_3"},
        {L"INSERT INTO widths (k, b) VALUES (3, '😀 ')", nullptr},
        {L"INSERT INTO widths (k, b) VALUES (3, '😀ab')", "23514 kel_utf16_3_3"},
        // Column 6's check is named before column 2's.
        {L"INSERT INTO widths (k, a, e) VALUES (4, '😀😀', '😀😀😀😀😀😀')", "23514 kel_utf16_2_3"},
        {L"INSERT INTO widths (k, e) VALUES (4, '😀😀😀😀😀😀')", "23514 kel_utf16_6_10"},
        {L"INSERT INTO widths (k, a) VALUES (NULL, '😀😀')", "23502 null value in column \"k\""},
        {L"INSERT INTO widths (k, d) VALUES (5, repeat('😀', 5000))", nullptr},
        {L"UPDATE widths SET c = '😀😀a' WHERE k = 1", "23514 kel_utf16_4_4"},
        {L"UPDATE widths SET e = '😀😀😀😀😀' WHERE k = 1", nullptr},
        {L"ALTER TABLE widths ALTER COLUMN e TYPE varchar(9)", "23514 kel_utf16_6_9"},
        {L"ALTER TABLE widths ALTER COLUMN e TYPE varchar(10)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(c.sql));
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW(db.Execute(c.sql));
            continue;
        }
        const std::string refusal = c.refusal;
        try {
            db.Execute(c.sql);
            ADD_FAILURE() << "accepted";
        } catch (const OdbcError& e) {
            EXPECT_EQ(e.state, refusal.substr(0, 5)) << e.what();
            EXPECT_NE(std::string(e.what()).find(refusal.substr(6)), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(db.Scalar(L"SELECT string_agg(k || ':' || coalesce(e, '-'), ' ' ORDER BY k) FROM widths"),
              L"1:😀😀😀😀😀 3:- 5:-");
}

// SQL Server forms the program uses that PostgreSQL does not know by itself.
TEST_F(StandRepository, SqlServerFormsWork)
{
    OdbcConnection db(kSqlServerDsn, m_stand.user, m_stand.password);
    EXPECT_EQ(db.Scalar(L"SELECT @@IDENTITY;"), std::nullopt);  // nothing inserted yet on this connection
    EXPECT_EQ(db.Scalar(L"SELECT SCOPE_IDENTITY()"), std::nullopt);
    const auto edition = db.Query(
        L"SELECT CONVERT(CHAR(128), SERVERPROPERTY('ProductVersion')), SERVERPROPERTY('EngineEdition'), "
        L"CONVERT(CHAR(128), SERVERPROPERTY('Edition'));");
    ASSERT_EQ(edition.size(), 1u);
    EXPECT_EQ(edition[0][0]->substr(0, 12), L"15.0.2000.5 ");
    EXPECT_EQ(edition[0][0]->size(), 128u);  // CHAR(128) pads
    EXPECT_EQ(edition[0][1], L"3");
    db.Execute(L"UPDATE public.kel_stand_server_property SET value = '5' WHERE name = 'EngineEdition'");
    EXPECT_EQ(db.Scalar(L"SELECT SERVERPROPERTY('EngineEdition')"), L"5");

    db.Execute(L"INSERT INTO vq_kel_api_audit_log (kaal_name, kaal_time_started) VALUES ('a' + 'b', GETDATE())");
    EXPECT_EQ(db.Scalar(L"SELECT @@IDENTITY"), L"1");
    EXPECT_EQ(db.Scalar(L"SELECT IDENT_CURRENT('vq_kel_api_audit_log')"), L"1");
    EXPECT_EQ(db.Scalar(L"SELECT kaal_name FROM dbo.vq_kel_api_audit_log WHERE kaal_time_started <= getdate()"), L"ab");
    // A key given while IDENTITY_INSERT is on moves the identity past it.
    db.Execute(L"SET IDENTITY_INSERT vq_kel_api_audit_log ON");
    db.Execute(
        L"INSERT INTO vq_kel_api_audit_log (kaal_key, kaal_name) VALUES (IDENT_CURRENT('vq_kel_api_audit_log')+5, "
        L"'c')");
    db.Execute(L"SET IDENTITY_INSERT vq_kel_api_audit_log OFF;");
    EXPECT_EQ(db.Scalar(L"SELECT IDENT_CURRENT('vq_kel_api_audit_log')"), L"6");
    db.Execute(L"INSERT INTO vq_kel_api_audit_log (kaal_name) VALUES ('d')");
    EXPECT_EQ(db.Scalar(L"SELECT @@IDENTITY"), L"7");
    db.Execute(L"DELETE FROM vq_kel_api_audit_log WHERE kaal_name IN ('c', 'd')");

    const auto row = db.Query(
        L"SELECT CONVERT(integer,DATEDIFF(mi,kaal_time_started,kaal_time_finished)/60), "
        L"DATEDIFF(dd, kaal_time_started, kaal_time_finished), CHARINDEX('MANUAL_JOIN;', 'a;MANUAL_JOIN;'), "
        L"LEN(CAST('ab  ' AS VARCHAR(MAX))), ISNULL(kaal_result_code, -1)\n"
        L"FROM (SELECT CAST('2024-03-05T23:59:59' AS datetime) AS kaal_time_started, "
        L"CAST('2024-03-06T02:30:00' AS datetime) AS kaal_time_finished, CAST(NULL AS int) AS kaal_result_code) t");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], (Row{L"2", L"1", L"3", L"2", L"-1"}));
}

TEST_F(StandRepository, OracleAndTeradataFormsWork)
{
    OdbcConnection oracle(kOracleDsn, m_stand.user, m_stand.password);
    oracle.Execute(
        L"INSERT INTO vq_kel_api_audit_log (kaal_key, kaal_name, kaal_time_started) VALUES "
        L"(vq_kel_api_audit_log_seq.nextval, NVL(LTRIM(RTRIM(NULL)), 'n'), SYSDATE)");
    EXPECT_EQ(oracle.Scalar(L"SELECT kaal_name FROM vq_kel_api_audit_log WHERE kaal_time_started <= SYSDATE"), L"n");
    EXPECT_EQ(oracle.Scalar(L"SELECT TO_DATE('2024-03-05 07:08:09', 'yyyy-mm-dd hh24:mi:ss') FROM dual"),
              L"2024-03-05 07:08:09");  // the time of day survives, as on Oracle

    OdbcConnection teradata(kTeradataDsn, m_stand.user, m_stand.password);
    // The Teradata login's session starts in its own database: the
    // repository's tables are named with theirs.
    const std::wstring audit = m_stand.teradataDatabase + L".vq_kel_api_audit_log";
    teradata.Execute(L"UPDATE " + audit + L" SET kaal_time_finished = CURRENT_TIMESTAMP");
    EXPECT_EQ(teradata.Scalar(L"SELECT COUNT(*) FROM " + audit), L"0");  // schemas are separate
}

// A searched change that touches no row succeeds with a row count of 0, as
// the drivers of the RDBMS the stand plays answer the program's ODBC 2
// environment: the stand leaves it to the program to tell an untouched row
// by that count. A query succeeds too.
TEST_F(StandRepository, ChangesThatTouchNoRowSucceedWithARowCountOfZero)
{
    using Orvalin::Rdbms::SqlResult;
    struct Case {
        const wchar_t* sql;
        std::optional<std::int32_t> rows;  // not looked at for a query
    };
    // In this order, on a table that starts empty.
    const Case cases[] = {
        {L"UPDATE vq_user_login SET ul_db_user = 'x' WHERE 1 = 0", 0},
        {L"UPDATE vq_user_login SET ul_db_user = 'x';", 0},
        {L"  delete\nFROM vq_user_login", 0},
        {L"INSERT INTO vq_user_login (ul_db_user) SELECT ul_db_user FROM vq_user_login", 0},
        {L"INSERT INTO vq_user_login (ul_db_user) VALUES ('a')", 1},
        {L" update vq_user_login SET ul_db_user = 'c'", 1},
        {L"UPDATE vq_user_login SET ul_db_user = 'b'", 1},
        {L"DELETE FROM vq_user_login WHERE ul_db_user = 'b'", 1},
        {L"SELECT ul_db_user FROM vq_user_login WHERE 1 = 0", std::nullopt},
    };
    auto environment = Orvalin::Rdbms::Environment::Create(10);
    for (const auto* dsn : {kSqlServerDsn, kOracleDsn, kTeradataDsn}) {
        SCOPED_TRACE(Orvalin::Utf16ToUtf8(dsn));
        auto statement = environment->Connect(dsn, m_stand.user, m_stand.password, 1)->CreateStatement();
        // The Teradata login's session starts in its own database.
        const std::wstring table =
            std::wstring(dsn) == kTeradataDsn ? m_stand.teradataDatabase + L".vq_user_login" : L"vq_user_login";
        for (const auto& c : cases) {
            std::wstring sql = c.sql;
            for (std::size_t at = sql.find(L"vq_user_login"); at != std::wstring::npos;
                 at = sql.find(L"vq_user_login", at + table.size()))
                sql.replace(at, std::wstring(L"vq_user_login").size(), table);
            SCOPED_TRACE(Orvalin::Utf16ToUtf8(sql));
            EXPECT_EQ(statement->ExecDirect(sql), SqlResult::Success);
            if (c.rows) {
                EXPECT_EQ(statement->RowCount(), c.rows);
            }
        }
    }
}

// The data-dictionary reads of each RDBMS, as the program writes them,
// describe the repository tables with that RDBMS's names and type codes.
TEST_F(StandRepository, DataDictionaryQueriesOfEachRdbmsDescribeTheTables)
{
    struct Case {
        const wchar_t* dsn;
        std::wstring query;
        std::vector<Row> firstRows;
    };
    const std::wstring owner = m_stand.user;
    const std::wstring database = m_stand.teradataDatabase;
    const Case cases[] = {
        {kSqlServerDsn,
         L"SELECT a.name, c.name, ISNULL(a.prec, 0), ISNULL(a.prec, 0), ISNULL(a.scale, 0)\n"
         L"FROM sysobjects b, syscolumns a, systypes c\n"
         L"WHERE b.id = OBJECT_ID(N'dbo.vq_kel_api_audit_log') AND b.id = a.id\n"
         L"AND a.xusertype = c.xusertype\nORDER BY colid;",
         {{L"kaal_key", L"int", L"10", L"10", L"0"},
          {L"kaal_parent_key", L"int", L"10", L"10", L"0"},
          {L"kaal_name", L"varchar", L"100", L"100", L"0"}}},
        {kSqlServerDsn,
         L"SELECT COLUMNPROPERTY (a.id, b.name, 'IsIdentity')\nFROM sysobjects a, syscolumns b\n"
         L"WHERE a.id = OBJECT_ID(N'dbo.VQ_KEL_API_AUDIT_LOG')\nAND UPPER(b.name) = 'KAAL_KEY'\nAND a.id = b.id;",
         {{L"1"}}},
        {kOracleDsn,
         L"SELECT column_name, data_type, DECODE(character_set_name, null, data_length, char_length), "
         L"NVL(data_precision, 0), NVL(data_scale, 0)\nFROM all_tab_columns\nWHERE table_name = "
         L"'VQ_KEL_API_AUDIT_LOG'\n"
         L"AND owner = UPPER('" +
             owner + L"')\nORDER BY column_id",
         // INTEGER is a NUMBER without precision.
         {{L"KAAL_KEY", L"NUMBER", L"22", L"0", L"0"},
          {L"KAAL_PARENT_KEY", L"NUMBER", L"22", L"0", L"0"},
          {L"KAAL_NAME", L"VARCHAR2", L"100", L"0", L"0"}}},
        {kOracleDsn,
         L"SELECT UPPER(table_name), UPPER(column_name)\nFROM all_ind_columns\n"
         L"WHERE UPPER(table_name) = upper('VQ_KEL_API_AUDIT_LOG')\nAND index_owner = UPPER('" +
             owner + L"')",
         {{L"VQ_KEL_API_AUDIT_LOG", L"KAAL_KEY"}}},
        {kTeradataDsn,
         L"Select ColumnName, ColumnType, COALESCE(ColumnLength, 0), COALESCE(DecimalTotalDigits, 0), "
         L"COALESCE(DecimalFractionalDigits, 0)\nFROM DBC.ColumnsV\nWHERE TableName = 'vq_kel_api_audit_log'\n"
         L"AND DatabaseName = '" +
             database + L"'\nORDER BY ColumnId;",
         {{L"kaal_key", L"I ", L"4", L"0", L"0"},
          {L"kaal_parent_key", L"I ", L"4", L"0", L"0"},
          {L"kaal_name", L"CV", L"200", L"0", L"0"}}},
        {kTeradataDsn,
         L"SELECT ColumnName\nFROM DBC.ColumnsV\nWHERE UPPER(TableName) = UPPER('vq_kel_api_audit_log')\n"
         L"AND UPPER(DatabaseName) = UPPER('" +
             database + L"')\nAND IdColType IN ('GD','GA');",
         {{L"kaal_key"}}},
        {kTeradataDsn,
         L"SELECT TableName, TableName, ColumnName, IndexType, UniqueFlag, ColumnPosition, 0\nFROM DBC.IndicesV\n"
         L"WHERE DatabaseName = '" +
             database +
             L"'\nAND IndexNumber = 1\n"
             L"AND (TableName LIKE 'vq\\_kel\\_api%' ESCAPE '\\' OR TableName LIKE 'vx\\_%' ESCAPE '\\')\n"
             L"ORDER BY ColumnPosition;",
         {{L"vq_kel_api_audit_log", L"vq_kel_api_audit_log", L"kaal_key", L"P", L"Y", L"1", L"0"}}},
    };
    for (const auto& c : cases) {
        OdbcConnection db(c.dsn, m_stand.user, m_stand.password);
        const auto rows = db.Query(c.query);
        ASSERT_GE(rows.size(), c.firstRows.size()) << Orvalin::Utf16ToUtf8(c.query);
        EXPECT_EQ(std::vector<Row>(rows.begin(), rows.begin() + c.firstRows.size()), c.firstRows)
            << Orvalin::Utf16ToUtf8(c.query);
    }
}

// Each fresh repository is a test's own: it starts without rows, and the
// shared stand database does not see what the test wrote.
TEST(Stand, EachFreshRepositoryStartsEmptyAndStaysApart)
{
    const StandInfo& stand = Stand();
    const std::wstring name = L"mine-" + std::to_wstring(::getpid());
    const std::wstring count = L"SELECT COUNT(*) FROM dbo.vq_kel_api_audit_log WHERE kaal_name = '" + name + L"'";
    for (int i = 0; i < 2; ++i) {
        FreshRepository fresh;
        OdbcConnection db(kSqlServerDsn, stand.user, stand.password);
        EXPECT_EQ(db.Scalar(L"SELECT current_database()"), fresh.Database());
        EXPECT_EQ(db.Scalar(count), L"0");
        db.Execute(L"INSERT INTO dbo.vq_kel_api_audit_log (kaal_name) VALUES ('" + name + L"')");
        EXPECT_EQ(db.Scalar(count), L"1");
    }
    OdbcConnection shared(kSqlServerDsn, stand.user, stand.password);
    EXPECT_EQ(shared.Scalar(L"SELECT current_database()"), stand.database);
    EXPECT_EQ(shared.Scalar(count), L"0");
}

}  // namespace
