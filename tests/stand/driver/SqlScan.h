#pragma once
// Reading SQL texts the way the stand driver's rewrites need: words, quoted
// literals and identifiers, comments and parenthesised groups. Quoted text
// and comments are opaque: nothing inside them is a word or a separator.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvalin::Stand::Scan {

// The texts are read as UTF-8 bytes, whose letters and digits are the ASCII
// ones (a byte of a longer character is none, as the C.UTF-8 locale the
// program works in says). Asked of every character of every statement:
// inline.
inline bool IsAsciiLetter(char c)
{
    const char folded = static_cast<char>(c | 0x20);
    return folded >= 'a' && folded <= 'z';
}
inline bool IsWordStart(char c)
{
    return IsAsciiLetter(c) || c == '_' || c == '@';
}
inline bool IsWordChar(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '@' || c == '$' || c == '#';
}
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
std::string_view Trim(std::string_view s);
size_t SkipSpaces(std::string_view sql, size_t pos);

// Length of the quoted literal, quoted identifier or comment that begins at
// `pos`, or 0 when none begins there. An unterminated one runs to the end.
// Asked of nearly every character of a text, so the common answer is inline.
size_t OpaqueRunLength(std::string_view sql, size_t pos);
inline size_t OpaqueLength(std::string_view sql, size_t pos)
{
    const char c = sql[pos];
    return c == '\'' || c == '"' || c == '-' || c == '/' ? OpaqueRunLength(sql, pos) : 0;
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

// The length of a string literal's value (the literal given with its
// quotes), a doubled quote counted once: in UTF-8 bytes, or in characters.
enum class LiteralUnit { Bytes, Characters };
size_t LiteralValueLength(std::string_view literal, LiteralUnit unit);

// Splits the argument list whose "(" is at `open` on its top-level commas.
// Returns false when the parenthesis is never closed.
bool SplitArguments(std::string_view sql, size_t open, std::vector<std::string_view>& args, size_t& close);

// The next word at `pos` (after blanks) when it equals `word` in any letter
// case; returns the position after it, or npos.
size_t ExpectWord(std::string_view sql, size_t pos, std::string_view word);

// The words outside literals, comments and parentheses, as [begin, end).
std::vector<std::pair<size_t, size_t>> TopLevelWords(std::string_view sql);

// One piece of a statement outside parentheses: a word (a dotted name or a
// number counts as one), a whole parenthesised group, a quoted text, or one
// other character. Blanks and comments between pieces are not pieces.
struct Token {
    enum Kind { Word, Group, Quoted, Mark } kind;
    size_t begin;
    size_t end;
};
std::vector<Token> TopLevelTokens(std::string_view sql);

// The statement's first piece when it is a plain word (no dotted name, no
// number), else empty: most statements a driver sees are told apart by it
// without reading the rest.
std::string_view FirstPlainWord(std::string_view sql);
// The statement texts of a text, cut at the semicolons outside literals,
// quoted identifiers, comments and parentheses, each trimmed; empty pieces
// left out.
std::vector<std::string_view> TopLevelStatements(std::string_view sql);
// Whether the word is one of the words, in any letter case.
bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words);

// The text as a string literal of a PostgreSQL statement, its quotes doubled.
std::string QuotedLiteral(std::string_view text);

}  // namespace Orvalin::Stand::Scan
