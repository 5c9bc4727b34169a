/*
 * Drives the XML output through its batches and progress calls and compares the bytes that reach a
 * shared text queue. A batch gathers results and record sets in call order and queues one framed
 * document at Flush, while raw text and each progress call go to the queue at once. OnlyXmlBody
 * takes the single framed document off the queue, parses it with libxml2 and hands back its text,
 * which the tests compare with the text that Document builds. Taking the document off also leaves
 * the queue empty, so one test can check several documents in turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "KelCli/Framework/ThreadSafeQueue.h"
#include "KelCli/Output/XmlOutput.h"
#include "KelCli/tests/unit/OutputFraming.h"

using namespace Orvalin::KelCli;
using KelTest::OnlyFramedBody;

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string RootOpen = "<KelCli xmlns=\"urn:orvalin:kel:kelcli:output\">";

// The body of the one framed XML document on the queue, checked to parse as
// a standalone UTF-8 document whose root is in the output namespace.
std::string OnlyXmlBody(TextQueue& queue)
{
    // A missing or wrongly framed document gives an empty body here, which then also fails the
    // caller's comparison with a full document.
    const auto framedBody = OnlyFramedBody(queue, "application/xml; charset=utf-8");
    if (!framedBody) {
        return {};
    }
    const std::string& body = *framedBody;
    // NONET keeps the parser off the network, and the two NO flags stop libxml2 printing its own
    // messages, so a parse failure shows up in the expectation below together with the body.
    xmlDoc* document = xmlReadMemory(body.data(), static_cast<int>(body.size()), "output.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(document, nullptr) << body;
    // EXPECT_NE records a failure and carries on, so the null document has to be stepped over
    // here.
    if (document != nullptr) {
        // libxml2 sets this to 1 for standalone="yes"; a declaration without the attribute gives a
        // negative number.
        EXPECT_EQ(document->standalone, 1);
        const xmlNode* root = xmlDocGetRootElement(document);
        EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "KelCli");
        EXPECT_NE(root->ns, nullptr);
        if (root->ns != nullptr) {
            EXPECT_STREQ(reinterpret_cast<const char*>(root->ns->href), OutputXmlNamespace);
            // A null prefix means that the namespace is the default one, so the child elements
            // belong to it without a prefix of their own.
            EXPECT_EQ(root->ns->prefix, nullptr);
        }
        // The root node and its namespace belong to the document and may not be read after this.
        xmlFreeDoc(document);
    }
    return body;
}

// Wraps the expected content in the declaration and root, ending with the line feed that the
// output writes after the root.
std::string Document(const std::string& content)
{
    // An empty root is written as one self-closing tag. Joining the opening and closing tags would
    // be the same XML but other bytes, and the comparison is by bytes.
    if (content.empty()) {
        return Declaration + "<KelCli xmlns=\"urn:orvalin:kel:kelcli:output\"/>\n";
    }
    return Declaration + RootOpen + content + "</KelCli>\n";
}

}  // namespace

TEST(XmlOutput, BatchDocument)
{
    TextQueue queue;
    // The pointer from CreateXmlOutput is a temporary that is gone after this statement, so the
    // batch has to work without its caller holding the output.
    auto batch = CreateXmlOutput(queue)->CreateBatch();
    batch->Success({L"First", L"Second"});
    {
        // The guard ends the record set at the closing brace, before the next set begins.
        auto recordSet = batch->BeginRecordSet(L"Connections");
        recordSet->BeginRecord(L"Connection");
        // Joins markup characters with text outside ASCII: the angle brackets and ampersand become
        // entities, and U+00FC becomes the UTF-8 bytes C3 BC.
        recordSet->WriteString(L"Name", L"<Z\u00fcrich & \u6771\u4eac>");
        // The largest 32-bit unsigned number, which would come out as -1 if it passed through a
        // signed type.
        recordSet->WriteUnsigned(L"U32", 4294967295u);
        recordSet->WriteInt(L"I32", -5);
        recordSet->WriteUInt64(L"U64", 18446744073709551615ull);
        // Below the 32-bit range, so a narrowing on the way would change the digits.
        recordSet->WriteInt64(L"I64", -9000000000LL);
        recordSet->WriteLong(L"Long", 7);
        recordSet->WriteBool(L"Flag", false);
        // A list is one Field with a Value for each entry, so an empty list leaves a Field that
        // has a Name and no Value.
        recordSet->WriteStringList(L"List", {L"a", L"b"});
        recordSet->WriteStringList(L"None", {});
        recordSet->EndRecord();
        // This record has no EndRecord of its own; ending the set still writes it, with an empty
        // Fields element.
        recordSet->BeginRecord(L"Bare");
    }
    // The guard is a temporary and ends the set within this statement, yet the set is written with
    // an empty Records element.
    batch->BeginRecordSet(L"Empty");
    batch->Information(L"Note");
    batch->Failure(L"Broken");
    batch->Flush();

    EXPECT_EQ(
        OnlyXmlBody(queue),
        Document("<Result><Result>Success</Result><Information>First</Information>"
                 "<Information>Second</Information></Result>"
                 "<RecordSet><Name>Connections</Name><Records>"
                 "<Record><Name>Connection</Name><Fields>"
                 "<Field><Name>Name</Name><Value>&lt;Z\xc3\xbcrich &amp; \xe6\x9d\xb1\xe4\xba\xac&gt;</Value></Field>"
                 "<Field><Name>U32</Name><Value>4294967295</Value></Field>"
                 "<Field><Name>I32</Name><Value>-5</Value></Field>"
                 "<Field><Name>U64</Name><Value>18446744073709551615</Value></Field>"
                 "<Field><Name>I64</Name><Value>-9000000000</Value></Field>"
                 "<Field><Name>Long</Name><Value>7</Value></Field>"
                 "<Field><Name>Flag</Name><Value>false</Value></Field>"
                 "<Field><Name>List</Name><Value>a</Value><Value>b</Value></Field>"
                 "<Field><Name>None</Name></Field>"
                 "</Fields></Record>"
                 "<Record><Name>Bare</Name><Fields/></Record>"
                 "</Records></RecordSet>"
                 "<RecordSet><Name>Empty</Name><Records/></RecordSet>"
                 "<Result><Result>Information</Result><Information>Note</Information></Result>"
                 "<Result><Result>Failure</Result><ErrorMessage>Broken</ErrorMessage></Result>"));
}

TEST(XmlOutput, EmptyBatchAndWriteText)
{
    TextQueue queue;
    auto batch = CreateXmlOutput(queue)->CreateBatch();
    batch->WriteText(L"raw");
    // The raw text is on the queue before Flush and without a frame. Popping it also leaves the
    // queue to the one document that follows.
    EXPECT_EQ(queue.TryPop(0).value_or(""), "raw");
    batch->Flush();
    EXPECT_EQ(OnlyXmlBody(queue), Document(""));
}

TEST(XmlOutput, WritesOutsideARecordFailAsInvalidPointer)
{
    TextQueue queue;
    auto batch = CreateXmlOutput(queue)->CreateBatch();
    // The writer is used down to the end of the test, so the reference has to stay valid after the
    // guard is gone.
    auto& writer = batch->BeginRecordSet(L"Set").Writer();  // ended at once by the guard
    try {
        writer.WriteString(L"Name", L"x");
        FAIL() << "a field write after EndRecordSet must fail";
    } catch (const std::runtime_error& error) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(std::string(error.what()).rfind("XML parser error: ", 0), 0u) << error.what();
    }
    EXPECT_THROW(writer.BeginRecord(L"R"), std::runtime_error);
    // Beginning a set while another is open does not throw; the earlier one is dropped.
    writer.BeginRecordSet(L"Discarded");
    writer.BeginRecordSet(L"Kept");
    // A set begun but never ended is not written.
    writer.BeginRecord(L"R");
    batch->Flush();
    EXPECT_EQ(OnlyXmlBody(queue), Document("<RecordSet><Name>Set</Name><Records/></RecordSet>"));
}

TEST(XmlOutput, ProgressDocuments)
{
    TextQueue queue;
    auto output = CreateXmlOutput(queue);
    output->ProgressBegin(L"Cmd\u00e9");
    EXPECT_EQ(OnlyXmlBody(queue), Document("<Progress_Begin>Cmd\xc3\xa9</Progress_Begin>"));
    // 10,000,000 ticks make a second, so 10,050,000 ticks are written as 1.005. The empty error
    // still gets its element.
    output->ProgressEnd(L"Cmd", 10'050'000, L"");
    EXPECT_EQ(OnlyXmlBody(queue),
              Document("<Progress_End>Cmd</Progress_End><Elapsed_Time>1.005</Elapsed_Time><Error_Message/>"));
    output->ProgressUpdate(L"Cmd", 3, 10, L"info");
    EXPECT_EQ(OnlyXmlBody(queue), Document("<Progress>Cmd</Progress><Current>3</Current><Total>10</Total>"
                                           "<Information>info</Information>"));
    // 905,000,000 ticks are 90.5 seconds. Each unit holds the whole time cut down to that unit,
    // not a remainder: 0 hours, 1 minute, 90 seconds, 90500 milliseconds.
    output->ProgressInformation(L"Cmd", 905'000'000, L"rows");
    EXPECT_EQ(OnlyXmlBody(queue), Document("<Progress>Cmd</Progress><Hours>0</Hours><Minutes>1</Minutes>"
                                           "<Seconds>90</Seconds><Milliseconds>90500</Milliseconds>"
                                           "<Information>rows</Information>"));
}

TEST(XmlOutput, UnflushedBatchWritesNothing)
{
    TextQueue queue;
    {
        auto batch = CreateXmlOutput(queue)->CreateBatch();
        batch->Success({L"lost"});
        auto recordSet = batch->BeginRecordSet(L"Pending");
        // The set's guard is destroyed before the batch, so the set is ended properly and is still
        // lost for want of a Flush.
        recordSet->BeginRecord(L"R");
    }
    EXPECT_TRUE(queue.IsEmpty());
}

// Control characters cannot be written in XML 1.0; the document must still
// parse, so they are replaced rather than written raw.
TEST(XmlOutput, TextsThatXmlCannotHoldStillGiveAParsableDocument)
{
    TextQueue queue;
    auto batch = CreateXmlOutput(queue)->CreateBatch();
    batch->Information(std::wstring(L"a") + wchar_t(0x01) + L"b" + wchar_t(0xFFFE) + L"c\r\nd\t<\u00e9>");
    batch->Flush();
    // U+0001 and U+FFFE each become U+FFFD, the bytes EF BF BD. The carriage return is a reference
    // because a parser would fold a raw CR LF into LF. The literals break after \xbd because the
    // letters b and c would be read as further hex digits.
    EXPECT_EQ(OnlyXmlBody(queue), Document("<Result><Result>Information</Result><Information>a\xef\xbf\xbd"
                                           "b\xef\xbf\xbd"
                                           "c&#13;\nd\t"
                                           "&lt;\xc3\xa9&gt;</Information></Result>"));
}

// DEL and the C1 controls are characters of XML 1.0: they go out as character
// references, never raw (U+009B starts a terminal's control sequence in one
// character), and read back as the row's text; the C0 controls stay replaced.
TEST(XmlOutput, ControlCharactersXmlCanHoldAreCharacterReferences)
{
    TextQueue queue;
    auto output = CreateXmlOutput(queue);
    auto batch = output->CreateBatch();
    // U+001B and U+0007 are C0 controls and get replaced; U+009B, U+007F and U+0085 have to
    // survive as references.
    batch->Information(L"a\u001b[2Jb\u0007c\u009b2Jd\u007fe\u0085f");
    batch->Flush();
    const std::string body = OnlyXmlBody(queue);
    EXPECT_EQ(body, Document("<Result><Result>Information</Result><Information>a\xef\xbf\xbd[2Jb\xef\xbf\xbd"
                             "c&#x9B;2Jd&#x7F;e&#x85;f</Information></Result>"));
    xmlDoc* document =
        xmlReadMemory(body.data(), static_cast<int>(body.size()), "output.xml", nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr);
    // The content is the text of all descendants run together, which is why "Information" stands
    // directly before the message. The string is the caller's to release with xmlFree.
    xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(document));
    EXPECT_STREQ(reinterpret_cast<const char*>(content),
                 "Informationa\xef\xbf\xbd[2Jb\xef\xbf\xbd"
                 "c\xc2\x9b"
                 "2Jd\x7f"
                 "e\xc2\x85"
                 "f");
    xmlFree(content);
    xmlFreeDoc(document);

    // Progress texts do not pass through a batch, so the same escaping is checked on this path
    // too.
    output->ProgressUpdate(L"P", 1, 2, L"x\u009by");
    EXPECT_NE(OnlyXmlBody(queue).find("<Information>x&#x9B;y</Information>"), std::string::npos);
}
