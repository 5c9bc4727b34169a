/*
 * Checks the way of a batch file from its bytes to the command lines that are run. LoadJsonFile
 * and RefuseNulInJson are tested first, with the place that their errors name. BatchFileLines,
 * which hands out the lines one at a time, is then held against a plain reading of the whole
 * document, so that both must agree on lines and on errors. The last tests go through the batch
 * command itself in an ExecutionContext: a malformed file has to be refused before a connection is
 * made or a line is run.
 */
#include <gtest/gtest.h>

#include <cpprest/json.h>

#include "CommonLib/TextConversion.h"
#include "CommonLib/tests/NotCancelled.h"
#include "KelCli/Commands/Batch/BatchCommands.h"
#include "KelCli/Commands/Batch/BatchFileLines.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

using namespace Orvalin::KelCli;
using KelFrameworkTest::ContextTest;
using KelFrameworkTest::TempFolder;
using Orvalin::Testing::NotCancelled;

namespace {

using KelFrameworkTest::Wide;

// Binary mode keeps the carriage returns, so the caller can compare the file byte for byte. A file
// that cannot be opened gives an empty text.
std::string ReadAll(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// The error text of running the file, or "" when it ran.
std::string BatchError(ExecutionContext& context, const std::string& path)
{
    try {
        context.Run({L"batch", L"execute", L"--file-name", Wide(path)});
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(BatchJsonFile, LoadsUtf8WithByteOrderMarkAndCrLf)
{
    TempFolder folder;
    // The two bytes C3 BC stand in the file's name as well as in its content, so the path has to
    // survive the conversion to wide characters and back.
    const std::string path =
        folder.Write("b\xC3\xBC.json", "\xEF\xBB\xBF{\r\n\"Name\": \"Z\xC3\xBCrich\",\r\n\"N\": 4\r\n}\r\n");
    const web::json::value value = LoadJsonFile(Wide(path), NotCancelled);
    EXPECT_EQ(utility::conversions::to_utf8string(value.at(U("Name")).as_string()), "Z\xC3\xBCrich");
    EXPECT_EQ(value.at(U("N")).as_integer(), 4);
}

TEST(BatchJsonFile, FileErrorsNameTheQuotedPath)
{
    TempFolder folder;
    // Offsets count bytes from 0 and lines count from 1. In latin1.json the seven bytes before the
    // Z are 0 to 6, the Z is 7 and the bad byte 8. In third.json the mark takes bytes 0 to 2, the
    // third line starts at 12 and the bad byte is 20.
    const std::string missing = folder.File("none.json");
    const std::string notJson = folder.Write("bad.json", "{\"Commands\": [");
    const std::string latin1 = folder.Write("latin1.json", "{\"a\": \"Z\xFCrich\"}");
    // The offset counts the byte-order mark; a sequence cut short by the end counts too.
    const std::string thirdLine = folder.Write("third.json", "\xEF\xBB\xBF{\n\"a\": [\n\"ok\", \"Z\xFCrich\"]}");
    const std::string cutShort = folder.Write("cut.json", "{}\r\n\xE2\x82");
    struct Case {
        std::string path;
        std::string text;  // empty: the JSON library's own error
    };
    const std::vector<Case> cases{
        {missing, "No file exists named \"" + missing + "\""},
        {folder.Path().string(), "The item named \"" + folder.Path().string() + "\" is not a file"},
        {notJson, ""},
        {latin1, "Line 1 of the file \"" + latin1 + "\" is not valid UTF-8 (byte offset 8)."},
        {thirdLine, "Line 3 of the file \"" + thirdLine + "\" is not valid UTF-8 (byte offset 20)."},
        {cutShort, "Line 2 of the file \"" + cutShort + "\" is not valid UTF-8 (byte offset 4)."},
    };
    for (const auto& c : cases) {
        try {
            LoadJsonFile(Wide(c.path), NotCancelled);
            // This records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (const std::exception& error) {
            // For text that is not JSON it is enough that an exception came, as its words belong
            // to the library.
            if (!c.text.empty()) {
                EXPECT_EQ(error.what(), c.text);
            }
        }
    }
}

// A NUL would cut a text short on its way into a statement: a document that
// holds one anywhere, a member's name included, is refused with its member.
TEST(BatchJsonFile, ANulCharacterAnywhereInADocumentIsRefused)
{
    struct Case {
        std::string json;
        std::string error;  // empty: accepted
    };
    const std::vector<Case> cases{
        {R"({"Extended Property Definitions":[{"Display Name":"D","Description":"a\u0000b","Order":4}]})",
         "The value of \"Description\" in the file \"x.json\" holds a NUL character"},
        {R"({"Scopes":["Windows","sql\u0000server"]})",
         "The value of \"Scopes\" in the file \"x.json\" holds a NUL character"},
        {R"({"a\u0000b":1})", "The value of a member's name in the file \"x.json\" holds a NUL character"},
        {R"("\u0000")", "The value of a value in the file \"x.json\" holds a NUL character"},
        {R"({"Description":"a\u0001b","List":[1,true,null,{"x":"y"}]})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const web::json::value document = web::json::value::parse(utility::conversions::to_string_t(c.json));
        std::string error;
        try {
            RefuseNulInJson(document, "the file \"x.json\"");
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
    }
}

namespace {

// What a reading of the lines gave: the lines, then the error that ended it
// (the one of reading the file, or of a line), if any.
struct BatchReadLines {
    std::vector<std::string> lines;
    std::string error;
    // Both members are compared, so lines handed out before an error count as a difference even
    // when the error text is the same.
    bool operator==(const BatchReadLines&) const = default;
};

// GoogleTest finds this function by the type's namespace and uses it in failure messages. The
// brackets make empty lines and blanks at the ends visible.
void PrintTo(const BatchReadLines& read, std::ostream* out)
{
    for (const std::string& line : read.lines) {
        *out << "[" << line << "] ";
    }
    *out << "error: " << read.error;
}

// The subject becomes part of the error texts. Both readers get the same one, because their errors
// are compared word for word.
const std::string BatchSubject = "the batch file \"b.json\"";

// The lines as the whole document gives them.
BatchReadLines LinesFromDocument(const std::string& text)
{
    BatchReadLines read;
    try {
        const web::json::value document = ParseJsonText(text, BatchSubject);
        // The lines are gathered aside and moved over only when the last one has been converted.
        // For ["a", 7, "b"] the result is therefore the error and no lines, not the error after
        // "a".
        std::vector<std::string> lines;
        for (const JsonPlace& line :
             JsonPlace::Document(document, BatchSubject).Member("Commands").Elements("command line")) {
            lines.push_back(Orvalin::Utf16ToUtf8(line.Text()));
        }
        read.lines = std::move(lines);
    } catch (const std::exception& error) {
        read.error = error.what();
    }
    return read;
}

BatchReadLines LinesFromText(const std::string& text)
{
    BatchReadLines read;
    try {
        BatchFileLines file(text, BatchSubject);
        // CheckLines has to come before the first Next, so that a bad line anywhere ends the
        // reading while read.lines is still empty. Lines go straight into the result here, so one
        // given too early would fail the comparison.
        file.CheckLines();
        // The loop tests the optional and not its text: an empty command line is handed out like
        // another and does not end the reading.
        while (const auto line = file.Next()) {
            read.lines.push_back(Orvalin::Utf16ToUtf8(*line));
        }
    } catch (const std::exception& error) {
        read.error = error.what();
    }
    return read;
}

}  // namespace

// Lines read from the text, one at a time, are those of the whole document,
// and every file the whole document refuses is refused before the first
// line, in the same words, whatever its shape.
TEST(BatchFileLines, GiveWhatTheWholeDocumentGives)
{
    // Long enough to be left out of the document when no member the batch
    // reads holds it.
    const std::string longText(70'000, 'n');
    // The third entry is read again by its index after the loop, so new entries belong behind it.
    // The long strings stand before, between and after the members that the batch reads, and next
    // to errors, because leaving a string out must neither hide an error nor change its words.
    const std::vector<std::string> files{
        // Long strings in members the batch does not read, and in one it
        // reads.
        R"({"Commands": ["a"], "Notes": ")" + longText + R"(", "More": [1, {"x": ")" + longText +
            R"(\ud83d\ude00\n"}, ")" + longText + R"("]})",
        R"({"Commands": ["a"], "Notes": ")" + longText + R"(\ud800\u0000"})",
        R"({"Notes": ")" + longText + R"(", "Metadata Repository": {"meta-dsn": ")" + longText +
            R"("}, "Commands": ["a", ")" + longText + R"("]})",
        R"({"Commands": ["a"], "Notes": ")" + longText + R"(", "M": [1, 2})",
        R"({"Commands": ["a"], "Notes": ")" + longText + R"(\x"})",
        R"({"Commands": ["a"], "Notes": ")" + longText + R"(" "M": 1})",
        R"({"Metadata Repository": {"meta-dsn": "D"}, "Commands": ["version", "", "a \"q\" [x] {y}", )"
        R"("\u00e9\ud83d\ude00 \\ \/ \b\f\n\r\t", "cafÃ©"]})",
        R"( { "Commands" : [ ] , "Other": [1, {"a": "]"}, "}"] } )",
        "{\r\n\"Commands\": [\r\n\"one\",\r\n\"two\"\r\n],\r\n\"Metadata Repository\": {}\r\n}\r\n",
        // Left to the JSON library as a whole.
        R"({"Commands": ["a", 7, "b"]})",
        R"({"Commands": ["a"], "Commands": ["b"]})",
        R"({"\u0043ommands": ["a"]})",
        R"({"Commands": "a"})",
        R"({"Other": 1})",
        R"(["a"])",
        // Refused.
        R"({"Commands": ["a", "b"] "x": 1})",
        R"({"Commands": ["a\x"]})",
        R"({"Commands": ["a", "b",]})",
        R"({"Commands": ["a"], "M": [1, 2})",
        "{\"Commands\": [\"a\"],\n\"M\": {\"a\" 1}}",
        R"({"Commands": ["a", "\ud800"]})",
        R"({"Commands": ["a", "\udc00"]})",
        R"({"Commands": ["a"]} x)",
        R"({"Commands": ["a)",
    };
    for (const std::string& file : files) {
        const BatchReadLines expected = LinesFromDocument(file);
        // The message shows only the first 200 characters, since some of these files hold strings
        // of 70000.
        EXPECT_EQ(LinesFromText(file), expected) << file.substr(0, 200) << "\n" << expected.error;
    }
    // The members the batch reads are held whole; a long string of another
    // is held empty.
    const BatchFileLines file(files[2], BatchSubject);
    const web::json::value& document = file.Document();
    EXPECT_EQ(document.at(U("Metadata Repository")).at(U("meta-dsn")).as_string(), longText);
    EXPECT_EQ(document.at(U("Notes")).as_string(), "");
    // The file has two command lines, but the document keeps an empty array in their place: they
    // are to be had from Next alone.
    EXPECT_EQ(document.at(U("Commands")).size(), 0u);
}

TEST(BatchExampleFile, OneCompactLineWithSortedMembersAndCrLf)
{
    TempFolder folder;
    // The file exists already, so the exact comparison below also shows that its old content is
    // replaced and not added to.
    const std::string path = folder.Write("example.json", "old content that is longer than nothing at all");
    WriteExampleBatchFile(Wide(path));
    // Members are in order of their characters at both levels, so "Commands" stands before "Common
    // Options", and the only line end is the one that closes the file.
    EXPECT_EQ(ReadAll(path),
              "{\"Commands\":[\"ext-prop-definition list-all\","
              "\"ext-prop-defintion add --name \\\"a file name with spaces.json\\\"\",\"dtm add ...\","
              "\"ext-prop-value list-all --name load_order_header\",\"...etc\"],"
              "\"Common Options\":{\"exit-on-error\":true,\"log-level\":4,\"output-mode\":\"json\"},"
              "\"Metadata Repository\":{\"meta-database\":\"database\",\"meta-dsn\":\"AnOdbcDsn\","
              "\"meta-dsn-arch\":\"32\",\"meta-password\":\"password\",\"meta-user-name\":\"user-name\"}}\r\n");
    try {
        // A folder of that name is refused with an error.
        WriteExampleBatchFile(Wide(folder.Path().string()));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "A non-file object already exists in the file system named \"" + folder.Path().string() + "\"");
    }
}

TEST_F(ContextTest, MalformedBatchFilesRunNothing)
{
    TempFolder folder;
    struct Case {
        std::string content;
        std::string text;
    };
    // Errors name the place from the inside out: the member, the member that holds it, then the
    // file. This is the middle part, shared by two of the cases.
    const std::string repository = "the member \"Metadata Repository\" of the batch file ";
    const std::vector<Case> cases{
        {"[1, 2]", "The batch file {} does not hold a JSON object"},
        {"", "The batch file {} is empty"},
        {"{\"Commands\": [\"version\"", "The batch file {} is not valid JSON ("},
        {"{\"Commands\": [\"version\"]}", "The batch file {} has no member \"Metadata Repository\""},
        {"{\"Metadata Repository\": [], \"Commands\": []}",
         "The member \"Metadata Repository\" of the batch file {} is not an object"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}}", "The batch file {} has no member \"Commands\""},
        {"{\"Metadata Repository\": {}, \"Commands\": []}",
         "The member \"Metadata Repository\" of the batch file {} has no member \"meta-dsn\""},
        {"{\"Metadata Repository\": {\"meta-dsn\": 7}, \"Commands\": []}",
         "The member \"meta-dsn\" of " + repository + "{} is not a string"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\", \"meta-dsn-arch\": 64}, \"Commands\": []}",
         "The member \"meta-dsn-arch\" of " + repository + "{} is not a string"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}, \"Commands\": \"version\"}",
         "The member \"Commands\" of the batch file {} is not an array"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}, \"Commands\": [\"version\", {}]}",
         "The command line 2 in the batch file {} is not a string"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}, \"Commands\": [\"version\", \"\\udc00\"]}",
         "The command line 2 in the batch file {} holds a lone surrogate, which is no character"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}, \"Commands\": [], \"Common Options\": {\"log-level\": "
         "\"4\"}}",
         "The member \"log-level\" of the member \"Common Options\" of the batch file {} is not a number"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}, \"Commands\": [], \"Common Options\": {\"log-level\": "
         "1e10}}",
         "The member \"log-level\" of the member \"Common Options\" of the batch file {} is not a number from "
         "-2147483648 to 2147483647"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}, \"Commands\": [], \"Common Options\": "
         "{\"exit-on-error\": \"true\"}}",
         "The member \"exit-on-error\" of the member \"Common Options\" of the batch file {} is not true or false"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string path = folder.Write("case" + std::to_string(index++) + ".json", c.content);
        std::string expected = c.text;
        // The first {} is replaced, so a text must not hold another pair of braces before the
        // place of the path.
        expected.replace(expected.find("{}"), 2, "\"" + path + "\"");
        const std::string error = BatchError(m_context, path);
        // Only the beginning is compared, which leaves the detail in brackets after "is not valid
        // JSON (" open.
        EXPECT_EQ(error.substr(0, expected.size()), expected) << c.content;
        // The context is shared by the cases, so a connection left by one of them would show here.
        EXPECT_FALSE(m_context.IsConnected());
    }
    // Nothing ran: no line produced output beyond the batch's own progress.
    EXPECT_EQ(Output().find("Versions"), std::string::npos);
}

TEST_F(ContextTest, ExecuteNeedsAFileNameAndGroupNeedsAVerb)
{
    // A missing required option is an exception, whereas a group without a verb, below, only
    // prints a hint.
    EXPECT_THROW(m_context.Run({L"batch", L"execute"}), boost::program_options::required_option);
    m_context.Run({L"batch"});
    EXPECT_EQ(Output(), "Sub Command expected. Use -h or --help for more information.\n");
    // Help is given although --file-name is missing, so it has to be handled before required
    // options are checked.
    m_context.Run({L"batch", L"execute", L"--help"});
    const std::string usage = Output();
    EXPECT_NE(usage.find("Batch: Execute Arguments:"), std::string::npos);
    // The word arg shows that --exit-on-error takes a value and is not a bare switch.
    EXPECT_NE(usage.find("-e [ --exit-on-error ] arg"), std::string::npos);
}
