// Database function sets in memory and in their XML files: the line-break
// escape, the default column numbers, the duplicate rule, what the reader
// accepts and refuses, a set written and read back, and the ten standard
// files installed beside the program.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/ErrorOf.h"
#include "CommonLib/tests/NotCancelled.h"
#include "CommonLib/tests/TempDir.h"
#include "KelCli/FunctionSets/DatabaseFunctionSet.h"

namespace Orvalin::KelCli {
namespace {

using Testing::ErrorOf;
using Testing::ReadBytes;
using Testing::TempDir;
using Testing::Wide;
using Testing::WriteBytes;

using Orvalin::Testing::NotCancelled;

// Where the build puts the program's standard set files.
const std::wstring InstalledFolder = Utf8ToUtf16(KEL_DFS_INSTALLED_FOLDER);

// One row of a conversion table: the text given and the exact text expected back. Both tables of
// the test below use it, one for each direction.
struct TextCase {
    const wchar_t* in;
    const wchar_t* out;
};

TEST(DatabaseFunctionSetFile, LineBreakEscape)
{
    // The escape turns a CR LF pair and a lone line feed into the same four characters, so the
    // file no longer tells which of the two it was. A carriage return with no line feed after it
    // passes through. In the row with two carriage returns before a line feed, the first stays as
    // it is and the second joins the line feed as a pair.
    const TextCase escapes[] = {
        {L"one\r\ntwo", L"one\\r\\ntwo"},
        {L"one\ntwo", L"one\\r\\ntwo"},
        {L"one\rtwo", L"one\rtwo"},
        {L"a\r\n\r\nb\n", L"a\\r\\n\\r\\nb\\r\\n"},
        {L"\r\r\n", L"\r\\r\\n"},
        {L"no breaks", L"no breaks"},
        {L"", L""},
    };
    for (const auto& c : escapes)
        EXPECT_EQ(EscapeDfsLineBreaks(c.in), c.out) << Utf16ToUtf8(c.in);

    // A backslash and "n" make the break, whether or not a backslash and "r" stand before them,
    // and the result is CR LF in both cases. A backslash and "r" alone stay as text, and real line
    // breaks already in the text are left as they are, not doubled.
    const TextCase unescapes[] = {
        {L"one\\r\\ntwo", L"one\r\ntwo"},
        {L"one\\ntwo", L"one\r\ntwo"},
        {L"a\\r\\n\\nb", L"a\r\n\r\nb"},
        // A backslash and "n" meant as such comes back as a line break.
        {L"C:\\new", L"C:\r\new"},
        {L"\\r alone", L"\\r alone"},
        {L"one\r\ntwo", L"one\r\ntwo"},
    };
    for (const auto& c : unescapes)
        EXPECT_EQ(UnescapeDfsLineBreaks(c.in), c.out) << Utf16ToUtf8(c.in);
}

TEST(DatabaseFunctionSetFile, DefaultColumnNumbers)
{
    // Parsing skips leading white space, takes one sign, then reads digits up to the first other
    // character, so "  7x" gives 7 and "1 2" gives 1. Without a digit in that place the result is
    // 0 and not an error: in "- 4" the blank follows the sign, so no digit is reached. Values
    // beyond 32 bits stop at the nearest limit, as 2147483648 becomes 2147483647. The lowest value
    // is spelled as a subtraction because the literal 2147483648 does not fit a 32-bit int.
    const struct {
        const wchar_t* text;
        std::int32_t value;
    } cases[] = {
        {L"12", 12},
        {L"-3", -3},
        {L"  7x", 7},
        {L"+5", 5},
        {L"\t\n 9", 9},
        {L"abc", 0},
        {L"", 0},
        {L"-", 0},
        {L"x12", 0},
        {L"- 4", 0},
        {L"007", 7},
        {L"1 2", 1},
        {L"2147483647", 2147483647},
        {L"2147483648", 2147483647},
        {L"-2147483648", -2147483647 - 1},
        {L"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDfsColumnNumber(c.text), c.value) << Utf16ToUtf8(c.text);
}

TEST(DatabaseFunctionSet, AFunctionNameOnceInAGroupLetterCaseAside)
{
    DatabaseFunctionGroup group{L"Aggregate", {}};
    group.AddFunction({L"Sum", L"d", L"SUM(x)", L"m", 1, 2});
    // The message carries the spelling of the refused name, SUM, not that of the stored one, Sum.
    EXPECT_EQ(ErrorOf([&] {
                  group.AddFunction({L"SUM", L"", L"", L"", 0, 0});
              }),
              "The database function group Aggregate already contains a function named SUM");
    // A refused function leaves the group as it was.
    EXPECT_EQ(group.functions.size(), 1u);
    group.AddFunction({L"Sums", L"", L"", L"", 0, 0});
    // The rule holds within one group object. A second group, even with the same name, takes SUM
    // without complaint.
    DatabaseFunctionGroup other{L"Aggregate", {}};
    other.AddFunction({L"SUM", L"", L"", L"", 0, 0});
    // Sum and Sums are both in: whole names are compared, not beginnings.
    EXPECT_EQ(group.functions.size(), 2u);
    // Only A to Z fold: other letters stay apart.
    group.AddFunction({L"\u00c4", L"", L"", L"", 0, 0});
    group.AddFunction({L"\u00e4", L"", L"", L"", 0, 0});
    EXPECT_EQ(group.functions.size(), 4u);
}

// A set file in a folder of its own.
class SetFile {
public:
    // The body and the root name go into the text as they are, with no XML escaping, so callers
    // pass ready markup. The name attribute is always "S"; a file without one has to be written by
    // hand. The two defaults are the root and namespace the reader accepts, and tests change them
    // to see a refusal.
    explicit SetFile(const std::string& body, const std::string& root = "database_function_set",
                     const std::string& rootNamespace = "urn:orvalin:kel:files")
        : path(m_folder / "set.xml")
    {
        WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " xmlns=\"" + rootNamespace +
                             "\" name=\"S\">" + body + "</" + root + ">\n");
    }
    // The set comes back by value, so a call such as SetFile(Head).Load() can use a temporary
    // SetFile and keep the result after it is gone.
    DatabaseFunctionSet Load() const { return DatabaseFunctionSet::LoadFromFile(Wide(path), NotCancelled); }
    std::string Error() const
    {
        return ErrorOf([&] { Load(); });
    }

private:
    // This member must stay declared before path. Members are initialized in the order of their
    // declaration, and path is built from the folder.
    TempDir m_folder;

public:
    std::filesystem::path path;
};

// The two elements a set needs ahead of its groups. Tests append their groups to it, or use it
// alone for a file without groups.
const std::string Head = "<database>Oracle</database><meta_version>7</meta_version>";

// Builds a function element with its five children and leaves out the one named by the second
// argument. The empty default matches no child, so the element is then complete. The texts are
// fixed, which is why the tests expect d, s, m, 1 and 2 for functions made here.
std::string FunctionXml(const std::string& name, const std::string& without = "")
{
    std::string xml = "<function name=\"" + name + "\">";
    const std::pair<const char*, const char*> children[] = {
        {"description", "d"},        {"syntax", "s"}, {"model", "m"}, {"default_column_start", "1"},
        {"default_column_end", "2"},
    };
    for (const auto& [child, text] : children)
        if (without != child)
            xml += std::string("<") + child + ">" + text + "</" + child + ">";
    return xml + "</function>";
}

TEST(DatabaseFunctionSetFile, GroupsAndFunctionsMayBeAbsentOrEmpty)
{
    // No groups element at all is accepted and gives an empty list, the same result as the empty
    // element tried below.
    const DatabaseFunctionSet bare = SetFile(Head).Load();
    EXPECT_EQ(bare.name, L"S");
    EXPECT_EQ(bare.database, L"Oracle");
    EXPECT_EQ(bare.metaVersion, L"7");
    EXPECT_TRUE(bare.groups.empty());
    EXPECT_TRUE(SetFile(Head + "<functional_groups/>").Load().groups.empty());

    // The one file mixes a group without a functions element, one with an empty element, and two
    // groups of the same name. The unknown element between f and g is skipped and does not end the
    // list. The second group named Full holds F, which would be refused beside f in one group but
    // is accepted here because duplicates are judged group by group.
    const DatabaseFunctionSet set =
        SetFile(
            "<database/><meta_version></meta_version><functional_groups>"
            "<functional_group name=\"NoFunctions\"/>"
            "<functional_group name=\"Empty\"><functions/></functional_group>"
            "<functional_group name=\"Full\"><functions>" +
            FunctionXml("f") + "<other/>" + FunctionXml("g") + "</functions></functional_group>" +
            "<functional_group name=\"Full\"><functions>" + FunctionXml("F") + "</functions></functional_group>" +
            "</functional_groups>")
            .Load();
    // An element that is present but empty gives an empty text, in its short form as well as in
    // its long one. An absent element is an error instead.
    EXPECT_EQ(set.database, L"");
    EXPECT_EQ(set.metaVersion, L"");
    // Stops the test here when the count is wrong, since the lines after it index the list.
    ASSERT_EQ(set.groups.size(), 4u);
    EXPECT_EQ(set.groups[0], (DatabaseFunctionGroup{L"NoFunctions", {}}));
    EXPECT_EQ(set.groups[1], (DatabaseFunctionGroup{L"Empty", {}}));
    EXPECT_EQ(set.groups[2].functions,
              (std::vector<DatabaseFunction>{{L"f", L"d", L"s", L"m", 1, 2}, {L"g", L"d", L"s", L"m", 1, 2}}));
    EXPECT_EQ(set.groups[3].name, L"Full") << "groups of one name stay apart";

    // Written back, the empty groups keep their element.
    TempDir folder;
    set.SaveToFile(Wide(folder / "back.xml"));
    const std::string written = ReadBytes(folder / "back.xml");
    // The searched text includes the line feed and six blanks, so the indentation of two blanks a
    // level is checked too: two for the groups element, four for the group, six for its functions.
    // The group read without a functions element is written with an empty one.
    EXPECT_NE(written.find("<functional_group name=\"NoFunctions\">\n      <functions/>"), std::string::npos)
        << written;
    EXPECT_EQ(DatabaseFunctionSet::LoadFromFile(Wide(folder / "back.xml"), NotCancelled), set);
    // A set given nothing but its cancel flag can be saved as well, and its empty group list still
    // gets an element.
    DatabaseFunctionSet none(NotCancelled);
    none.SaveToFile(Wide(folder / "none.xml"));
    EXPECT_NE(ReadBytes(folder / "none.xml").find("<functional_groups/>"), std::string::npos);
}

// Every node the set needs: missing, it fails naming the file and the node.
TEST(DatabaseFunctionSetFile, MissingNodesFail)
{
    // Builds the whole expected message, with the file's path as it stands in the SetFile, so each
    // case below states just the part that differs.
    const auto invalid = [](const SetFile& file, const std::string& fault) {
        return "Caught an XML parser error \"The file '" + file.path.string() + "' " + fault + "\"";
    };
    const std::string group = "<functional_groups><functional_group name=\"G\"><functions>";
    const std::string end = "</functions></functional_group></functional_groups>";
    // The complete function f comes first and g lacks one child, so the check has to reach
    // functions after the first one.
    for (const char* child : {"description", "syntax", "model", "default_column_start", "default_column_end"}) {
        const SetFile file(Head + group + FunctionXml("f") + FunctionXml("g", child) + end);
        EXPECT_EQ(file.Error(), invalid(file, "has no element '" + std::string(child) + "' in 'function'"));
    }
    // The texts are std::string, not pointers, because some of them are put together when the
    // table is built.
    struct Case {
        std::string body;
        std::string root;
        std::string rootNamespace;
        std::string fault;
    };
    const std::string root = "database_function_set";
    const std::string space = "urn:orvalin:kel:files";
    // Each row breaks one thing and keeps the rest valid. The first row cuts the 19 characters of
    // the start tag from a finished function and puts a tag without a name in its place. Children
    // of the root are reported by their full path, while attributes are reported with the element
    // they belong to. A wrong root name and a wrong namespace have messages of their own.
    const Case cases[] = {
        {Head + group + "<function>" + FunctionXml("f").substr(std::string("<function name=\"f\">").size()) + end, root,
         space, "has no attribute 'name' in 'function'"},
        {Head + "<functional_groups><functional_group><functions/></functional_group></functional_groups>", root, space,
         "has no attribute 'name' in 'functional_group'"},
        {"<meta_version/>", root, space, "has no element '/database_function_set/database'"},
        {"<database/>", root, space, "has no element '/database_function_set/meta_version'"},
        {Head, "function_set", space, "has the root element 'function_set' where 'database_function_set' belongs"},
        {Head, root, "urn:other",
         "has its root element 'database_function_set' outside the namespace 'urn:orvalin:kel:files'"},
    };
    for (const Case& c : cases) {
        const SetFile file(c.body, c.root, c.rootNamespace);
        EXPECT_EQ(file.Error(), invalid(file, c.fault));
    }

    TempDir folder;
    // SetFile always writes a name attribute, so the root without one is written directly.
    WriteBytes(folder / "nameless.xml",
               "<database_function_set xmlns=\"urn:orvalin:kel:files\">" + Head + "</database_function_set>");
    EXPECT_EQ(ErrorOf([&] { DatabaseFunctionSet::LoadFromFile(Wide(folder / "nameless.xml"), NotCancelled); }),
              "Caught an XML parser error \"The file '" + (folder / "nameless.xml").string() +
                  "' has no attribute 'name' in 'database_function_set'\"");
}

// A file that cannot be read as the set's document is a failed load: missing,
// not well-formed, or declaring a document type (whose entities could name
// other files or grow without bound).
TEST(DatabaseFunctionSetFile, FilesThatDoNotLoad)
{
    TempDir folder;
    // The external entity below points at a file that exists, so the load cannot be failing merely
    // because the entity's target is absent.
    WriteBytes(folder / "secret.txt", "the secret");
    WriteBytes(folder / "broken.xml", "<database_function_set name=\"S\">");
    // Apart from the document type and the entity, this is a set the reader would accept: the
    // namespace, the name and both elements are there.
    WriteBytes(folder / "external.xml",
               "<?xml version=\"1.0\"?>\n<!DOCTYPE database_function_set [\n"
               "<!ENTITY secret SYSTEM \"" +
                   (folder / "secret.txt").string() +
                   "\">\n]>\n<database_function_set xmlns=\"urn:orvalin:kel:files\" "
                   "name=\"S\"><database>&secret;</database><meta_version/>"
                   "</database_function_set>");
    // The entity b stands for ten times a, and a for ten letters, so the text would grow to just
    // 100 characters. Even this small amount is refused.
    WriteBytes(folder / "laughs.xml",
               "<?xml version=\"1.0\"?>\n<!DOCTYPE d [\n<!ENTITY a \"aaaaaaaaaa\">\n"
               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n"
               "<database_function_set xmlns=\"urn:orvalin:kel:files\" name=\"S\">"
               "<database>&b;</database><meta_version/></database_function_set>");
    WriteBytes(folder / "empty.xml", "");
    // The first name is never written, which makes it the missing file. All five failures give the
    // same message, with the path and without a reason.
    for (const char* name : {"missing.xml", "broken.xml", "external.xml", "laughs.xml", "empty.xml"}) {
        const std::filesystem::path path = folder / name;
        EXPECT_EQ(ErrorOf([&] { DatabaseFunctionSet::LoadFromFile(Wide(path), NotCancelled); }),
                  "Unable to load the XML file " + path.string())
            << name;
    }
}

TEST(DatabaseFunctionSetFile, ASetWrittenAndReadBackIsEqual)
{
    DatabaseFunctionSet set(NotCancelled);
    // The name is written as an attribute, so it holds the characters that need escaping there and
    // two letters outside ASCII.
    set.name = L"Mine & \"Yours\" <\u00e4\u4e2d>";
    set.database = L"SQL Server";
    set.metaVersion = L"2.5";
    // The syntax of LEFT holds real line breaks and also a backslash followed by "n", and both
    // must come back unchanged. The escape used for descriptions would turn that backslash and "n"
    // into a break, so syntax texts have to be stored without it. The rows also cover two groups
    // of one name, a group without functions, empty texts and both ends of the 32-bit range.
    set.groups = {
        {L"String's",
         {{L"LEFT", L"Left part\r\nof a text", L"LEFT(s, n)\r\nC:\\new\\r\\n", L"LEFT(x, 1)", 5, 6},
          {L"RIGHT", L"", L"", L"", -3, 0}}},
        {L"Empty", {}},
        {L"String's", {{L"LEFT", L"d", L"s", L"m\r\n\r\n", 2147483647, -2147483647 - 1}}},
    };
    TempDir folder;
    const std::wstring path = Wide(folder / "set.xml");
    WriteBytes(folder / "set.xml", "an older file, replaced");
    set.SaveToFile(path);
    const DatabaseFunctionSet read = DatabaseFunctionSet::LoadFromFile(path, NotCancelled);
    EXPECT_EQ(read, set);
    // The addresses are compared: the set refers to the caller's flag and holds no copy, so the
    // flag must outlive the set.
    EXPECT_EQ(&read.CancelFlag(), &NotCancelled);

    const std::string text = ReadBytes(folder / "set.xml");
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // that the text begins with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n", 0), 0u) << text;
    // The pieces are searched one by one, so the order of the attributes is left open. The two
    // letters outside ASCII must appear as their UTF-8 bytes, not as character references.
    for (const char* piece : {"<database_function_set xmlns=\"urn:orvalin:kel:files\"",
                              " name=\"Mine &amp; &quot;Yours&quot; &lt;\xc3\xa4\xe4\xb8\xad&gt;\"",
                              " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                              " xsi:schemaLocation=\"urn:orvalin:kel:files ./Database%20Function%20Set.xsd\""})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    EXPECT_NE(text.find("<description>Left part\\r\\nof a text</description>"), std::string::npos) << text;
    // Ten blanks stand for five levels: groups, group, functions, function and its child.
    EXPECT_NE(text.find("          <default_column_start>5</default_column_start>\n"), std::string::npos) << text;

    // A lone line feed comes back as a pair.
    DatabaseFunctionSet lone = set;
    // One field is compared here, not the whole set, because the set read back differs from the
    // saved one in this very text.
    lone.groups[0].functions[0].description = L"one\ntwo";
    lone.SaveToFile(path);
    EXPECT_EQ(DatabaseFunctionSet::LoadFromFile(path, NotCancelled).groups[0].functions[0].description, L"one\r\ntwo");
}

TEST(DatabaseFunctionSetFile, CancelledReadsAndWrites)
{
    TempDir folder;
    // The flag is already set when the set is made, so making a set does not check it; saving and
    // loading do.
    const std::atomic<bool> cancelled = true;
    DatabaseFunctionSet set(cancelled);
    set.name = L"S";
    const std::wstring path = Wide(folder / "set.xml");
    // The stream is a temporary, closed and flushed at the end of this statement, so the content
    // is on disk before the save starts.
    std::ofstream(folder / "set.xml") << "old";
    EXPECT_EQ(ErrorOf([&] { set.SaveToFile(path); }), "Operation has been cancelled");
    std::ifstream kept(folder / "set.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old") << "cancelled before it took the name";
    // The one entry is set.xml itself. A cancelled save has to clear away whatever else it made in
    // the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << "no temporary file left";
    // The file holds "old", which is not XML. Getting the cancel message and not the load error
    // shows that cancelling comes before any report on the content.
    EXPECT_EQ(ErrorOf([&] { DatabaseFunctionSet::LoadFromFile(path, cancelled); }), "Operation has been cancelled");
    // The flag is still set, yet the save reports the folder that does not exist: a target that
    // cannot be opened is found before the cancel check. Just the beginning of the message is
    // compared.
    EXPECT_EQ(ErrorOf([&] {
                  set.SaveToFile(Wide(folder / "no" / "such" / "folder.xml"));
              }).rfind("Caught an XML parser error \"Unable to save the XML file ", 0),
              0u);
}

TEST(StandardDatabaseFunctionSets, TheTenFilesLoadInTheirOrder)
{
    // The position matters: the loops below match each file and each loaded set to the name at the
    // same index.
    const std::vector<std::wstring> expected = {
        L"ANSI", L"DAX", L"DB2", L"Hive", L"Netezza", L"Oracle", L"PDW", L"Postgres", L"SQL Server", L"Teradata",
    };
    ASSERT_EQ(StandardDatabaseFunctionSetFiles().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(StandardDatabaseFunctionSetFiles()[i], expected[i] + L" Standard Functions.xml");

    const auto sets = LoadStandardDatabaseFunctionSets(NotCancelled, InstalledFolder);
    ASSERT_EQ(sets.size(), 10u);
    std::vector<std::wstring> databases;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(Utf16ToUtf8(expected[i]));
        const auto& set = sets[i];
        EXPECT_EQ(set.name, L"Default " + expected[i] + L" Functions");
        EXPECT_EQ(set.metaVersion, L"1");
        EXPECT_GE(set.groups.size(), 4u);
        // The databases are gathered for one comparison at the end, because three differ from the
        // names of their files: Other for ANSI, Tabular for DAX and PostgreSQL for Postgres.
        databases.push_back(set.database);
        for (const auto& group : set.groups) {
            EXPECT_FALSE(group.functions.empty()) << Utf16ToUtf8(group.name);
            for (const auto& function : group.functions) {
                EXPECT_FALSE(function.description.empty()) << Utf16ToUtf8(function.name);
                EXPECT_FALSE(function.syntax.empty()) << Utf16ToUtf8(function.name);
                // The column's place lies inside the model.
                EXPECT_LE(0, function.defaultColumnStart);
                EXPECT_LE(function.defaultColumnStart, function.defaultColumnEnd);
                // With the two checks above this gives 0 <= start <= end <= length of the model.
                // For a model such as SUM(x), with six characters, the end may be 6 at most.
                EXPECT_LE(static_cast<std::size_t>(function.defaultColumnEnd), function.model.size());
            }
        }
    }
    EXPECT_EQ(databases, (std::vector<std::wstring>{L"Other", L"Tabular", L"DB2", L"Hive", L"Netezza", L"Oracle",
                                                    L"PDW", L"PostgreSQL", L"SQL Server", L"Teradata"}));

    // A line break of a standard description reads back as CR LF.
    bool found = false;
    // One description with a break is enough, and the first set, ANSI, has to supply it.
    for (const auto& group : sets[0].groups)
        for (const auto& function : group.functions)
            found = found || function.description.find(L"\r\n") != std::wstring::npos;
    EXPECT_TRUE(found);
}

// The installed files agree with the schema file beside them, and are the
// source folder's files.
TEST(StandardDatabaseFunctionSets, InstalledFilesAgreeWithTheSchema)
{
    const std::string folder = Utf16ToUtf8(InstalledFolder);
    const std::string schemaPath = folder + "/" + Utf16ToUtf8(std::wstring(DatabaseFunctionSetSchemaFileName));
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.c_str());
    ASSERT_NE(parser, nullptr);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The parsed schema does not depend on the parser context. Freeing the context before the
    // check releases it even when parsing failed.
    xmlSchemaFreeParserCtxt(parser);
    ASSERT_NE(schema, nullptr) << schemaPath;
    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(schema);
    for (const auto& file : StandardDatabaseFunctionSetFiles()) {
        const std::string path = folder + "/" + Utf16ToUtf8(file);
        // The flag keeps libxml2 from fetching anything over the network while it reads the file.
        xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
        ASSERT_NE(document, nullptr) << path;
        // libxml2 returns 0 for a valid document, a positive error code for an invalid one and -1
        // for an internal error, so comparing with 0 covers both failures.
        EXPECT_EQ(xmlSchemaValidateDoc(validation, document), 0) << path;
        xmlFreeDoc(document);
    }

    // A set this program writes agrees with the schema too.
    TempDir scratch;
    // The last set loaded is Teradata. The empty group added to it makes the schema judge an empty
    // functions element as well.
    DatabaseFunctionSet set = LoadStandardDatabaseFunctionSets(NotCancelled, InstalledFolder).back();
    set.groups.push_back({L"Empty", {}});
    set.SaveToFile(Wide(scratch / "written.xml"));
    xmlDocPtr written = xmlReadFile((scratch / "written.xml").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(xmlSchemaValidateDoc(validation, written), 0);
    xmlFreeDoc(written);
    // The validation context refers to the schema, so it is freed first.
    xmlSchemaFreeValidCtxt(validation);
    xmlSchemaFree(schema);

    // The count guards the loop: with an empty source folder the loop would compare nothing and
    // pass. The comparison runs from source to installed, so an extra installed file goes
    // unnoticed here.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KEL_DFS_STANDARD_FOLDER)) {
        ++files;
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(folder + "/" + entry.path().filename().string())) << entry.path();
    }
    EXPECT_EQ(files, 11u);
}

TEST(StandardDatabaseFunctionSets, AMissingFileFailsTheWholeLoad)
{
    TempDir folder;
    // Two files are left out, and the message must name Oracle, the earlier in the list. The five
    // files before it are present, so the load goes in order and stops at the first failure.
    for (const auto& file : StandardDatabaseFunctionSetFiles())
        if (file != L"Oracle Standard Functions.xml" && file != L"Teradata Standard Functions.xml")
            std::filesystem::copy_file(std::filesystem::path(Utf16ToUtf8(InstalledFolder)) / Utf16ToUtf8(file),
                                       folder / Utf16ToUtf8(file));
    // The folder is passed with a slash at its end, and the path in the message still has a single
    // separator.
    EXPECT_EQ(ErrorOf([&] { LoadStandardDatabaseFunctionSets(NotCancelled, Wide(folder.Path()) + L"/"); }),
              "Unable to load the XML file " + (folder / "Oracle Standard Functions.xml").string());
}

}  // namespace
}  // namespace Orvalin::KelCli
