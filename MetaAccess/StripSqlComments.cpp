#include "MetaAccess/StripSqlComments.h"

#include <cwctype>

namespace Orvalin {
namespace {

enum class SqlTextState { Code, SingleQuoted, DoubleQuoted, BlockComment };

bool SqlMarkAt(const CString& text, std::size_t at, const wchar_t* mark)
{
    return text.compare(at, 2, mark) == 0;
}

// The state after the character at `at` of code or quoted text.
SqlTextState AfterSqlQuoteCharacter(SqlTextState state, wchar_t c)
{
    if (state == SqlTextState::Code && c == L'\'')
        return SqlTextState::SingleQuoted;
    if (state == SqlTextState::Code && c == L'"')
        return SqlTextState::DoubleQuoted;
    if ((state == SqlTextState::SingleQuoted && c == L'\'') || (state == SqlTextState::DoubleQuoted && c == L'"'))
        return SqlTextState::Code;
    return state;
}

// The first "/*" from the start of a text that begins as code, outside
// quoted text.
std::size_t FindSqlBlockCommentStart(const CString& text)
{
    SqlTextState state = SqlTextState::Code;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (state == SqlTextState::Code && SqlMarkAt(text, at, L"/*"))
            return at;
        state = AfterSqlQuoteCharacter(state, text[at]);
    }
    return CString::npos;
}

// Line comments out, each with the line break that ends it (and one empty
// line after it); also inside block comments, where quotes are no quotes.
CString WithoutSqlLineComments(const CString& text)
{
    CString result;
    SqlTextState state = SqlTextState::Code;
    std::size_t at = 0;
    while (at < text.size()) {
        const bool commentable = state == SqlTextState::Code || state == SqlTextState::BlockComment;
        if (commentable && SqlMarkAt(text, at, L"--")) {
            // A comment ends at its line break, CR LF or a lone LF (texts
            // written on this system end their lines with LF alone); an
            // empty line of the same kind right after it goes too.
            const std::size_t lineEnd = text.find(L'\n', at);
            if (lineEnd == CString::npos)
                break;
            const bool crlf = lineEnd > at && text[lineEnd - 1] == L'\r';
            at = lineEnd + 1;
            if (crlf && SqlMarkAt(text, at, L"\r\n"))
                at += 2;
            else if (!crlf && at < text.size() && text[at] == L'\n')
                at += 1;
            continue;
        }
        if (state == SqlTextState::Code && SqlMarkAt(text, at, L"/*")) {
            result.append(text, at, 2);
            at += 2;
            state = SqlTextState::BlockComment;
            continue;
        }
        if (state == SqlTextState::BlockComment && SqlMarkAt(text, at, L"*/")) {
            result.append(text, at, 2);
            at += 2;
            state = SqlTextState::Code;
            continue;
        }
        if (state != SqlTextState::BlockComment)
            state = AfterSqlQuoteCharacter(state, text[at]);
        result += text[at];
        ++at;
    }
    return result;
}

// Block comments out; of nested ones the innermost before the first "*/".
CString WithoutSqlBlockComments(CString copy)
{
    CString result;
    for (std::size_t start = FindSqlBlockCommentStart(copy); start != CString::npos;
         start = FindSqlBlockCommentStart(copy)) {
        const std::size_t end = copy.find(L"*/", start);
        if (end == CString::npos)
            break;
        for (std::size_t inner = copy.find(L"/*", start + 2); inner != CString::npos && inner < end;
             inner = copy.find(L"/*", inner + 2))
            start = inner;
        result.append(copy, 0, start);
        copy.erase(0, end + 2);
    }
    return result + copy;
}

CString TrimmedSqlText(const CString& text)
{
    std::size_t first = 0;
    while (first < text.size() && std::iswspace(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

}  // namespace

CString StripSqlComments(const CString& text)
{
    std::size_t first = 0;
    while (first < text.size() && std::iswspace(text[first]))
        ++first;
    return TrimmedSqlText(WithoutSqlBlockComments(WithoutSqlLineComments(text.substr(first))));
}

}  // namespace Orvalin
