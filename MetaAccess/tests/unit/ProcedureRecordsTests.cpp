// The procedure type tests, the lines a code text is stored as and a stored
// line as it is read back.
#include <gtest/gtest.h>

#include <vector>

#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlProcedureRecords.h"

namespace Orvalin {
namespace {

TEST(ProcedureTypeTests, FirstUpperCaseLetterDecides)
{
    struct Case {
        const wchar_t* type;
        bool block, bteq, function, stored;
    };
    const Case cases[] = {
        {L"", false, false, false, false},   {L"B", true, false, false, false},  {L"Block", true, false, false, false},
        {L"b", false, false, false, false},  {L"T", false, true, false, false},  {L"F", false, false, true, false},
        {L"P", false, false, false, true},   {L"p", false, false, false, false}, {L"M", false, false, false, false},
        {L" P", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + Utf16ToUtf8(c.type) + "\"");
        EXPECT_EQ(IsBlockProcedureType(c.type), c.block);
        EXPECT_EQ(IsBteqProcedureType(c.type), c.bteq);
        EXPECT_EQ(IsFunctionProcedureType(c.type), c.function);
        EXPECT_EQ(IsStoredProcedureType(c.type), c.stored);
    }
}

TEST(StoredCodeLinesTests, LinesKeepTheirEndsAndTheRestIsTrimmed)
{
    struct Case {
        const wchar_t* code;
        std::vector<CString> lines;
    };
    const Case cases[] = {
        {L"a\nb", {L"a\n", L"b"}},
        {L"a\nb\n", {L"a\n", L"b\n"}},
        {L"a\r\nb\r\n", {L"a\r\n", L"b\r\n"}},
        {L"a\n \t ", {L"a\n"}},
        {L"a\n  b  ", {L"a\n", L"b"}},
        {L"\n\nx", {L"\n", L"\n", L"x"}},
        {L"  only  ", {L"only"}},
        {L"", {}},
        {L" \r\t", {}},
        {L"it's\n", {L"it's\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.code));
        EXPECT_EQ(StoredCodeLines(c.code), c.lines);
    }
}

TEST(StoredCodeLinesTests, ALineReadBackEndsInCrLf)
{
    EXPECT_EQ(NormalisedCodeLine(L"a\n"), L"a\r\n");
    EXPECT_EQ(NormalisedCodeLine(L"a\r\n"), L"a\r\n");
    EXPECT_EQ(NormalisedCodeLine(L"a"), L"a\r\n");
    EXPECT_EQ(NormalisedCodeLine(L"a\rb\r"), L"ab\r\n");
    EXPECT_EQ(NormalisedCodeLine(L""), L"");
    EXPECT_EQ(NormalisedCodeLine(L"\n"), L"\r\n");
}

}  // namespace
}  // namespace Orvalin
