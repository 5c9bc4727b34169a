#pragma once
// Stored routines on the stand. PostgreSQL cannot compile the procedures of
// SQL Server, Oracle or Teradata, so the stand driver records them instead
// (StandCompat.sql: public.kel_stand_routine, shown through sysobjects,
// all_objects, all_source and all_errors):
//
//   written by the program                         recorded as
//   ---------------------------------------------  ------------------------------
//   CREATE [OR REPLACE] PROCEDURE|PROC|FUNCTION n  the routine n and its text, valid
//   REPLACE PROCEDURE|FUNCTION n (Teradata)        (CREATE of an existing one fails)
//   ALTER PROCEDURE|FUNCTION|PACKAGE n COMPILE     n valid again (fails when n is missing)
//   DROP PROCEDURE|FUNCTION n                      n removed (fails when n is missing)
//   IF EXISTS (...) DROP PROCEDURE dbo.n ...       n removed when it is there
//     (SQL Server's drop batch)
//   CREATE VIEW v (Teradata)                       fails with native error -3804 when v
//                                                  exists, else runs as written
//
//   {call n(a, b, ?, ?)}                           the call recorded in kel_stand_call;
//                                                  the output parameters (message,
//                                                  result code) answered from
//                                                  kel_stand_call_answer, else '' and 0
//                                                  (a row there may name a pattern its
//                                                  argument text "a, b, ?, ?" must match)
//   {call n(a, b)}                                 the call recorded, nothing answered
//   {?=call n(a, b)}                               the call recorded; the return value
//                                                  (output parameter 1) is the answer's
//                                                  result code, else 0
//   call n(a, b) [;] (Teradata)                    as with braces
//   {?=call p(a)} of a procedure p, {call f(a)}    refused as Oracle refuses the block it
//     of a function f (Oracle)                     runs (ORA-06550 with PLS-00222 or
//                                                  PLS-00221): p is a procedure recorded
//                                                  in kel_stand_routine or one of Oracle's
//                                                  own (kel_stand_supplied_procedure)
//   {?=call sp_n(a, b)} (SQL Server, no schema)    not recorded: a system procedure,
//                                                  answered by the compatibility
//                                                  function sp_n(a, b) (StandCompat.sql)
//
// A name without a schema is the data source's own (its first schema). A
// test scripts a compile fault with a row of public.kel_stand_compile_fault
// (routine name, native code, message): creating or compiling that routine
// records it invalid, with the message in all_errors, and the statement
// fails with that native code.
#include <string>
#include <string_view>
#include <vector>

#include "tests/stand/driver/DialectRewrite.h"

namespace Orvalin::Stand {

// The PostgreSQL statements that stand for a routine statement of the
// dialect, to be run one after the other, each on its own, stopping at the
// first that fails; empty when the text is no routine statement.
std::vector<std::string> RoutineSteps(Dialect dialect, std::string_view sql);

// What a procedure call (see above) is answered with: the query that records
// it and whose one row answers its output parameters, one column each in
// parameter order: result message and result code for two trailing markers,
// the result code for a return value, nothing to read for a call without
// output. An empty query for any other text.
enum class CallOutputs { None, MessageAndCode, ReturnValue };
struct CallAnswer {
    std::string query;
    CallOutputs outputs = CallOutputs::None;
    bool operator==(const CallAnswer&) const = default;
};
CallAnswer AnswerOfCall(Dialect dialect, std::string_view sql);

// The native error code a stand diagnostic message carries
// ("kel_stand_native=<code>;"), or false when it carries none.
bool NativeCodeOf(std::string_view message, int& code);

// The native code with which the dialect refuses a lock that another session
// holds, when the request may not wait: what a PostgreSQL refusal of that
// kind (SQLSTATE 55P03) reports. Oracle's ORA-00054, Teradata's 7423, Db2's
// SQL0911N, SQL Server's 1222; 0 for no dialect.
int LockNotAvailableNativeCode(Dialect dialect);

}  // namespace Orvalin::Stand
