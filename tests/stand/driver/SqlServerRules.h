#pragma once
// Rules of SQL Server that the stand keeps for the SQL Server data source,
// where PostgreSQL by itself would accept what SQL Server refuses or reads
// otherwise:
//
//   - An identity column takes an explicit value only while the session has
//     SET IDENTITY_INSERT ON for its table, one table per session at a time
//     (the stand's SQL Server identities are GENERATED ALWAYS; the driver
//     keeps each connection's table and lets its inserts through with
//     OVERRIDING SYSTEM VALUE).
//   - SCOPE_IDENTITY() answers the identity an INSERT of the same request
//     made, and NULL in a request without one.
//   - A login whose language reads dates day first (British, German, French,
//     ...) reads 'YYYY-MM-DD hh:mm:ss' as a datetime with the day before the
//     month, and every datetime text with more than 3 fraction digits is
//     refused. The stand's SQL Server session is such a login: a date text
//     goes to PostgreSQL as a kel_stand_date_text (StandCompat.sql), which
//     stays the text where a text is wanted and becomes a datetime as that
//     login reads it.
#include <optional>
#include <string>
#include <string_view>

namespace Orvalin::Stand {

// SET IDENTITY_INSERT <table> ON|OFF as the whole text (a terminator
// allowed); the table's name as written, brackets taken off.
struct IdentityInsertSwitch {
    std::string table;
    bool on = false;
};
std::optional<IdentityInsertSwitch> ParseIdentityInsert(std::string_view sql);

// The query that makes the switch on the stand: it fails as SQL Server does
// (no such table 1088, no identity 8106, another table's IDENTITY_INSERT on
// in the session 8107), moves the identity past the keys given when it goes
// off, and answers the table's identity column. `tableOn` is the table the
// session has it on for, or empty.
std::string IdentityInsertQuery(const IdentityInsertSwitch& change, std::string_view tableOn);

// The table whose IDENTITY_INSERT a session has on, and its identity column;
// for a session of the tests themselves (TestsSessionMark) every table's.
struct IdentityInsertOn {
    std::string table;
    std::string column;
    bool everyTable = false;
};

// The text with its inserts into that table taking their keys: OVERRIDING
// SYSTEM VALUE after the column list. An insert into it without a column
// list (8101) or whose list lacks the identity column (545) makes the text a
// query that fails with SQL Server's error. With every table's on, each
// insert with a column list takes the keys it gives.
std::string WithIdentityInsert(std::string_view sql, const IdentityInsertOn& on);

// What a test's own connection sends first, so that the rows it writes to
// set a repository up take the keys it gives them, as a test on SQL Server
// would write them under IDENTITY_INSERT, and its date texts read year first,
// as a login of the language us_english reads them. The program never sends
// it: its sessions keep every rule. (A setting PostgreSQL takes as it
// stands.)
inline constexpr std::string_view TestsSessionMark = "SET kel_stand.tests_session = on";
bool IsTestsSessionMark(std::string_view sql);

// The rules of a SQL Server request that need no session state:
// SCOPE_IDENTITY() and, for a login that reads the day first, the date texts.
std::string SqlServerRequest(std::string_view sql, bool dayFirstLogin = true);

// Whether a literal's text is one SQL Server reads as a datetime by the
// login's date format or not at all for its fraction: a date of numbers
// with its year first or last, or eight digits and a time.
bool IsDateText(std::string_view text);

// Names compared as SQL Server compares them here: the last part of a
// dotted name, brackets off, in any letter case.
bool SameTable(std::string_view a, std::string_view b);

}  // namespace Orvalin::Stand
