// The data type mapping set file: what the writer puts in it, what the
// reader makes of files written by hand, and sets that go out and come back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "CommonLib/tests/PipeRescue.h"
#include "CommonLib/tests/TempDir.h"
#include "DataTypeMappingLib/DtmSetXmlFile.h"
#include "DataTypeMappingLib/ProductXml.h"
#include "DataTypeMappingLib/StandardDtmSets.h"

namespace Orvalin::DataTypeMapping {
namespace {

using Testing::ErrorOf;
using Testing::NotCancelled;

using Testing::ReadBytes;
using Testing::TempDir;
using Testing::WriteBytes;

// The start of a set file up to the open root element, named "Set A". A test appends the children
// and the closing tag. The namespace is part of it because the reader refuses a root outside it.
const std::string Head = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                         "<data_type_mapping_set xmlns=\"" + ProductXmlNamespaceUri + "\" name=\"Set A\">\n";

// A reader on a file of the given text.
class FileOf {
public:
    // The path is built from m_folder, which works only because m_folder is declared before
    // m_path: members are initialised in the order of their declaration, not of this list.
    explicit FileOf(const std::string& text) : m_path(m_folder / "set.xml")
    {
        WriteBytes(m_path, text);
        // A load that fails throws out of the constructor, so this class serves only files that
        // load; tests of refused files use a reader of their own.
        reader.Load(Testing::Wide(m_path), NotCancelled);
    }
    DtmSetXmlFileReader reader;
    const std::filesystem::path& Path() const { return m_path; }

private:
    // Holds the folder for as long as the object lives, so Path() names a file that is still there
    // when a test builds an expected message from it.
    TempDir m_folder;
    std::filesystem::path m_path;
};

// Fields not set here keep the defaults of DtmFileEntry, among them the active flag, which the
// writer test expects to come out as "true".
DtmFileEntry FileEntry(const std::wstring& type, const std::wstring& length, const std::wstring& precision,
                       const std::wstring& scale)
{
    DtmFileEntry entry;
    entry.matchDataType = type;
    entry.outputDataType = type + L"(%length)";
    entry.matchLength = length;
    entry.matchPrecision = precision;
    entry.matchScale = scale;
    return entry;
}

// The saved document, parsed again, to look at its elements.
struct SavedDocument {
    // The document is parsed from the text member, so text must stay declared before document.
    // When the text is not well-formed the document is null, which a test has to rule out before
    // it walks the tree.
    explicit SavedDocument(const std::filesystem::path& path)
        : text(ReadBytes(path)),
          document(xmlReadMemory(text.data(), static_cast<int>(text.size()), "saved", nullptr, 0))
    {}
    // Frees the whole tree, so nodes taken from Root() must not be used after this object is gone.
    // libxml2 accepts a null document here.
    ~SavedDocument() { xmlFreeDoc(document); }
    xmlNode* Root() const { return xmlDocGetRootElement(document); }
    static std::vector<std::string> ChildNames(xmlNode* node)
    {
        // Only elements are listed, because the indentation of a saved file adds text nodes
        // between them. The node itself must not be null.
        std::vector<std::string> names;
        for (xmlNode* child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                names.push_back(reinterpret_cast<const char*>(child->name));
        return names;
    }
    static std::string Attribute(xmlNode* node, const char* name, const char* ns = nullptr)
    {
        // With a null namespace, libxml2 finds only an attribute that is in none, so
        // schemaLocation has to be asked for with its namespace. The value returned is a copy the
        // caller must free.
        xmlChar* value =
            xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns));
        // "<absent>" keeps a missing attribute apart from an empty one; the text is copied out
        // before the value is freed.
        std::string text = value ? reinterpret_cast<const char*>(value) : "<absent>";
        xmlFree(value);
        return text;
    }
    std::string text;
    xmlDoc* document;
};

TEST(DtmSetXmlFile, WriterLaysOutTheDocument)
{
    TempDir folder;
    const auto path = folder / "out.xml";
    DtmSetXmlFileWriter writer;
    writer.SetName(L"Set & <Co>");
    writer.SetName(L"Set 'B'");  // a second name replaces the first
    writer.SetDescription(L"");
    writer.SetNullPolicy(L"CopyNulls");
    DtmFileEntry bare = FileEntry(L"", L"", L"", L"");
    // The helper always appends "(%length)", so the output type has to be cleared to get an entry
    // with no text at all.
    bare.outputDataType.clear();
    // Sets one pattern of the three, to show that match_parameters holds only the patterns that
    // have a text.
    DtmFileEntry scaleOnly = FileEntry(L"decimal", L"", L"", L"2");
    scaleOnly.transformCode = L"CAST(x AS INT)";
    scaleOnly.transformType = L"D";
    scaleOnly.charsetValue = L"LATIN";
    DtmFileEntry inactive = FileEntry(L"char", L"1-10", L"", L"");
    inactive.active = false;
    writer.AddEntries({bare, scaleOnly, inactive});
    writer.Save(Testing::Wide(path), NotCancelled);

    SavedDocument saved(path);
    // Stops the test on a file that does not parse, before its root is looked at; the saved text
    // goes into the message.
    ASSERT_NE(saved.document, nullptr) << saved.text;
    // With a start of 0, rfind can match only at the very beginning, so this checks that the text
    // starts with the declaration.
    EXPECT_EQ(saved.text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n", 0), 0u);
    // Indented: one element a line.
    EXPECT_NE(saved.text.find("\n  <mapping_set_null_policy>CopyNulls</mapping_set_null_policy>\n"), std::string::npos)
        << saved.text;
    xmlNode* root = saved.Root();
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "data_type_mapping_set");
    ASSERT_NE(root->ns, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), ProductXmlNamespaceUri);
    // A null prefix means that the namespace is the default one, so the elements are written
    // without a prefix.
    EXPECT_EQ(root->ns->prefix, nullptr);
    EXPECT_EQ(SavedDocument::Attribute(root, "name"), "Set 'B'");
    // The blanks in the schema's file name are written as %20, because a schema location is a list
    // separated by blanks and would otherwise fall into too many parts.
    EXPECT_EQ(SavedDocument::Attribute(root, "schemaLocation", XmlSchemaInstanceNamespaceUri),
              std::string(ProductXmlNamespaceUri) + " ./Data%20Type%20Mapping.xsd");
    // The order is checked as well as the names. The description element is there although the
    // description is empty.
    EXPECT_EQ(SavedDocument::ChildNames(root),
              (std::vector<std::string>{"mapping_set_description", "mapping_set_null_policy", "data_type_mapping",
                                        "data_type_mapping", "data_type_mapping"}));

    // Gathered in document order, so index 0 is the bare entry, 1 the one with only a scale and 2
    // the inactive one.
    std::vector<xmlNode*> entries;
    for (xmlNode* child = root->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE &&
            std::string(reinterpret_cast<const char*>(child->name)) == "data_type_mapping")
            entries.push_back(child);
    // Empty data types are written all the same; no patterns, no parameters.
    EXPECT_EQ(SavedDocument::Attribute(entries[0], "match_data_type"), "");
    EXPECT_EQ(SavedDocument::Attribute(entries[0], "output_data_type"), "");
    EXPECT_EQ(SavedDocument::Attribute(entries[0], "active_flag"), "true");
    EXPECT_TRUE(SavedDocument::ChildNames(entries[0]).empty());
    // The transform type "D" has no element here; the reader derives it again from the presence of
    // the code.
    EXPECT_EQ(SavedDocument::ChildNames(entries[1]),
              (std::vector<std::string>{"match_parameters", "transform_code", "charset_value"}));
    // Looks for the first child that is an element, since the first child of an indented element
    // is the text of its indentation.
    EXPECT_EQ(SavedDocument::ChildNames(xmlFirstElementChild(entries[1])), std::vector<std::string>{"match_scale"});
    // An inactive entry says so, so that it reads back inactive.
    EXPECT_EQ(SavedDocument::Attribute(entries[2], "active_flag"), "false");
    EXPECT_EQ(SavedDocument::ChildNames(xmlFirstElementChild(entries[2])), std::vector<std::string>{"match_length"});
}

TEST(DtmSetXmlFile, EmptySetReadsBack)
{
    TempDir folder;
    const auto path = Testing::Wide(folder / "empty.xml");
    DtmSetXmlFileWriter writer;
    writer.SetName(L"Nothing");
    writer.SetDescription(L"");
    writer.SetNullPolicy(L"AllowNulls");
    // No entries is a valid set. The null policy element is still needed for the file to read
    // back, which is why the policy is set above.
    writer.AddEntries({});
    writer.Save(path, NotCancelled);
    DtmSetXmlFileReader reader;
    reader.Load(path, NotCancelled);
    EXPECT_EQ(reader.GetName(), L"Nothing");
    EXPECT_TRUE(reader.GetEntries().empty());
    const auto description = reader.GetDescriptionAndNullPolicy();
    EXPECT_TRUE(description.description.empty());
    EXPECT_EQ(description.nullPolicy, DtmNullPolicy::AllowNulls);
}

TEST(DtmSetXmlFile, ActiveFlagAndTransformCodeOfAnEntry)
{
    struct Case {
        const char* attribute;  // nullptr: no active_flag
        bool active;
    };
    // A missing flag means active. When the flag is there, only "1" or "true" in any letter case
    // is active; an empty value, "yes" and " true" with its blank all read as inactive.
    const Case cases[] = {{nullptr, true},  {"true", true}, {"TRUE", true}, {"tRuE", true}, {"1", true},
                          {"false", false}, {"0", false},   {"", false},    {"yes", false}, {" true", false}};
    // One file holds an entry for each case in table order, so that entries[i] answers to
    // cases[i]; two more entries for the transform code follow.
    std::string body = Head + "<mapping_set_null_policy>AllowNulls</mapping_set_null_policy>\n";
    for (const auto& c : cases) {
        body += "<data_type_mapping match_data_type=\"t\" output_data_type=\"o\"";
        if (c.attribute)
            body += std::string(" active_flag=\"") + c.attribute + "\"";
        body += "/>\n";
    }
    body +=
        "<data_type_mapping match_data_type=\"code\" output_data_type=\"o\"><transform_code>TRIM(x)"
        "</transform_code></data_type_mapping>\n"
        "<data_type_mapping match_data_type=\"empty code\" output_data_type=\"o\"><transform_code/>"
        "</data_type_mapping>\n</data_type_mapping_set>\n";
    FileOf file(body);
    const auto entries = file.reader.GetEntries();
    // The indexes below rely on this count: 10 cases and 2 more entries make 12.
    ASSERT_EQ(entries.size(), std::size(cases) + 2);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(entries[i].active, cases[i].active) << (cases[i].attribute ? cases[i].attribute : "(absent)");
    // The file gives only the code. The reader repeats it as the model and sets the type to "D";
    // with an empty code element all three stay empty.
    const auto& code = entries[std::size(cases)];
    EXPECT_EQ(code.transformCode, L"TRIM(x)");
    EXPECT_EQ(code.transformType, L"D");
    EXPECT_EQ(code.transformModel, L"TRIM(x)");
    const auto& empty = entries.back();
    EXPECT_EQ(empty.transformCode, L"");
    EXPECT_EQ(empty.transformType, L"");
    EXPECT_EQ(empty.transformModel, L"");
}

TEST(DtmSetXmlFile, DescriptionAndNullPolicy)
{
    struct Case {
        const char* description;  // nullptr: no description element
        const char* policy;
        const wchar_t* readDescription;
        DtmNullPolicy readPolicy;
    };
    // A bare line feed is read as "\r\n", and one with a carriage return before it is not doubled.
    // The return is written as &#13; because an XML parser turns a literal "\r\n" into "\n". A
    // policy other than AllowNulls adds the marker "\n\rNullPolicy=...;", even to a missing
    // description. The policy text is compared exactly, so "nonulls" and " NoNulls " read as
    // AllowNulls and add nothing.
    const Case cases[] = {
        {"one\ntwo", "AllowNulls", L"one\r\ntwo", DtmNullPolicy::AllowNulls},
        {"one&#13;\ntwo", "AllowNulls", L"one\r\ntwo", DtmNullPolicy::AllowNulls},
        {"d", "NoNulls", L"d\n\rNullPolicy=NoNulls;", DtmNullPolicy::NoNulls},
        {"d", "CopyNulls", L"d\n\rNullPolicy=CopyNulls;", DtmNullPolicy::CopyNulls},
        {nullptr, "CopyNulls", L"\n\rNullPolicy=CopyNulls;", DtmNullPolicy::CopyNulls},
        {"d", "nonulls", L"d", DtmNullPolicy::AllowNulls},
        {"d", " NoNulls ", L"d", DtmNullPolicy::AllowNulls},
        {"d", "", L"d", DtmNullPolicy::AllowNulls},
        // Named already as the file says: no second marker.
        {"d&#10;&#13;NullPolicy=NoNulls;", "NoNulls", L"d\r\n\rNullPolicy=NoNulls;", DtmNullPolicy::NoNulls},
        // A text the repository would not read as the file's policy gets
        // the marker it reads.
        {"d nullpolicy=NoNulls;", "NoNulls", L"d nullpolicy=NoNulls;\n\rNullPolicy=NoNulls;", DtmNullPolicy::NoNulls},
        {"NULLPOLICY=x", "CopyNulls", L"NULLPOLICY=x\n\rNullPolicy=CopyNulls;", DtmNullPolicy::CopyNulls},
        // The policy edited in an exported file: the old marker, with the
        // line breaks before it, gives way to the file's policy.
        {"d&#10;&#13;NullPolicy=CopyNulls;", "NoNulls", L"d\n\rNullPolicy=NoNulls;", DtmNullPolicy::NoNulls},
        {"d&#10;&#13;NullPolicy=NoNulls;", "AllowNulls", L"d", DtmNullPolicy::AllowNulls},
        {"a NullPolicy=NoNulls; b NullPolicy=CopyNulls;", "NoNulls", L"a  b \n\rNullPolicy=NoNulls;",
         DtmNullPolicy::NoNulls},
    };
    // In the last row both old markers are removed but the blanks around them stay, which leaves
    // two blanks between a and b and one before the new marker.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.description ? c.description : "(none)") + " / " + c.policy);
        // Description and policy are put in just as the table has them, so the &#10; and &#13; in
        // a row reach the parser as character references.
        std::string body = Head;
        if (c.description)
            body += std::string("<mapping_set_description>") + c.description + "</mapping_set_description>\n";
        body += std::string("<mapping_set_null_policy>") + c.policy + "</mapping_set_null_policy>\n";
        body += "</data_type_mapping_set>\n";
        FileOf file(body);
        const auto read = file.reader.GetDescriptionAndNullPolicy();
        EXPECT_EQ(read.description, c.readDescription);
        EXPECT_EQ(read.nullPolicy, c.readPolicy);
    }
}

TEST(DtmSetXmlFile, ReaderFailures)
{
    // Without a null policy the node is missing, whatever else is there.
    FileOf noPolicy(Head + "<mapping_set_description>d</mapping_set_description></data_type_mapping_set>");
    // Caught by type here, because the error code is checked as well as the text.
    try {
        noPolicy.reader.GetDescriptionAndNullPolicy();
        // Reached only when nothing was thrown; without it the test would pass in that case.
        ADD_FAILURE() << "no failure";
    } catch (const XmlDomError& e) {
        EXPECT_EQ(e.Code(), XmlErrorInvalidPointer);
        EXPECT_EQ(e.what(), "The file '" + noPolicy.Path().string() +
                                "' has no element '/data_type_mapping_set/mapping_set_null_policy'");
    }
    // The failed call leaves the document as it was, so the name can still be read.
    EXPECT_EQ(noPolicy.reader.GetName(), L"Set A");

    // A missing name and an empty one are refused alike, and by the getter: both files load
    // without failure.
    for (const char* root : {"<data_type_mapping_set xmlns=\"urn:orvalin:kel:files\">",
                             "<data_type_mapping_set xmlns=\"urn:orvalin:kel:files\" name=\"\">"}) {
        FileOf file(std::string(root) + "</data_type_mapping_set>");
        EXPECT_EQ(ErrorOf([&] { file.reader.GetName(); }),
                  "The data type mapping set has an absent or empty name (the file \"" + file.Path().string() + "\").");
    }

    TempDir folder;
    WriteBytes(folder / "broken.xml", Head + "<mapping_set_null_policy>");
    // The parser's own reports stay off the program's standard error.
    testing::internal::CaptureStderr();
    // One file breaks off inside an element and the other does not exist; both give the same
    // message, so a caller cannot tell them apart by it.
    for (const auto& path : {folder / "broken.xml", folder / "missing.xml"}) {
        DtmSetXmlFileReader reader;
        EXPECT_EQ(ErrorOf([&] { reader.Load(Testing::Wide(path), NotCancelled); }),
                  "Unable to load the XML file \"" + path.string() + "\"");
    }
    // Refused by name before anything waits on it or reads it without end.
    ASSERT_EQ(::mkfifo((folder / "pipe.xml").c_str(), 0600), 0);
    // A link is judged by what it points to, so a link to a device is refused like the device
    // itself. The message names the link, not its target.
    std::filesystem::create_symlink("/dev/null", folder / "null.xml");
    const Testing::PipeRescue rescue(folder / "pipe.xml");
    for (const auto& path : {folder.Path(), folder / "pipe.xml", folder / "null.xml"}) {
        DtmSetXmlFileReader reader;
        EXPECT_EQ(ErrorOf([&] { reader.Load(Testing::Wide(path), NotCancelled); }),
                  "The file system item " + path.string() + " is not a file");
    }
    // A cancel ends the parse of a large file.
    WriteBytes(folder / "large.xml", Head + std::string(1 << 20, ' '));
    // The text just written has no closing tag, so reading it to the end would fail with the load
    // message. Getting the cancel message instead shows that the flag was seen before that.
    const std::atomic<bool> cancelled{true};
    DtmSetXmlFileReader large;
    EXPECT_EQ(ErrorOf([&] { large.Load(Testing::Wide(folder / "large.xml"), cancelled); }),
              "Operation has been cancelled");
    // Ends the capture started before the first load, so it covers the broken, missing, refused
    // and cancelled files together.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Never loaded: there is no root to name the set.
    DtmSetXmlFileReader unloaded;
    // With no file read there is no name to put in a message, so the plain text of the error code
    // is all that comes.
    EXPECT_EQ(ErrorOf([&] { unloaded.GetName(); }), "Invalid pointer");
}

// Elements in another namespace, or elsewhere in the tree, are not the set's.
TEST(DtmSetXmlFile, ReaderTakesOnlyWhatTheFormatPlaces)
{
    FileOf file(Head +
                "<data_type_mapping match_data_type=\"first\" output_data_type=\"o\" extra=\"x\">"
                "<charset_value>cs</charset_value><unknown>u</unknown>"
                "<match_parameters><match_scale> 2 </match_scale><match_length>1-5</match_length></match_parameters>"
                "<default_value>0</default_value><format_value>f</format_value></data_type_mapping>\n"
                "<mapping_set_description>first</mapping_set_description>\n"
                "<mapping_set_description>second</mapping_set_description>\n"
                "<mapping_set_null_policy>NoNulls</mapping_set_null_policy>\n"
                "<group><data_type_mapping match_data_type=\"nested\"/></group>\n"
                "<data_type_mapping xmlns=\"urn:other\" match_data_type=\"foreign\"/>\n"
                "<data_type_mapping match_data_type=\"second\"><match_parameters xmlns=\"urn:other\">"
                "<match_length>9</match_length></match_parameters></data_type_mapping>\n"
                "</data_type_mapping_set>\n");
    // The children of the first entry stand in another order than the writer's, with an unknown
    // element among them; they are found by name, so neither matters.
    const auto entries = file.reader.GetEntries();
    // Four elements are called data_type_mapping and two count: the one inside group is no child
    // of the root, and the one in "urn:other" has a foreign namespace.
    ASSERT_EQ(entries.size(), 2u);
    // The pattern " 2 " is expected with its blanks, because the reader hands over the texts as
    // they stand and parses no pattern.
    const DtmFileEntry first{true, L"first", L"o", L"1-5", L"", L" 2 ", L"", L"", L"", L"f", L"0", L"cs"};
    EXPECT_EQ(entries[0], first);
    EXPECT_EQ(entries[1].matchDataType, L"second");
    // A missing output type reads as an empty text and is no failure.
    EXPECT_EQ(entries[1].outputDataType, L"");
    // The length 9 is passed over because match_parameters is in "urn:other" and its child
    // inherits that namespace.
    EXPECT_EQ(entries[1].matchLength, L"");
    // Of two descriptions the first is taken, and the marker for NoNulls is then added to it.
    EXPECT_EQ(file.reader.GetDescriptionAndNullPolicy().description, L"first\n\rNullPolicy=NoNulls;");
}

// A file whose root is another element, or the set's in another namespace,
// holds no set at all: refused as it is read, naming the file.
TEST(DtmSetXmlFile, ReaderRefusesAnotherRoot)
{
    TempDir folder;
    const std::string path = (folder / "set.xml").string();
    // The first row has the right element name in the wrong namespace, the second the reverse, so
    // each half of the check is seen to fail by itself.
    const std::pair<std::string, std::string> cases[] = {
        {"<data_type_mapping_set xmlns=\"urn:other\" name=\"F\"><mapping_set_null_policy>AllowNulls"
         "</mapping_set_null_policy></data_type_mapping_set>",
         "has its root element 'data_type_mapping_set' outside the namespace 'urn:orvalin:kel:files'"},
        {"<database_function_set xmlns=\"urn:orvalin:kel:files\" name=\"F\"/>",
         "has the root element 'database_function_set' where 'data_type_mapping_set' belongs"},
    };
    for (const auto& [text, fault] : cases) {
        WriteBytes(folder / "set.xml", text);
        DtmSetXmlFileReader reader;
        // The failure comes from Load itself, so no getter is ever reached on such a file.
        EXPECT_EQ(ErrorOf([&] { reader.Load(Testing::Wide(folder / "set.xml"), NotCancelled); }),
                  "The file '" + path + "' " + fault);
    }
}

// A file names no other file into its texts: a file that declares a
// document type (where entities would be defined) is refused whole, the
// same as a function set file.
TEST(DtmSetXmlFile, ReaderRefusesADocumentType)
{
    TempDir folder;
    // The target of the external entity below; its text must not find its way into a set.
    WriteBytes(folder / "secret.txt", "the secret");
    // Used by both files, which therefore differ only in how the entity is declared. It is
    // referred to in an element of the root and in one of an entry.
    const std::string body =
        "<data_type_mapping_set xmlns=\"urn:orvalin:kel:files\" name=\"S\">"
        "<mapping_set_description>[&secret;]</mapping_set_description>"
        "<mapping_set_null_policy>AllowNulls</mapping_set_null_policy>"
        "<data_type_mapping match_data_type=\"a\" output_data_type=\"b\"><default_value>&secret;"
        "</default_value></data_type_mapping></data_type_mapping_set>";
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE data_type_mapping_set [\n<!ENTITY secret SYSTEM \"" +
        (folder / "secret.txt").string() + "\">\n]>\n" + body;
    const std::string internal =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE data_type_mapping_set [\n<!ENTITY secret \"inline\">\n]>\n" + body;
    // One entity points to another file and the other holds its text inline. Both are refused
    // alike, since the declaration is the reason and not what the entity refers to.
    for (const std::string& text : {external, internal}) {
        WriteBytes(folder / "set.xml", text);
        DtmSetXmlFileReader reader;
        EXPECT_EQ(ErrorOf([&] { reader.Load(Testing::Wide(folder / "set.xml"), NotCancelled); }),
                  "Unable to load the XML file \"" + (folder / "set.xml").string() + "\"");
    }
}

// A set written and read again is the same set: every text, the inactive
// entry, characters XML escapes and characters beyond ASCII.
TEST(DtmSetXmlFile, SetRoundTrips)
{
    TempDir folder;
    const std::wstring path = Testing::Wide(folder / "round.xml");
    std::vector<DtmEntry> entries;
    entries.emplace_back(true, L"varchar", L"varchar(%length)", L"1-8000", L"", L"", L"", L"", L"", L"", L"", L"");
    // Carries the difficult texts: markup characters, quotes, letters beyond ASCII and a pattern
    // with blanks. Code and model must be equal and the type "D", because the file keeps only the
    // code and the reader fills in the other two from it.
    entries.emplace_back(false, L"decimal", L"number(%precision,%scale)", L"", L" 1 - 38 ", L"*",
                         L"CASE WHEN a<b & c>d THEN 'x' END", L"D", L"CASE WHEN a<b & c>d THEN 'x' END", L"\"q\"",
                         L"-1", L"ÄÖü 中");
    entries.emplace_back(true, L"int", L"integer", L"", L"", L"-3", L"", L"", L"", L"", L"", L"");
    // The description already uses "\r\n", the form the reader gives line breaks, and AllowNulls
    // adds no marker. Only so can the text be expected back unchanged.
    const DtmSetReadOnly set(DtmSetId{0, L"Mine & \"Yours\""}, L"Line one\r\nLine two\r\n\ttabbed <b>",
                             DtmNullPolicy::AllowNulls, entries);
    const std::atomic<bool> cancel = false;
    DtmSetXmlFileWriter writer;
    WriteDtmSetToFile(writer, path, set, cancel);

    DtmSetXmlFileReader reader;
    // The key is not stored in the file. The set was written with key 0 and comes back with the 42
    // passed here.
    const DtmSetReadOnly read = LoadDtmSetFromFile(reader, path, 42, cancel);
    EXPECT_EQ(read.Key(), 42);
    EXPECT_EQ(read.Name(), set.Name());
    EXPECT_EQ(read.Description(), set.Description());
    EXPECT_EQ(read.NullPolicy(), set.NullPolicy());
    // Must hold before the loop indexes both lists together.
    ASSERT_EQ(read.Entries().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(read.Entries()[i].ToFileEntry(), entries[i].ToFileEntry()) << i;

    // Written again, the file is the same byte for byte.
    const std::wstring again = Testing::Wide(folder / "again.xml");
    // A new writer starts from an empty document, so nothing of the first save can mix into the
    // second.
    DtmSetXmlFileWriter second;
    WriteDtmSetToFile(second, again, read, cancel);
    // Comparing bytes also covers what the model does not show, such as escapes, indentation and
    // the order of elements.
    EXPECT_EQ(ReadBytes(folder / "round.xml"), ReadBytes(folder / "again.xml"));
}

// The repository keeps a NoNulls or CopyNulls policy inside the description;
// the marker the reader adds comes back from a second trip unchanged.
TEST(DtmSetXmlFile, NullPolicyMarkerSurvivesTrips)
{
    TempDir folder;
    const std::atomic<bool> cancel = false;
    // Not const, because the set read on each trip is the one written on the next.
    DtmSetReadOnly set(DtmSetId{0, L"Strict"}, L"No nulls\r\nat all", DtmNullPolicy::NoNulls, {});
    std::wstring firstRead;
    // Three trips are needed to see the text settle. The first read adds
    // "\n\rNullPolicy=NoNulls;". On the second the "\n" of that marker is read as "\r\n", giving
    // "\r\n\rNullPolicy=NoNulls;". The third must change nothing more, and no trip may add a
    // second marker.
    for (int trip = 0; trip < 3; ++trip) {
        const std::wstring path = Testing::Wide(folder / ("trip" + std::to_string(trip) + ".xml"));
        DtmSetXmlFileWriter writer;
        WriteDtmSetToFile(writer, path, set, cancel);
        DtmSetXmlFileReader reader;
        set = LoadDtmSetFromFile(reader, path, 0, cancel);
        EXPECT_EQ(set.NullPolicy(), DtmNullPolicy::NoNulls);
        if (trip == 0)
            firstRead = set.Description();
        else
            EXPECT_EQ(set.Description(), L"No nulls\r\nat all\r\n\rNullPolicy=NoNulls;");
    }
    // Differs from the later texts by one carriage return before the marker.
    EXPECT_EQ(firstRead, L"No nulls\r\nat all\n\rNullPolicy=NoNulls;");
}

TEST(DtmSetXmlFile, SavingWhereNoFileCanBeWritten)
{
    TempDir folder;
    // The folder "no folder" is never created, so the file cannot be opened whatever the document
    // holds.
    const auto path = folder / "no folder" / "x.xml";
    DtmSetXmlFileWriter writer;
    // A name and a policy are enough to reach the save; the failure under test comes from the path
    // and not from the content.
    writer.SetName(L"x");
    writer.SetNullPolicy(L"AllowNulls");
    testing::internal::CaptureStderr();
    try {
        writer.Save(Testing::Wide(path), NotCancelled);
        ADD_FAILURE() << "no failure";
    } catch (const XmlDomError& e) {
        // The cause comes with the message, and nothing goes to standard error.
        EXPECT_EQ(std::string(e.what()),
                  "Unable to save the XML file \"" + path.string() + "\": No such file or directory");
    }
    // Read after the handler, so that it covers the whole failed save.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace Orvalin::DataTypeMapping
