#include "Deployment/DeploymentRegex.h"

#include <stdexcept>

#include <boost/regex.hpp>

namespace Orvalin::Deployment {

namespace {

constexpr boost::regex_constants::match_flag_type DeploymentMatchFlags = boost::regex_constants::match_not_dot_newline;

using TextIterator = const wchar_t*;
using TextMatch = boost::match_results<TextIterator>;

}  // namespace

struct Regex::Compiled {
    boost::wregex expression;

    static RegexMatch ToMatch(TextIterator textBegin, const TextMatch& found)
    {
        RegexMatch match;
        match.m_groups.reserve(found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            const auto& group = found[static_cast<int>(i)];
            auto& kept = match.m_groups.emplace_back();
            if (group.matched) {
                kept.matched = true;
                kept.position = static_cast<std::size_t>(group.first - textBegin);
                kept.text.assign(group.first, group.second);
            }
        }
        return match;
    }
};

const RegexMatch::Group& RegexMatch::At(std::size_t group) const
{
    if (group >= m_groups.size())
        throw std::out_of_range("The pattern has no group " + std::to_string(group));
    return m_groups[group];
}

bool RegexMatch::Matched(std::size_t group) const
{
    return At(group).matched;
}

std::size_t RegexMatch::Position(std::size_t group) const
{
    return At(group).position;
}

std::size_t RegexMatch::Length(std::size_t group) const
{
    return At(group).text.size();
}

const std::wstring& RegexMatch::Str(std::size_t group) const
{
    return At(group).text;
}

Regex::Regex(std::wstring pattern, LetterCase letterCase) : m_pattern(std::move(pattern))
{
    // no_mod_m keeps "^" and "$" at the ends of the text, as ECMAScript has them.
    auto flags = boost::regex_constants::ECMAScript | boost::regex_constants::no_mod_m;
    if (letterCase == LetterCase::Ignored)
        flags |= boost::regex_constants::icase;
    m_compiled = std::make_shared<const Compiled>(Compiled{boost::wregex(m_pattern, flags)});
}

Regex::~Regex() = default;
Regex::Regex(const Regex&) = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(const Regex&) = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<RegexMatch> Regex::MatchWhole(std::wstring_view text) const
{
    const TextIterator begin = text.data();
    TextMatch found;
    if (!boost::regex_match(begin, begin + text.size(), found, m_compiled->expression, DeploymentMatchFlags))
        return std::nullopt;
    return Compiled::ToMatch(begin, found);
}

std::optional<RegexMatch> Regex::Search(std::wstring_view text, std::size_t from) const
{
    if (from > text.size())
        return std::nullopt;
    const TextIterator begin = text.data();
    auto flags = DeploymentMatchFlags;
    if (from > 0)
        flags |= boost::regex_constants::match_prev_avail;
    TextMatch found;
    // The text's own start stays the base, so "^" holds only there.
    if (!boost::regex_search(begin + from, begin + text.size(), found, m_compiled->expression, flags, begin))
        return std::nullopt;
    return Compiled::ToMatch(begin, found);
}

bool Regex::Contains(std::wstring_view text) const
{
    const TextIterator begin = text.data();
    return boost::regex_search(begin, begin + text.size(), m_compiled->expression, DeploymentMatchFlags);
}

std::wstring Regex::ReplaceFirst(std::wstring_view text, std::wstring_view replacement) const
{
    const TextIterator begin = text.data();
    TextMatch found;
    if (!boost::regex_search(begin, begin + text.size(), found, m_compiled->expression, DeploymentMatchFlags))
        return std::wstring(text);
    std::wstring result(begin, found[0].first);
    result += replacement;
    result.append(found[0].second, begin + text.size());
    return result;
}

std::wstring Regex::ReplaceAll(std::wstring_view text, std::wstring_view replacement) const
{
    const TextIterator begin = text.data();
    const TextIterator end = begin + text.size();
    std::wstring result;
    TextIterator copied = begin;
    // The iterator steps past an empty match as ECMAScript's global
    // replacement does: the next search starts one character further on.
    for (boost::regex_iterator<TextIterator> it(begin, end, m_compiled->expression, DeploymentMatchFlags), last;
         it != last; ++it) {
        result.append(copied, (*it)[0].first);
        result += replacement;
        copied = (*it)[0].second;
    }
    result.append(copied, end);
    return result;
}

}  // namespace Orvalin::Deployment
