// The document helpers: element names made from display names, child
// selection in the options namespace, indenting, and reading a file that
// must never reach beyond itself.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/TempDir.h"
#include "KelOptions/OptionsXml.h"

namespace Orvalin::KelOptions {
namespace {

using Testing::ErrorOf;
using Testing::TempDir;
using Testing::WriteBytes;

// Turns a failure into text, so that good and refused names fit into one table. An exception not
// derived from std::exception would pass through and fail the test.
std::string Name(const std::wstring& displayName)
{
    try {
        return Utf16ToUtf8(MakeXmlElementName(displayName));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(MakeXmlElementName, DisplayNamesToElementNames)
{
    // Each space becomes an underscore, a leading digit gets one put before it, and punctuation,
    // tabs and letters outside ASCII are dropped: the accented name loses two letters and becomes
    // Caf_Strae. A name with nothing left is refused, yet three spaces are valid as three
    // underscores. Names that differ in dropped characters alone share an element name.
    const std::vector<std::pair<std::wstring, std::string>> cases{
        {L"Repository Privacy Settings", "Repository_Privacy_Settings"},
        {L"Check-Out and Check-In", "CheckOut_and_CheckIn"},
        {L"Global Naming of Procedures/Scripts", "Global_Naming_of_ProceduresScripts"},
        {L"3 Dimensions", "_3_Dimensions"},
        {L"   ", "___"},
        {L"(None)", "None"},
        {L"Caf\u00e9 Stra\u00dfe", "Caf_Strae"},
        {L"tab\there", "tabhere"},
        {L"O'Brien.v2 [x]", "OBrienv2_x"},
        {L"_9", "_9"},
        {L"", "error: Invalid XML element name"},
        {L"-", "error: Invalid XML element name"},
        {L"\u00e4\u00f6", "error: Invalid XML element name"},
        {L"\t", "error: Invalid XML element name"},
    };
    for (const auto& [display, expected] : cases)
        EXPECT_EQ(Name(display), expected) << Utf16ToUtf8(display);
}

// A document read from text written to a file of the test's own folder.
struct ReadDocument {
    // A file that cannot be parsed does not fail here; it leaves loaded false for the test to
    // judge.
    explicit ReadDocument(const std::string& text)
    {
        WriteBytes(folder / "document.xml", text);
        loaded = document.Load((folder / "document.xml").string());
    }
    // Declared first, so the folder exists before the document is read and is removed after the
    // document is gone.
    TempDir folder;
    OptionsXmlDocument document;
    bool loaded = false;
};

TEST(OptionsFileVersion, ParsedFromItsText)
{
    // A version built without arguments must print as the constant text, so that the two cannot
    // drift apart.
    EXPECT_EQ(OptionsFileVersion().ToString(), L"1.0.0.0");
    EXPECT_EQ(OptionsFileVersionText, L"1.0.0.0");
}

TEST(SelectChildElement, FirstChildOfTheNameInTheOptionsNamespace)
{
    // The first child has the right local name but the wrong namespace, so a lookup by name alone
    // would return it. Two children then match fully, and the earlier one must win.
    ReadDocument read(std::string("<Root xmlns=\"") + OptionsNamespaceUri + "\" xmlns:o=\"urn:other\">" +
                      "<o:Check_out>other namespace</o:Check_out><Other/>" +
                      "<Check_out Name=\"first\">one</Check_out><Check_out>two</Check_out></Root>");
    ASSERT_TRUE(read.loaded);
    const XmlElement root = read.document.Root();
    // The lookup takes the display name and converts it, so "Check out" finds Check_out.
    const XmlElement found = SelectChildElement(root, L"Check out");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(OptionsXmlDocument::NodeText(found), L"one");
    EXPECT_EQ(SelectChildElement(root, L"Missing"), nullptr);
    // A null parent gives null, which lets calls be nested without a check between them.
    EXPECT_EQ(SelectChildElement(nullptr, L"Check out"), nullptr);
    // Only children: a grandchild of the name is not selected.
    EXPECT_EQ(SelectChildElement(root, L"Name"), nullptr);
    // A name that leaves no characters is an error of the caller and throws, unlike a valid name
    // that is simply not there.
    EXPECT_EQ(ErrorOf([&] { SelectChildElement(root, L"--"); }), "Invalid XML element name");
}

TEST(PrettyPrintXml, OneElementPerLineKeepingEveryText)
{
    const auto document = CreateXmlDocument();
    const XmlElement root = document->CreateRoot("KelOptions");
    const XmlElement tools = document->AppendElement(root, "Tools");
    // The outer spaces belong to the value; indenting that added or trimmed white space inside a
    // text element would change it.
    document->AppendTextElement(tools, "CurrentValue", L"  spaced value  ");
    document->AppendTextElement(tools, "DefaultValue", L"a < b & \"c\"");
    const std::string text = PrettyPrintXml(*document);
    EXPECT_NE(text.find("standalone=\"yes\""), std::string::npos) << text;
    EXPECT_NE(text.find("\n<KelOptions xmlns=\"" + std::string(OptionsNamespaceUri) + "\">\n"), std::string::npos)
        << text;
    // One level of nesting is two spaces, and an element that holds elements has its tags on lines
    // of their own.
    EXPECT_NE(text.find("\n  <Tools>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<CurrentValue>  spaced value  </CurrentValue>\n"), std::string::npos) << text;
    // Inside text the less-than sign and the ampersand must be escaped, while quotation marks may
    // stay as they are.
    EXPECT_NE(text.find("<DefaultValue>a &lt; b &amp; \"c\"</DefaultValue>\n"), std::string::npos) << text;
}

// Every resource the parser asks for besides the document itself.
std::vector<std::string> g_fetched;
// The path of the file being loaded, so that a request for the document itself is not counted as a
// fetch.
std::string g_document;
// The loader that was in place before the test. libxml2 calls a plain function without user data,
// so all this state has to be global.
xmlExternalEntityLoader g_defaultLoader = nullptr;

xmlParserInputPtr RecordingLoader(const char* url, const char* id, xmlParserCtxtPtr context)
{
    // Either pointer may be null, and a std::string must not be built from a null pointer.
    const std::string what = url ? url : (id ? id : "");
    if (what != g_document)
        g_fetched.push_back(what);
    // Recorded first and then passed on, so an attempt counts even when the resource cannot be
    // opened.
    return g_defaultLoader(url, id, context);
}

// A file with a document type is refused, and nothing it names is fetched:
// neither an external entity, nor an external subset, nor a parameter entity.
TEST(OptionsXmlDocumentLoad, RefusesDocumentTypesWithoutReadingAnythingTheyName)
{
    TempDir folder;
    const std::string secret = (folder / "secret.txt").string();
    WriteBytes(folder / "secret.txt", "the secret");
    // The subset declares the entity, so the external subset and parameter entity cases would
    // reach the secret in two steps: the subset first, then the file it names.
    WriteBytes(folder / "subset.dtd", "<!ENTITY secret SYSTEM \"" + secret + "\">");
    const std::string root = std::string("<KelOptions xmlns=\"") + OptionsNamespaceUri + "\">";
    // The internal case names no resource (&b; would grow to 10 times 10 letters) and the network
    // case uses no entity at all, so the document type alone must be enough for a refusal.
    const std::vector<std::pair<std::string, std::string>> files{
        {"external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE KelOptions [\n<!ENTITY secret SYSTEM \"" + secret +
                                "\">\n]>\n" + root + "<Tools>&secret;</Tools></KelOptions>"},
        {"external subset", "<!DOCTYPE KelOptions SYSTEM \"" + (folder / "subset.dtd").string() + "\">\n" + root +
                                "<Tools>&secret;</Tools></KelOptions>"},
        {"parameter entity", "<!DOCTYPE KelOptions [\n<!ENTITY % p SYSTEM \"" + (folder / "subset.dtd").string() +
                                 "\">\n%p;\n]>\n" + root + "<Tools>&secret;</Tools></KelOptions>"},
        {"internal entities",
         "<!DOCTYPE KelOptions [\n<!ENTITY a \"aaaaaaaaaa\">\n"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n" +
             root + "<Tools>&b;</Tools></KelOptions>"},
        {"network subset",
         "<!DOCTYPE KelOptions SYSTEM \"http://127.0.0.1:9/x.dtd\">\n" + root + "<Tools/></KelOptions>"},
    };
    // Must be saved before the replacement is installed, because the recording loader calls
    // through this pointer.
    g_defaultLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(&RecordingLoader);
    for (const auto& [label, text] : files) {
        WriteBytes(folder / "options.xml", text);
        g_document = (folder / "options.xml").string();
        g_fetched.clear();
        OptionsXmlDocument document;
        EXPECT_FALSE(document.Load(g_document)) << label;
        EXPECT_TRUE(g_fetched.empty()) << label << ": " << (g_fetched.empty() ? "" : g_fetched.front());
        // A refused file leaves no root behind, so a caller cannot go on with a half-read tree.
        EXPECT_EQ(document.Root(), nullptr) << label;
    }
    // The loader is set for the whole process and would otherwise stay for later tests. The loop
    // uses EXPECT rather than ASSERT, so a failed check does not return before this line.
    xmlSetExternalEntityLoader(g_defaultLoader);
}

TEST(OptionsXmlDocumentLoad, LoadsPlainFilesAndRefusesWhatIsNoDocument)
{
    // The predefined entity &amp; and the character reference &#228; (hexadecimal E4) need no
    // document type and must keep working although document types are refused.
    const std::string plain =
        std::string("<KelOptions xmlns=\"") + OptionsNamespaceUri + "\"><Tools>a &amp; b &#228;</Tools></KelOptions>";
    ReadDocument good(plain);
    ASSERT_TRUE(good.loaded);
    EXPECT_EQ(OptionsXmlDocument::NodeText(SelectChildElement(good.document.Root(), L"Tools")), L"a & b \u00e4");

    // Empty text, a root that is never closed, text without markup, and two roots where XML allows
    // one.
    for (const std::string bad : {"", "<KelOptions>", "not xml at all", "<a/><b/>"}) {
        ReadDocument read(bad);
        EXPECT_FALSE(read.loaded) << bad;
    }
    OptionsXmlDocument missing;
    EXPECT_FALSE(missing.Load("/nonexistent/folder/options.xml"));
}

// A selection the library cannot evaluate is reported with the library's
// own description, in the text the options file reports.
TEST(OptionsXmlDocument, LibraryFailuresCarryTheLibrarysMessage)
{
    const auto document = CreateXmlDocument();
    document->CreateRoot("KelOptions");
    // The bracket is never closed, so the path cannot be evaluated. The exception is caught by its
    // type here, because it is then wrapped in the error of the options file.
    try {
        document->SelectSingleNode(nullptr, "/abc:KelOptions[");
        FAIL() << "no failure";
    } catch (const XmlDomError& error) {
        const std::string text = XmlParserError(error).what();
        EXPECT_EQ(text.rfind("Caught an XML parser error \"The path /abc:KelOptions[ cannot be evaluated: ", 0), 0u)
            << text;
        // Longer than the prefix plus the closing quotation mark means that the library's own
        // message between them is not empty. Its wording is not compared, as it belongs to the
        // library.
        EXPECT_GT(text.size(), std::string("Caught an XML parser error \"The path /abc:KelOptions[ cannot be "
                                           "evaluated: \"")
                                   .size())
            << text;
        EXPECT_EQ(text.back(), '"');
    }
}

}  // namespace
}  // namespace Orvalin::KelOptions
