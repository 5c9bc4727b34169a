#pragma once
// Rules of Oracle that PostgreSQL does not have, applied by the stand
// driver to the statements of the Oracle form:
//
//   rule                                         how the stand applies it
//   -------------------------------------------  --------------------------------
//   '' (and N'') is NULL, wherever it stands     the literal is sent as NULL
//   an empty bound text is NULL                  the parameter is sent as NULL
//                                                (ForwardingDriver.cpp)
//   a || b ignores a NULL side, and an empty     the operator || of the
//   result is NULL                               compatibility schema
//                                                (StandCompat.sql)
//   a string literal of SQL holds at most 4,000  the statement fails with
//   bytes (ORA-01704), one of PL/SQL (a block,   ORA-01704, or ORA-06550 with
//   a routine's source, a {call} escape) at      PLS-00172, before anything runs
//   most 32,767 (PLS-00172)
//   NEXTVAL and CURRVAL stand nowhere but      the statement fails with
//   where Oracle takes them (ORA-02287: not    ORA-02287 before anything runs
//   in a subquery of a SELECT, UPDATE or
//   DELETE, a query with DISTINCT, GROUP BY,
//   ORDER BY or a set operator, or a query's
//   WHERE clause)
//   {?=call p(...)} of a procedure p fails       the call fails with ORA-06550
//   (PLS-00222), {call f(...)} of a function f   (RoutineRecord.h,
//   too (PLS-00221)                              StandCompat.sql)
//
// Byte lengths are those of the repository's character set, UTF-8
// (AL32UTF8); the texts here are UTF-8 already.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Orvalin::Stand {

// The statement with every empty text literal written as NULL.
std::string OracleEmptyTextsAsNull(std::string_view sql);

// Whether the statement holds an empty text literal.
bool HasOracleEmptyText(std::string_view sql);

// The PostgreSQL statement that fails as Oracle refuses the statement before
// running any of it (a string literal too long, a sequence value where none
// may stand), or nothing.
std::optional<std::string> OracleRefusal(std::string_view sql);

// The longest string literal, in bytes, of SQL and of PL/SQL.
inline constexpr std::size_t kOracleSqlLiteralBytes = 4000;
inline constexpr std::size_t kOraclePlSqlLiteralBytes = 32767;

}  // namespace Orvalin::Stand
