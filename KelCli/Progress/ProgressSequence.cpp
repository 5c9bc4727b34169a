/*
 * Keeps the times of one progress and passes its reports to the output, dropping intermediate ones
 * that come too soon after the last. Begin and End only mark times, whereas Fail also sends the
 * closing report.
 */
#include "KelCli/Progress/ProgressSequence.h"

#include <chrono>

#include "KelCli/Output/IOutput.h"

namespace Orvalin::KelCli {

// One second is 10,000,000 ticks, so a step of 1.5 seconds measures 15,000,000.
std::int64_t ProgressClockNow()
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ProgressSequence::ProgressSequence(IOutput& output, std::wstring name) : m_output(output), m_name(std::move(name))
{
    const auto now = ProgressClockNow();
    m_startTime = m_endTime = m_lastReportTime = m_latestTime = now;
}

void ProgressSequence::ReportIfDue(const std::wstring& text)
{
    m_latestTime = ProgressClockNow();
    // 10,000 ticks make a millisecond. At 10 reports per second the minimum is 100 ms: 999,999
    // ticks count as 99 ms and the text is dropped, 1,000,000 pass.
    const std::int64_t elapsedMs = (m_latestTime - m_lastReportTime) / 10'000;
    const std::int64_t minimumMs = 1000 / m_reportsPerSecond;
    if (!m_limited || elapsedMs >= minimumMs) {
        Report(m_output, text);
        // Moved on only after Report, which may measure the time since the last report from it;
        // set earlier, that time would be 0.
        m_lastReportTime = m_latestTime;
    }
}

void ProgressSequence::Fail(ProgressSequence& sequence, IOutput& output, const std::wstring& error)
{
    const auto now = ProgressClockNow();
    sequence.m_latestTime = now;
    sequence.m_endTime = now;
    output.ProgressEnd(sequence.m_name, now - sequence.m_startTime, error);
}

std::int64_t ProgressSequence::Begin() noexcept
{
    const auto now = ProgressClockNow();
    m_startTime = m_lastReportTime = now;
    return now;
}

std::int64_t ProgressSequence::End() noexcept
{
    m_endTime = ProgressClockNow();
    return m_endTime - m_startTime;
}

TimedProgressSequence::TimedProgressSequence(IOutput& output, std::wstring name)
    : ProgressSequence(output, std::move(name))
{}

std::unique_ptr<TimedProgressSequence> TimedProgressSequence::Create(IOutput& output, const std::wstring& name)
{
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<TimedProgressSequence>(new TimedProgressSequence(output, name));
}

void TimedProgressSequence::Report(IOutput& output, const std::wstring& text)
{
    output.ProgressInformation(m_name, m_latestTime - m_lastReportTime, text);
}

void ReportIfDue(ProgressSequence* progress, const std::wstring& text)
{
    if (progress != nullptr) {
        progress->ReportIfDue(text);
    }
}

}  // namespace Orvalin::KelCli
