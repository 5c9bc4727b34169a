// Comments out of generated SQL: line and block comments, nesting, what is
// left unterminated, and comment marks that are text inside quotes.
#include <gtest/gtest.h>

#include "CommonLib/TextConversion.h"
#include "MetaAccess/StripSqlComments.h"

namespace Orvalin {
namespace {

TEST(StripSqlComments, CommentsGoAndTheRestStays)
{
    const struct Case {
        const wchar_t* text;
        const wchar_t* stripped;
    } cases[] = {
        {L"SELECT 1 -- c\r\nFROM t", L"SELECT 1 FROM t"},
        {L"a /* x */ b", L"a  b"},
        {L"a /* x /* y */ z */ b", L"a /* x  z */ b"},
        {L"-- only", L""},
        {L"SELECT '--x' FROM t", L"SELECT '--x' FROM t"},
        {L"SELECT 'a /* b */ c', \"d--e\" FROM t", L"SELECT 'a /* b */ c', \"d--e\" FROM t"},
        {L"SELECT 'it''s -- here' -- gone\r\nFROM t", L"SELECT 'it''s -- here' FROM t"},
        // An apostrophe inside a comment opens no literal.
        {L"/* don't */ SELECT 1 -- it's\r\nFROM t", L"SELECT 1 FROM t"},
        {L"-- one\r\n\r\n-- two\r\nSELECT 1", L"SELECT 1"},
        {L"SELECT 1 /* not closed", L"SELECT 1 /* not closed"},
        {L"  \r\n\tSELECT 1\r\n  ", L"SELECT 1"},
        // Line comments go first, also inside a block comment.
        {L"a /* b -- c */ d\r\ne */ f", L"a  f"},
        // Lines ended by LF alone: a comment takes its own line only.
        {L"SELECT 1 -- c\nFROM t\n-- d\n\nWHERE 1 = 1", L"SELECT 1 FROM t\nWHERE 1 = 1"},
        {L"-- one\nSELECT 1;\nSELECT 2;", L"SELECT 1;\nSELECT 2;"},
        {L"no comments here", L"no comments here"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripSqlComments(c.text), c.stripped) << Utf16ToUtf8(c.text);
}

}  // namespace
}  // namespace Orvalin
