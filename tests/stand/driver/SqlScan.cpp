/*
 * Reads SQL text just far enough to find words, groups, arguments and statements, without parsing
 * its grammar. The scanning loops jump over quoted text and comments through OpaqueLength, so a
 * bracket, comma or semicolon inside them does not count. NextTopLevelToken is the common step
 * under TopLevelTokens and FirstPlainWord, and TopLevelWords filters the tokens further. Results
 * are mostly offsets or views into the caller's text, which must outlive them.
 */
#include "tests/stand/driver/SqlScan.h"

#include <algorithm>
#include <cctype>

namespace Orvalin::Stand::Scan {

// The sizes are compared first, since std::equal would otherwise read past a shorter b. The casts
// are needed because toupper is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Returns the text's length when only spaces are left, so callers must check the result before
// indexing. A comment is not skipped.
size_t SkipSpaces(std::string_view sql, size_t pos)
{
    while (pos < sql.size() && std::isspace(static_cast<unsigned char>(sql[pos])))
        ++pos;
    return pos;
}

// Gives the length of the quoted text or comment that starts exactly at the position, or 0 when
// none does. The position must lie inside the text.
size_t OpaqueRunLength(std::string_view sql, size_t pos)
{
    const char c = sql[pos];
    if (c == '\'' || c == '"') {
        size_t i = pos + 1;
        while (i < sql.size()) {
            if (sql[i] == c) {
                // In 'it''s' the pair in the middle is stepped over as one, and the run is all 7
                // characters.
                if (i + 1 < sql.size() && sql[i + 1] == c) {  // doubled quote stays inside
                    i += 2;
                    continue;
                }
                return i + 1 - pos;
            }
            ++i;
        }
        // An unclosed quote takes the rest of the text, so a scanning loop still moves forward and
        // ends.
        return sql.size() - pos;
    }
    if (c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') {
        // The newline itself is left out of the run and is then read as ordinary space.
        const size_t end = sql.find('\n', pos);
        return (end == std::string_view::npos ? sql.size() : end) - pos;
    }
    if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
        const size_t end = sql.find("*/", pos + 2);
        return (end == std::string_view::npos ? sql.size() : end + 2) - pos;
    }
    return 0;
}

// Expects the literal with its quotes still on; anything shorter than two characters counts as 0.
size_t LiteralValueLength(std::string_view literal, LiteralUnit unit)
{
    if (literal.size() < 2)
        return 0;
    const std::string_view inner = literal.substr(1, literal.size() - 2);
    size_t length = 0;
    for (size_t i = 0; i < inner.size(); ++i) {
        // A character's continuation bytes are no characters of their own.
        const bool continuation = (static_cast<unsigned char>(inner[i]) & 0xC0) == 0x80;
        if (unit == LiteralUnit::Bytes || !continuation)
            ++length;
        // A doubled quote stands for one character: it was counted just above, and its second half
        // is skipped. The inside of 'it''s' gives 4.
        if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'')
            ++i;
    }
    return length;
}

// The offset must be that of the opening bracket, which brings the depth to 1. For "(a, f(b, c))"
// the arguments are "a" and " f(b, c)", spaces kept; "()" gives one empty argument. Pieces are
// appended to what the vector holds, and when the bracket is never closed, some may have been
// added although the result is false.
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

// Returns the offset after the word, or npos. The word must also end there: "call" is found in
// "call p" but not in "caller".
size_t ExpectWord(std::string_view sql, size_t pos, std::string_view word)
{
    pos = SkipSpaces(sql, pos);
    if (pos + word.size() > sql.size() || !EqualsNoCase(sql.substr(pos, word.size()), word))
        return std::string_view::npos;
    if (pos + word.size() < sql.size() && IsWordChar(sql[pos + word.size()]))
        return std::string_view::npos;
    return pos + word.size();
}

namespace {

// The piece that starts at or after `i`, moving `i` past it; false at the end.
bool NextTopLevelToken(std::string_view sql, size_t& i, Token& token)
{
    while (i < sql.size()) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (const size_t skip = OpaqueLength(sql, i)) {
            const size_t begin = i;
            i += skip;
            // Quoted text becomes a token, whereas a comment is dropped and the search goes on
            // behind it.
            if (c == '\'' || c == '"') {
                token = {Token::Quoted, begin, i};
                return true;
            }
            continue;
        }
        if (c == '(') {
            std::vector<std::string_view> ignored;
            size_t close = 0;
            // A group that is never closed reaches to the end of the text. The arguments are split
            // only to find the closing bracket.
            const size_t end = SplitArguments(sql, i, ignored, close) ? close + 1 : sql.size();
            token = {Token::Group, i, end};
            i = end;
            return true;
        }
        if (IsWordChar(c)) {
            size_t end = i;
            // A dot belongs to the word only when a word character follows: "dbo.n" is one token,
            // "dbo." a word and a mark.
            while (end < sql.size() &&
                   (IsWordChar(sql[end]) || (sql[end] == '.' && end + 1 < sql.size() && IsWordChar(sql[end + 1]))))
                ++end;
            token = {Token::Word, i, end};
            i = end;
            return true;
        }
        token = {Token::Mark, i, i + 1};
        ++i;
        return true;
    }
    return false;
}

}  // namespace

std::vector<Token> TopLevelTokens(std::string_view sql)
{
    std::vector<Token> tokens;
    size_t i = 0;
    for (Token token{}; NextTopLevelToken(sql, i, token);)
        tokens.push_back(token);
    return tokens;
}

// Stops after one token, so callers can rule out a statement without reading its whole body. An
// empty result covers a dotted name, a quoted name, a number and an empty text alike.
std::string_view FirstPlainWord(std::string_view sql)
{
    size_t i = 0;
    Token first{};
    if (!NextTopLevelToken(sql, i, first) || first.kind != Token::Word || !IsWordStart(sql[first.begin]))
        return {};
    const std::string_view word = sql.substr(first.begin, first.end - first.begin);
    return word.find('.') == std::string_view::npos ? word : std::string_view();
}

std::vector<std::string_view> TopLevelStatements(std::string_view sql)
{
    std::vector<std::string_view> pieces;
    size_t begin = 0;
    int depth = 0;
    // The loop runs once more at the end of the text to take the last piece, which needs no
    // semicolon. For "a; b" that is the pass at offset 4; the offset then becomes 5 and ends the
    // loop.
    for (size_t at = 0; at <= sql.size();) {
        if (at == sql.size() || (sql[at] == ';' && depth == 0)) {
            const std::string_view piece = Trim(sql.substr(begin, at - begin));
            if (!piece.empty())
                pieces.push_back(piece);
            begin = ++at;
            continue;
        }
        if (const size_t opaque = OpaqueLength(sql, at)) {
            at += opaque;
            continue;
        }
        // A semicolon inside brackets does not split, because the test above asks for depth 0.
        depth += sql[at] == '(' ? 1 : sql[at] == ')' ? -1 : 0;
        ++at;
    }
    return pieces;
}

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    for (const std::string_view candidate : words) {
        if (EqualsNoCase(word, candidate))
            return true;
    }
    return false;
}

std::vector<std::pair<size_t, size_t>> TopLevelWords(std::string_view sql)
{
    std::vector<std::pair<size_t, size_t>> words;
    for (const Token& token : TopLevelTokens(sql)) {
        if (token.kind != Token::Word)
            continue;
        // A dotted name is one word per part; a number is none.
        for (size_t begin = token.begin; begin < token.end;) {
            // "dbo.n" is cut at the dot into two pairs of offsets, dbo and n, which is why callers
            // that count words must count name parts too.
            size_t end = begin;
            while (end < token.end && sql[end] != '.')
                ++end;
            if (IsWordStart(sql[begin]))
                words.emplace_back(begin, end);
            begin = end + 1;
        }
    }
    return words;
}

// Wraps the text in single quotes and doubles those inside, so it's becomes 'it''s'. A whole
// routine body with literals of its own can thus travel as one SQL argument.
std::string QuotedLiteral(std::string_view text)
{
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

}  // namespace Orvalin::Stand::Scan
