// The transfer file of definitions, through the real file reader and writer
// on real files: its bytes as written, what reading makes of files as others
// write them, and the order in which a transfer runs its reader and writer.
#include <gtest/gtest.h>

#include <cpprest/json.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "KelCli/Commands/ScriptLang/HostScriptLangDefinitionOperations.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/Transfer/TransferFiles.h"
#include "KelCli/Transfer/TransferSupport.h"
#include "KelCli/Transfer/TransferredDefinitions.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

using namespace Orvalin;
using namespace Orvalin::KelCli;
using KelFrameworkTest::TempFolder;
using KelFrameworkTest::Wide;

namespace {

using ExtDefinition = ExtendedProperty::TransferredDefinition;
using HostDefinition = HostScriptLang::TransferredDefinition;

// Gives back the file's bytes unchanged, whitespace included. A file that cannot be opened yields
// "", so an export that wrote nothing shows up as a mismatch in the caller's comparison, not as an
// exception.
std::string TransferBytes(const std::string& path)
{
    // Binary mode keeps the CR LF that ends an export as two bytes. Text mode on Windows would
    // turn it into LF, and the byte comparisons would fail.
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// The source end of an export, kept in memory so that only the file side is real. It owns its list
// and offers it as a row set.
template <typename T>
class ListReader : public ITransferReader<T> {
public:
    explicit ListReader(std::vector<T> definitions) : m_definitions(std::move(definitions)) {}
    // Answers Success even for an empty list, so the Empty that an export of no definitions
    // returns is decided after the reader.
    TransferResult<T> Read() override { return {TransferResultCode::Success, MakeContainerRowSet(m_definitions)}; }

private:
    std::vector<T> m_definitions;
};

// The receiving end of an import: it keeps the rows in memory in the order they arrive and never
// refuses one.
template <typename T>
class ListWriter : public ITransferWriter<T> {
public:
    bool Write(const std::shared_ptr<Dao::IRowSet<T>>& rows) override
    {
        // AtEnd is asked before Current, so an empty row set leaves the list empty, and the row is
        // copied before MoveNext leaves it.
        for (; !rows->AtEnd(); rows->MoveNext()) {
            written.push_back(rows->Current());
        }
        return true;
    }
    // Grows with each Write and is never cleared, so an import needs a new writer, as ImportFrom
    // makes one.
    std::vector<T> written;
};

// Exports the definitions to the file; the result code.
template <typename T>
TransferResultCode ExportTo(const std::string& path, std::vector<T> definitions)
{
    // Stays false, so no export here is cancelled. Locals are destroyed in reverse order, so
    // declaring the flag first and the file before its writer keeps each alive longer than the
    // objects that were given it.
    const std::atomic<bool> cancel{false};
    ListReader<T> reader(std::move(definitions));
    FileWriter file(Wide(path));
    TransferFileWriter<T> writer(file, cancel);
    return RunTransfer(reader, writer);
}

// The opposite direction of ExportTo: from the file into memory. Returns the result code with the
// definitions that reached the writer. A read that throws gives the caller neither, which is why
// the failure tests go through ImportError.
template <typename T>
std::pair<TransferResultCode, std::vector<T>> ImportFrom(const std::string& path)
{
    const std::atomic<bool> cancel{false};
    FileReader file(Wide(path), cancel);
    TransferFileReader<T> reader(file, cancel);
    ListWriter<T> writer;
    // Has to come before the list is copied into the result, since the transfer is what fills it.
    const TransferResultCode code = RunTransfer(reader, writer);
    return {code, writer.written};
}

// The text of the failure of importing, or "" when it succeeded.
template <typename T>
std::string ImportError(const std::string& path)
{
    // An import that ends in Empty does not throw and gives "" as well, so the text tells a thrown
    // failure from everything else, not a full file from an empty one.
    try {
        ImportFrom<T>(path);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(TransferFile, WrittenAsOneCompactLineOfSortedMembersInUtf8)
{
    TempFolder folder;
    const std::string hostPath = folder.File("host.json");
    // The values go in as name, description, extension and command, but the members come out
    // alphabetically, command first. The description holds a backslash and the letter n, not a
    // line break, so its backslash is doubled, while the real tab in the command becomes \t. The
    // accented letter is written as its two UTF-8 bytes C3 A9, not as an escape.
    ASSERT_EQ(ExportTo<HostDefinition>(hostPath, {{L"Caf\u00e9", L"say \"hi\"\\n", L"cf", L"run\t$SCRIPT_NAME$"}}),
              TransferResultCode::Success);
    EXPECT_EQ(TransferBytes(hostPath),
              "{\"definitions\":[{\"command\":\"run\\t$SCRIPT_NAME$\",\"description\":\"say \\\"hi\\\"\\\\n\","
              "\"fileExtension\":\"cf\",\"name\":\"Caf\xC3\xA9\"}],\"fileFormat\":1}\r\n");

    const std::string extPath = folder.File("ext.json");
    // Only member names are sorted: the two definitions and the scopes 3 and -1 keep the order
    // they were given in. Empty values are still written, as "" or [], not left out.
    ASSERT_EQ(ExportTo<ExtDefinition>(
                  extPath, {{L"load_order", L"Load order", L"", true, {3, -1}}, {L"b", L"B", L"d", false, {}}}),
              TransferResultCode::Success);
    EXPECT_EQ(TransferBytes(extPath),
              "{\"definitions\":[{\"description\":\"\",\"displayName\":\"Load order\",\"masked\":true,"
              "\"scopes\":[3,-1],\"variableName\":\"load_order\"},{\"description\":\"d\",\"displayName\":\"B\","
              "\"masked\":false,\"scopes\":[],\"variableName\":\"b\"}],\"fileFormat\":1}\r\n");
}

TEST(TransferFile, ExportAndImportGiveBackTheSameDefinitions)
{
    TempFolder folder;
    // Between them the texts hold letters beyond ASCII, a character beyond U+FFFF, a backslash, a
    // line break, a tab and an empty extension, each of which has to survive both the escaping and
    // the UTF-8 conversion.
    const std::vector<HostDefinition> hosts{{L"\u00c9t\u00e9", L"caf\u00e9 \u6f22", L"x", L"C:\\a b\\c $SCRIPT_NAME$"},
                                            {L"second \U0001F600", L"line\nbreak\ttab", L"", L"y"}};
    ASSERT_EQ(ExportTo(folder.File("h.json"), hosts), TransferResultCode::Success);
    EXPECT_EQ(ImportFrom<HostDefinition>(folder.File("h.json")), std::make_pair(TransferResultCode::Success, hosts));

    // The scopes include both ends of the signed 32-bit range. The lowest is spelled as a
    // subtraction because the literal 2147483648 does not fit a 32-bit int before the minus sign
    // is applied.
    const std::vector<ExtDefinition> exts{{L"v", L"V v", L"\u00ff", false, {1, 2147483647, -2147483647 - 1}}};
    ASSERT_EQ(ExportTo(folder.File("e.json"), exts), TransferResultCode::Success);
    EXPECT_EQ(ImportFrom<ExtDefinition>(folder.File("e.json")), std::make_pair(TransferResultCode::Success, exts));
}

TEST(TransferFile, NothingToExportWritesNoFileAndAFailedWriteLeavesNone)
{
    TempFolder folder;
    const std::string none = folder.File("none.json");
    EXPECT_EQ(ExportTo<HostDefinition>(none, {}), TransferResultCode::Empty);
    EXPECT_FALSE(std::filesystem::exists(none));

    // The path names a folder that exists, so it cannot be opened as a file and the export has to
    // fail.
    const std::string folderPath = folder.Path().string();
    try {
        ExportTo<HostDefinition>(folderPath, {{L"a", L"", L"", L"c"}});
        // Reached only when the export did not throw; without it a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Suffered a write error writing to \"" + folderPath + "\"");
    }
    // Counts whatever is in the folder after both exports, so a leftover under any name would be
    // found, not just none.json.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

TEST(TransferFile, ReadingFilesAsOthersWriteThem)
{
    TempFolder folder;
    struct Case {
        const char* what;
        std::string content;
        TransferResultCode code;
        std::vector<HostDefinition> definitions;
    };
    // An import with nothing to give is a result, Empty, and not an error, whether the file has no
    // bytes, only a byte-order mark, or an empty array. In the case with the mark, the escape \n
    // inside the name becomes a real line break, and the bytes E6 BC A2 and F0 9F 98 80 become
    // U+6F22 and U+1F600.
    const std::vector<Case> cases{
        {"no line at all", "", TransferResultCode::Empty, {}},
        {"no definition", "{\"fileFormat\":1,\"definitions\":[]}\r\n", TransferResultCode::Empty, {}},
        {"spread over lines ending in LF, members in any order, others ignored",
         "{\n  \"fileFormat\": 1,\n  \"extra\": [true],\n  \"definitions\": [\n    {\"name\": \"n\", \"command\": "
         "\"c\",\n"
         "     \"fileExtension\": \"e\", \"description\": \"d\"}\n  ]\n}\n",
         TransferResultCode::Success,
         {{L"n", L"d", L"e", L"c"}}},
        {"UTF-8 with its byte-order mark, escapes and text beyond one byte",
         "\xEF\xBB\xBF{\"fileFormat\":1,\"definitions\":[{\"name\":\"ab\\ncd\",\"command\":\"caf\xC3\xA9\","
         "\"fileExtension\":\"\\u00e9\",\"description\":\"\xE6\xBC\xA2 \xF0\x9F\x98\x80\"}]}\r\n",
         TransferResultCode::Success,
         {{L"ab\ncd", L"\u6f22 \U0001F600", L"\u00e9", L"caf\u00e9"}}},
        {"nothing but a byte-order mark", "\xEF\xBB\xBF", TransferResultCode::Empty, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses the one name, so the expectations rely on Write replacing what the
        // previous case left.
        const std::string path = folder.Write("in.json", c.content);
        EXPECT_EQ(ImportFrom<HostDefinition>(path), std::make_pair(c.code, c.definitions));
    }
}

TEST(TransferFile, FilesThatAreNotTransferFilesFailWithTheirFault)
{
    TempFolder folder;
    struct Case {
        std::string content;
        // How the error begins; {} stands for the file's name in quotes.
        std::string error;
    };
    // The tail shared by the messages for files that lack the outer shape: no object, or no
    // "fileFormat" or "definitions" member.
    const std::string expected = std::string(" ") + TransferFileExpected;
    // Stops inside the first definition, after its texts, so that a case adds only "masked" and
    // "scopes" and closes the brackets with }]}.
    const std::string definition =
        "{\"fileFormat\":1,\"definitions\":[{\"variableName\":\"v\",\"displayName\":\"d\","
        "\"description\":\"\",";
    const std::vector<Case> cases{
        {"{\"fileFormat\":2,\"definitions\":[]}",
         "Unhandled file format: 2 (the member \"fileFormat\" of the file {})"},
        {"{\"fileFormat\":1.5,\"definitions\":[]}",
         "The member \"fileFormat\" of the file {} is not a number from -2147483648 to 2147483647 written without a "
         "fraction or an exponent"},
        {"", "The file {} is empty"},
        {"{\"fileFormat\":1,", "The file {} is not valid JSON ("},
        {"[1]", "The file {} does not hold a JSON object" + expected},
        {"{\"definitions\":[]}", "The file {} has no member \"fileFormat\"" + expected},
        {"{\"Host Script Language Definitions\":[]}", "The file {} has no member \"fileFormat\"" + expected},
        {"{\"fileFormat\":1}", "The file {} has no member \"definitions\"" + expected},
        {"{\"fileFormat\":\"1\",\"definitions\":[]}", "The member \"fileFormat\" of the file {} is not a number"},
        {"{\"fileFormat\":1,\"definitions\":{}}", "The member \"definitions\" of the file {} is not an array"},
        {"{\"fileFormat\":1,\"definitions\":[7]}", "The definition 1 in the file {} is not an object"},
        {definition + "\"masked\":false}]}", "The definition 1 in the file {} has no member \"scopes\""},
        {definition + "\"masked\":\"yes\",\"scopes\":[]}]}",
         "The member \"masked\" of the definition 1 in the file {} is not true or false"},
        {definition + "\"masked\":false,\"scopes\":[1,\"2\"]}]}",
         "The scope 2 in the definition 1 in the file {} is not a number"},
        {definition + "\"masked\":false,\"scopes\":[2147483648]}]}",
         "The scope 1 in the definition 1 in the file {} is not a number from -2147483648 to 2147483647 written "
         "without "
         "a fraction or an exponent"},
        {definition + "\"masked\":false,\"scopes\":[2.0]}]}",
         "The scope 1 in the definition 1 in the file {} is not a number from -2147483648 to 2147483647 written "
         "without "
         "a fraction or an exponent"},
        {definition + "\"masked\":false,\"scopes\":[3,1,3]}]}",
         "The scope 3 in the definition 1 in the file {} repeats the scope id 3"},
        // Text that is not UTF-8 (ISO-8859-1 here) is refused where it is.
        {"{\"fileFormat\":1,\"definitions\":[{\"variableName\":\"caf\xE9\"}]}",
         "Line 1 of the file {} is not valid UTF-8 (byte offset 51)."},
        // JSON writes a line break or a tab inside a string as an escape.
        {"{\"fileFormat\":1,\n\"definitions\":[{\"variableName\":\"Hf\r\nJoined\"}]}",
         "Line 2 of the file {} holds a line break inside a string, which JSON writes only as an escape (byte offset "
         "51)."},
        {"{\"fileFormat\":1,\"definitions\":[{\"variableName\":\"a\tb\"}]}",
         "Line 1 of the file {} holds the control character U+0009 inside a string, which JSON writes only as an "
         "escape "
         "(byte offset 49)."},
        {definition + "\"masked\":false,\"scopes\":[],\"x\":\"\\u0000\"}]}",
         "The value of \"x\" in the file {} holds a NUL character"},
        // Each text is held to the column that takes it, the whole file
        // before anything is written.
        {"{\"fileFormat\":1,\"definitions\":[{\"variableName\":\"" + std::string(65, 'v') +
             "\",\"displayName\":\"d\",\"description\":\"\",\"masked\":false,\"scopes\":[]}]}",
         "Variable Name is too long (the definition 1 in the file {})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // The added CR LF makes the case with empty content a file of one empty line, which is an
        // error. A file without any bytes is merely Empty, as the previous test shows.
        const std::string path = folder.Write("bad.json", c.content + "\r\n");
        std::string error = c.error;
        // The path is known only once the folder exists, so it is put into the expected text here.
        if (const auto at = error.find("{}"); at != std::string::npos) {
            error.replace(at, 2, "\"" + path + "\"");
        }
        const std::string actual = ImportError<ExtDefinition>(path);
        EXPECT_EQ(actual.substr(0, error.size()), error);
        // An expected text ending in "(" stops where the JSON parser's own words begin, so the
        // actual message must be longer. Any other expected text is the whole message, and the
        // lengths must agree.
        EXPECT_EQ(actual.size() == error.size(), error.back() != '(') << actual;
    }
    // A scope of -1 is a scope like any other.
    const auto accepted = ImportFrom<ExtDefinition>(
        folder.Write("ok.json",
                     "{\"fileFormat\":1,\"definitions\":[{\"variableName\":\"v\",\"displayName\":\"d\","
                     "\"description\":\"\",\"masked\":true,\"scopes\":[-1]}]}"));
    EXPECT_EQ(accepted.second, (std::vector<ExtDefinition>{{L"v", L"d", L"", true, {-1}}}));

    // The file is never created, so this failure comes from opening it and not from its content.
    const std::string missing = folder.File("missing.json");
    EXPECT_EQ(ImportError<HostDefinition>(missing), "No file exists named \"" + missing + "\"");
}

TEST(JsonPlaceWholeInt32, IntegersWithinTheSigned32BitRangeOnly)
{
    // A value of 0 marks a text that must be refused; the text "0" itself is the one exception,
    // sorted out in the loop.
    struct Case {
        const char* json;
        std::int32_t value;
    };
    // The refused numbers are one step outside the range on either side, or are written with a
    // fraction or an exponent. What counts is the spelling, not the value: 2.0 and 1e3 are whole
    // numbers and still refused.
    const std::vector<Case> cases{
        {"0", 0},
        {"-1", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"2.7", 0},
        {"-2.7", 0},
        {"2.0", 0},
        {"1e3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto value = web::json::value::parse(c.json);
        // The description is given in lower case because it may stand inside a sentence; at the
        // start of the error below it appears as "The file".
        const JsonPlace place = JsonPlace::Document(value, "the file \"x.json\"");
        const bool whole = c.value != 0 || std::string(c.json) == "0";
        if (whole) {
            EXPECT_EQ(place.WholeInt32(), c.value);
        } else {
            try {
                place.WholeInt32();
                ADD_FAILURE() << "no failure";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(),
                             "The file \"x.json\" is not a number from -2147483648 to 2147483647 "
                             "written without a fraction or an exponent");
            }
        }
    }
}

TEST(HostScriptLangDefinitionFile, ChecksInTheirOrderAndTheExampleFileReadsBack)
{
    // One character over the limit of 64 that applies to the name and the rename.
    const std::wstring longName(65, L'n');
    struct Case {
        HostScriptLangDefinition definition;
        // Null for a definition that must pass.
        const char* error;
    };
    // Several cases break more than one rule, and the expected error shows which check comes
    // first: rename length, then name, description, extension and command. The third case has an
    // overlong rename, an empty name and an empty command, and only the rename is reported. The
    // first case sits exactly at every limit: 64, 64, 4000, 64 and 256.
    const std::vector<Case> cases{
        {{0, std::wstring(64, L'n'), std::wstring(64, L'r'), std::wstring(4000, L'd'), std::wstring(64, L'e'),
          std::wstring(256, L'c')},
         nullptr},
        {{0, L"n", L"", L"", L"", L"c"}, nullptr},
        {{0, L"", longName, L"", L"", L""}, "Language Rename is too long"},
        {{0, L"", L"", L"", L"", L""}, "Language Name must not be empty"},
        {{0, longName, L"", L"", L"", L""}, "Language Name is too long"},
        {{0, L"n", L"", std::wstring(4001, L'd'), std::wstring(65, L'e'), L""}, "Description is too long"},
        {{0, L"n", L"", L"", std::wstring(65, L'e'), L""}, "File Extension is too long"},
        {{0, L"n", L"", L"", L"", L""}, "Command must not be empty"},
        {{0, L"n", L"", L"", L"", std::wstring(257, L'c')}, "Command is too long"},
        // Lengths count UTF-16 units: 32 characters beyond U+FFFF are 64.
        {{0, std::wstring(32, L'\U0001F600'), L"", L"", L"", L"c"}, nullptr},
        {{0, std::wstring(32, L'\U0001F600') + L"x", L"", L"", L"", L"c"}, "Language Name is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error == nullptr ? "valid" : c.error);
        if (c.error == nullptr) {
            EXPECT_NO_THROW(ValidateHostScriptLangDefinition(c.definition));
        } else {
            try {
                ValidateHostScriptLangDefinition(c.definition);
                ADD_FAILURE() << "no failure";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), c.error);
            }
        }
    }

    const web::json::value document = ExampleHostScriptLangDocument();
    const std::string text = utility::conversions::to_utf8string(document.serialize());
    // Only the first definition is compared as text. This document's member names differ from
    // those of a transfer file, but they are sorted in the same way, from "Command" to "Rename".
    const std::string start =
        "{\"Host Script Language Definitions\":[{\"Command\":\"C:\\\\Program Files\\\\Algol W\\\\algolw "
        "$SCRIPT_NAME$\",\"Description\":\"A relatively conservative modification of ALGOL 60.\",\"File "
        "Extension\":\"alw\",\"Key\":1234,\"Name\":\"ALGOL W\",\"Rename\":\"\"},";
    EXPECT_EQ(text.substr(0, start.size()), start);
    const std::vector<JsonPlace> definitions = JsonPlace::Document(document, "the file \"x.json\"")
                                                   .Member("Host Script Language Definitions")
                                                   .Elements("definition");
    // Stops the test on a wrong count, since at(4) below would otherwise throw for a shorter list.
    ASSERT_EQ(definitions.size(), 5u);
    const HostScriptLangDefinition last = ReadHostScriptLangDefinition(definitions.at(4));
    EXPECT_EQ(last, (HostScriptLangDefinition{1238, L"Fortran", L"",
                                              L"Especially suited to numeric computation and scientific computing.",
                                              L"f03", L"C:\\Program Files\\Fortran\\fortran $SCRIPT_NAME$"}));
    // Two faults at once: a key with a fraction and missing members. The error names the missing
    // "Rename", so that is found before the key is refused as a number.
    const web::json::value partial = web::json::value::parse(U("{\"Key\":1.5,\"Name\":\"n\"}"));
    try {
        ReadHostScriptLangDefinition(JsonPlace::Document(partial, "the definition 2 in the file \"x.json\""));
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The definition 2 in the file \"x.json\" has no member \"Rename\"");
    }
}
