#include "tests/stand/driver/DialectRewrite.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Orvalin::Stand {
namespace {

bool IsWordStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@';
}
bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '$' || c == '#';
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Length of the quoted literal, quoted identifier or comment that begins at
// `pos`, or 0 when none begins there. An unterminated one runs to the end.
size_t OpaqueLength(std::string_view sql, size_t pos)
{
    const char c = sql[pos];
    if (c == '\'' || c == '"') {
        size_t i = pos + 1;
        while (i < sql.size()) {
            if (sql[i] == c) {
                if (i + 1 < sql.size() && sql[i + 1] == c) {  // doubled quote stays inside
                    i += 2;
                    continue;
                }
                return i + 1 - pos;
            }
            ++i;
        }
        return sql.size() - pos;
    }
    if (c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') {
        const size_t end = sql.find('\n', pos);
        return (end == std::string_view::npos ? sql.size() : end) - pos;
    }
    if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
        const size_t end = sql.find("*/", pos + 2);
        return (end == std::string_view::npos ? sql.size() : end + 2) - pos;
    }
    return 0;
}

size_t SkipSpaces(std::string_view sql, size_t pos)
{
    while (pos < sql.size() && std::isspace(static_cast<unsigned char>(sql[pos])))
        ++pos;
    return pos;
}

// Splits the argument list whose "(" is at `open` on its top-level commas.
// Returns false when the parenthesis is never closed.
bool SplitArguments(std::string_view sql, size_t open, std::vector<std::string_view>& args, size_t& close)
{
    int depth = 0;
    size_t start = open + 1;
    for (size_t i = open; i < sql.size();) {
        if (const size_t skip = OpaqueLength(sql, i)) {
            i += skip;
            continue;
        }
        const char c = sql[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                args.push_back(sql.substr(start, i - start));
                close = i;
                return true;
            }
        } else if (c == ',' && depth == 1) {
            args.push_back(sql.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    return false;
}

// The next word at `pos` (after blanks) when it equals `word` in any letter
// case; returns the position after it, or npos.
size_t ExpectWord(std::string_view sql, size_t pos, std::string_view word)
{
    pos = SkipSpaces(sql, pos);
    if (pos + word.size() > sql.size() || !EqualsNoCase(sql.substr(pos, word.size()), word))
        return std::string_view::npos;
    if (pos + word.size() < sql.size() && IsWordChar(sql[pos + word.size()]))
        return std::string_view::npos;
    return pos + word.size();
}

// Oracle's multi-table insert, as written to add several rows to one table:
//   INSERT ALL INTO t (cols) VALUES (a) INTO t (cols) VALUES (b) ... SELECT 1 FROM DUAL
// becomes one PostgreSQL INSERT with a VALUES list. Any other form (rows into
// different tables or column lists, a WHEN clause) is left as it is.
bool RewriteInsertAll(std::string_view sql, std::string& out)
{
    size_t pos = ExpectWord(sql, 0, "INSERT");
    if (pos == std::string_view::npos || (pos = ExpectWord(sql, pos, "ALL")) == std::string_view::npos)
        return false;
    std::string_view target;
    std::vector<std::string_view> rows;
    for (;;) {
        const size_t into = ExpectWord(sql, pos, "INTO");
        if (into == std::string_view::npos)
            break;
        const size_t open = sql.find('(', into);
        std::vector<std::string_view> ignored;
        size_t close = 0;
        if (open == std::string_view::npos || !SplitArguments(sql, open, ignored, close))
            return false;
        const std::string_view thisTarget = Trim(sql.substr(into, close + 1 - into));
        if (!target.empty() && thisTarget != target)
            return false;
        target = thisTarget;
        const size_t values = ExpectWord(sql, close + 1, "VALUES");
        const size_t valuesOpen = values == std::string_view::npos ? values : SkipSpaces(sql, values);
        if (valuesOpen == std::string_view::npos || valuesOpen >= sql.size() || sql[valuesOpen] != '(' ||
            !SplitArguments(sql, valuesOpen, ignored, close))
            return false;
        rows.push_back(sql.substr(valuesOpen, close + 1 - valuesOpen));
        pos = close + 1;
    }
    if (rows.empty() || ExpectWord(sql, pos, "SELECT") == std::string_view::npos)
        return false;
    out = "INSERT INTO ";
    out += target;
    out += " VALUES ";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i)
            out += ", ";
        out += rows[i];
    }
    return true;
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The words outside literals, comments and parentheses, as [begin, end).
std::vector<std::pair<size_t, size_t>> TopLevelWords(std::string_view sql)
{
    std::vector<std::pair<size_t, size_t>> words;
    int depth = 0;
    for (size_t i = 0; i < sql.size();) {
        if (const size_t skip = OpaqueLength(sql, i)) {
            i += skip;
            continue;
        }
        const char c = sql[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && IsWordStart(c) && (i == 0 || !IsWordChar(sql[i - 1]))) {
            size_t end = i;
            while (end < sql.size() && IsWordChar(sql[end]))
                ++end;
            words.emplace_back(i, end);
            i = end;
            continue;
        }
        ++i;
    }
    return words;
}

// Oracle's "MERGE ... WHEN MATCHED THEN UPDATE SET ... DELETE WHERE c" becomes
// "WHEN MATCHED AND (c) THEN DELETE WHEN MATCHED THEN UPDATE SET ...". Oracle
// tests c on the updated row, PostgreSQL on the row as it was.
std::string MoveMergeDelete(std::string_view sql)
{
    const auto words = TopLevelWords(sql);
    const auto word = [&](size_t k) { return Upper(sql.substr(words[k].first, words[k].second - words[k].first)); };
    if (words.empty() || word(0) != "MERGE")
        return std::string(sql);
    for (size_t k = 0; k + 3 < words.size(); ++k) {
        if (word(k) != "WHEN" || word(k + 1) != "MATCHED" || word(k + 2) != "THEN" || word(k + 3) != "UPDATE")
            continue;
        for (size_t m = k + 4; m + 1 < words.size() && word(m) != "WHEN"; ++m) {
            if (word(m) != "DELETE" || word(m + 1) != "WHERE")
                continue;
            size_t conditionEnd = sql.size();
            for (size_t n = m + 2; n < words.size(); ++n) {
                if (word(n) == "WHEN") {
                    conditionEnd = words[n].first;
                    break;
                }
            }
            const size_t conditionBegin = words[m + 1].second;
            std::string out(sql.substr(0, words[k].first));
            out += "WHEN MATCHED AND (";
            out += Trim(sql.substr(conditionBegin, conditionEnd - conditionBegin));
            out += ") THEN DELETE WHEN MATCHED THEN ";
            out += sql.substr(words[k + 3].first, words[m].first - words[k + 3].first);
            out += sql.substr(conditionEnd);
            return out;
        }
    }
    return std::string(sql);
}

class Rewriter {
public:
    explicit Rewriter(Dialect dialect) : m_dialect(dialect) {}

    std::string Run(std::string_view sql) const
    {
        std::string out;
        out.reserve(sql.size() + 16);
        size_t i = 0;
        while (i < sql.size()) {
            if (const size_t skip = OpaqueLength(sql, i)) {
                out.append(sql.substr(i, skip));
                i += skip;
                continue;
            }
            // A word that continues a longer name (x1.nextval after a digit) is
            // not the start of a keyword.
            const bool wordStart = IsWordStart(sql[i]) && (i == 0 || !IsWordChar(sql[i - 1]));
            if (!wordStart) {
                out.push_back(sql[i++]);
                continue;
            }
            i = Word(sql, i, out);
        }
        return out;
    }

private:
    // Handles the dotted name that begins at `pos`; returns the position after
    // what it consumed.
    size_t Word(std::string_view sql, size_t pos, std::string& out) const
    {
        std::vector<std::string_view> parts;
        size_t end = pos;
        for (;;) {
            size_t w = end;
            while (w < sql.size() && IsWordChar(sql[w]))
                ++w;
            parts.push_back(sql.substr(end, w - end));
            end = w;
            if (end + 1 < sql.size() && sql[end] == '.' && IsWordStart(sql[end + 1])) {
                ++end;
                continue;
            }
            break;
        }
        const std::string_view whole = sql.substr(pos, end - pos);
        const std::string_view first = parts.front();

        if (m_dialect == Dialect::SqlServer) {
            if (parts.size() == 2 && EqualsNoCase(first, "INFORMATION_SCHEMA") && EqualsNoCase(parts[1], "COLUMNS")) {
                out += "public.kel_stand_information_schema_columns";
                return end;
            }
            if (parts.size() == 1 && EqualsNoCase(first, "@@IDENTITY")) {
                out += "kel_stand_identity()";
                return end;
            }
            if (parts.size() == 1 && EqualsNoCase(first, "ISNULL") && SkipSpaces(sql, end) < sql.size() &&
                sql[SkipSpaces(sql, end)] == '(') {
                out += "COALESCE";
                return end;
            }
            if (parts.size() == 1 && (EqualsNoCase(first, "VARCHAR") || EqualsNoCase(first, "NVARCHAR"))) {
                const size_t open = SkipSpaces(sql, end);
                const size_t max = open < sql.size() && sql[open] == '(' ? SkipSpaces(sql, open + 1) : sql.size();
                const size_t close = max + 3 <= sql.size() && EqualsNoCase(sql.substr(max, 3), "MAX")
                                         ? SkipSpaces(sql, max + 3)
                                         : sql.size();
                if (close < sql.size() && sql[close] == ')') {
                    out += "text";
                    return close + 1;
                }
            }
            if (parts.size() == 1 && EqualsNoCase(first, "DATEDIFF")) {
                const size_t open = SkipSpaces(sql, end);
                const size_t partStart = open < sql.size() && sql[open] == '(' ? SkipSpaces(sql, open + 1) : sql.size();
                size_t partEnd = partStart;
                while (partEnd < sql.size() && std::isalpha(static_cast<unsigned char>(sql[partEnd])))
                    ++partEnd;
                const size_t comma = SkipSpaces(sql, partEnd);
                if (partEnd > partStart && comma < sql.size() && sql[comma] == ',') {
                    out += "kel_stand_datediff('";
                    out += sql.substr(partStart, partEnd - partStart);
                    out += "',";
                    return comma + 1;
                }
            }
            if (parts.size() == 1 && EqualsNoCase(first, "CONVERT")) {
                const size_t open = SkipSpaces(sql, end);
                std::vector<std::string_view> args;
                size_t close = 0;
                if (open < sql.size() && sql[open] == '(' && SplitArguments(sql, open, args, close) &&
                    (args.size() == 2 || args.size() == 3)) {
                    out += "CAST(";
                    out += Run(Trim(args[1]));
                    out += " AS ";
                    out += Trim(args[0]);
                    out += ")";
                    return close + 1;
                }
            }
        }
        if (m_dialect == Dialect::Oracle) {
            if (parts.size() >= 2 && (EqualsNoCase(parts.back(), "NEXTVAL") || EqualsNoCase(parts.back(), "CURRVAL"))) {
                const std::string_view sequence = whole.substr(0, whole.size() - parts.back().size() - 1);
                // Oracle draws one value per row however often NEXTVAL is
                // named: later names of the same sequence read that value.
                bool next = EqualsNoCase(parts.back(), "NEXTVAL");
                if (next) {
                    const bool drawn = std::any_of(m_drawn.begin(), m_drawn.end(),
                                                   [&](std::string_view s) { return EqualsNoCase(s, sequence); });
                    if (drawn)
                        next = false;
                    else
                        m_drawn.push_back(sequence);
                }
                out += next ? "nextval('" : "currval('";
                out += sequence;
                out += "')";
                return end;
            }
            if (parts.size() == 1 && EqualsNoCase(first, "SYSDATE")) {
                out += "LOCALTIMESTAMP(0)";
                return end;
            }
        }
        if (m_dialect == Dialect::Db2 && parts.size() == 1) {
            if (EqualsNoCase(first, "CURRENT")) {
                const size_t next = SkipSpaces(sql, end);
                if (next > end && EqualsNoCase(sql.substr(next, 9), "TIMESTAMP") &&
                    (next + 9 == sql.size() || !IsWordChar(sql[next + 9]))) {
                    out += "CURRENT_TIMESTAMP";
                    return next + 9;
                }
            }
            if (EqualsNoCase(first, "IDENTITY_VAL_LOCAL")) {
                const size_t open = SkipSpaces(sql, end);
                const size_t close = open < sql.size() && sql[open] == '(' ? SkipSpaces(sql, open + 1) : sql.size();
                if (close < sql.size() && sql[close] == ')') {
                    out += "kel_stand_identity()";
                    return close + 1;
                }
            }
        }
        if (m_dialect == Dialect::Teradata && parts.size() == 1) {
            const size_t next = SkipSpaces(sql, end);
            // The session number: PostgreSQL's backend serves one connection.
            if (EqualsNoCase(first, "SESSION") && (next == sql.size() || sql[next] != '(')) {
                out += "pg_backend_pid()";
                return end;
            }
            // A CAST's FORMAT phrase gives the text's layout; the stand reads
            // the ISO dates the program writes without it.
            if (EqualsNoCase(first, "FORMAT") && next < sql.size() && sql[next] == '\'')
                return next + OpaqueLength(sql, next);
        }
        out.append(whole);
        return end;
    }

    Dialect m_dialect;
    // The sequences whose NEXTVAL this statement already named.
    mutable std::vector<std::string_view> m_drawn;
};

}  // namespace

Dialect ParseDialect(std::string_view name)
{
    if (EqualsNoCase(name, "SqlServer"))
        return Dialect::SqlServer;
    if (EqualsNoCase(name, "Oracle"))
        return Dialect::Oracle;
    if (EqualsNoCase(name, "Teradata"))
        return Dialect::Teradata;
    if (EqualsNoCase(name, "Db2"))
        return Dialect::Db2;
    return Dialect::None;
}

std::string RewriteForDialect(Dialect dialect, std::string_view sql)
{
    if (dialect == Dialect::None)
        return std::string(sql);
    std::string insert;
    if (dialect == Dialect::Oracle && RewriteInsertAll(sql, insert))
        return Rewriter(dialect).Run(insert);
    if (dialect == Dialect::Oracle)
        return Rewriter(dialect).Run(MoveMergeDelete(sql));
    return Rewriter(dialect).Run(sql);
}

}  // namespace Orvalin::Stand
