/*
 * Checks the framed JSON documents that the JSON output puts on a TextQueue. OnlyJsonBody takes
 * the single document off the queue, has its header and length checked and parses the body, and
 * the tests then compare the exact text. A batch sends one document at Flush; each progress call
 * sends its own at once. Entries keep the order of the calls, but the members of an object come
 * out sorted by name, which the expected texts rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cpprest/json.h>

#include "CommonLib/TextConversion.h"
#include "KelCli/Framework/ThreadSafeQueue.h"
#include "KelCli/Output/JsonOutput.h"
#include "KelCli/tests/unit/OutputFraming.h"

using namespace Orvalin::KelCli;
using KelTest::Drain;
using KelTest::OnlyFramedBody;

namespace {

// The body of the one framed JSON document on the queue.
std::string OnlyJsonBody(TextQueue& queue)
{
    // This empties the queue, so a test can call it after each step and see just the document of
    // that step.
    const auto body = OnlyFramedBody(queue, "application/json; charset=utf-8");
    if (!body) {
        // The framing helper has already recorded the failure; the empty text merely lets the test
        // go on to its comparison.
        return {};
    }
    // Every document must also be valid JSON.
    EXPECT_NO_THROW(web::json::value::parse(*body)) << *body;
    return *body;
}

}  // namespace

TEST(JsonOutput, BatchDocumentKeepsEntryOrderAndSortsMembers)
{
    TextQueue queue;
    auto output = CreateJsonOutput(queue);
    auto batch = output->CreateBatch();
    {
        auto recordSet = batch->BeginRecordSet(L"Connections");
        recordSet->BeginRecord(L"Connection");
        recordSet->WriteString(L"Name", L"Z\u00fcrich \u6771\u4eac");
        recordSet->WriteUnsigned(L"U32", 4294967295u);
        recordSet->WriteInt(L"I32", -5);
        recordSet->WriteUInt64(L"U64", 18446744073709551615ull);
        recordSet->WriteInt64(L"I64", -9000000000LL);
        recordSet->WriteLong(L"Long", 7);
        recordSet->WriteBool(L"Flag", true);
        recordSet->WriteStringList(L"List", {L"a", L"b"});
        recordSet->WriteStringList(L"None", {});
        recordSet->EndRecord();
        // No EndRecord follows: the end of the block closes the record together with its record
        // set.
        recordSet->BeginRecord(L"Bare");
    }
    batch->Success({L"Listing all connections succeeded"});
    batch->Information(L"Note");
    batch->Failure(L"Broken");
    // An empty list still writes "Information" as an array, so a reader finds an array there for a
    // success and a single string for Information().
    batch->Success({});
    batch->Flush();

    // "Fields" comes before "Record" although the record's name was given first, because members
    // are sorted. Numbers are written without quotes and in full; the largest 64-bit value would
    // lose digits if it passed through a double.
    EXPECT_EQ(OnlyJsonBody(queue),
              "{\"Batch\":["
              "{\"Record Set\":\"Connections\",\"Records\":["
              "{\"Fields\":["
              "{\"Name\":\"Name\",\"Value\":\"Z\xc3\xbcrich \xe6\x9d\xb1\xe4\xba\xac\"},"
              "{\"Name\":\"U32\",\"Value\":4294967295},"
              "{\"Name\":\"I32\",\"Value\":-5},"
              "{\"Name\":\"U64\",\"Value\":18446744073709551615},"
              "{\"Name\":\"I64\",\"Value\":-9000000000},"
              "{\"Name\":\"Long\",\"Value\":7},"
              "{\"Name\":\"Flag\",\"Value\":true},"
              "{\"Name\":\"List\",\"Value\":[\"a\",\"b\"]},"
              "{\"Name\":\"None\",\"Value\":[]}"
              "],\"Record\":\"Connection\"},"
              "{\"Fields\":[],\"Record\":\"Bare\"}"
              "]},"
              "{\"Information\":[\"Listing all connections succeeded\"],\"Result\":\"Success\"},"
              "{\"Information\":\"Note\"},"
              "{\"Error Message\":\"Broken\",\"Result\":\"Failure\"},"
              "{\"Information\":[],\"Result\":\"Success\"}"
              "]}");
}

TEST(JsonOutput, EmptyBatchAndWriteText)
{
    TextQueue queue;
    auto batch = CreateJsonOutput(queue)->CreateBatch();
    batch->WriteText(L"raw\n");
    batch->Flush();
    const auto texts = Drain(queue);
    // The human output sends nothing for an empty batch, but this one sends a document with an
    // empty array. ASSERT stops the test before the two elements are read if the count is wrong.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "raw\n");
    // The 12 counts {"Batch":[]}: two braces, seven characters for the quoted name, the colon and
    // two brackets. The header and the empty line are not part of it.
    EXPECT_EQ(texts[1], "Content-Type: application/json; charset=utf-8\nContent-Length: 12\n\n{\"Batch\":[]}");
}

TEST(JsonOutput, StringsAreEscapedOnlyWhereJsonRequires)
{
    TextQueue queue;
    auto batch = CreateJsonOutput(queue)->CreateBatch();
    batch->Information(std::wstring(L"q\" b\\ s/ \b\t\n\f\r ") + wchar_t(0x1f) + L" \u00e9");
    batch->Flush();
    EXPECT_EQ(OnlyJsonBody(queue),
              "{\"Batch\":[{\"Information\":\"q\\\" b\\\\ s/ \\b\\t\\n\\f\\r \\u001F \xc3\xa9\"}]}");
}

TEST(JsonOutput, RecordSetLifecycle)
{
    TextQueue queue;
    auto batch = CreateJsonOutput(queue)->CreateBatch();
    // The guard is a temporary and goes at the end of this statement, while the reference to the
    // writer is kept for the calls below.
    auto& writer = batch->BeginRecordSet(L"First").Writer();
    // The guard above has already ended "First"; the writer stays usable.
    EXPECT_THROW(writer.WriteString(L"Name", L"x"), std::runtime_error);
    // Opens a set again, but without a record, so the next write still has no place to go and
    // throws. Opening "Second" while "Renamed" is open replaces its name and its record "R", which
    // is why neither shows up in the document.
    writer.BeginRecordSet(L"Renamed");
    EXPECT_THROW(writer.WriteStringList(L"List", {}), std::runtime_error);
    writer.BeginRecord(L"R");
    writer.BeginRecordSet(L"Second");  // renames and drops the records
    writer.EndRecordSet();
    // Left open at Flush, so it is absent from the expected document: a record set joins the batch
    // when it is ended.
    writer.BeginRecordSet(L"Never ended");
    batch->Flush();
    EXPECT_EQ(OnlyJsonBody(queue),
              "{\"Batch\":[{\"Record Set\":\"First\",\"Records\":[]},{\"Record Set\":\"Second\",\"Records\":[]}]}");
}

TEST(JsonOutput, ProgressDocuments)
{
    TextQueue queue;
    auto output = CreateJsonOutput(queue);
    output->ProgressBegin(L"Cmd\u00e9");
    EXPECT_EQ(OnlyJsonBody(queue), "{\"Progress Begin\":\"Cmd\xc3\xa9\"}");
    // The time is a string of seconds here, 10,050,000 units giving "1.005", and the error message
    // is written even when it is empty.
    output->ProgressEnd(L"Cmd", 10'050'000, L"");
    EXPECT_EQ(OnlyJsonBody(queue), "{\"Elapsed Time\":\"1.005\",\"Error Message\":\"\",\"Progress End\":\"Cmd\"}");
    output->ProgressUpdate(L"Cmd", 3, 10, L"info");
    EXPECT_EQ(OnlyJsonBody(queue), "{\"Current\":3,\"Information\":\"info\",\"Progress\":\"Cmd\",\"Total\":10}");
    // 905,000,000 units are 90.5 seconds. Each member holds the whole time in its own unit,
    // rounded down, so 90500 milliseconds, 90 seconds, 1 minute and 0 hours are not parts to be
    // added up.
    output->ProgressInformation(L"Cmd", 905'000'000, L"rows");
    EXPECT_EQ(OnlyJsonBody(queue),
              "{\"Hours\":0,\"Information\":\"rows\",\"Milliseconds\":90500,\"Minutes\":1,\"Progress\":\"Cmd\","
              "\"Seconds\":90}");
}

TEST(JsonOutput, UnconvertibleTextPushesNothing)
{
    TextQueue queue;
    auto output = CreateJsonOutput(queue);
    // The second half of a surrogate pair without its first, which cannot be converted to UTF-8.
    // The check after it makes sure that no header or partial document went out before the
    // conversion failed.
    const std::wstring bad(1, static_cast<wchar_t>(0xDC00));
    EXPECT_THROW(output->ProgressBegin(bad), std::range_error);
    EXPECT_TRUE(queue.IsEmpty());
}

// The library escapes the C0 controls itself; DEL and the C1 controls (U+009B
// starts a terminal's control sequence in one character) get the same escape,
// in batches and progress documents alike, and read back as the row's text.
TEST(JsonOutput, NoControlCharacterIsWrittenRaw)
{
    const std::wstring text = L"a\u001b[2Jb\u0007c\u009b2Jd\u007fe\u0085f";
    const std::string escaped = "a\\u001B[2Jb\\u0007c\\u009B2Jd\\u007Fe\\u0085f";
    TextQueue queue;
    auto output = CreateJsonOutput(queue);
    auto batch = output->CreateBatch();
    {
        auto recordSet = batch->BeginRecordSet(text);
        recordSet->BeginRecord(text);
        recordSet->WriteString(text, text);
    }
    batch->Failure(text);
    batch->Flush();
    const std::string body = OnlyJsonBody(queue);
    // The heading, the field name and the value carry the same text, so the two searches cover
    // names as well as values.
    EXPECT_NE(body.find("{\"Error Message\":\"" + escaped + "\""), std::string::npos) << body;
    EXPECT_NE(body.find("{\"Name\":\"" + escaped + "\",\"Value\":\"" + escaped + "\"}"), std::string::npos) << body;
    for (const char* raw : {"\x1b", "\x07", "\xc2\x9b", "\x7f", "\xc2\x85"}) {
        EXPECT_EQ(body.find(raw), std::string::npos) << body;
    }
    // Entry 0 is the record set and entry 1 the failure. Parsing turns the escapes back into the
    // characters they stand for, so the text is unchanged for a program that reads the document.
    EXPECT_EQ(web::json::value::parse(body).at("Batch").at(1).at("Error Message").as_string(),
              Orvalin::Utf16ToUtf8(text));

    // Progress documents do not go through the batch, so their escaping is checked separately.
    output->ProgressUpdate(L"P", 1, 2, text);
    EXPECT_EQ(OnlyJsonBody(queue),
              "{\"Current\":1,\"Information\":\"" + escaped + "\",\"Progress\":\"P\",\"Total\":2}");
}
