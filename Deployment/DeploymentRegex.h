#pragma once
// The one regular-expression engine of deployment. Every pattern of the
// deployment code (tokens, application lines, key expressions, INSERT
// statements) is compiled and run here, so that all of them behave as
// ECMAScript patterns do:
//
// - "^" and "$" match only at the start and the end of the text, never at a
//   line break inside it;
// - "." matches any character except a line break;
// - a replacement is spliced in as plain text: "$1" or "&" in it are
//   characters like any other, never references to the match.
//
// Boost's matcher keeps its own stack and bounds the work one match may take,
// so a statement that holds a name of a million characters is matched in
// linear time; beyond that bound it throws std::runtime_error rather than
// recursing or hanging.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvalin::Deployment {

enum class LetterCase { Counts, Ignored };

// One match: the whole match (group 0) and the pattern's groups, with their
// positions in the text searched.
class RegexMatch {
public:
    // Groups including group 0.
    std::size_t GroupCount() const noexcept { return m_groups.size(); }
    // A group that took no part in the match has an empty text and no position.
    bool Matched(std::size_t group = 0) const;
    std::size_t Position(std::size_t group = 0) const;
    std::size_t Length(std::size_t group = 0) const;
    const std::wstring& Str(std::size_t group = 0) const;

private:
    friend class Regex;
    struct Group {
        bool matched = false;
        std::size_t position = 0;
        std::wstring text;
    };
    const Group& At(std::size_t group) const;

    std::vector<Group> m_groups;
};

class Regex {
public:
    // Throws boost::regex_error (a std::runtime_error) on a pattern that is
    // not a valid ECMAScript expression.
    explicit Regex(std::wstring pattern, LetterCase letterCase = LetterCase::Counts);
    ~Regex();
    Regex(const Regex&);
    Regex(Regex&&) noexcept;
    Regex& operator=(const Regex&);
    Regex& operator=(Regex&&) noexcept;

    const std::wstring& Pattern() const noexcept { return m_pattern; }

    // The pattern matches the whole text.
    std::optional<RegexMatch> MatchWhole(std::wstring_view text) const;
    // The first occurrence that starts at or after position from; what lies
    // before from still counts as context for "^" and word boundaries.
    std::optional<RegexMatch> Search(std::wstring_view text, std::size_t from = 0) const;
    bool Contains(std::wstring_view text) const;
    // The text with its first occurrence, or every occurrence, replaced by
    // the replacement text as it stands.
    std::wstring ReplaceFirst(std::wstring_view text, std::wstring_view replacement) const;
    std::wstring ReplaceAll(std::wstring_view text, std::wstring_view replacement) const;

private:
    struct Compiled;

    std::wstring m_pattern;
    std::shared_ptr<const Compiled> m_compiled;
};

}  // namespace Orvalin::Deployment
