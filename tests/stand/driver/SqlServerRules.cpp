/*
 * Turns the texts of a SQL Server session into ones that PostgreSQL answers as SQL Server would,
 * or into a query that fails with SQL Server's error. Nothing here keeps state between calls: the
 * table and column for which IDENTITY_INSERT is on come in as an argument each time. Both rewrites
 * copy what they do not change byte for byte and step over literals, quoted names and comments, so
 * text inside those is never taken for a statement. SCOPE_IDENTITY() and date texts are handled in
 * one pass, where the statements already passed decide the answer.
 */
#include "tests/stand/driver/SqlServerRules.h"

#include <cctype>
#include <utility>
#include <vector>

#include "tests/stand/driver/ProductRules.h"
#include "tests/stand/driver/SqlScan.h"

namespace Orvalin::Stand {
namespace {

using namespace Scan;

bool IsDigit(char c)
{
    // isdigit is undefined for negative values other than EOF, and a byte of a longer UTF-8
    // character can be negative as a plain char; the cast keeps it in range.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The digits at `at`, between `least` and `most` of them; the position after
// them, or npos.
size_t Digits(std::string_view text, size_t at, size_t least, size_t most)
{
    size_t end = at;
    while (end < text.size() && end - at < most && IsDigit(text[end]))
        ++end;
    // A run longer than `most` is refused, not cut: asked for exactly 4 digits, "20240305" stops
    // at 4, sees a fifth and gives npos, which sends IsDateText on to its eight-digit form.
    return end - at >= least && (end == text.size() || !IsDigit(text[end])) ? end : std::string_view::npos;
}

// The position after a date separator at `at` (the same as `separator` when
// that is given), or npos.
size_t Separator(std::string_view text, size_t at, char& separator)
{
    if (at >= text.size() || (text[at] != '-' && text[at] != '/' && text[at] != '.'))
        return std::string_view::npos;
    // Zero means that no separator was met yet, so the first one sets the rule for the second:
    // "2024-03-05" passes, "2024-03/05" does not.
    if (separator != 0 && text[at] != separator)
        return std::string_view::npos;
    separator = text[at];
    return at + 1;
}

// Brackets off, last part of a dotted name.
std::string_view LastNamePart(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

std::string WithoutBrackets(std::string_view name)
{
    std::string plain;
    for (const char c : name)
        if (c != '[' && c != ']')
            plain += c;
    return plain;
}

// The statements of a text as [begin, end), cut at the semicolons outside
// literals, quoted names, comments and parentheses.
std::vector<std::pair<size_t, size_t>> StatementRanges(std::string_view sql)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t begin = 0;
    int depth = 0;
    for (size_t at = 0; at < sql.size();) {
        if (const size_t opaque = OpaqueLength(sql, at)) {
            at += opaque;
            continue;
        }
        if (sql[at] == ';' && depth == 0) {
            // The range leaves the semicolon out and counts from the start of the whole text:
            // "a;b" gives [0, 1) and [2, 3).
            ranges.emplace_back(begin, at);
            begin = ++at;
            continue;
        }
        depth += sql[at] == '(' ? 1 : sql[at] == ')' ? -1 : 0;
        ++at;
    }
    // What follows the last semicolon is a range even when it is empty, so the result holds at
    // least one.
    ranges.emplace_back(begin, sql.size());
    return ranges;
}

}  // namespace

bool SameTable(std::string_view a, std::string_view b)
{
    // The strings from WithoutBrackets live until the end of this full expression, and
    // LastNamePart's views into them are used only within it. Such a view kept in a variable would
    // dangle.
    return EqualsNoCase(LastNamePart(WithoutBrackets(a)), LastNamePart(WithoutBrackets(b)));
}

std::optional<IdentityInsertSwitch> ParseIdentityInsert(std::string_view sql)
{
    std::string_view text = Trim(sql);
    if (!text.empty() && text.back() == ';')
        text = Trim(text.substr(0, text.size() - 1));
    std::vector<std::string_view> words;
    for (size_t at = 0; at < text.size();) {
        at = SkipSpaces(text, at);
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end;
    }
    // Exactly four words: a switch followed by another statement has more of them and gives
    // nullopt, so it is not taken for a switch alone.
    if (words.size() != 4 || !EqualsNoCase(words[0], "SET") || !EqualsNoCase(words[1], "IDENTITY_INSERT") ||
        !(EqualsNoCase(words[3], "ON") || EqualsNoCase(words[3], "OFF")))
        return std::nullopt;
    const std::string table = WithoutBrackets(words[2]);
    // Brackets are gone by now, so [dbo].[t] is checked as dbo.t. A quote is neither a word
    // character nor a dot, so 'x' is no table name.
    for (const char c : table)
        if (!IsWordChar(c) && c != '.')
            return std::nullopt;
    if (table.empty())
        return std::nullopt;
    return IdentityInsertSwitch{table, EqualsNoCase(words[3], "ON")};
}

std::string IdentityInsertQuery(const IdentityInsertSwitch& change, std::string_view tableOn)
{
    return "SELECT public.kel_stand_identity_insert(" + QuotedLiteral(change.table) + ", " +
           (change.on ? "true" : "false") + ", " + QuotedLiteral(tableOn) + ")";
}

bool IsTestsSessionMark(std::string_view sql)
{
    std::string_view text = Trim(sql);
    if (!text.empty() && text.back() == ';')
        text = Trim(text.substr(0, text.size() - 1));
    return EqualsNoCase(text, TestsSessionMark);
}

std::string WithIdentityInsert(std::string_view sql, const IdentityInsertOn& on)
{
    if (on.table.empty() && !on.everyTable)
        return std::string(sql);
    std::string out;
    // How much of `sql` is in `out` already. Each insertion copies up to its place and moves this
    // on, which carries semicolons and untouched statements along.
    size_t copied = 0;
    for (const auto& [begin, end] : StatementRanges(sql)) {
        const std::string_view statement = sql.substr(begin, end - begin);
        const std::vector<Token> tokens = TopLevelTokens(statement);
        const auto word = [&](size_t k, std::string_view expected) {
            return k < tokens.size() && tokens[k].kind == Token::Word &&
                   EqualsNoCase(statement.substr(tokens[k].begin, tokens[k].end - tokens[k].begin), expected);
        };
        if (!word(0, "INSERT") || !word(1, "INTO") || tokens.size() < 3 || tokens[2].kind != Token::Word)
            continue;
        if (on.everyTable && tokens.size() > 3 && tokens[3].kind == Token::Group) {
            // Token positions count from the statement and `copied` from the whole text, so
            // `begin` is added. PostgreSQL takes the clause only between the column list and the
            // VALUES or SELECT.
            const size_t after = begin + tokens[3].end;
            out.append(sql.substr(copied, after - copied));
            out += " OVERRIDING SYSTEM VALUE";
            copied = after;
            continue;
        }
        // With every table's on, an insert without a column list gets here too; an empty on.table
        // matches no name, so it stays as written.
        if (!SameTable(statement.substr(tokens[2].begin, tokens[2].end - tokens[2].begin), on.table))
            continue;
        const std::string table(LastNamePart(on.table));
        // A refusal is returned in place of the whole text and drops what `out` holds, so no other
        // statement of the request runs either.
        if (tokens.size() < 4 || tokens[3].kind != Token::Group)
            return RefusalStatement(
                {8101, "42000",
                 "An explicit value for the identity column in table '" + table +
                     "' can only be specified when a column list is used and IDENTITY_INSERT is ON."});
        std::vector<std::string_view> columns;
        size_t close = 0;
        SplitArguments(statement, tokens[3].begin, columns, close);
        bool named = false;
        for (const std::string_view column : columns)
            named = named || EqualsNoCase(WithoutBrackets(Trim(column)), on.column);
        if (!named)
            return RefusalStatement(
                {545, "23000",
                 "Explicit value must be specified for identity column in table '" + table +
                     "' either when IDENTITY_INSERT is set to ON or when a replication user is inserting "
                     "into a NOT FOR REPLICATION identity column."});
        const size_t after = begin + tokens[3].end;
        out.append(sql.substr(copied, after - copied));
        out += " OVERRIDING SYSTEM VALUE";
        copied = after;
    }
    out.append(sql.substr(copied));
    return out;
}

bool IsDateText(std::string_view text)
{
    text = Trim(text);
    char separator = 0;
    size_t at = Digits(text, 0, 4, 4);
    if (at != std::string_view::npos && at < text.size() && !IsDigit(text[at])) {
        // Year first.
        at = Separator(text, at, separator);
        // An npos is passed on by the later steps, so one check at the end is enough. "2024-03-05
        // 07:08" moves through 4, 5, 7, 8 and 10; "2024-03" stops at 7, where no second separator
        // follows.
        at = at == std::string_view::npos ? at : Digits(text, at, 1, 2);
        at = at == std::string_view::npos ? at : Separator(text, at, separator);
        at = at == std::string_view::npos ? at : Digits(text, at, 1, 2);
    } else if ((at = Digits(text, 0, 8, 8)) != std::string_view::npos) {
        // Eight digits are a date only with a time after them.
        return at < text.size() && (text[at] == ' ' || text[at] == 'T') && at + 1 < text.size() &&
               IsDigit(text[at + 1]);
    } else {
        // Year last.
        at = Digits(text, 0, 1, 2);
        at = at == std::string_view::npos ? at : Separator(text, at, separator);
        at = at == std::string_view::npos ? at : Digits(text, at, 1, 2);
        at = at == std::string_view::npos ? at : Separator(text, at, separator);
        at = at == std::string_view::npos ? at : Digits(text, at, 4, 4);
    }
    // Only the shape counts, not the range of month or day. '2024-3-5x' fails on the character
    // after its day.
    return at != std::string_view::npos &&
           (at == text.size() || text[at] == 'T' || std::isspace(static_cast<unsigned char>(text[at])));
}

std::string SqlServerRequest(std::string_view sql, bool dayFirstLogin)
{
    // Table definitions and the like keep their texts.
    const bool dates = dayFirstLogin && !IsOneOf(FirstPlainWord(sql), {"CREATE", "ALTER", "DROP"});
    // The second argument of a CONVERT with a style: the style, not the
    // login, says how its text reads.
    std::vector<std::pair<size_t, size_t>> styled;
    std::string out;
    out.reserve(sql.size() + 16);
    // Becomes true at the semicolon that ends an INSERT, so a SCOPE_IDENTITY() inside the INSERT
    // itself still counts as one without an insert before it.
    bool insertBefore = false;
    bool statementStart = true;
    bool insertStatement = false;
    int depth = 0;
    for (size_t at = 0; at < sql.size();) {
        const char c = sql[at];
        if (const size_t opaque = OpaqueLength(sql, at)) {
            const std::string_view literal = sql.substr(at, opaque);
            const bool inStyled = [&] {
                for (const auto& [begin, end] : styled)
                    if (at >= begin && at < end)
                        return true;
                return false;
            }();
            // Only a closed literal without a word character before it is wrapped, which leaves
            // N'2024-03-05' alone. The length test keeps a lone quote from counting as its own
            // closing one.
            if (dates && c == '\'' && opaque >= 2 && literal.back() == '\'' && (at == 0 || !IsWordChar(sql[at - 1])) &&
                !inStyled && IsDateText(literal.substr(1, literal.size() - 2))) {
                out += "ROW(";
                out += literal;
                out += ")::public.kel_stand_date_text";
            } else {
                out += literal;
            }
            // A comment does not clear the flag, so an INSERT behind a leading comment is still
            // its statement's first word.
            if (c == '\'' || c == '"')
                statementStart = false;
            at += opaque;
            continue;
        }
        if (IsWordStart(c) && (at == 0 || (!IsWordChar(sql[at - 1]) && sql[at - 1] != '.'))) {
            size_t end = at;
            while (end < sql.size() && IsWordChar(sql[end]))
                ++end;
            const std::string_view word = sql.substr(at, end - at);
            if (statementStart) {
                insertStatement = EqualsNoCase(word, "INSERT");
                statementStart = false;
            }
            const size_t open = SkipSpaces(sql, end);
            if (EqualsNoCase(word, "SCOPE_IDENTITY") && open < sql.size() && sql[open] == '(') {
                const size_t close = SkipSpaces(sql, open + 1);
                if (close < sql.size() && sql[close] == ')') {
                    out += insertBefore ? "public.kel_stand_identity()" : "public.kel_stand_lone_scope_identity()";
                    at = close + 1;
                    continue;
                }
            }
            if (EqualsNoCase(word, "CONVERT") && open < sql.size() && sql[open] == '(') {
                std::vector<std::string_view> args;
                size_t close = 0;
                // The arguments are views into `sql`, so pointer differences are offsets in it.
                // The range is noted here, before the loop reaches the literal inside it.
                if (SplitArguments(sql, open, args, close) && args.size() == 3)
                    styled.emplace_back(args[1].data() - sql.data(), args[1].data() - sql.data() + args[1].size());
            }
            out += word;
            at = end;
            continue;
        }
        if (c == ';' && depth == 0) {
            insertBefore = insertBefore || insertStatement;
            insertStatement = false;
            statementStart = true;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            statementStart = false;
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        }
        out += c;
        ++at;
    }
    return out;
}

}  // namespace Orvalin::Stand
