/*
 * Tests options against one pattern that the constructor prepares. A regular expression is
 * compiled into m_regex, whose presence then selects the branch in Matches; plain text without
 * case sensitivity is upper-cased once into m_upperPattern. DoesOptionMatch passes the requested
 * texts of an option to Matches until one fits.
 */
#include "KelOptions/OptionFinder.h"

#include <boost/regex.hpp>

#include "CommonLib/CaseCompare.h"

namespace Orvalin::KelOptions {

struct OptionFinder::Regex {
    boost::wregex expression;
};

OptionFinder::OptionFinder(FindOptions options) : m_options(std::move(options))
{
    if (m_options.mode == 1) {
        boost::regex_constants::syntax_option_type flags = boost::regex_constants::ECMAScript;
        if (!m_options.caseSensitive)
            flags |= boost::regex_constants::icase;
        m_regex = std::make_unique<Regex>(Regex{boost::wregex(m_options.text, flags)});
    } else if (!m_options.caseSensitive) {
        // Only this mode fills m_upperPattern; the other modes never read it.
        m_upperPattern = ToAsciiUpper(m_options.text);
    }
}

// Defined here because unique_ptr can delete Regex only where the type is complete.
OptionFinder::~OptionFinder() = default;

bool OptionFinder::Matches(const std::wstring& text) const
{
    if (m_regex) {
        // Boost's matcher keeps its own stack and bounds the work a match may
        // take; beyond that bound it throws instead of recursing or hanging.
        return m_options.wholeItem ? boost::regex_match(text, m_regex->expression)
                                   : boost::regex_search(text, m_regex->expression);
    }
    if (m_options.caseSensitive) {
        return m_options.wholeItem ? text == m_options.text : text.find(m_options.text) != std::wstring::npos;
    }
    // Comparing lengths first avoids converting texts that cannot be equal.
    if (m_options.wholeItem)
        return text.size() == m_upperPattern.size() && ToAsciiUpper(text) == m_upperPattern;
    // An empty pattern is found at position 0 of every text.
    return ToAsciiUpper(text).find(m_upperPattern) != std::wstring::npos;
}

bool OptionFinder::DoesOptionMatch(const IOption* option) const
{
    const bool accessible = option->IsAccessible();
    if (!accessible && !m_options.searchForbidden)
        return false;
    // The checked getter refuses a forbidden option, so searchForbidden needs the unchecked one.
    const std::optional<std::wstring> value =
        accessible ? option->GetCurrentValueText() : option->GetCurrentValueTextUnchecked();
    if (m_options.searchNames && Matches(option->GetName()))
        return true;
    if (m_options.searchDescriptions && Matches(option->GetDescription()))
        return true;
    return m_options.searchValues && value && Matches(*value);
}

}  // namespace Orvalin::KelOptions
