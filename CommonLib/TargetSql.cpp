/*
 * Builds a statement as one string plus the spans of it that hold checked values, and edits only
 * the code between those spans. The spans must stay non-empty, disjoint and in ascending order,
 * because TouchesValue finds them by binary search. Editing passes therefore never patch the text
 * in place: they copy the untouched stretches and the replacements into a fresh statement, front
 * to back, through AppendPart and +=, which shift the spans along. The Into... methods end a
 * statement's life by moving or converting its text out and dropping the spans.
 */
#include "CommonLib/TargetSql.h"

#include <algorithm>
#include <map>

#include "CommonLib/TargetSqlMaker.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin {
namespace {

constexpr std::wstring_view kBlanks = L" \t\r\n\f\v";

}  // namespace

TargetSql TargetSql::Number(std::int64_t value)
{
    // The digits go in as code, not as a marked value, so later replacement passes can still match
    // text among them.
    TargetSql number;
    number.m_text = std::to_wstring(value);
    return number;
}

TargetSql& TargetSql::operator+=(const TargetSql& other)
{
    // Appending to itself would grow the very span list the loop below is reading and invalidate
    // its iterators, hence the copy.
    if (&other == this) {
        const TargetSql copy = other;
        return *this += copy;
    }
    // Taken before the text grows: after 7 units, an appended span [2, 5) becomes [9, 12).
    const std::size_t offset = m_text.size();
    m_text += other.m_text;
    for (const Held& held : other.m_values)
        m_values.push_back({held.begin + offset, held.end + offset});
    return *this;
}

void TargetSql::AppendValue(std::wstring_view text)
{
    // An empty value leaves no span, which keeps the list free of zero-length entries.
    if (text.empty())
        return;
    m_values.push_back({m_text.size(), m_text.size() + text.size()});
    m_text.append(text);
}

std::size_t TargetSql::FindInCode(std::wstring_view text, std::size_t from) const
{
    for (std::size_t at = m_text.find(text, from); at != std::wstring::npos; at = m_text.find(text, at + 1))
        if (m_values.empty() || !TargetSqlMaker::TouchesValue(*this, at, at + text.size()))
            return at;
    return std::wstring::npos;
}

bool TargetSql::InValue(std::size_t at) const
{
    return TargetSqlMaker::TouchesValue(*this, at, at + 1);
}

void TargetSql::ReplaceInCode(std::wstring_view token, const TargetSql& value)
{
    if (token.empty())
        return;
    TargetSql replaced;
    std::size_t from = 0;
    // The search runs over the old text only, so a token inside the inserted value is not replaced
    // again and cannot loop.
    for (std::size_t at = m_text.find(token); at != std::wstring::npos;) {
        if (TargetSqlMaker::TouchesValue(*this, at, at + token.size())) {
            at = m_text.find(token, at + 1);
            continue;
        }
        TargetSqlMaker::AppendPart(replaced, *this, from, at);
        replaced += value;
        from = at + token.size();
        at = m_text.find(token, from);
    }
    // The token is not empty, so any replacement has moved `from` past 0; still 0 means nothing
    // matched.
    if (from == 0)
        return;
    TargetSqlMaker::AppendPart(replaced, *this, from, m_text.size());
    *this = std::move(replaced);
}

void TargetSql::ReplaceDelimitedInCode(std::wstring_view opener, std::wstring_view closer,
                                       const std::function<std::optional<TargetSql>(const std::wstring& name)>& valueOf,
                                       bool closerMayOpen)
{
    if (opener.empty() || closer.empty())
        return;
    // Keeps refusals as well as values, so a name without a value is not asked about again either.
    std::map<std::wstring, std::optional<TargetSql>> asked;
    TargetSql replaced;
    bool changed = false;
    std::size_t from = 0;
    for (std::size_t at = m_text.find(opener); at != std::wstring::npos;) {
        const std::size_t nameStart = at + opener.size();
        const std::size_t close = m_text.find(closer, nameStart);
        // Without a closer after this opener, no later opener can have one.
        if (close == std::wstring::npos)
            break;
        // A reference that reaches into a value is none: the value stays as
        // it was checked.
        if (TargetSqlMaker::TouchesValue(*this, at, close + closer.size())) {
            at = m_text.find(opener, at + 1);
            continue;
        }
        const std::wstring name = m_text.substr(nameStart, close - nameStart);
        auto found = asked.find(name);
        if (found == asked.end())
            found = asked.emplace(name, valueOf(name)).first;
        if (!found->second) {
            // With "$" as both delimiters and no value for a, "$a$b$" goes on at the second "$"
            // and tries b. Otherwise the search resumes just after the opener, so "[a[b]" still
            // gets to "[b]".
            at = m_text.find(opener, closerMayOpen ? close : nameStart);
            continue;
        }
        TargetSqlMaker::AppendPart(replaced, *this, from, at);
        replaced += *found->second;
        from = close + closer.size();
        changed = true;
        at = m_text.find(opener, from);
    }
    if (!changed)
        return;
    TargetSqlMaker::AppendPart(replaced, *this, from, m_text.size());
    *this = std::move(replaced);
}

TargetSql TargetSql::Part(std::size_t begin, std::size_t end) const
{
    TargetSql part;
    // A range past the end is cut short, and an empty or reversed one gives an empty statement.
    end = std::min(end, m_text.size());
    if (begin < end)
        TargetSqlMaker::AppendPart(part, *this, begin, end);
    return part;
}

std::vector<TargetSql> TargetSql::Split(std::wstring_view separator) const
{
    std::vector<TargetSql> pieces;
    std::size_t from = 0;
    if (!separator.empty())
        for (std::size_t at = m_text.find(separator); at != std::wstring::npos;) {
            if (TargetSqlMaker::TouchesValue(*this, at, at + separator.size())) {
                at = m_text.find(separator, at + 1);
                continue;
            }
            pieces.push_back(Part(from, at));
            from = at + separator.size();
            at = m_text.find(separator, from);
        }
    // The rest is added even when empty: "a;;b;" split at ";" gives "a", "", "b" and "". An empty
    // separator gives the whole statement as one piece.
    pieces.push_back(Part(from, m_text.size()));
    return pieces;
}

TargetSql TargetSql::Trimmed() const
{
    std::size_t begin = 0;
    // A blank that belongs to a value stops the trimming, since it is part of what was checked.
    while (begin < m_text.size() && kBlanks.find(m_text[begin]) != std::wstring_view::npos && !InValue(begin))
        ++begin;
    std::size_t end = m_text.size();
    while (end > begin && kBlanks.find(m_text[end - 1]) != std::wstring_view::npos && !InValue(end - 1))
        --end;
    if (begin == 0 && end == m_text.size())
        return *this;
    return Part(begin, end);
}

TargetSql TargetSql::WithCrLf() const
{
    TargetSql lines;
    std::size_t from = 0;
    const auto code = [&](std::size_t end) {
        for (std::size_t at = from; at < end; ++at) {
            const wchar_t c = m_text[at];
            // Dropping each CR and writing both characters for an LF keeps an existing CR LF from
            // gaining a second CR.
            if (c == L'\n')
                lines.m_text.append(L"\r\n");
            else if (c != L'\r')
                lines.m_text.push_back(c);
        }
    };
    for (const Held& held : m_values) {
        code(held.begin);
        // Values are copied unchanged, line breaks included.
        TargetSqlMaker::AppendPart(lines, *this, held.begin, held.end);
        from = held.end;
    }
    code(m_text.size());
    return lines;
}

std::wstring TargetSql::IntoText() &&
{
    m_values.clear();
    return std::move(m_text);
}

TargetUnits TargetSql::IntoUnits() &&
{
    // Converted before anything is cleared: a character beyond U+10FFFF throws here and leaves the
    // statement intact.
    std::u16string units = ToUtf16Units(m_text);
    std::wstring().swap(m_text);
    m_values.clear();
    return TargetUnits(std::move(units));
}

}  // namespace Orvalin
