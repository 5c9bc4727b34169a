/*
 * Checks how a timed progress sequence thins out its reports and measures its run, using an output
 * that only records the calls it gets. No test sleeps: a test moves the last report time or the
 * start time into the past and then makes the next call. Times are in ticks, 10,000 to the
 * millisecond, and come from the real clock, so elapsed times are checked against bounds instead
 * of exact values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

using namespace Orvalin::KelCli;

namespace {

// Records what a progress reporter tells its output.
class RecordingOutput : public IOutput {
public:
    struct Call {
        std::string kind;
        std::wstring name;
        std::int64_t ticks;
        std::wstring text;
    };
    // Calls in the order they arrived; kind tells which method was called, and the tests index
    // into the list after checking its size.
    std::vector<Call> calls;

    // Gives no batch, so code that is handed this output may not use one.
    std::shared_ptr<IOutputBatch> CreateBatch() override { return nullptr; }
    void ProgressBegin(const std::wstring& name) override { calls.push_back({"begin", name, 0, {}}); }
    void ProgressEnd(const std::wstring& name, std::int64_t ticks, const std::wstring& error) override
    {
        calls.push_back({"end", name, ticks, error});
    }
    // The two counts are dropped; a test that needs them would have to add them to Call.
    void ProgressUpdate(const std::wstring& name, std::uint32_t, std::uint32_t, const std::wstring& text) override
    {
        calls.push_back({"update", name, 0, text});
    }
    void ProgressInformation(const std::wstring& name, std::int64_t ticks, const std::wstring& text) override
    {
        calls.push_back({"information", name, ticks, text});
    }
};

constexpr std::int64_t TicksPerMs = 10'000;

}  // namespace

TEST(ProgressSequence, ReportsAreLimitedToTenASecond)
{
    RecordingOutput output;
    auto progress = TimedProgressSequence::Create(output, L"ImportCommand");
    EXPECT_EQ(progress->Name(), L"ImportCommand");
    // Ten reports a second leave 100 ms between two of them, so the 150 ms set below is enough for
    // a report to be due.
    EXPECT_EQ(progress->ReportsPerSecond(), 10);

    // The beginning counts as the last report: an immediate report is dropped.
    progress->ReportIfDue(L"too early");
    EXPECT_TRUE(output.calls.empty());

    // 150 ms after the last report: sent, carrying the time since that report.
    progress->SetLastReportTime(ProgressClockNow() - 150 * TicksPerMs);
    progress->ReportIfDue(L"due");
    ASSERT_EQ(output.calls.size(), 1u);
    EXPECT_EQ(output.calls[0].kind, "information");
    EXPECT_EQ(output.calls[0].name, L"ImportCommand");
    EXPECT_EQ(output.calls[0].text, L"due");
    // The lower bound is exact, as the clock can only have moved on since. The loose upper bound
    // of one minute tells a time since the last report from an absolute clock value.
    EXPECT_GE(output.calls[0].ticks, 150 * TicksPerMs);
    EXPECT_LT(output.calls[0].ticks, 60'000 * TicksPerMs);

    // That report is now the last one.
    progress->ReportIfDue(L"dropped again");
    EXPECT_EQ(output.calls.size(), 1u);

    // With the limit off, a report is sent though the previous one went out only moments ago.
    progress->SetLimited(false);
    progress->ReportIfDue(L"unlimited");
    EXPECT_EQ(output.calls.size(), 2u);
}

TEST(ProgressSequence, FailEndsWithTheErrorAndTheTimeSinceTheStart)
{
    RecordingOutput output;
    auto progress = TimedProgressSequence::Create(output, L"Cmd");
    progress->SetStartTime(ProgressClockNow() - 2'000 * TicksPerMs);
    ProgressSequence::Fail(*progress, output, L"Operation has been cancelled");
    ASSERT_EQ(output.calls.size(), 1u);
    EXPECT_EQ(output.calls[0].kind, "end");
    EXPECT_EQ(output.calls[0].text, L"Operation has been cancelled");
    EXPECT_GE(output.calls[0].ticks, 2'000 * TicksPerMs);
    // The reported ticks are exactly the end time less the start time, so the end time must come
    // from the same clock reading as the report.
    EXPECT_EQ(progress->EndTime() - progress->StartTime(), output.calls[0].ticks);
}

TEST(ProgressSequence, BeginAndEndMeasureTheRun)
{
    RecordingOutput output;
    auto progress = TimedProgressSequence::Create(output, L"Cmd");
    const auto start = progress->Begin();
    EXPECT_EQ(progress->StartTime(), start);
    // Begin counts as a report as well, so this one is too early; the empty list also shows that
    // Begin itself tells the output nothing.
    progress->ReportIfDue(L"just begun");
    EXPECT_TRUE(output.calls.empty());
    // Zero is allowed, since the clock need not advance between Begin and End.
    EXPECT_GE(progress->End(), 0);
    EXPECT_GE(progress->EndTime(), start);
}
