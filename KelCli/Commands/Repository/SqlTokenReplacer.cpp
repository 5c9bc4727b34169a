#include "KelCli/Commands/Repository/SqlTokenReplacer.h"

#include <algorithm>
#include <utility>

#include "CommonLib/CaseCompare.h"
#include "DaoLib/Common/Rdbms.h"

namespace Orvalin::KelCli {
namespace {

// Word characters are the ASCII letters, digits and "_" whatever the locale,
// so the token boundaries are spelt out rather than left to \b.
constexpr const wchar_t* NotAfterWord = L"(?<![A-Za-z0-9_])";
constexpr const wchar_t* NotBeforeWord = L"(?![A-Za-z0-9_])";

boost::wregex Token(const std::wstring& body, bool boundaryAfter = true)
{
    return boost::wregex(NotAfterWord + body + (boundaryAfter ? NotBeforeWord : L""),
                         boost::regex::ECMAScript | boost::regex::icase);
}

// The replacement text is a format with the ECMAScript rules: "$$" is one
// dollar sign, "$&" the token, "$`" and "$'" the text before and after it,
// "$n" and "$nn" a group; anything else stands for itself.
std::wstring ExpandFormat(const boost::wsmatch& match, const std::wstring& format)
{
    std::wstring out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const wchar_t c = format[i];
        if (c != L'$' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const wchar_t next = format[i + 1];
        if (next == L'$') {
            out += L'$';
            ++i;
        } else if (next == L'&') {
            out += match.str(0);
            ++i;
        } else if (next == L'`') {
            out += match.prefix().str();
            ++i;
        } else if (next == L'\'') {
            out += match.suffix().str();
            ++i;
        } else if (next >= L'0' && next <= L'9') {
            const std::size_t groups = match.size() - 1;
            std::size_t number = static_cast<std::size_t>(next - L'0');
            std::size_t used = 1;
            if (i + 2 < format.size() && format[i + 2] >= L'0' && format[i + 2] <= L'9') {
                const std::size_t two = number * 10 + static_cast<std::size_t>(format[i + 2] - L'0');
                if (two >= 1 && two <= groups) {
                    number = two;
                    used = 2;
                }
            }
            if (number >= 1 && number <= groups) {
                out += match.str(static_cast<int>(number));
                i += used;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

SqlTokenReplacer::SqlTokenReplacer(std::int32_t rdbmsType, std::wstring metaSpace, std::wstring indexSpace,
                                   std::wstring dimensionSpace, std::wstring metaIndexSpace)
    : m_metaSpace(std::move(metaSpace)),
      m_indexSpace(std::move(indexSpace)),
      m_dimensionSpace(std::move(dimensionSpace)),
      m_metaIndexSpace(std::move(metaIndexSpace)),
      m_rdbmsType(rdbmsType)
{
    const auto plain = [](const std::wstring* value) { return std::vector<TokenReplacement>{{std::nullopt, value}}; };
    m_rules.push_back({Token(L"(_DATABASE_)", false), L"_DATABASE_", true, false, plain(&m_metaSpace)});
    m_rules.push_back({Token(L"\\[METABASE\\]"),
                       L"[METABASE]",
                       false,
                       false,
                       {{Rdbms::RdbmsTypeDb2, &m_indexSpace}, {std::nullopt, &m_metaSpace}}});
    const std::pair<const wchar_t*, const std::wstring*> keyworded[] = {
        {L"_FILEGROUP_", &m_metaSpace},
        {L"_DSSGROUP_", &m_metaSpace},
        {L"_INDEXGROUP_", &m_indexSpace},
        {L"_DIMGROUP_", &m_dimensionSpace},
        {L"_TABLESPACE_", &m_metaSpace},
        {L"_DSSTABLESPACE_", &m_dimensionSpace},
        {L"_INDEXSPACE_", &m_indexSpace},
        {L"_DIMTABLESPACE_", &m_dimensionSpace},
        {L"_METAINDEXFILEGROUP_", &m_metaIndexSpace},
        {L"_METAINDEXSPACE_", &m_metaIndexSpace},
    };
    for (const auto& [token, value] : keyworded)
        m_rules.push_back({Token(token), token, false, true, plain(value)});
}

std::wstring SqlTokenReplacer::Replace(const std::wstring& sql) const
{
    std::wstring result = sql;
    // A rule's pattern matches only where its token stands, in some letter
    // case: a text without the token is not searched, which spares most
    // statements every search. Letters beyond ASCII might fold onto a token's
    // under the pattern's case rules, so a text with any is always searched.
    std::wstring upper;
    bool searchAlways = false;
    const auto look = [&] {
        searchAlways = std::any_of(result.begin(), result.end(), [](wchar_t c) { return c > 0x7F; });
        if (!searchAlways)
            upper = ToAsciiUpper(result);
    };
    look();
    for (const TokenRule& rule : m_rules) {
        if (!searchAlways && upper.find(rule.token) == std::wstring::npos)
            continue;
        const std::wstring* value = nullptr;
        for (const TokenReplacement& replacement : rule.replacements) {
            if (replacement.rdbmsType && *replacement.rdbmsType == m_rdbmsType) {
                value = replacement.value;
                break;
            }
        }
        if (value == nullptr) {
            for (const TokenReplacement& replacement : rule.replacements) {
                if (!replacement.rdbmsType) {
                    value = replacement.value;
                    break;
                }
            }
        }
        if (value == nullptr)
            continue;
        std::wstring keyword;
        if (rule.keywordPrefix && m_rdbmsType == Rdbms::RdbmsTypeSqlServer)
            keyword = L"ON ";
        else if (rule.keywordPrefix && m_rdbmsType == Rdbms::RdbmsTypeDb2)
            keyword = L"IN ";
        const std::wstring suffix = rule.appendDot ? L"." : L"";
        const std::wstring format = (!keyword.empty() && !value->empty()) ? keyword + *value + suffix : *value + suffix;
        result = boost::regex_replace(result, rule.pattern,
                                      [&format](const boost::wsmatch& match) { return ExpandFormat(match, format); });
        // The values put in may hold the tokens of the rules that follow.
        look();
    }
    return result;
}

}  // namespace Orvalin::KelCli
