#include "CommonLib/TargetNames.h"

#include <algorithm>
#include <iterator>

#include "CommonLib/CaseCompare.h"

namespace Orvalin {
namespace {

// An RDBMS's regular identifiers (a letter first, or one of `leading`; then
// letters, digits or one of `following`) and the pairs of characters that
// delimit an identifier there (open, close, open, ...). A letter beyond
// ASCII counts as a letter where the RDBMS takes national letters in its
// regular identifiers, as all but Hive do.
struct TargetNameRule {
    RdbmsType rdbms;
    std::wstring_view leading;
    std::wstring_view following;
    std::wstring_view delimiters;
    bool dottedDatabase = false;
    bool asciiLettersOnly = false;
};

constexpr TargetNameRule kTargetNameRules[] = {
    {RdbmsType::SqlServer, L"_@#", L"_@#$", L"\"\"[]"},
    {RdbmsType::Pdw, L"_@#", L"_@#$", L"\"\"[]"},
    {RdbmsType::Db2, L"@#$", L"_@#$", L"\"\""},
    {RdbmsType::Teradata, L"_#$", L"_#$", L"\"\""},
    {RdbmsType::Oracle, L"", L"_$#", L"\"\"", true},
    {RdbmsType::Netezza, L"_", L"_$", L"\"\""},
    {RdbmsType::Greenplum, L"_", L"_$", L"\"\""},
    {RdbmsType::ParAccel, L"_", L"_$", L"\"\""},
    {RdbmsType::Hive, L"_0123456789", L"_", L"``", false, true},
};
// Any other target (Other, Custom, Tabular, ...): what the common RDBMSs
// share.
constexpr TargetNameRule kOtherTargetNames{RdbmsType::Other, L"_", L"_$#@", L"\"\"[]``"};

const TargetNameRule& RuleFor(RdbmsType rdbms)
{
    const auto* found = std::find_if(std::begin(kTargetNameRules), std::end(kTargetNameRules),
                                     [rdbms](const TargetNameRule& rule) { return rule.rdbms == rdbms; });
    return found == std::end(kTargetNameRules) ? kOtherTargetNames : *found;
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Any character beyond ASCII but the spaces, line breaks and byte-order
// mark some servers read as white space between tokens, and the
// non-characters: none of them can end a name or start a statement.
bool IsLetterBeyondAscii(wchar_t c)
{
    if (c < 0x80 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
        c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF)
        return false;
    return true;
}

bool IsLetter(const TargetNameRule& rule, wchar_t c)
{
    return IsAsciiLetter(c) || (!rule.asciiLettersOnly && IsLetterBeyondAscii(c));
}

bool IsAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool Has(std::wstring_view set, wchar_t c)
{
    return set.find(c) != std::wstring_view::npos;
}

// What no name may hold however it is delimited: the program splits and
// strips statements without regard to quotes, and a driver may end a
// statement at any of these. A tab, white space inside a line, is taken
// where the caller says so.
bool HoldsStatementBreak(std::wstring_view text, bool tabTaken = false)
{
    for (const wchar_t c : text)
        if ((c < L' ' && !(tabTaken && c == L'\t')) || c == 0x7F || c == L';')
            return true;
    for (const std::wstring_view marker : {L"--", L"/*", L"*/"})
        if (text.find(marker) != std::wstring_view::npos)
            return true;
    return false;
}

bool IsRegularIdentifier(const TargetNameRule& rule, std::wstring_view text)
{
    if (text.empty() || !(IsLetter(rule, text.front()) || Has(rule.leading, text.front())))
        return false;
    return std::all_of(text.begin() + 1, text.end(),
                       [&rule](wchar_t c) { return IsLetter(rule, c) || IsAsciiDigit(c) || Has(rule.following, c); });
}

bool IsDelimitedIdentifier(const TargetNameRule& rule, std::wstring_view text)
{
    if (text.size() < 3 || HoldsStatementBreak(text))
        return false;
    for (std::size_t pair = 0; pair + 1 < rule.delimiters.size(); pair += 2) {
        const wchar_t open = rule.delimiters[pair];
        const wchar_t close = rule.delimiters[pair + 1];
        if (text.front() != open || text.back() != close)
            continue;
        const std::wstring_view inside = text.substr(1, text.size() - 2);
        for (std::size_t at = 0; at < inside.size(); ++at) {
            if (inside[at] != close)
                continue;
            if (at + 1 >= inside.size() || inside[at + 1] != close)
                return false;
            ++at;
        }
        return true;
    }
    return false;
}

bool IsOneIdentifier(const TargetNameRule& rule, std::wstring_view text)
{
    return IsRegularIdentifier(rule, text) || IsDelimitedIdentifier(rule, text);
}

// The reader of a data type's text, token by token (see IsOneTargetDataType).
class DataTypeReader {
public:
    DataTypeReader(const TargetNameRule& rule, std::wstring_view text) : m_rule(rule), m_text(text) {}

    bool ReadType()
    {
        SkipBlanks();
        if (!ReadWord())
            return false;
        for (;;) {
            SkipBlanks();
            if (AtEnd())
                return true;
            if (!ReadPart())
                return false;
        }
    }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }
    wchar_t Next() const { return m_text[m_at]; }

    void SkipBlanks()
    {
        while (!AtEnd() && (Next() == L' ' || Next() == L'\t'))
            ++m_at;
    }

    // A word, a list, a number (after the type's first word; negative in a
    // list, as Oracle's scales), an array's brackets or Hive's element types.
    bool ReadPart()
    {
        const wchar_t c = Next();
        if (c == L'-' && m_depth > 0 && m_at + 1 < m_text.size() && IsAsciiDigit(m_text[m_at + 1])) {
            ++m_at;
            return ReadNumber();
        }
        if (c == L'(')
            return ReadList(L')');
        if (c == L'<' && Has(m_rule.delimiters, L'`'))
            return ReadList(L'>');
        if (c == L'[' && !Has(m_rule.delimiters, L'['))
            return ReadArray();
        if (IsAsciiDigit(c))
            return ReadNumber();
        return ReadWord();
    }

    // Letters (beyond ASCII where the RDBMS's names take them), digits and
    // the RDBMS's name characters, a letter or "_" first; or one delimited
    // name; each part of a dotted name alike.
    bool ReadWord()
    {
        for (;;) {
            if (AtEnd())
                return false;
            const std::size_t from = m_at;
            const wchar_t first = Next();
            const std::size_t pair = m_rule.delimiters.find(first);
            if (pair != std::wstring_view::npos && pair % 2 == 0) {
                const wchar_t close = m_rule.delimiters[pair + 1];
                for (++m_at; !AtEnd(); ++m_at) {
                    if (Next() != close)
                        continue;
                    if (m_at + 1 < m_text.size() && m_text[m_at + 1] == close) {
                        ++m_at;
                        continue;
                    }
                    break;
                }
                if (AtEnd())
                    return false;
                ++m_at;
                if (!IsDelimitedIdentifier(m_rule, m_text.substr(from, m_at - from)))
                    return false;
            } else {
                if (!IsLetter(m_rule, first) && first != L'_')
                    return false;
                while (!AtEnd() && (IsLetter(m_rule, Next()) || IsAsciiDigit(Next()) || Has(L"_$#", Next())))
                    ++m_at;
            }
            if (AtEnd() || Next() != L'.')
                return true;
            ++m_at;
        }
    }

    // Digits, then at most one unit of length: K, M or G ("CLOB(1M)").
    bool ReadNumber()
    {
        while (!AtEnd() && IsAsciiDigit(Next()))
            ++m_at;
        if (!AtEnd() && Has(L"KkMmGg", Next()))
            ++m_at;
        return AtEnd() || !IsLetter(m_rule, Next());
    }

    bool ReadArray()
    {
        ++m_at;
        while (!AtEnd() && IsAsciiDigit(Next()))
            ++m_at;
        if (AtEnd() || Next() != L']')
            return false;
        ++m_at;
        return true;
    }

    // Items separated by commas, each one or more words, numbers, "*",
    // lists or (in Hive's element types) "name:type", up to `close`.
    bool ReadList(wchar_t close)
    {
        if (++m_depth > 8)
            return false;
        ++m_at;
        for (;;) {
            SkipBlanks();
            bool item = false;
            for (;;) {
                SkipBlanks();
                if (AtEnd())
                    return false;
                const wchar_t c = Next();
                if (c == L',' || c == close)
                    break;
                if (c == L'*') {
                    ++m_at;
                } else if (c == L':' && close == L'>' && item) {
                    ++m_at;
                    continue;
                } else if (!ReadPart()) {
                    return false;
                }
                item = true;
            }
            if (!item)
                return false;
            if (Next() == close) {
                ++m_at;
                --m_depth;
                return true;
            }
            ++m_at;
        }
    }

    const TargetNameRule& m_rule;
    std::wstring_view m_text;
    std::size_t m_at = 0;
    int m_depth = 0;
};

}  // namespace

bool IsOneTargetQualifiedName(RdbmsType rdbms, std::wstring_view text)
{
    while (!text.empty() && text.back() == L' ')
        text.remove_suffix(1);
    if (text.empty())
        return true;
    if (HoldsStatementBreak(text))
        return false;
    const TargetNameRule& rule = RuleFor(rdbms);
    std::size_t from = 0;
    for (std::size_t at = 0;; ++at) {
        if (at < text.size() && text[at] != L'.') {
            // A delimited part runs to its closing delimiter, dots and all.
            const std::size_t pair = rule.delimiters.find(text[at]);
            if (at == from && pair != std::wstring_view::npos && pair % 2 == 0) {
                const wchar_t close = rule.delimiters[pair + 1];
                for (++at; at < text.size(); ++at) {
                    if (text[at] != close)
                        continue;
                    if (at + 1 < text.size() && text[at + 1] == close) {
                        ++at;
                        continue;
                    }
                    break;
                }
                if (at >= text.size())
                    return false;
            }
            continue;
        }
        const std::wstring_view part = text.substr(from, at - from);
        const bool outer = from == 0 || at >= text.size();
        if (part.empty() ? outer : !IsOneIdentifier(rule, part))
            return false;
        if (at >= text.size())
            return true;
        from = at + 1;
    }
}

std::wstring TargetCatalogName(RdbmsType rdbms, std::wstring_view name)
{
    while (!name.empty() && name.back() == L' ')
        name.remove_suffix(1);
    const TargetNameRule& rule = RuleFor(rdbms);
    if (IsDelimitedIdentifier(rule, name)) {
        const wchar_t close = name.back();
        std::wstring inside;
        for (std::size_t at = 1; at + 1 < name.size(); ++at) {
            inside.push_back(name[at]);
            if (name[at] == close)
                ++at;
        }
        return inside;
    }
    switch (rdbms) {
        case RdbmsType::Greenplum:
        case RdbmsType::ParAccel:
        case RdbmsType::Hive:
            return ToAsciiLower(name);
        case RdbmsType::Oracle:
        case RdbmsType::Db2:
        case RdbmsType::Netezza:
            return ToUpperCase(name);
        default:
            return std::wstring(name);
    }
}

std::optional<std::wstring> TargetNameOfCatalog(RdbmsType rdbms, std::wstring_view name)
{
    while (!name.empty() && name.back() == L' ')
        name.remove_suffix(1);
    if (name.empty())
        return std::wstring();
    const TargetNameRule& rule = RuleFor(rdbms);
    if (IsRegularIdentifier(rule, name) && TargetCatalogName(rdbms, name) == name)
        return std::wstring(name);
    // Brackets where the RDBMS has them: they delimit whatever its quoting
    // setting.
    const std::size_t pair = rule.delimiters.find(L'[') != std::wstring_view::npos ? rule.delimiters.find(L'[') : 0;
    const wchar_t open = rule.delimiters[pair];
    const wchar_t close = rule.delimiters[pair + 1];
    std::wstring delimited(1, open);
    for (const wchar_t c : name) {
        delimited.push_back(c);
        if (c == close)
            delimited.push_back(c);
    }
    delimited.push_back(close);
    if (!IsDelimitedIdentifier(rule, delimited))
        return std::nullopt;
    return delimited;
}

bool HoldsTargetStatementBreak(std::wstring_view text)
{
    return HoldsStatementBreak(text, true);
}

bool IsOneTargetDataType(RdbmsType rdbms, std::wstring_view text)
{
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.remove_suffix(1);
    if (text.empty())
        return true;
    if (HoldsStatementBreak(text, true))
        return false;
    return DataTypeReader(RuleFor(rdbms), text).ReadType();
}

bool IsOneTargetName(RdbmsType rdbms, std::wstring_view text, TargetNameKind kind, TargetNameQuoting quoting)
{
    while (!text.empty() && text.back() == L' ')
        text.remove_suffix(1);
    if (text.empty())
        return true;
    if (quoting == TargetNameQuoting::QuotedByProgram)
        return !HoldsStatementBreak(text) && !Has(text, L'"');
    const TargetNameRule& rule = RuleFor(rdbms);
    if (kind != TargetNameKind::Database || !rule.dottedDatabase)
        return IsOneIdentifier(rule, text);
    // Each part of a dotted name one identifier.
    for (std::size_t from = 0;;) {
        const std::size_t dot = text.find(L'.', from);
        if (!IsOneIdentifier(rule, text.substr(from, dot == std::wstring_view::npos ? dot : dot - from)))
            return false;
        if (dot == std::wstring_view::npos)
            return true;
        from = dot + 1;
    }
}

}  // namespace Orvalin
