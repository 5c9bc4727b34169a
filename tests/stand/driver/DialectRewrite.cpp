#include "tests/stand/driver/DialectRewrite.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "tests/stand/driver/DefinitionRewrite.h"
#include "tests/stand/driver/OracleRules.h"
#include "tests/stand/driver/ProductRules.h"
#include "tests/stand/driver/SqlScan.h"
#include "tests/stand/driver/SqlServerRules.h"

namespace Orvalin::Stand {
namespace {

using namespace Scan;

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

// Oracle's "MERGE ... WHEN MATCHED THEN UPDATE SET ... DELETE WHERE c" becomes
// "WHEN MATCHED AND (c) THEN DELETE WHEN MATCHED THEN UPDATE SET ...". Oracle
// tests c on the updated row, PostgreSQL on the row as it was.
std::string MoveMergeDelete(std::string_view sql)
{
    if (const std::string_view first = FirstPlainWord(sql); !first.empty() && !EqualsNoCase(first, "MERGE"))
        return std::string(sql);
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
    Rewriter(Dialect dialect, bool definition) : m_dialect(dialect), m_definition(definition) {}

    std::string Run(std::string_view sql) const
    {
        std::string out;
        out.reserve(sql.size() + 16);
        size_t i = 0;
        while (i < sql.size()) {
            if (const size_t skip = OpaqueLength(sql, i)) {
                if (m_dialect == Dialect::Teradata && !m_definition)
                    CheckTeradataTimeLiteral(sql.substr(i, skip));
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
            if (parts.size() == 1 && EqualsNoCase(first, "IDENTITY")) {
                const size_t after = Identity(sql, end, out);
                if (after != std::string_view::npos)
                    return after;
            }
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
            // CHAR(n) as a function (the character of code n), outside table
            // definitions and casts, where it is a type.
            if (parts.size() == 1 && !m_definition && EqualsNoCase(first, "CHAR") && !AfterWordAs(out)) {
                const size_t open = SkipSpaces(sql, end);
                size_t digits = open < sql.size() && sql[open] == '(' ? SkipSpaces(sql, open + 1) : sql.size();
                const size_t digitsStart = digits;
                while (digits < sql.size() && std::isdigit(static_cast<unsigned char>(sql[digits])))
                    ++digits;
                const size_t close = SkipSpaces(sql, digits);
                if (digits > digitsStart && close < sql.size() && sql[close] == ')') {
                    out += "chr(";
                    out += sql.substr(digitsStart, digits - digitsStart);
                    out += ")";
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
            // OBJECT_ID(name) as a scalar subquery: PostgreSQL then looks the
            // name up once per statement, not once for every row of the
            // dictionary views the condition it stands in is tested on.
            if (parts.size() == 1 && EqualsNoCase(first, "OBJECT_ID")) {
                const size_t open = SkipSpaces(sql, end);
                std::vector<std::string_view> args;
                size_t close = 0;
                if (open < sql.size() && sql[open] == '(' && SplitArguments(sql, open, args, close) &&
                    args.size() == 1) {
                    out += "(SELECT OBJECT_ID(";
                    out += Run(Trim(args[0]));
                    out += "))";
                    return close + 1;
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
            if (parts.size() == 1 && m_definition) {
                const size_t after = OracleType(sql, first, end, out);
                if (after != std::string_view::npos)
                    return after;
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
            // A column's FORMAT phrase in a table definition is how the
            // column is shown; a CAST's was read before (ApplyTeradataLayouts).
            if (m_definition && EqualsNoCase(first, "FORMAT") && next < sql.size() && sql[next] == '\'')
                return next + OpaqueLength(sql, next);
            // A view's lock request (CREATE VIEW ... AS LOCK[ING] ROW FOR
            // ACCESS SELECT): PostgreSQL's readers never wait for writers.
            if (EqualsNoCase(first, "LOCK") || EqualsNoCase(first, "LOCKING")) {
                size_t after = ExpectWord(sql, end, "ROW");
                after = after == std::string_view::npos ? after : ExpectWord(sql, after, "FOR");
                after = after == std::string_view::npos ? after : ExpectWord(sql, after, "ACCESS");
                if (after != std::string_view::npos)
                    return SkipSpaces(sql, after);
            }
            // A text column's CHARACTER SET in a table definition: the stand
            // keeps every text in one character set.
            if (m_definition && EqualsNoCase(first, "CHARACTER")) {
                const size_t set = ExpectWord(sql, end, "SET");
                const size_t name = set == std::string_view::npos ? sql.size() : SkipSpaces(sql, set);
                size_t after = name;
                while (after < sql.size() && IsWordChar(sql[after]))
                    ++after;
                if (after > name)
                    return after;
            }
            if (m_definition && EqualsNoCase(first, "CLOB")) {
                out += "text";
                return end;
            }
            // A CAST to a large object, with its character set: how a text
            // longer than one literal begins (pieces joined by ||).
            if (!m_definition && EqualsNoCase(first, "CLOB") && AfterWordAs(out)) {
                out += "text";
                size_t after = ExpectWord(sql, end, "CHARACTER");
                after = after == std::string_view::npos ? after : ExpectWord(sql, after, "SET");
                if (after == std::string_view::npos)
                    return end;
                const size_t name = SkipSpaces(sql, after);
                size_t nameEnd = name;
                while (nameEnd < sql.size() && IsWordChar(sql[nameEnd]))
                    ++nameEnd;
                return nameEnd > name ? nameEnd : end;
            }
        }
        out.append(whole);
        return end;
    }

    // SQL Server IDENTITY(seed, increment) of a column definition.
    static size_t Identity(std::string_view sql, size_t end, std::string& out)
    {
        const size_t open = SkipSpaces(sql, end);
        std::vector<std::string_view> args;
        size_t close = 0;
        if (open >= sql.size() || sql[open] != '(' || !SplitArguments(sql, open, args, close) || args.size() != 2)
            return std::string_view::npos;
        out += "GENERATED ALWAYS AS IDENTITY (START WITH ";
        out += Trim(args[0]);
        out += " INCREMENT BY ";
        out += Trim(args[1]);
        out += ")";
        return close + 1;
    }

    // Whether the text written so far ends with the word AS.
    static bool AfterWordAs(const std::string& out)
    {
        size_t end = out.size();
        while (end > 0 && std::isspace(static_cast<unsigned char>(out[end - 1])))
            --end;
        return end >= 2 && EqualsNoCase(std::string_view(out).substr(end - 2, 2), "AS") &&
               (end == 2 || !IsWordChar(out[end - 3]));
    }

    // Oracle's type names in a table definition.
    static size_t OracleType(std::string_view sql, std::string_view word, size_t end, std::string& out)
    {
        if (EqualsNoCase(word, "NUMBER")) {
            out += "numeric";
            return end;
        }
        if (EqualsNoCase(word, "CLOB")) {
            out += "text";
            return end;
        }
        // Oracle's DATE holds the time of day to the second.
        if (EqualsNoCase(word, "DATE")) {
            out += "timestamp(0)";
            return end;
        }
        if (!EqualsNoCase(word, "VARCHAR2"))
            return std::string_view::npos;
        // VARCHAR2(n [BYTE | CHAR]): the stand counts characters.
        const size_t open = SkipSpaces(sql, end);
        std::vector<std::string_view> args;
        size_t close = 0;
        if (open < sql.size() && sql[open] == '(' && SplitArguments(sql, open, args, close) && args.size() == 1) {
            std::string_view width = Trim(args[0]);
            const size_t blank = width.find_first_of(" \t\r\n");
            if (blank != std::string_view::npos) {
                const std::string_view unit = Trim(width.substr(blank));
                if (EqualsNoCase(unit, "BYTE") || EqualsNoCase(unit, "CHAR"))
                    width = width.substr(0, blank);
            }
            out += "varchar(";
            out += width;
            out += ")";
            return close + 1;
        }
        out += "varchar";
        return end;
    }

    Dialect m_dialect;
    bool m_definition;
    // The sequences whose NEXTVAL this statement already named.
    mutable std::vector<std::string_view> m_drawn;
};

bool IsRowWrite(std::string_view statement)
{
    return IsOneOf(FirstPlainWord(statement), {"INSERT", "UPDATE", "DELETE"});
}

// LOCK TABLE t IN <mode> MODE, the same text in both dialects.
bool IsTableLock(std::string_view statement)
{
    const size_t lock = ExpectWord(statement, 0, "LOCK");
    return lock != std::string_view::npos && ExpectWord(statement, lock, "TABLE") != std::string_view::npos &&
           Upper(statement).find(" MODE") != std::string::npos;
}

// Whether the piece is exactly these words, in any letter case and spacing.
bool IsWords(std::string_view piece, std::initializer_list<std::string_view> words)
{
    size_t at = 0;
    for (const std::string_view word : words) {
        at = ExpectWord(piece, at, word);
        if (at == std::string_view::npos)
            return false;
    }
    return SkipSpaces(piece, at) == piece.size();
}

// A request of several row writes in the form the repository client sends
// for its RDBMS (CommonLib's MakeMetaBatchRequest): the writes, or nothing for
// another text. PostgreSQL runs them sent as one text in one implicit
// transaction, which a failing one rolls back whole, as the RDBMS does.
//   Oracle     BEGIN w; w; END;
//   SqlServer  SET XACT_ABORT ON; BEGIN TRANSACTION; w; w; COMMIT TRANSACTION; SET XACT_ABORT OFF;
//   Teradata   w; w
//   Db2        BEGIN ATOMIC w; w; END
std::optional<std::vector<std::string_view>> BatchedWrites(Dialect dialect, std::string_view sql)
{
    std::vector<std::string_view> pieces = TopLevelStatements(sql);
    if (pieces.size() < 2)
        return std::nullopt;
    const auto strip = [&pieces](std::initializer_list<std::string_view> first,
                                 std::initializer_list<std::string_view> last) {
        if (pieces.size() < 2 || !IsWords(pieces.back(), last))
            return false;
        size_t at = 0;
        for (const std::string_view word : first) {
            at = ExpectWord(pieces.front(), at, word);
            if (at == std::string_view::npos)
                return false;
        }
        pieces.front() = Trim(pieces.front().substr(at));
        pieces.pop_back();
        if (pieces.front().empty())
            pieces.erase(pieces.begin());
        return true;
    };
    switch (dialect) {
        case Dialect::Oracle:
            if (!strip({"BEGIN"}, {"END"}))
                return std::nullopt;
            break;
        case Dialect::Db2:
            if (!strip({"BEGIN", "ATOMIC"}, {"END"}))
                return std::nullopt;
            break;
        case Dialect::SqlServer:
            if (pieces.size() < 5 || !IsWords(pieces[0], {"SET", "XACT_ABORT", "ON"}) ||
                !IsWords(pieces[1], {"BEGIN", "TRANSACTION"}) ||
                !IsWords(pieces[pieces.size() - 2], {"COMMIT", "TRANSACTION"}) ||
                !IsWords(pieces.back(), {"SET", "XACT_ABORT", "OFF"}))
                return std::nullopt;
            pieces.erase(pieces.end() - 2, pieces.end());
            pieces.erase(pieces.begin(), pieces.begin() + 2);
            break;
        default:
            break;
    }
    // A table lock may lead (Oracle's request of a deployment's rows takes
    // its writers' share in its own transaction); PostgreSQL takes it as
    // written.
    const auto first = pieces.begin() + (!pieces.empty() && IsTableLock(pieces.front()) ? 1 : 0);
    if (first == pieces.end() || !std::all_of(first, pieces.end(), IsRowWrite))
        return std::nullopt;
    return pieces;
}

// Teradata's request for a table lock before a statement:
//   LOCK[ING] TABLE t FOR EXCLUSIVE [NOWAIT] statement
// becomes PostgreSQL's LOCK TABLE of the same mode before the statement (its
// readers do not wait for that mode, Teradata's do: the program takes it on a
// table nothing else reads);
//   LOCK[ING] TABLE t FOR WRITE statement
// becomes PostgreSQL's EXCLUSIVE lock as well: it stops every other writer
// and every other lock but an access lock, and plain readers go on;
//   LOCK[ING] TABLE t FOR ACCESS statement
// becomes PostgreSQL's ROW SHARE lock, which, as Teradata's access lock,
// only an exclusive one waits for. Empty for any other text.
std::string TableLockRequest(std::string_view sql, std::string& statement)
{
    const std::vector<Token> tokens = TopLevelTokens(sql);
    const auto word = [&](size_t k, std::string_view expected) {
        return k < tokens.size() && tokens[k].kind == Token::Word &&
               EqualsNoCase(sql.substr(tokens[k].begin, tokens[k].end - tokens[k].begin), expected);
    };
    const bool access = word(4, "ACCESS");
    if (tokens.size() < 6 || !(word(0, "LOCK") || word(0, "LOCKING")) || !word(1, "TABLE") ||
        tokens[2].kind != Token::Word || !word(3, "FOR") || !(word(4, "EXCLUSIVE") || word(4, "WRITE") || access))
        return {};
    const bool nowait = word(5, "NOWAIT");
    const size_t rest = nowait ? 6 : 5;
    if (rest >= tokens.size())
        return {};
    statement = std::string(Trim(sql.substr(tokens[rest].begin)));
    return "LOCK TABLE " + std::string(sql.substr(tokens[2].begin, tokens[2].end - tokens[2].begin)) +
           (access ? " IN ROW SHARE MODE" : " IN EXCLUSIVE MODE") + (nowait ? " NOWAIT" : "");
}

// Oracle's lock of a table that waits a given time:
//   LOCK TABLE t IN <mode> MODE WAIT n
// PostgreSQL's lock waits without limit or not at all, so the stand's
// function takes the lock with the session's lock timeout set to n seconds
// for the lock alone, and fails as Oracle does when they pass (ORA-30006;
// StandCompat.sql: public.kel_stand_lock_table_wait), in a block that
// answers no result. Empty for any other text.
std::string OracleTimedTableLock(std::string_view sql)
{
    const std::vector<Token> tokens = TopLevelTokens(sql);
    const auto text = [&](size_t k) {
        return k < tokens.size() && tokens[k].kind == Token::Word
                   ? sql.substr(tokens[k].begin, tokens[k].end - tokens[k].begin)
                   : std::string_view();
    };
    if (tokens.size() < 8 || !EqualsNoCase(text(0), "LOCK") || !EqualsNoCase(text(1), "TABLE") || text(2).empty() ||
        !EqualsNoCase(text(3), "IN"))
        return {};
    size_t mode = 4;
    while (mode < tokens.size() && !EqualsNoCase(text(mode), "MODE"))
        ++mode;
    const std::string_view seconds = text(mode + 2);
    if (mode == 4 || mode + 3 != tokens.size() || !EqualsNoCase(text(mode + 1), "WAIT") || seconds.empty() ||
        !std::all_of(seconds.begin(), seconds.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return "DO $kel_stand_lock$BEGIN PERFORM public.kel_stand_lock_table_wait(" + QuotedLiteral(text(2)) + ", " +
           QuotedLiteral(sql.substr(tokens[4].begin, tokens[mode - 1].end - tokens[4].begin)) + ", " +
           std::string(seconds) + "); END$kel_stand_lock$";
}

// What a SQL Server client sends after a failed batch, to end a transaction
// the batch may have left open: PostgreSQL leaves none.
bool IsBatchCleanup(std::string_view sql)
{
    const std::vector<std::string_view> pieces = TopLevelStatements(sql);
    return pieces.size() == 2 && IsWords(pieces[1], {"SET", "XACT_ABORT", "OFF"}) &&
           ExpectWord(pieces[0], 0, "IF") != std::string_view::npos &&
           Upper(pieces[0]).find("@@TRANCOUNT") != std::string::npos;
}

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

namespace {

std::string Rewrite(Dialect dialect, std::string_view sql)
{
    if (dialect == Dialect::Oracle && HasOracleEmptyText(sql))
        return Rewrite(dialect, OracleEmptyTextsAsNull(sql));
    if (const auto refused = RefusedDefinition(dialect, sql))
        throw RefusedStatement{*refused};
    if (const auto refused = RefusedRequest(dialect, sql))
        throw RefusedStatement{*refused};
    if (const auto refused = RefusedLiteral(dialect, sql))
        throw RefusedStatement{*refused};
    if (const auto writes = BatchedWrites(dialect, sql)) {
        std::string batch;
        for (const std::string_view write : *writes)
            batch += Rewrite(dialect, write) + ";\n";
        return batch;
    }
    if (dialect == Dialect::SqlServer && IsBatchCleanup(sql))
        return "DO $$BEGIN END$$";
    if (dialect == Dialect::Teradata) {
        std::string locked;
        if (const std::string lock = TableLockRequest(sql, locked); !lock.empty())
            return lock + ";\n" + Rewrite(dialect, locked);
    }
    if (dialect == Dialect::Oracle)
        if (std::string lock = OracleTimedTableLock(sql); !lock.empty())
            return lock;
    std::string insert;
    if (dialect == Dialect::Oracle && RewriteInsertAll(sql, insert))
        return Rewriter(dialect, false).Run(insert);
    if (dialect == Dialect::Oracle)
        insert = MoveMergeDelete(sql);
    else if (dialect == Dialect::Teradata)
        insert = ApplyTeradataLayouts(sql);
    else
        insert = sql;
    const std::string statement = RewriteDefinition(dialect, insert);
    return Rewriter(dialect, DefinesTable(statement)).Run(statement);
}

}  // namespace

std::string RewriteForDialect(Dialect dialect, std::string_view sql)
{
    if (dialect == Dialect::None)
        return std::string(sql);
    try {
        if (dialect == Dialect::SqlServer)
            return Rewrite(dialect, SqlServerRequest(sql));
        return Rewrite(dialect, sql);
    } catch (const RefusedStatement& refused) {
        return RefusalStatement(refused.refusal);
    }
}

std::string RewriteForTestsSession(Dialect dialect, std::string_view sql)
{
    if (dialect != Dialect::SqlServer)
        return RewriteForDialect(dialect, sql);
    try {
        return Rewrite(dialect, SqlServerRequest(sql, false));
    } catch (const RefusedStatement& refused) {
        return RefusalStatement(refused.refusal);
    }
}

}  // namespace Orvalin::Stand
