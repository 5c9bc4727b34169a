#pragma once
// Rules of the products that PostgreSQL does not keep, as the stand driver
// applies them: statements the product refuses, Teradata's reading of a
// text as a time through a FORMAT layout, and which statements define data
// (what ends, or must end, a transaction).
//
//   dialect     refused (native code)
//   ----------  ------------------------------------------------------------
//   every one   CREATE TABLE t () with no column (SQL Server 102, Oracle 904,
//               Teradata 3707, Db2 -104)
//   Teradata    CREATE SET TABLE ... NO PRIMARY INDEX (3706): such a table is
//               MULTISET or has no kind word
//   Teradata    a table option other than [NO] FALLBACK [PROTECTION], [NO |
//               DUAL] [BEFORE | AFTER] JOURNAL, [NO] LOG, CHECKSUM = x,
//               FREESPACE = n [PERCENT] (n up to 75), [DEFAULT | MINIMUM |
//               MAXIMUM] DATABLOCKSIZE, DATABLOCKSIZE = n [BYTES | KBYTES |
//               KILOBYTES], [DEFAULT | NO] MERGEBLOCKRATIO, MERGEBLOCKRATIO =
//               n [PERCENT] (3706)
//   Teradata    a request of several statements with a definition among
//               them: a definition stands alone in its request (3576)
//   Teradata    a column's CHARACTER SET other than LATIN, UNICODE, GRAPHIC,
//               KANJISJIS, KANJI1 (3706)
//   Teradata    CAST(text AS TIMESTAMP[(p)] | DATE FORMAT 'layout') whose
//               text does not match the layout (6760 Invalid timestamp, 2665
//               Invalid date), a layout with elements Teradata does not know
//               or whose fraction S(n) is narrower than p (3530)
//   Teradata    a literal 'yyyy-mm-dd hh:mi:ss.f...' with more than six
//               fraction digits, which no TIMESTAMP takes (6760)
//   Teradata    a character literal of more than 31,000 characters, in any
//               statement (3738): a longer text goes in pieces joined by ||
//
// Teradata's FORMAT layouts are read element by element: Y4 or YYYY, YY, MM,
// M3 or MMM, M4 or MMMM (English month names), DD, D3 or DDD (day of the
// year), HH, MI, SS, S(n) or S(F) (n fraction digits), D or "." before it
// (the point), B (a blank) and the separators - / : , and blank. What the
// text leaves out is the first day of the first month of the current year
// at midnight, as Teradata reads it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tests/stand/driver/DialectRewrite.h"

namespace Orvalin::Stand {

// How the product refuses a statement: its native error code, SQLSTATE and
// message.
struct Refusal {
    int native = 0;
    std::string state;
    std::string message;
    bool operator==(const Refusal&) const = default;
};

// Thrown by a rewrite that meets a text the product refuses.
struct RefusedStatement {
    Refusal refusal;
};

// The PostgreSQL statement that fails with the refusal's SQLSTATE and
// message, and reports its native code (StandCompat.sql:
// public.kel_stand_refuse).
std::string RefusalStatement(const Refusal& refusal);

// A definition of the dialect's product refuses (the table above), or none.
std::optional<Refusal> RefusedDefinition(Dialect dialect, std::string_view sql);

// A statement holding a string literal longer than the dialect's product
// takes (the table above), or none.
std::optional<Refusal> RefusedLiteral(Dialect dialect, std::string_view sql);

// The most characters a Teradata character literal holds.
inline constexpr size_t kTeradataLiteralCharacters = 31000;

// A request of several statements the dialect's product refuses (the table
// above), or none. A routine's definition, whose body holds statements of
// its own, is one statement.
std::optional<Refusal> RefusedRequest(Dialect dialect, std::string_view sql);

// Teradata: each CAST(text AS TIMESTAMP|DATE FORMAT 'layout') of a literal
// text made the CAST of the text the layout reads, in ISO form; any other
// CAST stays. Throws RefusedStatement for a text or layout Teradata refuses.
std::string ApplyTeradataLayouts(std::string_view sql);

// Teradata: throws RefusedStatement when the literal (with its quotes) is a
// time with more fraction digits than a TIMESTAMP holds.
void CheckTeradataTimeLiteral(std::string_view literal);

// Whether the statement defines data on the dialect's product (CREATE, ALTER,
// DROP, ...): Oracle commits the open transaction before and after one,
// Teradata takes nothing but the transaction's end after one.
bool DefinesData(Dialect dialect, std::string_view sql);

// Teradata's refusal of a statement that follows a definition in an open
// transaction (3932).
Refusal StatementAfterDefinition();

}  // namespace Orvalin::Stand
