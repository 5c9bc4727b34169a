#pragma once
// Finding options by a pattern: plain text or a regular expression, in the
// option's name, description or current value text.
#include <cstdint>
#include <memory>
#include <string>

#include "KelOptions/Option.h"

namespace Orvalin::KelOptions {

// A search request, as the "find" command fills it.
struct FindOptions {
    std::wstring text;
    // 1: `text` is a regular expression (ECMAScript); anything else: plain text.
    std::int32_t mode = 0;
    // The pattern must match a whole name, description or value.
    bool wholeItem = false;
    bool caseSensitive = false;
    // Options that are not accessible are searched too.
    bool searchForbidden = false;
    bool searchNames = false;
    bool searchDescriptions = false;
    bool searchValues = false;
};

// Built once per search: the regular expression is compiled here, and a
// pattern that does not compile fails here, before any option is examined.
// Matching never recurses per character of the text; a pattern whose
// matching against a long text would take too long fails with the regular
// expression library's error instead of running on.
class OptionFinder {
public:
    explicit OptionFinder(FindOptions options);
    ~OptionFinder();
    OptionFinder(const OptionFinder&) = delete;
    OptionFinder& operator=(const OptionFinder&) = delete;

    // Name first, then description, then current value text, each only
    // when asked for; an inaccessible option only with searchForbidden.
    bool DoesOptionMatch(const IOption* option) const;

private:
    bool Matches(const std::wstring& text) const;

    // The compiled expression, kept out of the header.
    struct Regex;

    FindOptions m_options;
    std::unique_ptr<Regex> m_regex;
    std::wstring m_upperPattern;
};

}  // namespace Orvalin::KelOptions
