// The repository procedure steps against a recorded data source of each
// RDBMS: the exact texts they compile and drop, the dictionary query that
// explains an Oracle compile failure, the scopes a new repository gets, and
// what the procedure loop stores, compiles and counts.
#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/NotCancelled.h"
#include "DaoLib/Repository/CreationMarker.h"
#include "KelCli/Commands/Repository/MetadataRepositoryOperations.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/LogCapture.h"
#include "KelCli/tests/recorded/RepositoryRecordedSource.h"
#include "tests/stand/RecordedSql.h"

using namespace Orvalin::KelCli;
using Orvalin::Stand::RecordedRdbms;
using Orvalin::Stand::RecordedSql;
using Wrapped = MetadataRepositoryOperations::Wrapped;

namespace {

using Orvalin::Testing::NotCancelled;

// The log lines at the info level and above that the steps write, without the
// elapsed time.
std::vector<std::string> ProcedureLogLines(const LogCapture& log)
{
    static const boost::regex elapsed("Elapsed time is [0-9]+\\.[0-9]+ seconds\\. ");
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        for (const char* start : {"Starting ", "Ended ", "Suffered ", "Ignoring ", "Oracle ", "There may"}) {
            if (line.rfind(start, 0) == 0) {
                lines.push_back(boost::regex_replace(line, elapsed, ""));
                break;
            }
        }
    }
    return lines;
}

// Answers the selects of vq_obj_object that match the pattern with the rows.
void AnswerObjects(RecordedSql& sql, const std::wstring& pattern,
                   const std::vector<std::vector<std::optional<std::wstring>>>& rows)
{
    auto& rule = sql.When(pattern);
    for (const wchar_t* column : {L"oo_obj_key", L"oo_name", L"oo_type_key", L"oo_group_key", L"oo_project_key"})
        rule.Column(column, column == std::wstring(L"oo_name") ? "varchar" : "integer");
    rule.Column(L"oo_schema", "varchar").Column(L"oo_active", "varchar").Column(L"oo_target_key", "integer");
    for (const auto& row : rows)
        rule.Row(row);
}

// One object of that name.
void AnswerObject(RecordedSql& sql, const std::wstring& name, const std::wstring& key, const std::wstring& typeKey)
{
    AnswerObjects(sql, L"UPPER('" + name + L"')", {{key, name, typeKey, L"0", L"0", L"", L"Y", L"0"}});
}

// No row for every other select of vq_obj_object.
void AnswerNoObject(RecordedSql& sql)
{
    AnswerObjects(sql, L"vq_obj_object\nWHERE", {});
}

}  // namespace

TEST(RepositoryProceduresRecorded, EachRdbmsCompilesItsPreparedText)
{
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        const wchar_t* edition;
        std::function<bool(MetadataRepositoryOperations&)> compile;
        std::wstring compiled;  // the last statement sent
    };
    const std::wstring sqlServerText =
        L"CREATE PROCEDURE p AS\nSELECT 1 -- it's {done}?\nSQLNONADMIN GRANT EXECUTE "
        L"ON p TO kel_role\n/\n";
    const Case cases[] = {
        {"SQL Server runs the non-administrator grant", RecordedRdbms::SqlServer, L"3",
         [&](auto& o) { return o.CompileSqlServerProcedure(L"p", sqlServerText, Wrapped::No); },
         L"CREATE PROCEDURE p AS\nSELECT 1 -- it's {done}?\n              GRANT EXECUTE ON p TO kel_role\n"},
        {"the cloud database turns the grant into a comment", RecordedRdbms::SqlServer, L"5",
         [&](auto& o) { return o.CompileSqlServerProcedure(L"p", sqlServerText, Wrapped::No); },
         L"CREATE PROCEDURE p AS\nSELECT 1 -- it's {done}?\n--SQLNONADMIN GRANT EXECUTE ON p TO kel_role\n"},
        {"a wrapped SQL Server text keeps its end and loses its comment's marks", RecordedRdbms::SqlServer, L"3",
         [&](auto& o) { return o.CompileSqlServerProcedure(L"p", sqlServerText, Wrapped::Yes); },
         L"CREATE PROCEDURE p AS\nSELECT 1 -- its done}\n              GRANT EXECUTE ON p TO kel_role\n/\n"},
        {"Oracle loses the final slash", RecordedRdbms::Oracle, L"3",
         [](auto& o) {
             return o.CompileOracleProcedure(L"p", L"CREATE OR REPLACE PROCEDURE p AS\nBEGIN NULL; END;\n/\n",
                                             Wrapped::No);
         },
         L"CREATE OR REPLACE PROCEDURE p AS\nBEGIN NULL; END;\n"},
        {"Teradata names its database and the first table's table space", RecordedRdbms::Teradata, L"3",
         [](auto& o) {
             return o.CompileTeradataProcedure(
                 L"p",
                 L"REPLACE PROCEDURE _DATABASE_p ()\nBEGIN\nDELETE FROM [vq_dim]; DELETE FROM [vq_x]; "
                 L"SELECT '[METABASE]';\nEND;\n/\n");
         },
         L"REPLACE PROCEDURE DW.p ()\nBEGIN\nDELETE FROM TS1.vq_dim; DELETE FROM TS1.vq_dim; SELECT 'DW';\nEND;\n/\n"},
        {"a Teradata table that is no object keeps its brackets", RecordedRdbms::Teradata, L"3",
         [](auto& o) { return o.CompileTeradataProcedure(L"p", L"REPLACE PROCEDURE p ()\nDELETE FROM [vq_none];"); },
         L"REPLACE PROCEDURE p ()\nDELETE FROM [vq_none];"},
    };
    SetLogLevel(DefaultLogLevel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms, c.edition);
        sql.When(L"dt_tablespace").Column(L"dt_tablespace", "varchar").Row({L"TS1"});
        AnswerObject(sql, L"vq_dim", L"7", L"6");
        AnswerNoObject(sql);
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        EXPECT_TRUE(c.compile(operations));
        const auto statements = sql.Statements();
        ASSERT_FALSE(statements.empty());
        EXPECT_EQ(statements.back(), c.compiled);
    }
}

TEST(RepositoryProceduresRecorded, OnlyTeradataTakesItsDriverIssueForSuccess)
{
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        int native;
        bool result;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Teradata, the known driver issue",
         RecordedRdbms::Teradata,
         10510,
         true,
         {"Suffered an error compiling procedure \"p\": ",
          "Ignoring the error as it's a known Teradata ODBC Driver issue. [State="}},
        {"Teradata, another error",
         RecordedRdbms::Teradata,
         5526,
         false,
         {"Suffered an error compiling procedure \"p\": "}},
        {"SQL Server, the same native code",
         RecordedRdbms::SqlServer,
         10510,
         false,
         {"Suffered an error compiling procedure \"p\": "}},
    };
    SetLogLevel(DefaultLogLevel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        sql.When(L"PROCEDURE p").Error("HY000", L"odd", c.native);
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        LogCapture log;
        const bool compiled = c.rdbms == RecordedRdbms::Teradata
                                  ? operations.CompileTeradataProcedure(L"p", L"REPLACE PROCEDURE p () BEGIN END;")
                                  : operations.CompileSqlServerProcedure(L"p", L"CREATE PROCEDURE p AS", Wrapped::No);
        EXPECT_EQ(compiled, c.result);
        const auto lines = ProcedureLogLines(log);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
    }
}

TEST(RepositoryProceduresRecorded, AnOracleCompileFailureIsExplainedFromTheDictionary)
{
    // The name stands in literals: its quote is doubled.
    const std::wstring errorQuery =
        L"SELECT DISTINCT text\nFROM all_errors\nWHERE name = UPPER('p''x')\nAND owner = UPPER('kel_user')";
    struct Case {
        const char* what;
        std::vector<std::wstring> errors;
        bool queryFails;
        std::string explanation;
    };
    const Case cases[] = {
        {"the dictionary's lines but the generic one",
         {L"PLS-00201: identifier 'X' must be declared", L"PL/SQL: Statement ignored"},
         false,
         "Oracle captured the following information for the compilation of the procedure \"p'x\": PLS-00201: "
         "identifier 'X' must be declared "},
        {"only the generic line",
         {L"pl/sql: statement ignored"},
         false,
         "There may be a problem with the procedure Vq_Procedure_Compile. Ensure the 'Create Procedure' privilege "
         "has been specifically granted"},
        {"a dictionary that cannot be read",
         {},
         true,
         "Suffered an error trying to extract error information for the compilation of the procedure \"p'x\": "},
    };
    SetLogLevel(DefaultLogLevel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::Oracle);
        sql.When(L"CREATE OR REPLACE").Error("42000", L"ORA-24344: success with compilation error", 24344);
        if (c.queryFails) {
            sql.When(L"all_errors").Error("42000", L"ORA-00942: table or view does not exist", 942);
        } else {
            auto& rule = sql.When(L"all_errors").Column(L"text", "varchar");
            for (const auto& error : c.errors)
                rule.Row({error});
        }
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        sql.ClearLog();
        LogCapture log;
        EXPECT_FALSE(operations.CompileOracleProcedure(L"p'x", L"CREATE OR REPLACE PROCEDURE x AS\n/", Wrapped::No));
        EXPECT_EQ(sql.Statements(), (std::vector<std::wstring>{L"CREATE OR REPLACE PROCEDURE x AS\n", errorQuery}));
        const auto lines = ProcedureLogLines(log);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind("Suffered an error compiling procedure \"p'x\": ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind(c.explanation, 0), 0u) << lines[1];
    }
}

TEST(RepositoryProceduresRecorded, DropsOfEachRdbmsAreLoggedNeverThrown)
{
    const auto sqlServerBatch = [](const std::wstring& literal, const std::wstring& quoted) {
        return L"IF EXISTS (\n    SELECT name\n    FROM sysobjects\n    WHERE id = OBJECT_ID(N'dbo." + literal +
               L"') AND type = 'P'\n)\nDROP PROCEDURE dbo." + quoted +
               L"\nIF EXISTS (\n    SELECT name\n    FROM sysobjects\n    WHERE id = OBJECT_ID(N'dbo." + literal +
               L"') AND (type = 'FN' OR type = 'TF' OR type = 'IF')\n)\nDROP FUNCTION dbo." + quoted;
    };
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        std::wstring name;
        std::wstring statement;
        std::string failure;
    };
    const Case cases[] = {
        {"SQL Server", RecordedRdbms::SqlServer, L"update_dim_date",
         sqlServerBatch(L"update_dim_date", L"update_dim_date"),
         "Suffered an error trying to drop a procedure/function \"update_dim_date\": "},
        {"a SQL Server name with a blank", RecordedRdbms::SqlServer, L"my proc",
         sqlServerBatch(L"[my proc]", L"[my proc]"),
         "Suffered an error trying to drop a procedure/function \"my proc\": "},
        {"a quote stays inside the SQL Server literals", RecordedRdbms::SqlServer, L"it's",
         sqlServerBatch(L"it''s", L"it's"), "Suffered an error trying to drop a procedure/function \"it's\": "},
        {"Teradata, in the meta space", RecordedRdbms::Teradata, L"update_dim_date",
         L"DROP PROCEDURE DW.update_dim_date", "Suffered an error trying to drop procedure \"update_dim_date\": "},
    };
    SetLogLevel(DefaultLogLevel);
    for (const Case& c : cases) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fails ? ", failing" : ""));
            RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
            if (fails)
                sql.When(L"DROP PROCEDURE").Error("42000", L"no such procedure", 5495);
            MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
            sql.ClearLog();
            LogCapture log;
            if (c.rdbms == RecordedRdbms::SqlServer)
                operations.DropSqlServerProcedure(c.name);
            else
                operations.DropProcedure(c.name);
            EXPECT_EQ(sql.Statements(), std::vector<std::wstring>{c.statement});
            const auto lines = ProcedureLogLines(log);
            ASSERT_EQ(lines.size(), fails ? 1u : 0u);
            if (fails) {
                EXPECT_EQ(lines[0].rfind(c.failure, 0), 0u) << lines[0];
            }
        }
    }
}

TEST(RepositoryProceduresRecorded, ANewRepositoryGetsTheScopesItLacks)
{
    struct Scope {
        int id;
        const wchar_t* connectionType;
        const wchar_t* objectType;
        const wchar_t* databaseType;
    };
    const Scope scopes[] = {
        {1, L"'H'", L"NULL", L"NULL"}, {2, L"'U'", L"NULL", L"NULL"}, {3, L"'W'", L"NULL", L"NULL"},
        {4, L"NULL", L"NULL", L"3"},   {5, L"NULL", L"NULL", L"7"},   {6, L"NULL", L"NULL", L"8"},
        {7, L"NULL", L"NULL", L"6"},   {8, L"NULL", L"NULL", L"5"},   {9, L"NULL", L"NULL", L"1"},
        {10, L"NULL", L"NULL", L"11"}, {11, L"NULL", L"NULL", L"13"}, {12, L"NULL", L"NULL", L"2"},
        {13, L"NULL", L"NULL", L"4"},  {14, L"NULL", L"8", L"NULL"},  {15, L"NULL", L"7", L"NULL"},
        {16, L"NULL", L"28", L"NULL"}, {17, L"NULL", L"29", L"NULL"}, {18, L"NULL", L"30", L"NULL"},
        {19, L"NULL", L"6", L"NULL"},  {20, L"NULL", L"12", L"NULL"}, {21, L"NULL", L"2", L"NULL"},
        {22, L"NULL", L"5", L"NULL"},  {23, L"NULL", L"9", L"NULL"},  {24, L"NULL", L"26", L"NULL"},
        {25, L"NULL", L"27", L"NULL"}, {26, L"NULL", L"18", L"NULL"}, {27, L"NULL", L"13", L"NULL"},
        {28, L"NULL", L"31", L"NULL"}, {29, L"NULL", L"32", L"NULL"},
    };
    RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
    // Scope 2 is there already.
    sql.When(L"SELECT eps_id")
        .Column(L"eps_id", "integer")
        .Column(L"eps_con_type", "varchar")
        .Column(L"eps_obj_type", "integer")
        .Column(L"eps_db_type", "integer")
        .Row({L"2", L"U", std::nullopt, std::nullopt});
    MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
    sql.ClearLog();
    operations.InsertExtendedPropertyScopes();
    std::vector<std::wstring> inserts;
    for (const auto& statement : sql.Statements()) {
        if (statement.rfind(L"INSERT", 0) == 0)
            inserts.push_back(statement);
    }
    std::vector<std::wstring> expected;
    for (const Scope& s : scopes) {
        if (s.id != 2)
            expected.push_back(
                L"INSERT INTO dbo.vq_ext_prop_scope (eps_id, eps_con_type, eps_obj_type, eps_db_type) "
                L"VALUES (" +
                std::to_wstring(s.id) + L", " + s.connectionType + L", " + s.objectType + L", " + s.databaseType +
                L");");
    }
    EXPECT_EQ(inserts, expected);
}

TEST(RepositoryProceduresRecorded, TheLoopStoresOrOnlyCompilesEachItemAsItsRdbmsWants)
{
    const std::string file =
        "_PROCEDURE_ update_dim_date\nCREATE PROCEDURE update_dim_date AS -- it's\r\n  SELECT 1   \n\nEND\n"
        "_PROCEDVQL_ other_one\nCREATE PROCEDURE other_one AS\nSELECT 2\n/\n"
        "_PROCEDURE_ not_listed\nCREATE PROCEDURE not_listed AS\n";
    struct Case {
        const char* what;
        RecordedRdbms rdbms;
        std::int32_t mode;
        std::vector<std::wstring> names;
        // The statements that store and compile, in order; the key is 41.
        std::vector<std::wstring> expected;
        std::string summary;
    };
    const std::wstring header =
        L"INSERT INTO dbo.vq_pro_header (ph_obj_key, ph_name, ph_purpose, ph_type, ph_user_key, ph_created, "
        L"ph_updated, ph_compiled, ph_author, ph_status, ph_connect_key) VALUES (41, 'update_dim_date', 'Orvalin "
        L"required.', 'P', 0, GETDATE(), GETDATE() - 1, NULL, 'auto initial', 'vql procedure', 0);";
    const Case cases[] = {
        {"SQL Server stores the procedure and only compiles the other kind",
         RecordedRdbms::SqlServer,
         MetadataRepositoryOperations::CreateMode,
         {L"UPDATE_DIM_DATE", L"Other_One"},
         {L"INSERT INTO dbo.vq_obj_object (oo_name, oo_type_key, oo_group_key, oo_project_key, oo_schema, oo_active, "
          L"oo_target_key) VALUES ('update_dim_date', 1, 0, 0, '', 'Y', 0);",
          L"SELECT @@IDENTITY;", header,
          L"INSERT INTO dbo.vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (41, 1, 'CREATE PROCEDURE "
          L"update_dim_date AS -- it''s\n');",
          L"INSERT INTO dbo.vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (41, 2, '  SELECT 1\n');",
          L"INSERT INTO dbo.vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (41, 3, '\n');",
          L"INSERT INTO dbo.vq_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (41, 4, 'END\n');",
          L"CREATE PROCEDURE update_dim_date AS -- its\r\n  SELECT 1   \n\nEND\n",
          L"CREATE PROCEDURE other_one AS\nSELECT 2\n"},
         "Ended create procedure (SQL Server) loop. Created 2 procedures. Compiled 2 procedures. 0 create statements "
         "returned failure. 0 compile statements returned failure."},
        {"replacing a stored procedure drops and compiles it again",
         RecordedRdbms::SqlServer,
         MetadataRepositoryOperations::ReplaceMode,
         {L"update_dim_date"},
         {L"DROP PROCEDURE dbo.update_dim_date",
          L"CREATE PROCEDURE update_dim_date AS -- its\r\n  SELECT 1   \n\nEND\n"},
         "Ended replace loop. Created 1 procedures. Compiled 1 procedures. 0 create statements returned failure. 0 "
         "compile statements returned failure."},
    };
    SetLogLevel(DefaultLogLevel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedSql sql = RepositoryRecordedTest::Source(c.rdbms);
        sql.When(L"SELECT @@IDENTITY").Column(L"key", "integer").Row({L"41"});
        sql.When(L"INSERT INTO dbo.vq_pro_header").RowCount(1);
        AnswerObject(sql, L"update_dim_date", L"17", L"1");
        MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
        // Run as the creation runs it, in the repository's turn.
        operations.Connection().Connection()->NoteLockTaken(Orvalin::KelCli::CreationMarkerTable);
        sql.ClearLog();
        LogCapture log;
        std::istringstream stream(file);
        operations.RunProcedureItems(
            c.mode == MetadataRepositoryOperations::CreateMode ? "create procedure (SQL Server)" : "replace", c.mode,
            c.names, stream);
        std::vector<std::wstring> kept;
        for (const auto& statement : sql.Statements()) {
            if (statement.find(L"FROM dbo.vq_obj_object\nWHERE") == std::wstring::npos &&
                statement.rfind(L"IF EXISTS", 0) != 0)
                kept.push_back(statement);
            else if (statement.rfind(L"IF EXISTS", 0) == 0)
                kept.push_back(L"DROP PROCEDURE dbo.update_dim_date");
        }
        EXPECT_EQ(kept, c.expected);
        const auto lines = ProcedureLogLines(log);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.summary);
    }
}

TEST(RepositoryProceduresRecorded, FailuresAreCountedAndTheLoopGoesOn)
{
    const std::string file =
        "_PROCEDURE_ a\nCREATE PROCEDURE a AS\n"
        "_PROCEDURE_ b\nCREATE PROCEDURE b AS\n"
        "_PROCEDVQL_ c\nCREATE PROCEDURE c AS\n";
    SetLogLevel(DefaultLogLevel);
    RecordedSql sql = RepositoryRecordedTest::Source(RecordedRdbms::SqlServer);
    sql.When(L"SELECT @@IDENTITY").Column(L"key", "integer").Row({L"41"});
    sql.When(L"INSERT INTO dbo.vq_pro_header").RowCount(1);
    // a is not stored, b is stored and does not compile, c does not compile.
    sql.When(L"VALUES ('a'").Error("23000", L"duplicate", 2627);
    sql.When(L"CREATE PROCEDURE b AS\n", RecordedSql::Match::Equals).Error("42000", L"syntax", 102);
    sql.When(L"CREATE PROCEDURE c AS", RecordedSql::Match::Equals).Error("42000", L"syntax", 102);
    MetadataRepositoryOperations operations(RepositoryRecordedTest::LoginTo(sql), NotCancelled, nullptr);
    // Run as the creation runs it, in the repository's turn.
    operations.Connection().Connection()->NoteLockTaken(Orvalin::KelCli::CreationMarkerTable);
    LogCapture log;
    std::istringstream stream(file);
    operations.RunProcedureItems("create procedure (SQL Server)", MetadataRepositoryOperations::CreateMode, {}, stream);
    const auto lines = ProcedureLogLines(log);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Starting create procedure (SQL Server) loop");
    EXPECT_EQ(lines[1].rfind("Suffered an error creating the stored procedure \"a\": ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("Suffered an error compiling procedure \"b\": ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("Suffered an error compiling procedure \"c\": ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4],
              "Ended create procedure (SQL Server) loop. Created 2 procedures. Compiled 0 procedures. 1 "
              "create statements returned failure. 2 compile statements returned failure.");

    // An item the procedures file must not hold ends the loop.
    std::istringstream table("_TABLE_ vq_x\nCREATE TABLE vq_x (a int)\n");
    try {
        operations.RunProcedureItems("create procedure (SQL Server)", MetadataRepositoryOperations::CreateMode, {},
                                     table);
        ADD_FAILURE() << "a table item was taken for a procedure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No item type lookup state exists for the RDBMS type");
    }
}
