/*
 * Decides which statements a product refuses and rewrites Teradata layout casts, working from the
 * statement's text. RefusedDefinition, RefusedLiteral and RefusedRequest return a Refusal or
 * nothing, while ApplyTeradataLayouts and CheckTeradataTimeLiteral throw RefusedStatement, so a
 * caller has to handle both forms. Tokens is the shared view of a text: it answers questions about
 * a token by its index and says no past the end, which lets the rules look ahead freely. A layout
 * cast goes from ApplyTeradataLayouts to LayoutCast and on to ReadByLayout, which reads and checks
 * the text in one pass. The code here keeps no state between calls.
 */
#include "tests/stand/driver/ProductRules.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

#include "tests/stand/driver/SqlScan.h"

namespace Orvalin::Stand {
namespace {

using namespace Scan;

// The text of a quoted literal, its doubled quotes made single.
std::string Unquoted(std::string_view literal)
{
    std::string text;
    // The bounds leave out the first and the last character, the enclosing quotes. At a doubled
    // quote one is added and the extra step passes its twin, so 'it''s' gives it's. A literal of
    // fewer than two characters gives an empty text.
    for (size_t at = 1; at + 1 < literal.size(); ++at) {
        text += literal[at];
        if (literal[at] == '\'' && literal[at + 1] == '\'')
            ++at;
    }
    return text;
}

// An empty text is no number, and a sign, a point or a blank fails, so std::stoi can take what
// passes as long as its length is bounded. The cast is needed because std::isdigit is undefined
// for negative values, which a char may have.
bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// A view of one text as its top-level tokens. Members are initialised in the order of their
// declaration, so sql has to stay in front of list, which is built from it. The text is not copied
// and must outlive the struct.
struct Tokens {
    std::string_view sql;
    std::vector<Token> list = TopLevelTokens(sql);

    size_t Size() const { return list.size(); }
    std::string_view Text(size_t k) const
    {
        return k < list.size() ? sql.substr(list[k].begin, list[k].end - list[k].begin) : std::string_view();
    }
    // Only a Word token matches, so a token of another kind with the same letters is not taken for
    // the keyword.
    bool Is(size_t k, std::string_view word) const
    {
        return k < list.size() && list[k].kind == Token::Word && EqualsNoCase(Text(k), word);
    }
    bool IsKind(size_t k, Token::Kind kind) const { return k < list.size() && list[k].kind == kind; }
    bool IsMark(size_t k, char mark) const { return IsKind(k, Token::Mark) && sql[list[k].begin] == mark; }
};

// The default branch gives Db2's answer. Dialect::None does not get here, because
// RefusedDefinition turns it away first.
Refusal TableWithoutColumns(Dialect dialect)
{
    switch (dialect) {
        case Dialect::SqlServer:
            return {102, "42000", "Incorrect syntax near ')'."};
        case Dialect::Oracle:
            return {904, "42000", "ORA-00904: : invalid identifier"};
        case Dialect::Teradata:
            return {3707, "42000",
                    "Syntax error, expected something like a name or a Unicode delimited identifier between '(' and "
                    "')'."};
        default:
            return {-104, "42601", "An unexpected token \")\" was found following \"(\"."};
    }
}

Refusal TeradataSyntax(const std::string& what)
{
    return {3706, "42000", "Syntax error: " + what};
}

// A Teradata table option, the tokens [begin, end) between two commas.
bool IsTeradataTableOption(const Tokens& t, size_t begin, size_t end)
{
    const size_t n = end - begin;
    // These lambdas count from the option's first token and answer no from n on, so a test cannot
    // run into the next option or the column list.
    const auto is = [&](size_t k, std::string_view word) { return k < n && t.Is(begin + k, word); };
    const auto number = [&](size_t k) { return k < n && AllDigits(t.Text(begin + k)); };
    const auto equals = [&](size_t k) { return k < n && t.IsMark(begin + k, '='); };
    const auto word = [&](size_t k) { return k < n && t.IsKind(begin + k, Token::Word); };
    size_t k = 0;
    // [NO] FALLBACK [PROTECTION]
    if (is(0, "FALLBACK") || (is(0, "NO") && is(1, "FALLBACK"))) {
        // k is the number of words used so far, and what remains must be nothing or PROTECTION.
        // FALLBACK PROTECTION has n = 2 and k = 1 and passes; FALLBACK LOG fails.
        k = is(0, "NO") ? 2 : 1;
        return n == k || (n == k + 1 && is(k, "PROTECTION"));
    }
    // [NO | DUAL] [BEFORE | AFTER] JOURNAL
    k = is(0, "NO") || is(0, "DUAL") ? 1 : 0;
    // Each prefix found moves k on by one, so DUAL AFTER JOURNAL finds JOURNAL at k = 2 with n =
    // 3. The test n == k + 1 then rejects words behind it.
    k += is(k, "BEFORE") || is(k, "AFTER") ? 1 : 0;
    if (is(k, "JOURNAL") && n == k + 1)
        return true;
    // [NO] LOG
    if ((n == 1 && is(0, "LOG")) || (n == 2 && is(0, "NO") && is(1, "LOG")))
        return true;
    // CHECKSUM = x, BLOCKCOMPRESSION = x, MAP = x
    if ((is(0, "CHECKSUM") || is(0, "BLOCKCOMPRESSION") || is(0, "MAP")) && equals(1) && word(2) && n == 3)
        return true;
    // FREESPACE = n [PERCENT]: at most 75 percent of a cylinder stays free.
    if (is(0, "FREESPACE") && equals(1) && number(2) && (n == 3 || (n == 4 && is(3, "PERCENT"))))
        return t.Text(begin + 2).size() <= 2 && std::stoi(std::string(t.Text(begin + 2))) <= 75;
    // [DEFAULT | MINIMUM | MAXIMUM] DATABLOCKSIZE, DATABLOCKSIZE = n [BYTES | KBYTES | KILOBYTES]
    if (n == 2 && (is(0, "DEFAULT") || is(0, "MINIMUM") || is(0, "MAXIMUM")) && is(1, "DATABLOCKSIZE"))
        return true;
    if (is(0, "DATABLOCKSIZE") && equals(1) && number(2))
        return n == 3 || (n == 4 && (is(3, "BYTES") || is(3, "KBYTES") || is(3, "KILOBYTES")));
    // [DEFAULT | NO] MERGEBLOCKRATIO, MERGEBLOCKRATIO = n [PERCENT]
    if (n == 2 && (is(0, "DEFAULT") || is(0, "NO")) && is(1, "MERGEBLOCKRATIO"))
        return true;
    if (is(0, "MERGEBLOCKRATIO") && equals(1) && number(2))
        return n == 3 || (n == 4 && is(3, "PERCENT"));
    // An empty option, as between two commas in a row, also ends here: with n = 0 every lambda
    // answers no.
    return false;
}

// Teradata: the kind word and options of CREATE [SET | MULTISET] TABLE name
// [, option ...] (columns) ... and the primary index after the columns.
std::optional<Refusal> TeradataTable(const Tokens& t, size_t table, size_t columns)
{
    // table is the index of the word TABLE and table + 1 that of the name, so the options start
    // two tokens on. columns is the index of the column group and ends the search.
    size_t begin = table + 2;
    while (begin < columns) {
        if (!t.IsMark(begin, ','))
            return TeradataSyntax("a table option follows a comma after the table name.");
        // An option runs from behind its comma to the next comma or the column group. begin then
        // moves to that next comma, so the loop advances by at least one token each time.
        size_t end = begin + 1;
        while (end < columns && !t.IsMark(end, ','))
            ++end;
        if (!IsTeradataTableOption(t, begin + 1, end)) {
            // For an empty option end - 1 is the comma itself, so the text shown in the message is
            // empty and the index stays in range.
            const size_t last = t.list[end - 1].end;
            return TeradataSyntax("the table option '" +
                                  std::string(Trim(t.sql.substr(t.list[begin].end, last - t.list[begin].end))) +
                                  "' is not valid.");
        }
        begin = end;
    }
    // Looks for the three words among the top-level tokens behind the columns. The test of token 1
    // ties the rule to CREATE SET TABLE; a table with no kind word passes.
    for (size_t k = columns + 1; k + 2 < t.Size(); ++k) {
        if (t.Is(k, "NO") && t.Is(k + 1, "PRIMARY") && t.Is(k + 2, "INDEX") && t.Is(1, "SET"))
            return TeradataSyntax("a table without a primary index cannot be a SET table.");
    }
    return std::nullopt;
}

// Teradata: a column's CHARACTER SET names a server character set.
std::optional<Refusal> TeradataCharacterSets(std::string_view sql)
{
    // Walks the raw text instead of the top-level tokens, because column definitions lie inside
    // the column group. A non-zero OpaqueLength is a stretch to step over whole.
    for (size_t at = 0; at < sql.size();) {
        if (const size_t skip = OpaqueLength(sql, at)) {
            at += skip;
            continue;
        }
        // A word counts only when neither a word character nor a dot stands before it, so the last
        // part of a name such as t.CHARACTER is not read as the keyword.
        const bool wordStart = IsWordStart(sql[at]) && (at == 0 || (!IsWordChar(sql[at - 1]) && sql[at - 1] != '.'));
        if (!wordStart) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < sql.size() && IsWordChar(sql[end]))
            ++end;
        const size_t set =
            EqualsNoCase(sql.substr(at, end - at), "CHARACTER") ? ExpectWord(sql, end, "SET") : std::string_view::npos;
        if (set != std::string_view::npos) {
            const size_t name = SkipSpaces(sql, set);
            size_t nameEnd = name;
            while (nameEnd < sql.size() && IsWordChar(sql[nameEnd]))
                ++nameEnd;
            const std::string_view charset = sql.substr(name, nameEnd - name);
            if (!IsOneOf(charset, {"LATIN", "UNICODE", "GRAPHIC", "KANJISJIS", "KANJI1"}))
                return TeradataSyntax("the character set '" + std::string(charset) + "' is not known.");
            end = nameEnd;
        }
        at = end;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- layouts

Refusal InvalidLayout(std::string_view layout)
{
    return {3530, "42000", "Invalid FORMAT string '" + std::string(layout) + "'."};
}

Refusal InvalidValue(bool date)
{
    return date ? Refusal{2665, "22007", "Invalid date."} : Refusal{6760, "22007", "Invalid timestamp."};
}

// month must be 1 to 12, since it indexes the table unchecked. 1900 is no leap year, being
// divisible by 100 but not by 400; 2000 is one.
int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The year in the local time zone. localtime_r fills the caller's struct, so threads do not share
// a buffer, and tm_year counts from 1900.
int CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// The text read by the layout, as ISO text: "yyyy-mm-dd" for a date,
// "yyyy-mm-dd hh:mi:ss[.f]" for a timestamp of `precision` fraction digits.
std::string ReadByLayout(std::string_view given, std::string_view layout, bool date, int precision)
{
    const std::string_view text = Trim(given);
    const std::string upper = Upper(layout);
    // What the layout leaves out keeps these values. A year of -1 marks a missing one, as digits
    // cannot read a negative number, and a dayOfYear above 0 later replaces month and day.
    int year = -1, month = 1, day = 1, dayOfYear = 0, hour = 0, minute = 0, second = 0;
    std::string fraction;
    size_t at = 0;
    // Turns false at the first mismatch and stays so, but the loop still runs through the whole
    // layout. An invalid layout is therefore reported (3530) ahead of a text that does not fit.
    bool matches = true;
    // Exactly `width` digits of the text.
    const auto digits = [&](size_t width, int& value) {
        if (!matches || at + width > text.size() || !AllDigits(text.substr(at, width))) {
            matches = false;
            return;
        }
        value = std::stoi(std::string(text.substr(at, width)));
        at += width;
    };
    const auto monthName = [&](bool full) {
        static constexpr const char* names[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                                "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
        // The short form compares the first three letters, so FEB stands for FEBRUARY, and letter
        // case does not matter.
        for (int m = 0; matches && m < 12; ++m) {
            const std::string_view name = full ? std::string_view(names[m]) : std::string_view(names[m], 3);
            if (at + name.size() <= text.size() && EqualsNoCase(text.substr(at, name.size()), name)) {
                month = m + 1;
                at += name.size();
                return;
            }
        }
        matches = false;
    };
    const auto literal = [&](char c) {
        if (matches && at < text.size() && text[at] == c)
            ++at;
        else
            matches = false;
    };
    // compare clips the stretch at the layout's end, so an element longer than what is left is
    // simply unequal.
    const auto starts = [&](size_t i, std::string_view element) {
        return upper.compare(i, element.size(), element) == 0;
    };
    bool time = false;
    size_t fractionWidth = 0;
    for (size_t i = 0; i < upper.size();) {
        // The order of the tests matters: a longer element comes before its own beginning, YYYY
        // before YY, MMMM before MMM before MM, DDD before DD before the single D. Tested the
        // other way round, YYYY would be read as two years of two digits.
        if (starts(i, "Y4") || starts(i, "YYYY")) {
            digits(4, year);
            i += starts(i, "Y4") ? 2 : 4;
        } else if (starts(i, "YY")) {
            digits(2, year);
            // A year of two digits lies in the 1900s: 24 is read as 1924.
            year += 1900;
            i += 2;
        } else if (starts(i, "M4") || starts(i, "MMMM")) {
            monthName(true);
            i += starts(i, "M4") ? 2 : 4;
        } else if (starts(i, "M3") || starts(i, "MMM")) {
            monthName(false);
            i += 3 - (starts(i, "M3") ? 1 : 0);
        } else if (starts(i, "MM")) {
            digits(2, month);
            i += 2;
        } else if (starts(i, "MI")) {
            digits(2, minute);
            time = true;
            i += 2;
        } else if (starts(i, "D3") || starts(i, "DDD")) {
            digits(3, dayOfYear);
            i += starts(i, "D3") ? 2 : 3;
        } else if (starts(i, "DD")) {
            digits(2, day);
            i += 2;
        } else if (starts(i, "HH")) {
            digits(2, hour);
            time = true;
            i += 2;
        } else if (starts(i, "SS")) {
            digits(2, second);
            time = true;
            i += 2;
        } else if (starts(i, "S(")) {
            const size_t close = upper.find(')', i);
            // An S( without its closing parenthesis leaves width empty and so reaches the throw
            // below. close is therefore a real position when i moves behind it.
            const std::string_view width =
                close == std::string::npos ? std::string_view() : std::string_view(upper).substr(i + 2, close - i - 2);
            if (width == "F")
                fractionWidth = static_cast<size_t>(precision);
            else if (width.size() == 1 && width[0] >= '1' && width[0] <= '6')
                fractionWidth = static_cast<size_t>(width[0] - '0');
            else
                throw RefusedStatement{InvalidLayout(layout)};
            if (!matches || at + fractionWidth > text.size() || !AllDigits(text.substr(at, fractionWidth)))
                matches = false;
            else
                fraction = std::string(text.substr(at, fractionWidth));
            at += fractionWidth;
            time = true;
            i = close + 1;
        } else if (upper[i] == 'D' || upper[i] == '.') {
            literal('.');
            ++i;
        } else if (upper[i] == 'B') {
            literal(' ');
            ++i;
        } else if (std::string_view("-/:, ").find(upper[i]) != std::string_view::npos) {
            literal(upper[i]);
            ++i;
        } else {
            throw RefusedStatement{InvalidLayout(layout)};
        }
    }
    // A DATE has no time of day; a layout's fraction holds at least the
    // TIMESTAMP's digits.
    if ((date && time) || (fractionWidth > 0 && fractionWidth < static_cast<size_t>(precision)))
        throw RefusedStatement{InvalidLayout(layout)};
    // The text must be used up as well: 2024-01-31x under YYYY-MM-DD stops at 10 of 11 characters
    // and is refused.
    if (!matches || at != text.size())
        throw RefusedStatement{InvalidValue(date)};
    // The year has to be settled before a day of the year becomes a month and day, since both
    // depend on the leap day.
    if (year < 0)
        year = CurrentYear();
    if (dayOfYear > 0) {
        const int days = DaysInMonth(year, 2) == 29 ? 366 : 365;
        if (dayOfYear > days)
            throw RefusedStatement{InvalidValue(date)};
        // Day 60 of 2023 loses 31 for January and 28 for February, which leaves March 1; in 2024
        // it is February 29. The check against days above keeps month from passing 12.
        for (month = 1; dayOfYear > DaysInMonth(year, month); ++month)
            dayOfYear -= DaysInMonth(year, month);
        day = dayOfYear;
    }
    // The month is proved to be 1 to 12 before DaysInMonth is asked, which the left-to-right order
    // of the tests ensures.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        throw RefusedStatement{InvalidValue(date)};
    char iso[64];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    std::string out = iso;
    if (!date) {
        std::snprintf(iso, sizeof iso, " %02d:%02d:%02d", hour, minute, second);
        out += iso;
        if (!fraction.empty())
            out += "." + fraction;
    }
    return out;
}

// CAST(...) whose group opens at `open`: the CAST of the text its layout
// reads, or nothing when it is no CAST of a literal through a layout.
std::optional<std::string> LayoutCast(std::string_view sql, size_t open, size_t& close)
{
    // A cast is one argument, as it has no comma at its top level. SplitArguments also sets close,
    // from which the caller goes on.
    std::vector<std::string_view> arguments;
    if (!SplitArguments(sql, open, arguments, close) || arguments.size() != 1)
        return std::nullopt;
    const Tokens t{arguments[0]};
    size_t as = t.Size();
    // The last top-level AS parts the value from the type. The test below wants exactly one token
    // in front of it, so CAST('a' || b AS DATE FORMAT 'YY') is left as it is.
    for (size_t k = t.Size(); k-- > 0;) {
        if (t.Is(k, "AS")) {
            as = k;
            break;
        }
    }
    if (as != 1 || !t.IsKind(0, Token::Quoted))
        return std::nullopt;
    size_t k = as + 1;
    const bool date = t.Is(k, "DATE");
    if (!date && !t.Is(k, "TIMESTAMP"))
        return std::nullopt;
    ++k;
    // A TIMESTAMP without a precision counts as TIMESTAMP(6).
    int precision = 6;
    std::string type = date ? "DATE" : "TIMESTAMP";
    if (!date && t.IsKind(k, Token::Group)) {
        const std::string_view digits = Trim(t.Text(k).substr(1, t.Text(k).size() - 2));
        if (digits.size() != 1 || digits[0] < '0' || digits[0] > '6')
            return std::nullopt;
        precision = digits[0] - '0';
        ++k;
    }
    if (!date)
        type += "(" + std::to_string(precision) + ")";
    // The layout must be the last token; with anything behind it the cast stays unchanged.
    if (!t.Is(k, "FORMAT") || !t.IsKind(k + 1, Token::Quoted) || k + 2 != t.Size())
        return std::nullopt;
    // CAST('31.01.2024' AS DATE FORMAT 'DD.MM.YYYY') becomes CAST('2024-01-31' AS DATE). The text
    // read holds digits, separators and a blank but no quote, so it goes between quotes as it is.
    const std::string read = ReadByLayout(Unquoted(t.Text(0)), Unquoted(t.Text(k + 1)), date, precision);
    return "CAST('" + read + "' AS " + type + ")";
}

}  // namespace

// State and message pass through QuotedLiteral because messages here hold single quotes of their
// own, such as near ')'.
std::string RefusalStatement(const Refusal& refusal)
{
    return "SELECT public.kel_stand_refuse(" + std::to_string(refusal.native) + ", " + QuotedLiteral(refusal.state) +
           ", " + QuotedLiteral(refusal.message) + ")";
}

// Returns the first refusal found: the empty column list, then for Teradata the options and the
// index, then the character sets. A text not recognised as a CREATE TABLE with a column list
// passes.
std::optional<Refusal> RefusedDefinition(Dialect dialect, std::string_view sql)
{
    if (dialect == Dialect::None || !IsOneOf(FirstPlainWord(sql), {"CREATE", "ALTER"}))
        return std::nullopt;
    const Tokens t{sql};
    if (dialect == Dialect::Teradata && t.Is(0, "ALTER") && t.Is(1, "TABLE"))
        return TeradataCharacterSets(sql);
    // Steps over the words between CREATE and TABLE; CREATE MULTISET VOLATILE TABLE has TABLE at
    // index 3. The bound keeps a TABLE far inside another statement from being found.
    size_t table = 1;
    while (table < t.Size() && table < 5 && t.IsKind(table, Token::Word) && !t.Is(table, "TABLE"))
        ++table;
    if (!t.Is(0, "CREATE") || !t.Is(table, "TABLE") || !t.IsKind(table + 1, Token::Word))
        return std::nullopt;
    size_t columns = table + 2;
    while (columns < t.Size() && !t.IsKind(columns, Token::Group)) {
        if (t.Is(columns, "AS"))
            return std::nullopt;  // a table made from a query
        ++columns;
    }
    if (columns == t.Size())
        return std::nullopt;
    const std::string_view group = t.Text(columns);
    const Tokens inside{group.substr(1, group.size() - 2)};
    if (inside.Size() == 0)
        return TableWithoutColumns(dialect);
    if (dialect != Dialect::Teradata)
        return std::nullopt;
    if (auto refused = TeradataTable(t, table, columns))
        return refused;
    return TeradataCharacterSets(sql);
}

std::optional<Refusal> RefusedLiteral(Dialect dialect, std::string_view sql)
{
    if (dialect != Dialect::Teradata)
        return std::nullopt;
    bool tooLong = false;
    // The walk goes on after a hit, so tooLong stays true once set, and the || then saves
    // measuring the later literals.
    ForEachTextLiteral(sql, [&](size_t begin, size_t length) {
        tooLong = tooLong ||
                  LiteralValueLength(sql.substr(begin, length), LiteralUnit::Characters) > kTeradataLiteralCharacters;
    });
    if (!tooLong)
        return std::nullopt;
    return Refusal{3738, "22001", "String is longer than 31000 characters."};
}

std::optional<Refusal> RefusedRequest(Dialect dialect, std::string_view sql)
{
    if (dialect != Dialect::Teradata)
        return std::nullopt;
    const Tokens t{sql};
    const auto routine = [&](size_t k) { return t.Is(k, "PROCEDURE") || t.Is(k, "FUNCTION") || t.Is(k, "MACRO"); };
    if ((t.Is(0, "CREATE") || t.Is(0, "REPLACE")) &&
        (routine(1) || (t.Is(1, "OR") && t.Is(2, "REPLACE") && routine(3))))
        return std::nullopt;
    std::vector<std::string_view> statements;
    for (size_t k = 0; k < t.Size();) {
        size_t end = k;
        while (end < t.Size() && !t.IsMark(end, ';'))
            ++end;
        // An empty stretch adds no statement, so CREATE TABLE t (a INT); with its closing
        // semicolon counts as one and passes.
        if (end > k)
            statements.push_back(t.sql.substr(t.list[k].begin, t.list[end - 1].end - t.list[k].begin));
        k = end + 1;
    }
    if (statements.size() < 2)
        return std::nullopt;
    for (const std::string_view statement : statements) {
        if (DefinesData(dialect, statement))
            return Refusal{3576, "42000", "Data definition not valid unless solitary."};
    }
    return std::nullopt;
}

std::string ApplyTeradataLayouts(std::string_view sql)
{
    std::string out;
    for (size_t at = 0; at < sql.size();) {
        if (const size_t skip = OpaqueLength(sql, at)) {
            out.append(sql.substr(at, skip));
            at += skip;
            continue;
        }
        const bool wordStart = IsWordStart(sql[at]) && (at == 0 || (!IsWordChar(sql[at - 1]) && sql[at - 1] != '.'));
        if (!wordStart) {
            out += sql[at++];
            continue;
        }
        size_t end = at;
        while (end < sql.size() && IsWordChar(sql[end]))
            ++end;
        const size_t open = SkipSpaces(sql, end);
        size_t close = 0;
        if (EqualsNoCase(sql.substr(at, end - at), "CAST") && open < sql.size() && sql[open] == '(') {
            // Without a layout cast only the word CAST is copied and the scan goes on right behind
            // it, so a layout cast nested in an ordinary one is still found. A rewritten cast is
            // passed over whole.
            if (const auto cast = LayoutCast(sql, open, close)) {
                out += *cast;
                at = close + 1;
                continue;
            }
        }
        out.append(sql.substr(at, end - at));
        at = end;
    }
    return out;
}

void CheckTeradataTimeLiteral(std::string_view literal)
{
    if (literal.size() < 2 || literal.front() != '\'')
        return;
    const std::string text = Unquoted(literal);
    // yyyy-mm-dd hh:mi:ss.f...
    static constexpr std::string_view shape = "dddd-dd-dd dd:dd:dd.";
    if (text.size() <= shape.size() || !AllDigits(std::string_view(text).substr(shape.size())))
        return;
    // In the shape a d stands for any digit and the other characters for themselves. A text that
    // differs is no time and passes.
    for (size_t at = 0; at < shape.size(); ++at) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[at]));
        if (shape[at] == 'd' ? !digit : text[at] != shape[at])
            return;
    }
    // '2024-01-31 10:20:30.1234567' holds 27 characters, 20 of them the shape, which leaves seven
    // fraction digits, and it is refused.
    if (text.size() - shape.size() > 6)
        throw RefusedStatement{InvalidValue(false)};
}

// Judged by the first word alone. Dialects other than Oracle and Teradata answer false.
bool DefinesData(Dialect dialect, std::string_view sql)
{
    const std::string_view first = FirstPlainWord(sql);
    switch (dialect) {
        case Dialect::Oracle:
            return IsOneOf(first, {"CREATE", "ALTER", "DROP", "RENAME", "TRUNCATE", "COMMENT", "GRANT", "REVOKE",
                                   "ANALYZE", "AUDIT", "NOAUDIT", "PURGE", "FLASHBACK"});
        case Dialect::Teradata:
            return IsOneOf(first, {"CREATE", "REPLACE", "ALTER", "DROP", "RENAME", "COMMENT", "GRANT", "REVOKE",
                                   "COLLECT", "MODIFY"});
        default:
            return false;
    }
}

Refusal StatementAfterDefinition()
{
    return {3932, "25000", "Only an ET or null statement is legal after a DDL Statement."};
}

}  // namespace Orvalin::Stand
