#include "tests/stand/driver/OracleRules.h"

#include <vector>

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

// A sequence's NEXTVAL or CURRVAL (a dotted name ending in either).
bool IsSequenceValue(std::string_view word)
{
    const size_t dot = word.rfind('.');
    return dot != std::string_view::npos && IsOneOf(word.substr(dot + 1), {"NEXTVAL", "CURRVAL"});
}

bool IsQuery(std::string_view text)
{
    return IsOneOf(FirstPlainWord(text), {"SELECT", "WITH"});
}

// Whether a sequence value stands where Oracle takes none (ORA-02287) in
// `block`, a statement or the inside of parentheses: in a subquery of a
// SELECT, UPDATE or DELETE statement, and in a query with DISTINCT, GROUP BY,
// ORDER BY or a set operator, or in its WHERE clause. `refused` tells that
// one standing right in the block is misplaced already.
bool SequenceValueMisplaced(std::string_view block, bool refused, bool subqueriesRefuse)
{
    const std::vector<Token> tokens = TopLevelTokens(block);
    const auto word = [&](size_t k) {
        return k < tokens.size() && tokens[k].kind == Token::Word
                   ? block.substr(tokens[k].begin, tokens[k].end - tokens[k].begin)
                   : std::string_view();
    };
    size_t query = tokens.size();
    bool restricted = false;
    bool setOperator = false;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const std::string_view w = word(k);
        if (query == tokens.size() && EqualsNoCase(w, "SELECT")) {
            query = k;
            restricted = restricted || IsOneOf(word(k + 1), {"DISTINCT", "UNIQUE"});
        }
        if (IsOneOf(w, {"GROUP", "ORDER"}) && EqualsNoCase(word(k + 1), "BY") && k > query)
            restricted = true;
        if (IsOneOf(w, {"UNION", "INTERSECT", "MINUS"}))
            setOperator = true;
    }
    bool inWhere = false;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const std::string_view w = word(k);
        if (k > query && EqualsNoCase(w, "WHERE"))
            inWhere = true;
        else if (k > query &&
                 IsOneOf(w, {"GROUP", "ORDER", "HAVING", "CONNECT", "START", "UNION", "INTERSECT", "MINUS"}))
            inWhere = false;
        const bool here = refused || setOperator || (k > query && (restricted || inWhere));
        if (tokens[k].kind == Token::Word && IsSequenceValue(w) && here)
            return true;
        if (tokens[k].kind != Token::Group || tokens[k].end - tokens[k].begin < 2)
            continue;
        const std::string_view inner = block.substr(tokens[k].begin + 1, tokens[k].end - tokens[k].begin - 2);
        const bool subquery = IsQuery(inner);
        if (SequenceValueMisplaced(inner, subquery ? subqueriesRefuse || setOperator : here, subqueriesRefuse))
            return true;
    }
    return false;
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
    if (!plSql &&
        SequenceValueMisplaced(sql, false, IsOneOf(FirstPlainWord(sql), {"SELECT", "WITH", "UPDATE", "DELETE"})))
        return "SELECT public.kel_stand_oracle_refusal(2287, " +
               QuotedLiteral("ORA-02287: sequence number not allowed here") + ")";
    const size_t limit = plSql ? kOraclePlSqlLiteralBytes : kOracleSqlLiteralBytes;
    bool tooLong = false;
    ForEachTextLiteral(sql, [&](size_t begin, size_t length) {
        tooLong = tooLong || LiteralValueLength(sql.substr(begin, length), LiteralUnit::Bytes) > limit;
    });
    if (!tooLong)
        return std::nullopt;
    const std::string message = plSql ? "ORA-06550: line 1, column 1:\nPLS-00172: string literal too long"
                                      : "ORA-01704: string literal too long";
    return "SELECT public.kel_stand_oracle_refusal(" + std::to_string(plSql ? 6550 : 1704) + ", " +
           QuotedLiteral(message) + ")";
}

}  // namespace Orvalin::Stand
