// The section look-up and set helpers, and reading text already in memory.
#include <gtest/gtest.h>

#include "CommonLib/IniFile.h"

namespace Orvalin {
namespace {

TEST(IniSections, TryGetAndSetMatchKeysInAnyCaseAndKeepTheirOrder)
{
    IniSection section{L"Service", {{L"Name", L"a"}, {L"name", L"second"}, {L"Empty", L""}}};
    EXPECT_EQ(section.TryGetValue(L"NAME"), L"a");
    EXPECT_EQ(section.TryGetValue(L"empty"), L"");
    EXPECT_FALSE(section.TryGetValue(L"Missing").has_value());

    section.SetValue(L"nAmE", L"b");
    section.SetValue(L"Added", L"c");
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"Name", L"b"}, {L"name", L"second"}, {L"Empty", L""}, {L"Added", L"c"}};
    EXPECT_EQ(section.pairs, expected);
}

TEST(IniSections, TextInMemoryReadsAsTheFileWould)
{
    const IniFile file =
        ParseIniText("[One]\r\nA=1\r\n\r\n[Two]\nB = x=y\n", [](const std::string& key, const std::string& value) {
            return std::wstring(key.begin(), key.end()) + L":" + std::wstring(value.begin(), value.end());
        });
    ASSERT_EQ(file.sections.size(), 2u);
    EXPECT_EQ(file.sections[0].name, L"One");
    EXPECT_EQ(file.sections[0].GetValue(L"a"), L"A:1");
    ASSERT_NE(file.FindSection(L"two"), nullptr);
    EXPECT_EQ(file.FindSection(L"two")->pairs.size(), 1u);
    EXPECT_TRUE(ParseIniText("").sections.empty());
}

}  // namespace
}  // namespace Orvalin
