#pragma once
// A command's progress reporter: intermediate reports are limited to a number
// per second so that a fast loop cannot flood the output.
#include <cstdint>
#include <memory>
#include <string>

namespace Orvalin::KelCli {

class IOutput;

// System clock in 100-nanosecond ticks, the unit of every elapsed time.
std::int64_t ProgressClockNow();

class ProgressSequence {
public:
    virtual ~ProgressSequence() = default;
    virtual void Report(IOutput& output, const std::wstring& text) = 0;

    // Reports when the limit allows it; otherwise drops the text.
    void ReportIfDue(const std::wstring& text);
    // Ends the progress with an error text.
    static void Fail(ProgressSequence& sequence, IOutput& output, const std::wstring& error);

    const std::wstring& Name() const noexcept { return m_name; }
    IOutput& Output() const noexcept { return m_output; }

    std::int64_t StartTime() const noexcept { return m_startTime; }
    std::int64_t EndTime() const noexcept { return m_endTime; }
    // CommandExecution marks the beginning (start and last report) and the end.
    void SetStartTime(std::int64_t ticks) noexcept { m_startTime = ticks; }
    void SetLastReportTime(std::int64_t ticks) noexcept { m_lastReportTime = ticks; }
    void SetEndTime(std::int64_t ticks) noexcept { m_endTime = ticks; }
    // Marks start and last report now; returns the time.
    std::int64_t Begin() noexcept;
    // Marks the end now; returns the elapsed ticks since the start.
    std::int64_t End() noexcept;

    std::int32_t ReportsPerSecond() const noexcept { return m_reportsPerSecond; }
    bool Limited() const noexcept { return m_limited; }
    void SetLimited(bool limited) noexcept { m_limited = limited; }

protected:
    ProgressSequence(IOutput& output, std::wstring name);

    IOutput& m_output;
    std::wstring m_name;
    std::int32_t m_reportsPerSecond = 10;
    bool m_limited = true;
    std::int64_t m_startTime = 0;
    std::int64_t m_endTime = 0;
    std::int64_t m_lastReportTime = 0;
    std::int64_t m_latestTime = 0;
};

class TimedProgressSequence : public ProgressSequence {
public:
    static std::unique_ptr<TimedProgressSequence> Create(IOutput& output, const std::wstring& name);
    // ProgressInformation with the time from the last report to the latest request.
    void Report(IOutput& output, const std::wstring& text) override;

private:
    TimedProgressSequence(IOutput& output, std::wstring name);
};

// Reports through a progress a step may run without (nullptr).
void ReportIfDue(ProgressSequence* progress, const std::wstring& text);

}  // namespace Orvalin::KelCli
