#include <gtest/gtest.h>

#include <cpprest/json.h>

#include "CommonLib/TextConversion.h"
#include "KelCli/Commands/Batch/BatchCommands.h"
#include "KelCli/Files/JsonFile.h"
#include "KelCli/tests/unit/FrameworkTestSupport.h"

using namespace Orvalin::KelCli;
using KelFrameworkTest::ContextTest;
using KelFrameworkTest::TempFolder;

namespace {

using KelFrameworkTest::Wide;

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
    const std::string path =
        folder.Write("b\xC3\xBC.json", "\xEF\xBB\xBF{\r\n\"Name\": \"Z\xC3\xBCrich\",\r\n\"N\": 4\r\n}\r\n");
    const web::json::value value = LoadJsonFile(Wide(path));
    EXPECT_EQ(utility::conversions::to_utf8string(value.at(U("Name")).as_string()), "Z\xC3\xBCrich");
    EXPECT_EQ(value.at(U("N")).as_integer(), 4);
}

TEST(BatchJsonFile, FileErrorsNameTheQuotedPath)
{
    TempFolder folder;
    const std::string missing = folder.File("none.json");
    const std::string notJson = folder.Write("bad.json", "{\"Commands\": [");
    const std::string latin1 = folder.Write("latin1.json", "{\"a\": \"Z\xFCrich\"}");
    struct Case {
        std::string path;
        std::string text;  // empty: the JSON library's own error
    };
    const std::vector<Case> cases{
        {missing, "No file exists named \"" + missing + "\""},
        {folder.Path().string(), "The item named \"" + folder.Path().string() + "\" is not a file"},
        {notJson, ""},
        {latin1, ""},
    };
    for (const auto& c : cases) {
        try {
            LoadJsonFile(Wide(c.path));
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (const std::exception& error) {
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

TEST(BatchExampleFile, OneCompactLineWithSortedMembersAndCrLf)
{
    TempFolder folder;
    const std::string path = folder.Write("example.json", "old content that is longer than nothing at all");
    WriteExampleBatchFile(Wide(path));
    EXPECT_EQ(ReadAll(path),
              "{\"Commands\":[\"ext-prop-definition list-all\","
              "\"ext-prop-defintion add --name \\\"a file name with spaces.json\\\"\",\"dtm add ...\","
              "\"ext-prop-value list-all --name load_order_header\",\"...etc\"],"
              "\"Common Options\":{\"exit-on-error\":true,\"log-level\":4,\"output-mode\":\"json\"},"
              "\"Metadata Repository\":{\"meta-database\":\"database\",\"meta-dsn\":\"AnOdbcDsn\","
              "\"meta-dsn-arch\":\"32\",\"meta-password\":\"password\",\"meta-user-name\":\"user-name\"}}\r\n");
    try {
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
    const std::vector<Case> cases{
        {"[1, 2]", "not an object"},
        {"{\"Commands\": [\"version\"]}", "Key not found"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}}", "Key not found"},
        {"{\"Metadata Repository\": {}, \"Commands\": []}", "Key not found"},
        {"{\"Metadata Repository\": {\"meta-dsn\": 7}, \"Commands\": []}", "not a string"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\", \"meta-dsn-arch\": 64}, \"Commands\": []}", "not a string"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}, \"Commands\": \"version\"}", "not an array"},
        {"{\"Metadata Repository\": {\"meta-dsn\": \"D\"}, \"Commands\": [], \"Common Options\": {\"log-level\": "
         "\"4\"}}",
         "not a number"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string path = folder.Write("case" + std::to_string(index++) + ".json", c.content);
        EXPECT_NE(BatchError(m_context, path).find(c.text), std::string::npos) << c.content;
        EXPECT_FALSE(m_context.IsConnected());
    }
    // Nothing ran: no line produced output beyond the batch's own progress.
    EXPECT_EQ(Output().find("Versions"), std::string::npos);
}

TEST_F(ContextTest, ExecuteNeedsAFileNameAndGroupNeedsAVerb)
{
    EXPECT_THROW(m_context.Run({L"batch", L"execute"}), boost::program_options::required_option);
    m_context.Run({L"batch"});
    EXPECT_EQ(Output(), "Sub Command expected. Use -h or --help for more information.\n");
    m_context.Run({L"batch", L"execute", L"--help"});
    const std::string usage = Output();
    EXPECT_NE(usage.find("Batch: Execute Arguments:"), std::string::npos);
    EXPECT_NE(usage.find("-e [ --exit-on-error ] arg"), std::string::npos);
}
