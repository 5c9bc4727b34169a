#include "tests/stand/driver/OracleRules.h"

#include "tests/stand/driver/SqlScan.h"

namespace Orvalin::Stand {
namespace {

using namespace Scan;

// Whether the literal that begins at `quote` is written with the national
// prefix N (a word of its own).
bool NationalPrefix(std::string_view sql, size_t quote)
{
    return quote >= 1 && (sql[quote - 1] == 'N' || sql[quote - 1] == 'n') &&
           (quote == 1 || !IsWordChar(sql[quote - 2]));
}

// Calls `visit(begin, length)` for every string literal of the text, its
// quotes included, in order.
template <typename Visit>
void ForEachTextLiteral(std::string_view sql, Visit visit)
{
    for (size_t i = 0; i < sql.size();) {
        const size_t skip = OpaqueLength(sql, i);
        if (skip == 0) {
            ++i;
            continue;
        }
        if (sql[i] == '\'')
            visit(i, skip);
        i += skip;
    }
}

// The bytes of a literal's value: its text between the quotes, a doubled
// quote counted once.
size_t ValueBytes(std::string_view literal)
{
    if (literal.size() < 2)
        return 0;
    const std::string_view inner = literal.substr(1, literal.size() - 2);
    size_t bytes = 0;
    for (size_t i = 0; i < inner.size(); ++i) {
        ++bytes;
        if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'')
            ++i;
    }
    return bytes;
}

// PL/SQL rather than SQL: an anonymous block, a stored routine's source, or
// a procedure call escape, which the driver sends as a block.
bool IsPlSql(std::string_view sql)
{
    const std::string_view text = Trim(sql);
    if (!text.empty() && text.front() == '{')
        return true;
    const std::string_view first = FirstPlainWord(text);
    if (IsOneOf(first, {"BEGIN", "DECLARE"}))
        return true;
    if (!EqualsNoCase(first, "CREATE"))
        return false;
    size_t at = ExpectWord(text, 0, "CREATE");
    if (const size_t orReplace = ExpectWord(text, at, "OR"); orReplace != std::string_view::npos)
        at = ExpectWord(text, orReplace, "REPLACE");
    for (const std::string_view edition : {"EDITIONABLE", "NONEDITIONABLE"}) {
        if (const size_t after = ExpectWord(text, at, edition); after != std::string_view::npos)
            at = after;
    }
    for (const std::string_view kind : {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE"}) {
        if (at != std::string_view::npos && ExpectWord(text, at, kind) != std::string_view::npos)
            return true;
    }
    return false;
}

// A literal for a PostgreSQL statement.
std::string Quoted(std::string_view text)
{
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

}  // namespace

bool HasOracleEmptyText(std::string_view sql)
{
    bool found = false;
    ForEachTextLiteral(sql, [&found](size_t, size_t length) { found = found || length == 2; });
    return found;
}

std::string OracleEmptyTextsAsNull(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size());
    size_t copied = 0;
    ForEachTextLiteral(sql, [&](size_t begin, size_t length) {
        if (length != 2 || sql[begin + 1] != '\'')
            return;
        const size_t from = NationalPrefix(sql, begin) ? begin - 1 : begin;
        out.append(sql.substr(copied, from - copied));
        // Kept apart from the words beside it: x=''AND is x=NULL AND.
        if (from > 0 && IsWordChar(sql[from - 1]))
            out += ' ';
        out += "NULL";
        if (begin + 2 < sql.size() && IsWordChar(sql[begin + 2]))
            out += ' ';
        copied = begin + 2;
    });
    out.append(sql.substr(copied));
    return out;
}

std::optional<std::string> OracleRefusal(std::string_view sql)
{
    const bool plSql = IsPlSql(sql);
    const size_t limit = plSql ? kOraclePlSqlLiteralBytes : kOracleSqlLiteralBytes;
    bool tooLong = false;
    ForEachTextLiteral(sql, [&](size_t begin, size_t length) {
        tooLong = tooLong || ValueBytes(sql.substr(begin, length)) > limit;
    });
    if (!tooLong)
        return std::nullopt;
    const std::string message = plSql ? "ORA-06550: line 1, column 1:\nPLS-00172: string literal too long"
                                      : "ORA-01704: string literal too long";
    return "SELECT public.kel_stand_oracle_refusal(" + std::to_string(plSql ? 6550 : 1704) + ", " + Quoted(message) +
           ")";
}

}  // namespace Orvalin::Stand
