// The deployment patterns behave as ECMAScript patterns: anchors at the ends
// of the text only, "." stops at line breaks, replacements are plain text,
// and long inputs are matched without exhausting the stack.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Deployment/DeploymentRegex.h"

namespace Orvalin::Deployment {
namespace {

// Every row goes through the three ways of matching. Contains and Search must agree with each
// other, while MatchWhole is held to its own column because it has to cover the text from end to
// end.
TEST(DeploymentRegex, AnchorsAndDotFollowEcmaScript)
{
    struct Case {
        const wchar_t* pattern;
        std::wstring text;
        bool whole;
        bool found;
    };
    const Case cases[] = {
        {L"^([0-9]+);([A-Z])(.*)$", L"12;SSales DW", true, true},
        // "$" before a final line break, and "^" after an inner one, are Perl's, not ECMAScript's.
        {L"^([0-9]+);([A-Z])(.*)$", L"12;SSales\n", false, false},
        {L"^([0-9]+);([A-Z])(.*)$", L"x\n12;SSales", false, false},
        {L"^b", L"a\nb", false, false},
        {L"a$", L"a\nb", false, false},
        // "." stops at every kind of line break.
        {L"a.b", L"a\nb", false, false},
        {L"a.b", L"a\rb", false, false},
        {L"a.b", L"a b", true, true},
        {L"[^x]", L"\n", true, true},
    };
    for (const Case& c : cases) {
        const Regex regex(c.pattern);
        EXPECT_EQ(regex.MatchWhole(c.text).has_value(), c.whole) << c.pattern << L" on " << c.text;
        EXPECT_EQ(regex.Contains(c.text), c.found) << c.pattern << L" on " << c.text;
        EXPECT_EQ(regex.Search(c.text).has_value(), c.found) << c.pattern << L" on " << c.text;
    }
}

TEST(DeploymentRegex, MatchesGiveGroupsAndPositions)
{
    const Regex regex(L"_VQ&SUB_M_[0-9]+_#(.+?)#(x)?");
    const std::wstring text = L"VALUES (_VQ&SUB_M_12_#Orders#, _VQ&SUB_M_3_#Lines#)";
    const auto first = regex.Search(text);
    ASSERT_TRUE(first);
    // The count includes the whole match as group 0, so two parenthesised groups give 3 and the
    // highest valid index is 2.
    EXPECT_EQ(first->GroupCount(), 3u);
    EXPECT_EQ(first->Str(), L"_VQ&SUB_M_12_#Orders#");
    // Positions are counted from the start of the text: "VALUES (" takes 8 characters, and the 14
    // of "_VQ&SUB_M_12_#" put group 1 at 22.
    EXPECT_EQ(first->Position(), 8u);
    EXPECT_EQ(first->Str(1), L"Orders");
    EXPECT_EQ(first->Position(1), 22u);
    EXPECT_EQ(first->Length(1), 6u);
    // An optional group that took no part reads as an empty text, and Matched tells it from one
    // that matched nothing. An index past the last group throws.
    EXPECT_FALSE(first->Matched(2));
    EXPECT_EQ(first->Str(2), L"");
    EXPECT_THROW((void)first->Str(3), std::out_of_range);

    // Continues at the end of the first match, 8 + 21 = 29, and finds the next one after the comma
    // and the blank, at 31.
    const auto second = regex.Search(text, first->Position() + first->Length());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Str(1), L"Lines");
    EXPECT_EQ(second->Position(), 31u);
    EXPECT_FALSE(regex.Search(text, second->Position() + 1));
    // A start beyond the end of the text gives no match instead of an exception, so a search loop
    // may step past the end.
    EXPECT_FALSE(regex.Search(text, text.size() + 1));
}

TEST(DeploymentRegex, SearchFromAPositionKeepsWhatLiesBeforeAsContext)
{
    // The "a" before the start position is still seen, so position 1 is neither the start of the
    // text nor a word boundary. In "a b" the blank before position 2 makes it a boundary.
    EXPECT_FALSE(Regex(L"^b").Search(L"ab", 1));
    EXPECT_FALSE(Regex(L"\\bb").Search(L"ab", 1));
    EXPECT_TRUE(Regex(L"\\bb").Search(L"a b", 2));
}

TEST(DeploymentRegex, ReplacementsAreSplicedAsText)
{
    const Regex key(L"IDENT_CURRENT\\('vq_obj_object'\\)\\s*,\\s*");
    const std::wstring text = L"VALUES (IDENT_CURRENT('vq_obj_object'),  'a', IDENT_CURRENT('vq_obj_object') , 'b')";
    // Perl-like references such as $1 must come out unchanged, because the replacement may hold
    // any text. The pattern swallows the comma and the blanks around it, so the replacement brings
    // its own ", ".
    EXPECT_EQ(key.ReplaceFirst(text, L"$1 & $& \\1, "),
              L"VALUES ($1 & $& \\1, 'a', IDENT_CURRENT('vq_obj_object') , 'b')");
    EXPECT_EQ(key.ReplaceAll(text, L"42, "), L"VALUES (42, 'a', 42, 'b')");
    EXPECT_EQ(key.ReplaceAll(L"nothing here", L"x"), L"nothing here");
    EXPECT_EQ(key.ReplaceFirst(L"nothing here", L"x"), L"nothing here");
    // Empty matches step on one character, as a global ECMAScript replacement does.
    EXPECT_EQ(Regex(L"a*").ReplaceAll(L"baac", L"-"), L"-b--c-");
}

TEST(DeploymentRegex, LetterCaseCountsUnlessIgnored)
{
    EXPECT_FALSE(Regex(L"insert into").Contains(L"INSERT INTO t"));
    EXPECT_TRUE(Regex(L"insert into", LetterCase::Ignored).Contains(L"INSERT INTO t"));
}

TEST(DeploymentRegex, LongNamesAreMatched)
{
    // A matcher that recursed once per character would run out of stack on a million of them. The
    // lazy group is tried first, then the greedy one below.
    const std::wstring name(1'000'000, L'n');
    const std::wstring statement = L"INSERT INTO t VALUES (_VQ&SUB_M_1_#" + name + L"#, 'x')";
    const auto match = Regex(L"_VQ&SUB_M_[0-9]+_#(.+?)#").Search(statement);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Length(1), name.size());
    EXPECT_EQ(Regex(L"#(.*)#").ReplaceAll(statement, L"#n#"), L"INSERT INTO t VALUES (_VQ&SUB_M_1_#n#, 'x')");
}

TEST(DeploymentRegex, BadPatternsAreRefused)
{
    // A bad pattern is refused when the Regex is built, not at the first search.
    EXPECT_THROW(Regex(L"(unclosed"), std::runtime_error);
    EXPECT_THROW(Regex(L"[z-a]"), std::runtime_error);
}

}  // namespace
}  // namespace Orvalin::Deployment
