// Finding options: which texts each matching rule accepts, which options
// take part, and patterns and texts that must neither crash nor hang.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "KelOptions/OptionFinder.h"
#include "KelOptions/OptionKinds.h"

namespace Orvalin::KelOptions {
namespace {

FindOptions Request(std::wstring text, std::int32_t mode, bool wholeItem, bool caseSensitive)
{
    FindOptions options;
    options.text = std::move(text);
    options.mode = mode;
    options.wholeItem = wholeItem;
    options.caseSensitive = caseSensitive;
    options.searchNames = true;
    return options;
}

// The matching rules through names: pattern, mode, whole item, case, name.
TEST(OptionFinder, MatchingRules)
{
    struct Case {
        std::wstring pattern;
        std::int32_t mode;
        bool wholeItem;
        bool caseSensitive;
        std::wstring name;
        bool matches;
    };
    const std::vector<Case> cases{
        // Plain text, part of the name.
        {L"naming", 0, false, false, L"GLOBAL NAMING Rules", true},
        {L"naming", 0, false, true, L"GLOBAL NAMING Rules", false},
        {L"NAMING", 0, false, true, L"GLOBAL NAMING Rules", true},
        {L"", 0, false, true, L"Anything", true},
        {L"", 0, false, false, L"Anything", true},
        {L"x", 0, false, false, L"Anything", false},
        // Plain text, whole name.
        {L"check out", 0, true, false, L"Check Out", true},
        {L"check out", 0, true, true, L"Check Out", false},
        {L"Check Out", 0, true, true, L"Check Out", true},
        {L"Check", 0, true, false, L"Check Out", false},
        {L"", 0, true, false, L"Check Out", false},
        // Only ASCII letters fold, as in the classic locale.
        {L"\u00e4", 0, false, false, L"\u00c4rger", false},
        {L"\u00c4", 0, false, false, L"\u00c4rger", true},
        // Regular expressions: a part, or the whole name.
        {L"^Check", 1, false, true, L"Check Out", true},
        {L"out$", 1, false, false, L"Check Out", true},
        {L"out$", 1, false, true, L"Check Out", false},
        {L"Check", 1, true, false, L"Check Out", false},
        {L"Check.*", 1, true, false, L"Check Out", true},
        {L"check \\w+", 1, true, false, L"Check Out", true},
        {L"(a|b)+", 1, true, true, L"abba", true},
        // Any other mode number is plain text.
        {L"Check.*", 2, false, false, L"Check Out", false},
        {L"Check.*", 2, false, false, L"Check.* Out", true},
    };
    for (const auto& c : cases) {
        const OptionFinder finder(Request(c.pattern, c.mode, c.wholeItem, c.caseSensitive));
        const BooleanOption option(c.name, L"description", true, std::nullopt);
        EXPECT_EQ(finder.DoesOptionMatch(&option), c.matches)
            << Utf16ToUtf8(c.pattern) << " mode " << c.mode << " whole " << c.wholeItem << " case " << c.caseSensitive
            << " in " << Utf16ToUtf8(c.name);
    }
}

// Which parts are searched, and which options take part.
TEST(OptionFinder, WhatIsSearched)
{
    const WideStringOption open(L"Repository Name", L"The name shown", L"default", L"Production Warehouse",
                                std::nullopt, std::nullopt);
    const WideStringOption forbidden(L"Hidden Name", L"Shown to nobody", L"default", L"Secret Warehouse", std::nullopt,
                                     std::nullopt, ForbiddenBy::ItemCheckedOut);
    struct Case {
        std::wstring pattern;
        bool names, descriptions, values, forbiddenToo;
        bool openMatches, forbiddenMatches;
    };
    const std::vector<Case> cases{
        {L"", false, false, false, true, false, false},
        {L"name", true, false, false, false, true, false},
        {L"name", true, false, false, true, true, true},
        {L"shown", false, true, false, true, true, true},
        {L"shown", true, false, false, true, false, false},
        {L"warehouse", false, false, true, false, true, false},
        {L"secret", false, false, true, true, false, true},
        // The default value is never searched.
        {L"default", true, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        FindOptions request = Request(c.pattern, 0, false, false);
        request.searchNames = c.names;
        request.searchDescriptions = c.descriptions;
        request.searchValues = c.values;
        request.searchForbidden = c.forbiddenToo;
        const OptionFinder finder(request);
        EXPECT_EQ(finder.DoesOptionMatch(&open), c.openMatches) << Utf16ToUtf8(c.pattern);
        EXPECT_EQ(finder.DoesOptionMatch(&forbidden), c.forbiddenMatches) << Utf16ToUtf8(c.pattern);
    }
}

TEST(OptionFinder, BadPatternsFailBeforeAnyOptionIsExamined)
{
    for (const std::wstring bad : {L"Check(", L"[abc", L"a{2,1}", L"*"}) {
        EXPECT_THROW(OptionFinder(Request(bad, 1, false, false)), std::runtime_error) << Utf16ToUtf8(bad);
        // As plain text the same pattern is just text.
        EXPECT_NO_THROW(OptionFinder(Request(bad, 0, false, false)));
    }
}

// A value of 100,000 characters, searched by plain text and by patterns
// that backtrack heavily: every search ends, quickly, with an answer or a
// clean failure, and the program stays up.
TEST(OptionFinder, LongValuesNeitherCrashNorHang)
{
    const std::wstring longText(100000, L'a');
    const WideStringOption option(L"Long", L"d", L"", longText, std::nullopt, std::nullopt);
    // What each search comes to: an answer, or the regular expression
    // library's failure when the match would need too much stack or time.
    struct Case {
        std::wstring pattern;
        std::int32_t mode;
        bool wholeItem;
        std::string outcome;
    };
    const std::vector<Case> cases{
        {L"aaab", 0, false, "no match"},   {L"AAAA", 0, false, "match"},
        {L"a+$", 1, true, "match"},        {L"^(a?){50}a{50}$", 1, false, "no match"},
        {L"(a|aa)*b", 1, false, "failed"}, {L"(a*)*b", 1, true, "failed"},
        {L"(a+)+b", 1, false, "failed"},   {L".*.*.*z", 1, false, "failed"},
        {L"(.)*", 1, true, "failed"},
    };
    for (const auto& c : cases) {
        FindOptions request = Request(c.pattern, c.mode, c.wholeItem, false);
        request.searchNames = false;
        request.searchValues = true;
        const OptionFinder finder(request);
        const auto start = std::chrono::steady_clock::now();
        std::string outcome;
        try {
            outcome = finder.DoesOptionMatch(&option) ? "match" : "no match";
        } catch (const std::runtime_error& e) {
            outcome = "failed";
            EXPECT_NE(std::string(e.what()), "") << Utf16ToUtf8(c.pattern);
        }
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(outcome, c.outcome) << Utf16ToUtf8(c.pattern);
        EXPECT_LT(seconds, 20.0) << Utf16ToUtf8(c.pattern);
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions
