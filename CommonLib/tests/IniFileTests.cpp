#include <gtest/gtest.h>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/IniFile.h"
#include "CommonLib/tests/TempDir.h"

namespace Orvalin {
namespace {

using Testing::TempDir;
using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

struct Expected {
    std::wstring name;
    Pairs pairs;
};

class IniFiles : public ::testing::Test {
protected:
    IniFile Read(const std::string& bytes, const IniValueReader& reader = {})
    {
        Testing::WriteBytes(m_dir / "file.ini", bytes);
        return ReadIniFile(Path(), reader);
    }
    std::wstring Path() const { return Testing::Wide(m_dir / "file.ini"); }

    static void ExpectSections(const IniFile& file, const std::vector<Expected>& expected)
    {
        ASSERT_EQ(file.sections.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(file.sections[i].name, expected[i].name) << i;
            EXPECT_EQ(file.sections[i].pairs, expected[i].pairs) << i;
        }
    }

    TempDir m_dir;
};

TEST_F(IniFiles, ReadingLayouts)
{
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<Expected> sections;
    };
    const Row rows[] = {
        {"sections and pairs",
         "[One]\nA=1\nB=2\n[Two]\nC=3\n",
         {{L"One", {{L"A", L"1"}, {L"B", L"2"}}}, {L"Two", {{L"C", L"3"}}}}},
        {"CR LF endings read the same",
         "[One]\r\nA=1\r\nB=2\r\n[Two]\r\nC=3",
         {{L"One", {{L"A", L"1"}, {L"B", L"2"}}}, {L"Two", {{L"C", L"3"}}}}},
        {"blanks around = are kept", "[S]\n  key = value  \n", {{L"S", {{L"key ", L" value"}}}}},
        {"split at the first =", "[S]\nk=a=b\n=v\n", {{L"S", {{L"k", L"a=b"}, {L"", L"v"}}}}},
        {"no comment syntax", "[S]\n; note\n# other\n", {{L"S", {{L"; note", L""}, {L"# other", L""}}}}},
        {"pairs only", "a=1\nb=2\n", {}},
        {"pairs before a header", "a=1\n[S]\nb=2\n", {{L"", {{L"a", L"1"}}}, {L"S", {{L"b", L"2"}}}}},
        {"empty header section kept only before another header",
         "[]\na=1\n[S]\nb=2\n[]\nc=3\n",
         {{L"", {{L"a", L"1"}}}, {L"S", {{L"b", L"2"}}}}},
        {"header without pairs disappears", "[Empty]\n[S]\na=1\n[Last]\n", {{L"S", {{L"a", L"1"}}}}},
        {"a [ line without ] is a key", "[S]\n[broken\n", {{L"S", {{L"[broken", L""}}}}},
        {"blank lines skipped, names kept as written",
         "\n\n  [ Mixed Case ]  \n\nK=V\n\n",
         {{L" Mixed Case ", {{L"K", L"V"}}}}},
        {"duplicates stay separate",
         "[S]\nk=1\nk=2\n[S]\nk=3\n",
         {{L"S", {{L"k", L"1"}, {L"k", L"2"}}}, {L"S", {{L"k", L"3"}}}}},
        {"UTF-8 names and values",
         "[Caf\xC3\xA9]\n\xE2\x82\xAC=\xF0\x9F\x98\x80\n",
         {{L"Caf\u00E9", {{L"\u20AC", L"\U0001F600"}}}}},
        {"byte-order mark is not recognised",
         "\xEF\xBB\xBF[S]\na=1\n[T]\nb=2\n",
         {{L"", {{L"\uFEFF[S]", L""}, {L"a", L"1"}}}, {L"T", {{L"b", L"2"}}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectSections(Read(row.bytes), row.sections);
    }
}

TEST_F(IniFiles, MissingFileReadsEmpty)
{
    EXPECT_TRUE(ReadIniFile(Testing::Wide(m_dir / "absent.ini")).sections.empty());
}

TEST_F(IniFiles, MalformedUtf8AndConverterErrorsAbortTheRead)
{
    EXPECT_THROW(Read("[S]\n\xFF=1\n"), std::range_error);
    EXPECT_THROW(Read("[S]\nk=\xFF\n"), std::range_error);
    EXPECT_THROW(Read("[\xC3]\nk=1\n"), std::range_error);
    const std::string content = "[S]\nPassword=x\n";
    auto failing = [](const std::string& key, const std::string&) -> std::wstring {
        if (key == "Password")
            throw std::runtime_error("cannot convert");
        return L"";
    };
    EXPECT_THROW(Read(content, failing), std::runtime_error);
    EXPECT_EQ(Testing::ReadBytes(m_dir / "file.ini"), content);
}

// Every user of a value would take a NUL for its end: "Dsn=a<NUL>b" would
// name the data source "a" without a word.
TEST_F(IniFiles, ValueHoldingNulIsRefused)
{
    using namespace std::string_literals;
    const std::string cases[] = {"[S]\nDsn=a\0b\n"s, "[S]\nDsn =\0\n"s};
    for (const std::string& content : cases) {
        try {
            Read(content);
            ADD_FAILURE() << "a value holding NUL was read";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "The value of \"Dsn\" holds a NUL character");
        }
    }
    // A NUL outside any value is a line without "=", as before.
    EXPECT_NO_THROW(Read("[S]\nk=1\n\0\n"s));
}

TEST_F(IniFiles, ConvertersSeeKeysAndValues)
{
    std::vector<std::string> seen;
    auto reader = [&](const std::string& key, const std::string& value) {
        seen.push_back(key + "|" + value);
        return key == "Secret" ? std::wstring(L"plain") : DefaultIniValueReader(key, value);
    };
    const IniFile file = Read("[S]\nSecret=xyz\nOther=1\nBare\n", reader);
    EXPECT_EQ(seen, (std::vector<std::string>{"Secret|xyz", "Other|1"}));  // not called without "="
    ExpectSections(file, {{L"S", {{L"Secret", L"plain"}, {L"Other", L"1"}, {L"Bare", L""}}}});

    auto writer = [](const std::wstring& key, const std::wstring& value) {
        return key == L"Secret" ? std::string("xyz") : DefaultIniValueWriter(key, value);
    };
    WriteIniFile(file, Path(), writer);
    EXPECT_EQ(Testing::ReadBytes(m_dir / "file.ini"), "[S]\r\nSecret=xyz\r\nOther=1\r\nBare=\r\n");
}

TEST_F(IniFiles, WritingAndRoundTrip)
{
    IniFile file;
    file.sections.push_back({L"First", {{L"A", L"1"}, {L"B", L"x = y"}}});
    file.sections.push_back({L"Second", {{L"\u20AC", L"\U0001F600"}}});
    file.sections.push_back({L"Empty", {}});
    WriteIniFile(file, Path());
    EXPECT_EQ(Testing::ReadBytes(m_dir / "file.ini"),
              "[First]\r\nA=1\r\nB=x = y\r\n\r\n[Second]\r\n\xE2\x82\xAC=\xF0\x9F\x98\x80\r\n\r\n[Empty]\r\n");
    const IniFile back = ReadIniFile(Path());
    ExpectSections(back, {{L"First", {{L"A", L"1"}, {L"B", L"x = y"}}}, {L"Second", {{L"\u20AC", L"\U0001F600"}}}});

    WriteIniFile(IniFile{}, Path());
    EXPECT_EQ(Testing::ReadBytes(m_dir / "file.ini"), "");
}

TEST_F(IniFiles, WriteFailures)
{
    const std::wstring path = Testing::Wide(m_dir / "no-such-dir" / "f.ini");
    try {
        WriteIniFile(IniFile{}, path);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to open the file " + (m_dir / "no-such-dir" / "f.ini").string() + " for writing");
    }
    // A writer that fails leaves the existing file as it was.
    Testing::WriteBytes(m_dir / "file.ini", "[Old]\r\nk=v\r\n");
    IniFile file;
    file.sections.push_back({L"S", {{L"k", L"v"}}});
    auto failing = [](const std::wstring&, const std::wstring&) -> std::string { throw std::runtime_error("no"); };
    EXPECT_THROW(WriteIniFile(file, Path(), failing), std::runtime_error);
    EXPECT_EQ(Testing::ReadBytes(m_dir / "file.ini"), "[Old]\r\nk=v\r\n");
}

TEST_F(IniFiles, CaseBlindLookUps)
{
    const IniFile file = Read("[Scheduler]\nName=first\nname=second\nMeta_Id=7\n[Other]\nMeta_Id=9\n");
    const IniSection* section = file.FindSection(L"SCHEDULER");
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->FindKey(L"NAME"));
    EXPECT_EQ(section->GetValue(L"NAME"), L"first");
    EXPECT_FALSE(section->FindKey(L"Nam"));
    EXPECT_FALSE(section->FindKey(L"Names"));
    try {
        section->GetValue(L"Missing");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Key/Value not found");
    }
    EXPECT_EQ(file.FindSection(L"nothing"), nullptr);
    // The last section holding a key wins for callers that scan all of them.
    std::wstring metaId;
    for (const auto& s : file.sections)
        if (s.FindKey(L"meta_id"))
            metaId = s.GetValue(L"meta_id");
    EXPECT_EQ(metaId, L"9");
    EXPECT_TRUE(EqualsIgnoreUpperCase(L"\U0001F600a", L"\U0001F600A"));
    EXPECT_FALSE(EqualsIgnoreUpperCase(L"a", L"ab"));
}

}  // namespace
}  // namespace Orvalin
