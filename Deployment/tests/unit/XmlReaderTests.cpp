// The lenient reader of the XML application file: text in, element tree or
// the exact error message out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CommonLib/TextConversion.h"
#include "Deployment/Xml/XMLFile.h"
#include "tests/support/TestIsolation.h"

namespace Orvalin::Deployment {
namespace {

// A document whose text is given rather than read.
class TextDocument : public CXMLFile {
public:
    explicit TextDocument(std::wstring text)
    {
        m_documentText = std::move(text);
        m_root->SetName(L"ROOT");
    }
};

std::wstring Bracketed(const std::wstring& text)
{
    return L"[" + text + L"]";
}

// name(@attribute[value] =[text] child(...) ...)
std::wstring Render(const CXMLTag& tag)
{
    std::wstring out = tag.Name() + L"(";
    std::wstring inside;
    auto add = [&inside](const std::wstring& part) { inside += (inside.empty() ? L"" : L" ") + part; };
    for (std::size_t i = 0; i < tag.AttributeCount(); ++i)
        add(L"@" + tag.AttributeAt(i)->Name() + Bracketed(tag.AttributeAt(i)->Value()));
    if (tag.HasValue())
        add(L"=" + Bracketed(tag.Value()));
    for (std::size_t i = 0; i < tag.ChildCount(); ++i)
        add(Render(*tag.ChildAt(i)));
    return out + inside + L")";
}

std::wstring RenderChildren(const CXMLTag& root)
{
    std::wstring out;
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        out += (out.empty() ? L"" : L" ") + Render(*root.ChildAt(i));
    return out;
}

struct ParseCase {
    const char* what;
    std::wstring text;
    std::wstring tree;   // the root's children; after a failure, what was built
    std::wstring error;  // empty: the parse succeeds
};

TEST(XmlReader, TextInTreeOrErrorOut)
{
    const ParseCase cases[] = {
        {"two quoted attributes and / right before >", L"<r><e a=\"1\" b=\"2\"/><f/></r>", L"r(e(@a[1] @b[2]) f())",
         L""},
        {"the same with a space before the /", L"<r><e a=\"1\" b=\"2\" /><f/></r>", L"r(e(@a[1] @b[2]) f())", L""},
        {"a name followed at once by / and >", L"<r><e/><f>x</f></r>", L"r(e() f(=[x]))", L""},
        {"a space between / and >", L"<a><b/ ></a>", L"a(b())",
         L"A tag name b ended with a / indicating no attributes but was not folowed by a > at position 5 (line 1)\n"
         L"Before: <a><b/\nAfter: / ></a>"},
        {"a literal apostrophe is doubled", L"<r>it's</r>", L"r(=[it''s])", L""},
        {"&apos; gives one apostrophe", L"<r>it&apos;s</r>", L"r(=[it's])", L""},
        {"entities in their order", L"<r>a &lt; b &amp;lt; &gt;&quot;</r>", L"r(=[a < b &lt; >\"])", L""},
        {"text split by a comment", L"<r>it's<!-- note -->fine</r>", L"r(=[it''sfine])", L""},
        {"text split by a processing instruction", L"<r>a'<?pi x?>'b</r>", L"r(=[a''''b])", L""},
        {"encoded line ends vanish, a lone &#xA; stays", L"<r>a&#xD;&#xA;b&#xD;c&#xA;d</r>", L"r(=[abc&#xA;d])", L""},
        {"text on the next line keeps its indent and the line end before the close", L"<r>\r\n   text\r\n</r>",
         L"r(=[   text\r\n])", L""},
        {"tabs and line ends are skipped, a space is text", L"<r>\t\n\r<s>\tx</s></r>", L"r(s(=[x]))", L""},
        {"only spaces give no value", L"<r>   </r>", L"r()", L""},
        {"text after a child is the value, text before it is lost", L"<r>before<c/>after</r>", L"r(=[after] c())", L""},
        {"attributes on separate lines begin with the line end", L"<r a=\"1\"\r\n b=\"2\"/>", L"r(@a[1] @\r\nb[2])",
         L""},
        {"a value in apostrophes is not stored", L"<r b=\"2\" a='1'/>", L"r(@b[2])", L""},
        {"a value in apostrophes runs on to the next double quote", L"<r a='1' b=\"2\"/>", L"r(@a['1' b=2])", L""},
        {"spaces between = and the quote start the value", L"<r a= \"1\" b =\"2\"/>", L"r(@a[ 1] @b[2])", L""},
        {"attribute values are decoded, apostrophes stay single", L"<r a=\"&lt;&amp;lt;&quot;'\"/>", L"r(@a[<&lt;\"'])",
         L""},
        {"a > inside a quoted value ends the tag", L"<r a=\"x>y</r>", L"r(=[y])", L""},
        {"a name without = and a quoted value is not stored", L"<r b=\"2\" flag/>", L"r(@b[2])", L""},
        {"blanks between names vanish", L"<r flag b=\"2\"/>", L"r(@flagb[2])", L""},
        {"a closing tag differing only in case", L"<a></A>", L"a()",
         L"The closing tag did not match the opening tag for a at position 3 (line 1)\nBefore: <a><\nAfter: </A>"},
        {"a closing tag with a trailing space", L"<a></a >", L"a()",
         L"The closing tag did not match the opening tag for a at position 3 (line 1)\nBefore: <a><\nAfter: </a >"},
        {"spaces after the last closing tag", L"<a></a>  ", L"a()",
         L"The value for tag ROOT was not terminated (i.e. no trailing <) at position 7 (line 1)\nBefore: <a></a> "
         L"\nAfter:   "},
        {"line ends after the last closing tag", L"<a></a>\r\n\r\n", L"a()", L""},
        {"a document type declaration keeps the document element", L"<!DOCTYPE deploy SYSTEM \"x.dtd\"><deploy/>",
         L"!DOCTYPE(deploy())", L""},
        {"the XML declaration is skipped", L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a>1</a>", L"a(=[1])", L""},
        {"a byte-order mark is text before the first element", L"\uFEFF<a>1</a>", L"a(=[1])", L""},
        {"text without its element's end", L"<a><b>x", L"a(b())",
         L"The value for tag b was not terminated (i.e. no trailing <) at position 6 (line 1)\nBefore: <a><b>x\nAfter: "
         L"x"},
        {"elements left open at the end: the outermost is named", L"<a>\r\n <b>\r\n  <c/>\r\n", L"a(b(c()))",
         L"The element <a> opened at line 1 is never closed: the document ends with 2 elements left open"},
        {"one element left open below a closed one", L"<a><b></b>\n<c>\n", L"a(b() c())",
         L"The element <a> opened at line 1 is never closed: the document ends with 2 elements left open"},
        {"a second element left open after a closed one", L"<a></a>\n<b>", L"a() b()",
         L"The element <b> opened at line 2 is never closed: the document ends with 1 element left open"},
        {"a declaration left open with its document element closed", L"<!DOCTYPE a>\n<a>x</a>", L"!DOCTYPE(a(=[x]))",
         L""},
        {"a declaration left open with its document element open", L"<!DOCTYPE a>\n<a>x", L"!DOCTYPE(a())",
         L"The value for tag a was not terminated (i.e. no trailing <) at position 16 (line 2)\nBefore: <!DOCTYPE "
         L"a>\n<a>x\nAfter: x"},
        {"an error's line counts the line ends before it", L"<a>\r\n\r\n<b></a>", L"a(b())",
         L"The closing tag did not match the opening tag for b at position 10 (line 3)\nBefore: <a>\r\n\r\n<b><\n"
         L"After: </a>"},
        {"no > after a <", L"<a><b", L"a()",
         L"An opening < was found without a correspond close > at position 3 (line 1)\nBefore: <a><\nAfter: <b"},
        {"a <! closed too soon", L"<a><!></a>", L"a()",
         L"An opening comment <!-- was found without a correspond close --> at position 3 (line 1)\nBefore: <a><\n"
         L"After: <!></a>"},
        {"a comment without its end", L"<a><!-- x ></a>", L"a()",
         L"An opening comment <!-- was found without a correspond close --> at position 3 (line 1)\nBefore: <a><\n"
         L"After: <!-- x ></a>"},
        {"a processing instruction without its end", L"<?xml version=\"1.0\"><a/>", L"",
         L"An opening XML declaration <? was found without a correspond close ?> at position 0 (line 1)\nBefore: <\n"
         L"After: <?xml version=\"1.0\"><a/>"},
        {"positions count UTF-16 units", L"<a>\U0001F600</b>", L"a()",
         L"The closing tag did not match the opening tag for a at position 5 (line 1)\nBefore: <a>\U0001F600<\n"
         L"After: </b>"},
    };
    for (const ParseCase& c : cases) {
        TextDocument document(c.text);
        const bool parsed = document.Parse();
        EXPECT_EQ(parsed, c.error.empty()) << c.what;
        EXPECT_EQ(document.IsParsed(), parsed) << c.what;
        EXPECT_EQ(RenderChildren(document.Root()), c.tree) << c.what;
        EXPECT_EQ(document.ErrorText(), c.error) << c.what;
    }
}

TEST(XmlReader, ExcerptsAroundTheFailure)
{
    // At position 10 of a longer text: "Before" from 0 through 10, "After"
    // the 80 characters from 10.
    const std::wstring tail(100, L'y');
    TextDocument early(L"<abcdefgh></x>" + tail);
    ASSERT_FALSE(early.Parse());
    EXPECT_EQ(early.ErrorText(),
              L"The closing tag did not match the opening tag for abcdefgh at position 10 (line 1)\n"
              L"Before: <abcdefgh><\nAfter: " +
                  (L"</x>" + tail).substr(0, 80));

    // Far into the text: the 80 characters before and the one at the position.
    const std::wstring filler(200, L'f');
    TextDocument late(L"<a>" + filler + L"</b>");
    ASSERT_FALSE(late.Parse());
    EXPECT_EQ(late.ErrorText(),
              L"The closing tag did not match the opening tag for a at position 203 (line 1)\nBefore: " +
                  filler.substr(0, 80) + L"<\nAfter: </b>");

    // No cut splits a character beyond U+FFFF: 80 units before the position
    // would begin in the middle of one, so the excerpt starts after it.
    std::wstring faces;
    for (int i = 0; i < 41; ++i)
        faces += L"\U0001F600";
    TextDocument wide(L"<a>" + faces + L"z</b>" + faces);
    ASSERT_FALSE(wide.Parse());
    const std::wstring message = wide.ErrorText();
    EXPECT_NE(message.find(L"at position 86 (line 1)\n"), std::wstring::npos) << Utf16ToUtf8(message);
    EXPECT_NE(message.find(L"\nBefore: " + faces.substr(2) + L"z<\n"), std::wstring::npos) << Utf16ToUtf8(message);
    // After: 4 units and 38 of the 2-unit characters make 80.
    EXPECT_TRUE(message.ends_with(L"\nAfter: </b>" + faces.substr(0, 38))) << Utf16ToUtf8(message);
}

TEST(XmlReader, NavigationAndPositions)
{
    TextDocument document(L"<r a=\"1\" b=\"2\" a=\"3\"><x/><y/><x>2</x><z/></r>");
    ASSERT_TRUE(document.Parse());
    CXMLTag* r = document.Root().GetFirstChild();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetParent(), &document.Root());
    EXPECT_EQ(document.Root().GetParent(), &document.Root()) << "the root becomes its own parent";

    // The first of a name, exactly; the position stays on what was found.
    EXPECT_EQ(r->FindAttribute(L"a")->GetValue(), L"1");
    EXPECT_EQ(r->GetNextAttribute()->GetName(), L"b");
    EXPECT_EQ(r->FindAttribute(L"A"), nullptr);
    EXPECT_EQ(r->GetNextAttribute(), nullptr) << "left at the end";

    CXMLTag* x = r->FindChild(L"x");
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(x->HasValue());
    EXPECT_EQ(r->GetNextChild()->GetName(), L"y");
    // An inner search saves the position around it.
    r->PushChildPosition();
    EXPECT_EQ(r->FindChild(L"z")->GetName(), L"z");
    r->PopChildPosition();
    EXPECT_EQ(r->GetNextChild()->GetValue(), L"2");
    r->PopChildPosition();  // an empty stack: nothing happens
    EXPECT_EQ(r->GetNextChild()->GetName(), L"z");
    EXPECT_EQ(r->GetNextChild(), nullptr);
    EXPECT_EQ(r->GetNextChild(), nullptr);

    CXMLTag* y = r->FindChild(L"y");
    EXPECT_FALSE(y->HasChildren());
    EXPECT_FALSE(y->HasAttributes());
    EXPECT_EQ(y->GetFirstChild(), nullptr);
    EXPECT_EQ(y->FindChild(L"q"), nullptr);
    CXMLTag* added = y->AddChild(L"short_name", L"value");
    EXPECT_TRUE(y->HasChildren());
    EXPECT_EQ(added->GetParent(), y);
    EXPECT_EQ(y->AddAttribute(L"k")->HasValue(), false);
    EXPECT_EQ(Render(*y), L"y(@k[] short_name(=[value]))");
}

TEST(XmlReader, CollectsEachTagNameOnce)
{
    TextDocument document(L"<r><a/><b><a/><c><b/></c></b></r><second><d/></second>");
    ASSERT_TRUE(document.Parse());
    std::vector<CString> names;
    document.CollectTagNames(names);
    EXPECT_EQ(names, (std::vector<CString>{L"r", L"a", L"b", L"c"}));
}

TEST(XmlReader, DeepTreesParseAndGo)
{
    // Neither reading nor destroying a tree recurses per level.
    std::wstring text;
    for (int i = 0; i < 200'000; ++i)
        text += L"<n>";
    for (int i = 0; i < 200'000; ++i)
        text += L"</n>";
    TextDocument document(text);
    ASSERT_TRUE(document.Parse());
    const CXMLTag* tag = &document.Root();
    int depth = 0;
    while (tag->ChildCount() > 0) {
        tag = tag->ChildAt(0);
        ++depth;
    }
    EXPECT_EQ(depth, 200'000);
}

class XmlReaderFiles : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = std::filesystem::path(KelTest::ScratchFolder()) / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
    static CString Wide(const std::filesystem::path& path) { return Utf8ToUtf16(path.string()); }
};

TEST_F(XmlReaderFiles, OpensEitherEncoding)
{
    const std::u16string text =
        u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<deploy>\r\n <n>it's \u00E4</n>\r\n</deploy>\r\n";
    std::string utf16;
    for (char16_t unit : text) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    CXMLFile unicode;
    unicode.SetFileName(Wide(File("unicode.xml", utf16)));
    unicode.SetRootName(L"app");
    ASSERT_TRUE(unicode.OpenFile());
    EXPECT_EQ(unicode.UnicodeFlag(), 1);
    EXPECT_EQ(unicode.DocumentText().substr(0, 2), L"\uFEFF<") << "the mark stays";
    ASSERT_TRUE(unicode.Parse()) << Utf16ToUtf8(unicode.ErrorText());
    EXPECT_EQ(Render(unicode.Root()), L"app(deploy(n(=[it''s \u00E4])))");

    CXMLFile eight;
    eight.SetFileName(Wide(File("eight.xml", "<deploy>\r\n <n>it\x92s</n>\r\n</deploy>\r\n")));
    ASSERT_TRUE(eight.OpenFile());
    EXPECT_EQ(eight.UnicodeFlag(), 0);
    EXPECT_EQ(eight.DocumentText().find(L'\r'), std::wstring::npos) << "CR LF read as LF";
    ASSERT_TRUE(eight.Parse());
    EXPECT_EQ(RenderChildren(eight.Root()), L"deploy(n(=[it\u2019s]))");
}

// A file cut short, or wrong at some point: the line, counted in the file
// as read (an 8-bit file's CR LF read as LF).
TEST_F(XmlReaderFiles, RefusalsNameTheLine)
{
    const std::string head = "<?xml version=\"1.0\"?>\r\n<deploy>\r\n <objects>\r\n  <n>1</n>\r\n";
    CXMLFile cut;
    cut.SetFileName(Wide(File("cut.xml", head)));
    ASSERT_TRUE(cut.OpenFile());
    EXPECT_FALSE(cut.Parse());
    EXPECT_FALSE(cut.IsParsed());
    EXPECT_EQ(cut.ErrorText(),
              L"The element <deploy> opened at line 2 is never closed: the document ends with 2 elements left open");

    CXMLFile mismatched;
    mismatched.SetFileName(Wide(File("mismatched.xml", head + " </deploy>\r\n")));
    ASSERT_TRUE(mismatched.OpenFile());
    EXPECT_FALSE(mismatched.Parse());
    EXPECT_TRUE(mismatched.ErrorText().starts_with(
        L"The closing tag did not match the opening tag for objects at position 54 (line 5)\nBefore: "))
        << Utf16ToUtf8(mismatched.ErrorText());
}

TEST_F(XmlReaderFiles, EmptyAndMissingFiles)
{
    CXMLFile empty;
    empty.SetFileName(Wide(File("empty.xml", "")));
    EXPECT_TRUE(empty.OpenFile());
    EXPECT_FALSE(empty.Parse());
    EXPECT_EQ(empty.ErrorText(), L"");
    EXPECT_FALSE(empty.IsParsed());

    CXMLFile missing;
    const CString path = Wide(std::filesystem::path(KelTest::ScratchFolder()) / "absent.xml");
    missing.SetFileName(path);
    EXPECT_FALSE(missing.OpenFile());
    EXPECT_EQ(missing.ErrorText(), L"An attempt to open the file\n" + path + L"\nHas Failed!");
}

}  // namespace
}  // namespace Orvalin::Deployment
