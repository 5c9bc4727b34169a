/*
 * Checks the plain text that the human output puts on a TextQueue. Each test creates the output
 * over its own queue, makes calls on a batch or on the progress methods, and compares what Drain
 * takes off. Batch entries are held back until Flush and then leave as one text, while WriteText
 * and the progress lines go to the queue directly. The last two tests cover control characters,
 * first through the writers of the output and then in ShowControlCharacters alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KelCli/Framework/ThreadSafeQueue.h"
#include "KelCli/Output/HumanOutput.h"
#include "KelCli/Output/TerminalText.h"
#include "KelCli/tests/unit/OutputFraming.h"

using namespace Orvalin::KelCli;
using KelTest::Drain;

TEST(HumanOutput, RendersRecordSetsFieldsAndOutcomesInCallOrder)
{
    TextQueue queue;
    auto output = CreateHumanOutput(queue);
    auto batch = output->CreateBatch();
    {
        // The braces end this record set before the batch goes on to its next entry.
        auto recordSet = batch->BeginRecordSet(L"Connections");
        recordSet->BeginRecord(L"Connection");
        recordSet->WriteString(L"Name", L"Sales \u00e9t\u00e9");
        recordSet->WriteString(L"Empty", L"");
        recordSet->WriteUnsigned(L"U32", 4294967295u);
        // The smallest int is written as a difference because 2147483648 does not fit an int, so
        // the plain negative literal would have a wider type.
        recordSet->WriteInt(L"I32", -2147483647 - 1);
        recordSet->WriteUInt64(L"U64", 18446744073709551615ull);
        recordSet->WriteInt64(L"I64", -9000000000LL);
        recordSet->WriteLong(L"Long", -7);
        recordSet->WriteBool(L"Yes", true);
        recordSet->WriteBool(L"No", false);
        recordSet->WriteStringList(L"List", {L"a", L"b c"});
        recordSet->WriteStringList(L"None", {});
        recordSet->EndRecord();
        recordSet->BeginRecord(L"Bare");
        recordSet->EndRecord();
    }
    // The returned object is dropped at once, which ends the record set; its heading must appear
    // although it holds no record.
    batch->BeginRecordSet(L"Nothing");
    batch->Success({L"Listing all connections succeeded", L"Second"});
    batch->Information(L"Note");
    batch->Failure(L"Broken");
    EXPECT_TRUE(queue.IsEmpty()) << "nothing leaves the batch before Flush";
    batch->Flush();

    // One element: the whole batch reaches the queue as a single text, so texts from elsewhere
    // cannot land between its lines. An empty string shows as [] and an empty list as [(empty)],
    // which keeps the two apart.
    const std::vector<std::string> expected = {
        "Record Set: \"Connections\"\n"
        "\tRecord: \"Connection\"\n"
        "\t\tField \"Name\" -> [Sales \xc3\xa9t\xc3\xa9]\n"
        "\t\tField \"Empty\" -> []\n"
        "\t\tField \"U32\" -> [4294967295]\n"
        "\t\tField \"I32\" -> [-2147483648]\n"
        "\t\tField \"U64\" -> [18446744073709551615]\n"
        "\t\tField \"I64\" -> [-9000000000]\n"
        "\t\tField \"Long\" -> [-7]\n"
        "\t\tField \"Yes\" -> [true]\n"
        "\t\tField \"No\" -> [false]\n"
        "\t\tField \"List\" -> [\"a\", \"b c\"]\n"
        "\t\tField \"None\" -> [(empty)]\n"
        "\tRecord: \"Bare\"\n"
        "Record Set: \"Nothing\"\n"
        "Completed successfully.\n"
        "Listing all connections succeeded\n"
        "Second\n"
        "Note\n"
        "An error occurred. Broken\n"};
    EXPECT_EQ(Drain(queue), expected);
}

TEST(HumanOutput, EmptyBatchFlushesNothingAndWriteTextGoesFirstUnchanged)
{
    TextQueue queue;
    auto output = CreateHumanOutput(queue);
    auto empty = output->CreateBatch();
    empty->Flush();
    EXPECT_TRUE(queue.IsEmpty());

    auto batch = output->CreateBatch();
    batch->Success({});
    // Written after Success, yet first on the queue, because it does not wait for Flush. It also
    // gets no line end of its own.
    batch->WriteText(L"usage text without line end");
    batch->Flush();
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"usage text without line end", "Completed successfully.\n"}));
}

TEST(HumanOutput, ProgressLines)
{
    TextQueue queue;
    auto output = CreateHumanOutput(queue);
    output->ProgressBegin(L"ListCommand");
    output->ProgressEnd(L"ListCommand", 10'000'000, L"");
    // An error text does not break the silence either; in this mode a failure is shown by the
    // batch.
    output->ProgressEnd(L"ListCommand", 10'000'000, L"failed");
    EXPECT_TRUE(queue.IsEmpty()) << "begin and end are silent in human mode";

    output->ProgressUpdate(L"Import", 3, 10, L"tables");
    // A total of 0 gives "-" in place of a percentage, since there is nothing to divide by.
    output->ProgressUpdate(L"Import", 5, 0, L"unknown total");
    // Elapsed time counts 10,000,000 units to the second, so 10,050,000 is shown as 1.005 seconds.
    output->ProgressInformation(L"Import", 10'050'000, L"rows read");
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{
                                "Progress: Import, 3/10(30%). tables\n",
                                "Progress: Import, 5/0(-%). unknown total\n",
                                "Progress: Import, Elapsed time is 1.005 seconds. rows read\n",
                            }));
}

TEST(HumanOutput, UnpairedSurrogateFailsTheOperation)
{
    TextQueue queue;
    auto batch = CreateHumanOutput(queue)->CreateBatch();
    // Half of a surrogate pair stands for no character and has no UTF-8 form, so the conversion
    // throws.
    const std::wstring bad(1, static_cast<wchar_t>(0xD800));
    EXPECT_THROW(batch->Information(bad), std::range_error);
    EXPECT_THROW(batch->WriteText(bad), std::range_error);
    // The refused text must not have left a part of itself in the batch: a flush now has nothing
    // to send.
    batch->Flush();
    EXPECT_TRUE(queue.IsEmpty());
}

// A row's text reaches the terminal through every writer of the human output:
// none of them writes a control character raw (ESC would start a sequence
// that moves the cursor or retitles the window, U+009B is the one-byte form
// of that start, BEL rings, a lone carriage return writes over the line);
// each shows it as JSON writes it, and the layout the text means (tab, line
// feed, a line's end in carriage return and line feed) stays.
TEST(HumanOutput, ControlCharactersOfTheTextsAreShownAsEscapesByEveryWriter)
{
    const std::wstring hostile = std::wstring(L"a\u001b]0;owned\u0007b\u009b2Jc\u007fd\re") + wchar_t(0) + L"\u0085f";
    const std::string shown = "a\\u001B]0;owned\\u0007b\\u009B2Jc\\u007Fd\\u000De\\u0000\\u0085f";
    const std::wstring layout = L"x\ty\r\nz\n";
    struct Case {
        const char* writer;
        std::function<void(IOutput&)> write;
    };
    // Each row drives one family of writers. The hostile text also goes in as a heading, a field
    // name and a progress name, since those places can carry a row's text too.
    const std::vector<Case> cases = {
        {"record set, record and fields",
         [&](IOutput& output) {
             auto batch = output.CreateBatch();
             auto recordSet = batch->BeginRecordSet(hostile);
             recordSet->BeginRecord(hostile);
             recordSet->WriteString(hostile, hostile + layout);
             recordSet->WriteStringList(L"List", {hostile, layout});
             batch->Flush();
         }},
        {"outcomes",
         [&](IOutput& output) {
             auto batch = output.CreateBatch();
             batch->Success({hostile + layout});
             batch->Information(hostile);
             batch->Failure(hostile);
             batch->Flush();
         }},
        {"unframed text", [&](IOutput& output) { output.CreateBatch()->WriteText(hostile + layout); }},
        {"progress",
         [&](IOutput& output) {
             output.ProgressUpdate(hostile, 1, 2, hostile + layout);
             output.ProgressInformation(hostile, 0, hostile);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        TextQueue queue;
        auto output = CreateHumanOutput(queue);
        c.write(*output);
        // Joined because the rows put different numbers of texts on the queue.
        std::string all;
        for (const std::string& text : Drain(queue)) {
            all += text;
        }
        EXPECT_NE(all.find(shown), std::string::npos) << all;
        // The NUL is built with a length: a literal "\0" would become an empty string, which find
        // locates in any text.
        for (const std::string& raw :
             std::vector<std::string>{"\x1b", "\x07", "\xc2\x9b", "\x7f", "\xc2\x85", std::string(1, '\0')}) {
            EXPECT_EQ(all.find(raw), std::string::npos) << all;
        }
        // The carriage return is looked for together with the "e" that follows it in the hostile
        // text, because the layout text rightly keeps one before its line feed.
        EXPECT_EQ(all.find("\re"), std::string::npos) << all;
        EXPECT_NE(all.find("x\ty\r\nz\n"), std::string::npos) << all;
    }
}

TEST(HumanOutput, ShowControlCharactersKeepsEveryOtherByte)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    // The rows sit on the edges of the rule. U+00A0 comes right after the last C1 control and
    // stays, and so does U+2028, whose bytes include 0x80. In "\r\r\n" the first carriage return
    // stands alone and is escaped, while the second belongs to the line end. A lone "\xc2" at the
    // end has no second byte to form a control with and is kept.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain \xc3\xa9t\xc3\xa9 \xc2\xa0 \xe2\x80\xa8", "plain \xc3\xa9t\xc3\xa9 \xc2\xa0 \xe2\x80\xa8"},
        {"\t\n\r\n", "\t\n\r\n"},
        {"\r", "\\u000D"},
        {"\r\r\n", "\\u000D\r\n"},
        {"\x1b[2J\x1b", "\\u001B[2J\\u001B"},
        {"\xc2\x80\xc2\x9f\xc2", "\\u0080\\u009F\xc2"},
        // No UTF-8: the stray bytes go as they are, the controls among them not.
        {"\x9b\xff\x01", "\x9b\xff\\u0001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowControlCharacters(c.text), c.shown) << c.text;
    }
    // The other form changes how a control is written, not which characters count as one.
    EXPECT_EQ(ShowControlCharacters("a\x7f\xc2\x9b", ControlCharacterForm::XmlReference), "a&#x7F;&#x9B;");
}
