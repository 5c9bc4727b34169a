#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelCli/Framework/ThreadSafeQueue.h"
#include "KelCli/Output/HumanOutput.h"
#include "KelCli/tests/unit/OutputFraming.h"

using namespace Orvalin::KelCli;
using KelTest::Drain;

TEST(HumanOutput, RendersRecordSetsFieldsAndOutcomesInCallOrder)
{
    TextQueue queue;
    auto output = CreateHumanOutput(queue);
    auto batch = output->CreateBatch();
    {
        auto recordSet = batch->BeginRecordSet(L"Connections");
        recordSet->BeginRecord(L"Connection");
        recordSet->WriteString(L"Name", L"Sales \u00e9t\u00e9");
        recordSet->WriteString(L"Empty", L"");
        recordSet->WriteUnsigned(L"U32", 4294967295u);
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
    batch->BeginRecordSet(L"Nothing");
    batch->Success({L"Listing all connections succeeded", L"Second"});
    batch->Information(L"Note");
    batch->Failure(L"Broken");
    EXPECT_TRUE(queue.IsEmpty()) << "nothing leaves the batch before Flush";
    batch->Flush();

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
    output->ProgressEnd(L"ListCommand", 10'000'000, L"failed");
    EXPECT_TRUE(queue.IsEmpty()) << "begin and end are silent in human mode";

    output->ProgressUpdate(L"Import", 3, 10, L"tables");
    output->ProgressUpdate(L"Import", 5, 0, L"unknown total");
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
    const std::wstring bad(1, static_cast<wchar_t>(0xD800));
    EXPECT_THROW(batch->Information(bad), std::range_error);
    EXPECT_THROW(batch->WriteText(bad), std::range_error);
    batch->Flush();
    EXPECT_TRUE(queue.IsEmpty());
}
