// The run every verb shares, watched through everything it touches: the log,
// the output queue and the statements a recorded repository receives.
#include <gtest/gtest.h>

#include <boost/log/core.hpp>
#include <boost/log/expressions/message.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/smart_ptr/make_shared_object.hpp>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KelCli/Framework/CommandExecution.h"
#include "KelCli/Framework/VerbCommand.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/tests/LogCapture.h"
#include "tests/stand/RecordedSql.h"

using namespace Orvalin::KelCli;
using Orvalin::Stand::RecordedRdbms;
using Orvalin::Stand::RecordedSql;

namespace {

// The ways a probe run can end: both records written, an exception after the first record, or the
// cancel flag raised after the first record.
enum class ProbeFailure { None, InWork, CancelAfterFirst };

// A verb of this test only: two records, then its outcome; it can fail
// after the first record.
class ProbeCommand : public VerbCommand {
public:
    // Static because the command is created inside the run, through the factory, so a test has no
    // instance to set beforehand.
    static inline ProbeFailure failure = ProbeFailure::None;
    static inline FailedBatch failedBatch = FailedBatch::Discard;

    // The choice for a failed batch is read when the command is constructed, so a test has to set
    // it before calling Run.
    ProbeCommand(const CommandRow& row, ExecutionContext& context) : VerbCommand(row, context, failedBatch) {}

private:
    std::wstring AboutTo() const override { return L"About to probe the run"; }
    VerbOutcome Work(VerbRun& run) override
    {
        // Logged before any record is begun, so this line shows that Work was reached even in a
        // run that fails.
        KEL_LOG(info) << "Probe at work";
        run.BeginRecordSet(L"Probes");
        for (const wchar_t* name : {L"first", L"second"}) {
            run.NextRecord(L"Probe")->WriteString(L"Name", name);
            // Thrown only once a record has been written, so the batch is not empty and discarding
            // it can be told apart from flushing it.
            if (failure == ProbeFailure::InWork) {
                throw std::runtime_error("The probe failed");
            }
            // The loop raises the flag but does not look at it, so stopping before the second
            // record is left to the run.
            if (failure == ProbeFailure::CancelAfterFirst) {
                Context().CancelFlag() = true;
            }
        }
        // The first pair follows "Completed successfully." in the output, the next text is the
        // log's last line, and the audit values end the inserted row as 'Done', 1, 2, 3.
        return {{L"Probed twice", L"Both records written"},
                L"Probing succeeded",
                ApiAudit(L"Probed the meta", 1, 2, 3, L"Done")};
    }
};

// The name ProbeCommand given here is also what the audit row is expected to record for the run.
const CommandRow ProbeRow{nullptr,
                          L"probe",
                          L"Probe the run",
                          "Probe Arguments",
                          RunsIn::Everywhere,
                          LoginNeed::Required,
                          L"ProbeCommand",
                          &MakeCommand<ProbeCommand>};

// Always uses the probe's row, whatever the first word of the command line is, so the run needs no
// entry in a table of verbs.
std::unique_ptr<ICommand> ParseProbe(const std::vector<std::wstring>& commandLine, ExecutionContext& context)
{
    return ProbeRow.Factory(ProbeRow, commandLine, context);
}

// One thing the run did, and what the other observers saw at that moment.
struct Event {
    std::string logLine;
    std::size_t auditRows;  // audit-log statements received so far
    bool outputWritten;     // anything on the output queue so far
};

class VerbRunTest : public ::testing::Test {
protected:
    // The probe's settings are static and keep their values between tests, so each test starts by
    // putting them back.
    void SetUp() override
    {
        ProbeCommand::failure = ProbeFailure::None;
        ProbeCommand::failedBatch = VerbCommand::FailedBatch::Discard;
        SetLogLevel(DefaultLogLevel);
        // The sink is synchronous: its callback runs before the logging call returns. The row
        // count and queue state stored with a line are therefore those at the moment it was
        // logged.
        m_sink = boost::make_shared<boost::log::sinks::synchronous_sink<CaptureBackend>>(
            boost::make_shared<CaptureBackend>([this](const std::string& line) {
                // Only the lines of the run itself, not those of the output's batches.
                if (line.rfind("About to", 0) == 0 || line.rfind("Prob", 0) == 0) {
                    m_events.push_back({line, AuditRows(), !m_output.IsEmpty()});
                }
            }));
        boost::log::core::get()->add_sink(m_sink);
    }
    // The logging core is global and the callback captures this fixture, so the sink must go
    // before the fixture does.
    void TearDown() override { boost::log::core::get()->remove_sink(m_sink); }

    // Counts statements received, whether or not they succeeded: one answered with an error counts
    // as well.
    std::size_t AuditRows() const
    {
        std::size_t count = 0;
        for (const auto& statement : m_sql.Statements()) {
            count += statement.find(L"vq_kel_api_audit_log") != std::wstring::npos;
        }
        return count;
    }

    // The database DW given here is where the prefix in the expected INSERT INTO
    // DW.vq_kel_api_audit_log comes from.
    std::vector<std::wstring> Line(std::vector<std::wstring> extra = {}) const
    {
        std::vector<std::wstring> line{L"probe", L"--meta-dsn",      m_sql.Dsn(), L"--meta-dsn-arch",
                                       L"64",    L"--meta-database", L"DW"};
        line.insert(line.end(), extra.begin(), extra.end());
        return line;
    }

    // Takes the items off the queue, so a second call returns only what was written since the
    // first.
    std::string Output()
    {
        std::string text;
        while (auto item = m_output.TryPop(0)) {
            text += *item;
        }
        return text;
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        for (const auto& event : m_events) {
            lines.push_back(event.logLine);
        }
        return lines;
    }

    RecordedSql m_sql{RecordedRdbms::Teradata};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    TextQueue m_input;
    TextQueue m_output;
    // Declared after the flags and queues it is given, so they exist before it and outlive it.
    CommandExecution m_context{m_cancel, m_running, m_input, m_output, &ParseProbe};
    std::vector<Event> m_events;
    boost::shared_ptr<boost::log::sinks::synchronous_sink<CaptureBackend>> m_sink;
};

TEST_F(VerbRunTest, AboutToThenWorkThenSuccessThenSucceededLineThenAuditRowThenFlush)
{
    m_context.Run(Line());
    ASSERT_EQ(LogLines(), (std::vector<std::string>{"About to probe the run", "Probe at work", "Probing succeeded"}));
    // Nothing was flushed before the audit row, and the row came after the
    // "succeeded" line.
    for (const auto& event : m_events) {
        EXPECT_EQ(event.auditRows, 0u) << event.logLine;
        EXPECT_FALSE(event.outputWritten) << event.logLine;
    }
    // Every logged line saw 0 rows and the finished run has 1, which places the row after the last
    // line.
    EXPECT_EQ(AuditRows(), 1u);
    EXPECT_EQ(Output(),
              "Record Set: \"Probes\"\n"
              "\tRecord: \"Probe\"\n\t\tField \"Name\" -> [first]\n"
              "\tRecord: \"Probe\"\n\t\tField \"Name\" -> [second]\n"
              "Completed successfully.\nProbed twice\nBoth records written\n");

    std::wstring audit;
    for (const auto& statement : m_sql.Statements()) {
        if (statement.find(L"vq_kel_api_audit_log") != std::wstring::npos) {
            audit = statement;
        }
    }
    EXPECT_NE(audit.find(L"INSERT INTO DW.vq_kel_api_audit_log"), std::wstring::npos) << audit;
    // The fragments checked here and below stop at the value between 'Probed the meta' and the 0,
    // which is left unchecked.
    EXPECT_NE(audit.find(L"'ProbeCommand', 'Probed the meta', '"), std::wstring::npos) << audit;
    EXPECT_NE(audit.find(L"', 0, 'Done', 1, 2, 3)"), std::wstring::npos) << audit;
}

TEST_F(VerbRunTest, FailureWritesNoSuccessNoSucceededLineAndNoAuditRow)
{
    ProbeCommand::failure = ProbeFailure::InWork;
    for (const auto failedBatch : {VerbCommand::FailedBatch::Discard, VerbCommand::FailedBatch::Flush}) {
        ProbeCommand::failedBatch = failedBatch;
        // The sink keeps appending to the same list, so the lines of the first pass must be
        // dropped before the second is compared.
        m_events.clear();
        EXPECT_THROW(m_context.Run(Line()), std::runtime_error);
        EXPECT_EQ(LogLines(), (std::vector<std::string>{"About to probe the run", "Probe at work"}));
        EXPECT_EQ(AuditRows(), 0u);
        const std::string output = Output();
        EXPECT_EQ(output.find("Completed successfully."), std::string::npos) << output;
        if (failedBatch == VerbCommand::FailedBatch::Flush) {
            // Flushing on failure shows the one record written before the exception, without the
            // success text.
            EXPECT_EQ(output, "Record Set: \"Probes\"\n\tRecord: \"Probe\"\n\t\tField \"Name\" -> [first]\n");
        } else {
            EXPECT_EQ(output, "");
        }
    }
}

TEST_F(VerbRunTest, FailedAuditRowLeavesTheBatchUnflushed)
{
    // Any statement naming the audit table fails, while the rest of the run goes through as usual.
    m_sql.When(L"vq_kel_api_audit_log").Error("42000", L"no room for the row");
    EXPECT_THROW(m_context.Run(Line()), std::exception);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"About to probe the run", "Probe at work", "Probing succeeded"}));
    // The success line is already in the log at this point, but neither the records nor the
    // success text reach the output when the row cannot be written.
    EXPECT_EQ(Output(), "");
}

TEST_F(VerbRunTest, HelpShowsTheUsageAndDoesNothingElse)
{
    m_context.Run({L"probe", L"--help"});
    // Position 0 means the output starts with the usage; what follows the help option is not
    // compared.
    EXPECT_EQ(Output().find("\nProbe Arguments:\n  -h [ --help ]"), 0u);
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(m_sql.Log().empty()) << "no connection was made";
}

TEST_F(VerbRunTest, CancelFlagStopsAListingBeforeItsNextRecord)
{
    ProbeCommand::failure = ProbeFailure::CancelAfterFirst;
    try {
        m_context.Run(Line());
        // Reached only if the run returns normally; it records a failure and leaves the test.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Operation has been cancelled");
    }
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"About to probe the run", "Probe at work"}));
    EXPECT_EQ(AuditRows(), 0u);
    // The first record had been written to the batch, but SetUp left the choice at Discard, so it
    // is dropped.
    EXPECT_EQ(Output(), "");
}

}  // namespace
