// How the stand driver stands in for stored routines: the steps it runs for
// each routine statement, how a procedure call is recorded and answered and the
// native codes its failures carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/stand/driver/RoutineRecord.h"

using Orvalin::Stand::AnswerOfCall;
using Orvalin::Stand::CallAnswer;
using Orvalin::Stand::CallOutputs;
using Orvalin::Stand::Dialect;
using Orvalin::Stand::RoutineSteps;

namespace {

// Checks three functions that work on text alone, so no database or driver is needed. RoutineSteps
// turns a statement that creates, compiles or drops a routine into the SQL to run in its place,
// AnswerOfCall turns a procedure call into one query plus the way its result reaches the caller,
// and NativeCodeOf reads a native code out of an error message. The first two depend on the
// dialect, and for text that is not theirs they return an empty result. The tables compare
// complete SQL texts, so quoting and spacing count.
TEST(RoutineRecord, EachRoutineStatementBecomesItsRecordingSteps)
{
    struct Case {
        Dialect dialect;
        std::string sql;
        // In the order they must run. An empty list means that the statement is not a routine's.
        std::vector<std::string> steps;
    };
    // The source is stored as a string literal, so each of its quotes is doubled once more:
    // 'it''s' arrives in the step as ''it''''s''.
    const std::string sqlServerProcedure = "CREATE PROCEDURE dbo.Vq_Act_Create\n  @a int\nAS\nSELECT 'it''s'";
    const std::string oracleProcedure =
        "create or replace procedure Vq_Procedure_Compile (a IN NUMBER) AS\nBEGIN NULL; END;";
    const std::string teradataProcedure = "REPLACE PROCEDURE kelrepo.update_dim_date ()\nBEGIN END;";
    // Creating takes two steps: record the source, then ask for the result of compiling it. The
    // last argument of the first is true where the statement may replace a routine, as with CREATE
    // OR REPLACE or REPLACE PROCEDURE. A name without a schema gives NULL, and brackets are taken
    // off, so [my proc] becomes my proc. For a drop the last argument is true for the plain form
    // and false for the one guarded by IF EXISTS. A Teradata CREATE VIEW keeps its text and gains
    // a check before it.
    const Case cases[] = {
        {Dialect::SqlServer,
         sqlServerProcedure,
         {"CALL public.kel_stand_create_routine('dbo', 'Vq_Act_Create', 'PROCEDURE', "
          "'CREATE PROCEDURE dbo.Vq_Act_Create\n  @a int\nAS\nSELECT ''it''''s''', false)",
          "CALL public.kel_stand_compile_result('Vq_Act_Create')"}},
        {Dialect::SqlServer,
         "CREATE PROC [my proc] AS SELECT 1",
         {"CALL public.kel_stand_create_routine(NULL, 'my proc', 'PROCEDURE', 'CREATE PROC [my proc] AS SELECT 1', "
          "false)",
          "CALL public.kel_stand_compile_result('my proc')"}},
        {Dialect::Oracle,
         oracleProcedure,
         {"CALL public.kel_stand_create_routine(NULL, 'Vq_Procedure_Compile', 'PROCEDURE', '" + oracleProcedure +
              "', true)",
          "CALL public.kel_stand_compile_result('Vq_Procedure_Compile')"}},
        {Dialect::Oracle,
         "CREATE FUNCTION f RETURN NUMBER AS BEGIN RETURN 1; END;",
         {"CALL public.kel_stand_create_routine(NULL, 'f', 'FUNCTION', 'CREATE FUNCTION f RETURN NUMBER AS BEGIN "
          "RETURN 1; END;', false)",
          "CALL public.kel_stand_compile_result('f')"}},
        {Dialect::Teradata,
         teradataProcedure,
         {"CALL public.kel_stand_create_routine('kelrepo', 'update_dim_date', 'PROCEDURE', '" + teradataProcedure +
              "', true)",
          "CALL public.kel_stand_compile_result('update_dim_date')"}},
        {Dialect::Oracle,
         "ALTER PACKAGE vq_pkg COMPILE",
         {"CALL public.kel_stand_compile_routine(NULL, 'vq_pkg')", "CALL public.kel_stand_compile_result('vq_pkg')"}},
        {Dialect::Teradata,
         "DROP PROCEDURE kelrepo.update_dim_date",
         {"CALL public.kel_stand_drop_routine('kelrepo', 'update_dim_date', true)"}},
        {Dialect::SqlServer,
         "IF EXISTS (\n    SELECT name\n    FROM sysobjects\n    WHERE id = OBJECT_ID(N'dbo.[my proc]') AND type = "
         "'P'\n)\nDROP PROCEDURE dbo.[my proc]\nIF EXISTS (\n    SELECT name\n    FROM sysobjects\n    WHERE id = "
         "OBJECT_ID(N'dbo.[my proc]') AND (type = 'FN' OR type = 'TF' OR type = 'IF')\n)\nDROP FUNCTION dbo.[my proc]",
         {"CALL public.kel_stand_drop_routine('dbo', 'my proc', false)"}},
        {Dialect::Teradata,
         "CREATE VIEW kelrepo.vq_x\n(a)\nAS LOCK ROW FOR ACCESS\nSELECT a FROM kelrepo.vq_zt_x",
         {"CALL public.kel_stand_view_absent('kelrepo.vq_x')",
          "CREATE VIEW kelrepo.vq_x\n(a)\nAS LOCK ROW FOR ACCESS\nSELECT a FROM kelrepo.vq_zt_x"}},
        // Not routine statements.
        {Dialect::SqlServer, "CREATE VIEW dbo.vq_admin_v_x AS SELECT 1", {}},
        {Dialect::Teradata, "REPLACE VIEW kelrepo.vq_x AS SELECT 1", {}},
        {Dialect::Oracle, "CREATE TABLE vq_x (a INTEGER)", {}},
        {Dialect::Oracle, "DROP TABLE vq_x", {}},
        {Dialect::Oracle, "ALTER TABLE vq_x ADD (a INTEGER)", {}},
        {Dialect::SqlServer, "IF EXISTS (SELECT 1) DROP TABLE dbo.x", {}},
        {Dialect::None, "CREATE PROCEDURE p AS SELECT 1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoutineSteps(c.dialect, c.sql), c.steps) << c.sql;
}

TEST(RoutineRecord, AProcedureCallIsRecordedAndAnsweredWithItsOutputParameters)
{
    // The beginnings that the expected queries share. Which one applies depends on whether the
    // call ends in two output markers.
    const std::string messageAndCode = "SELECT result_message, result_code FROM public.kel_stand_call(";
    const std::string code = "SELECT result_code FROM public.kel_stand_call(";
    // Oracle's calls are judged as Oracle compiles them: by return value or none.
    const std::string oracleMessageAndCode = "SELECT result_message, result_code FROM public.kel_stand_oracle_call(";
    // The Oracle form takes one more argument, true when the call has "? =" in front and false
    // when it has not.
    const std::string oracleCode = "SELECT result_code FROM public.kel_stand_oracle_call(";
    struct Case {
        Dialect dialect;
        std::string sql;
        // The query and the kind of output are compared together. A case written as {} expects the
        // answer of a text that is no call, and one that gives the query alone leaves the outputs
        // at their default.
        CallAnswer answer;
    };
    // Two markers at the end of the arguments mean a message and a code, while a single one, as in
    // {call p(1, ?)}, makes the text no call at all. The arguments are passed on as one literal,
    // trimmed at both ends but untouched inside: "(\t 1 ,2 )" gives '1 ,2'. The comma within 'j,b'
    // stays part of its string. For SQL Server, sp_getapplock and sp_releaseapplock go straight to
    // functions in public with the name in lower case; the same name under Oracle is recorded like
    // any other call.
    const Case cases[] = {
        {Dialect::SqlServer,
         "{call dbo.update_dim_date(1, 'update_dim_date', 'update_dim_date', 0, 0, ?, ?)}",
         {messageAndCode + "'dbo.update_dim_date', '1, ''update_dim_date'', ''update_dim_date'', 0, 0, ?, ?')",
          CallOutputs::MessageAndCode}},
        {Dialect::Oracle,
         " { call KEL_USER.p(?, ?) } ",
         {oracleMessageAndCode + "'KEL_USER.p', '?, ?', false)", CallOutputs::MessageAndCode}},
        // Without output: recorded only.
        {Dialect::SqlServer,
         "{call dbo.VqWrkAudit(\t 'I','j,b', 5 ,'it''s')}",
         {code + "'dbo.VqWrkAudit', '''I'',''j,b'', 5 ,''it''''s''')", CallOutputs::None}},
        {Dialect::SqlServer, "{call p()}", {code + "'p', '')", CallOutputs::None}},
        // A return value: output parameter 1.
        {Dialect::Oracle,
         "{?=call KEL_USER.VqWrkTask(\t 1 ,2 )}",
         {oracleCode + "'KEL_USER.VqWrkTask', '1 ,2', true)", CallOutputs::ReturnValue}},
        {Dialect::Oracle,
         "{? = CALL DBMS_SESSION.set_identifier('kel')}",
         {oracleCode + "'DBMS_SESSION.set_identifier', '''kel''', true)", CallOutputs::ReturnValue}},
        {Dialect::Oracle,
         "{CALL DBMS_SESSION.set_identifier('kel')}",
         {oracleCode + "'DBMS_SESSION.set_identifier', '''kel''', false)", CallOutputs::None}},
        // Teradata also without braces, with or without its terminator.
        {Dialect::Teradata, "call kelrepo.VqWrkTask(\t 1 ,2 )", {code + "'kelrepo.VqWrkTask', '1 ,2')"}},
        {Dialect::Teradata, "CALL kelrepo.VqWrkTask(1) ;", {code + "'kelrepo.VqWrkTask', '1')"}},
        {Dialect::Teradata,
         "call kelrepo.p(0, ?, ?);",
         {messageAndCode + "'kelrepo.p', '0, ?, ?')", CallOutputs::MessageAndCode}},
        // A system procedure of SQL Server: its compatibility function answers.
        {Dialect::SqlServer,
         "{? = call sp_getapplock(N'vq_deploy_lock', 'Exclusive', 'Session', 0)}",
         {"SELECT public.sp_getapplock(N'vq_deploy_lock', 'Exclusive', 'Session', 0)", CallOutputs::ReturnValue}},
        {Dialect::SqlServer,
         "{?=call SP_RELEASEAPPLOCK(N'x', 'Session')}",
         {"SELECT public.sp_releaseapplock(N'x', 'Session')", CallOutputs::ReturnValue}},
        {Dialect::SqlServer, "{call dbo.sp_mine(1)}", {code + "'dbo.sp_mine', '1')", CallOutputs::None}},
        {Dialect::Oracle,
         "{?=call sp_getapplock('x')}",
         {oracleCode + "'sp_getapplock', '''x''', true)", CallOutputs::ReturnValue}},
        // No call.
        {Dialect::SqlServer, "{call p(1, ?)}", {}},
        {Dialect::SqlServer, "call p(?, ?)", {}},
        {Dialect::SqlServer, "{call p(?, ?) x}", {}},
        {Dialect::SqlServer, "{?call p(1)}", {}},
        {Dialect::SqlServer, "SELECT '{call p(?, ?)}'", {}},
        {Dialect::Teradata, "call p(1) x", {}},
        {Dialect::Teradata, "SELECT 1;", {}},
        {Dialect::None, "{call p(?, ?)}", {}},
    };
    // The failing statement is printed, since the cases have no names.
    for (const Case& c : cases)
        EXPECT_EQ(AnswerOfCall(c.dialect, c.sql), c.answer) << c.sql;
}

// The mark kel_stand_native= may have other text before it, such as "ERROR: ". The number after it
// may be negative and ends at the semicolon.
TEST(RoutineRecord, AStandFailureCarriesItsNativeCode)
{
    // Shared by the four calls, and checked after the two that succeed.
    int code = 0;
    EXPECT_TRUE(Orvalin::Stand::NativeCodeOf("ERROR: kel_stand_native=-3804; View 'v' already exists.", code));
    EXPECT_EQ(code, -3804);
    EXPECT_TRUE(Orvalin::Stand::NativeCodeOf("kel_stand_native=24344; compiled with errors", code));
    EXPECT_EQ(code, 24344);
    EXPECT_FALSE(Orvalin::Stand::NativeCodeOf("ERROR: relation \"x\" already exists", code));
    // The mark without digits does not count as a code, so the result is false and not a code of
    // 0.
    EXPECT_FALSE(Orvalin::Stand::NativeCodeOf("kel_stand_native=; x", code));
}

}  // namespace
