#include "KelCli/Framework/CommandExecution.h"

#include <chrono>
#include <stdexcept>

#include <boost/algorithm/string/trim.hpp>

#include "CommonLib/Cancellation.h"
#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "HttpClient/ServiceWaits.h"
#include "KelCli/Framework/ICommand.h"
#include "KelCli/Framework/ScopeObjects.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Output/OutputBase.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"

namespace Orvalin::KelCli {

namespace {}  // namespace

std::string CommandLineTooLongText(const std::string& place)
{
    return place + " is longer than " + std::to_string(LongestCommandLineBytes) +
           " bytes, the most a command line may hold; it was not run.";
}

namespace {

std::string NotUtf8LineText(std::size_t offset)
{
    return "The line typed at the prompt is not UTF-8 text (byte " + std::to_string(offset + 1) +
           " of the line); it was not run, and the session ends, as the lines after it would be misread.";
}

void ReportLineFailure(ICommand& command, const std::exception& error)
{
    KEL_LOG(fatal) << "Caught an exception: " << error.what();
    FlushOutputBatch batch(command.GetOutput().CreateBatch());
    batch->Failure(WideFromExceptionText(error.what()));
}

}  // namespace

CommandExecution::CommandExecution(std::atomic<bool>& cancelFlag, std::atomic<bool>& commandRunning,
                                   TextQueue& inputQueue, TextQueue& outputQueue, CommandLineParserFunction parse)
    : ExecutionContext(cancelFlag, commandRunning, inputQueue, outputQueue), m_parse(parse)
{}

CommandExecution::~CommandExecution()
{
    m_login = LoginArguments();
    m_repository.reset();
}

bool CommandExecution::IsConnected() const
{
    return m_repository != nullptr || m_reconnectDue;
}

IMetadataRepository& CommandExecution::Repository()
{
    if (m_reconnectDue) {
        try {
            Reconnect();
        } catch (const std::exception&) {
            // The command after this one tries again.
            m_reconnectDue = true;
            throw;
        }
    }
    if (!m_repository) {
        throw std::runtime_error("Can't get the metadata repository; not connected yet.");
    }
    return *m_repository;
}

IMetadataRepository& CommandExecution::Connect(const LoginArguments& login)
{
    std::unique_ptr<MetadataRepository> repository =
        ConnectToMetadataRepository(login.Dsn, login.UserName, login.Password, login.Database, login.Architecture);
    // The old connection goes only once the new one exists.
    m_repository.swap(repository);
    repository.reset();
    m_login = login;
    m_reconnectDue = false;
    return *m_repository;
}

void CommandExecution::Disconnect()
{
    m_repository.reset();
    m_reconnectDue = false;
}

namespace {

// Whether the driver reports the repository's connection lost. A repository
// that refuses to hand out its connection (one whose creation did not
// finish) is no lost connection: its lines fail for that reason.
bool RepositoryConnectionDead(const IMetadataRepository& repository)
{
    try {
        return repository.GetConnection()->IsDead();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void CommandExecution::ReconnectIfLost(const std::exception& lineFailure)
{
    if (!m_repository || !(Rdbms::IsConnectionLostFailure(lineFailure) || RepositoryConnectionDead(*m_repository))) {
        return;
    }
    // A server that did not answer the cancelled line may not answer a
    // connect either: no line runs, so no cancel would reach that connect.
    if (IsCancellation(lineFailure) || CancelFlag().load()) {
        KEL_LOG(warning) << "The connection to the metadata repository " << ToLogText(m_login.Describe())
                         << " was lost as the cancel let it go; the next command that needs it connects again";
        m_reconnectDue = true;
        return;
    }
    Reconnect();
}

void CommandExecution::Reconnect()
{
    const LoginArguments login = m_login;
    const std::wstring description = login.Describe();
    KEL_LOG(warning) << "The connection to the metadata repository " << ToLogText(description)
                     << " was lost; connecting again";
    // Nothing can use the lost connection any more; it goes before the new one is made.
    m_repository.reset();
    m_reconnectDue = false;
    try {
        Connect(login);
    } catch (const std::exception& error) {
        KEL_LOG(error) << "Connecting again to " << ToLogText(description) << " failed: " << error.what();
        throw std::runtime_error("The connection to the metadata repository " + Utf16ToUtf8Lossy(description) +
                                 " was lost, and connecting again failed: " + error.what());
    }
    KEL_LOG(warning) << "Connected again to the metadata repository " << ToLogText(description);
}

void CommandExecution::Run(const std::vector<std::wstring>& commandLine)
{
    // The cancel flag is not cleared here: whoever marks the line as running
    // clears it first, so that a cancel that comes between that moment and
    // this one still ends the line.
    m_lastFailureShownFramed = false;
    const bool exitOnError = ApplySettings(ParseGlobalOptions(commandLine), SettingsUse::ThisLine);
    // A connection the cancel of an earlier line gave up (even one whose
    // line ended well just before) serves no line: the line connects again
    // when it needs the repository.
    if (m_repository && !m_reconnectDue && RepositoryConnectionDead(*m_repository)) {
        KEL_LOG(warning) << "The connection to the metadata repository " << ToLogText(m_login.Describe())
                         << " is lost; this command connects again";
        m_reconnectDue = true;
    }

    std::unique_ptr<ICommand> command = m_parse(commandLine, *this);
    std::unique_ptr<TimedProgressSequence> progress = command->CreateProgress();
    try {
        IOutput& output = command->GetOutput();
        progress->Begin();
        output.ProgressBegin(progress->Name());
        KEL_LOG(trace) << "Running the command";
        {
            // A wait of the command that lasts is shown as its progress, in
            // the output the command has then: the interactive command's is
            // made anew as the prompt begins.
            const WaitDisplay waits(
                [&command, &progress](const std::wstring& text, std::chrono::steady_clock::duration sinceLast) {
                    try {
                        command->GetOutput().ProgressInformation(
                            progress->Name(),
                            std::chrono::duration_cast<std::chrono::microseconds>(sinceLast).count() * 10, text);
                    } catch (const std::exception& error) {
                        KEL_LOG(warning) << "The wait for a service could not be shown: " << error.what();
                    }
                });
            command->Run(exitOnError);
        }
        const std::int64_t elapsed = progress->End();
        command->GetOutput().ProgressEnd(progress->Name(), elapsed, std::wstring());
        progress.reset();
        command.reset();
    } catch (const std::exception& error) {
        // A failure to report the end must not replace the command's own failure.
        try {
            IOutput& output = command->GetOutput();
            ProgressSequence::Fail(*progress, output, WideFromExceptionText(error.what()));
            m_lastFailureShownFramed = dynamic_cast<DocumentOutputBase*>(&output) != nullptr;
        } catch (const std::exception& reportError) {
            KEL_LOG(error) << "Unable to report the end of the command: " << reportError.what();
        }
        throw;
    }
}

void CommandExecution::RunInteractiveLoop(ICommand& command, bool hidePrompt)
{
    ApplySettings({OutputModeValue::Human, DefaultLogLevel, false}, SettingsUse::StandingDefaults);

    {
        FlushOutputBatch batch(command.GetOutput().CreateBatch());
        EndRecordSetGuard recordSet = batch->BeginRecordSet(L"Interactive");
        BeginRecordHelper record(*recordSet, L"Help");
        EndRecordGuard endRecord(*recordSet);
        WriteStringField(*recordSet, L"Interactive mode", L"Interactive mode started.");
        WriteStringField(*recordSet, L"Connected To", ConnectionStatusText());
        WriteStringField(*recordSet, L"Log Level", DescribeLogLevel(GetLogLevel(), false));
        WriteStringField(*recordSet, L"Exit on Error",
                         std::wstring(L"Exit on error is currently ") + (*StandingExitOnError() ? L"true" : L"false"));
        WriteStringField(*recordSet, L"Exit", L"Type exit to exit the program.");
        WriteStringField(*recordSet, L"Help", L"Type help for a list of commands.");
    }

    const auto lineFailed = [this, &command](const std::exception& error) {
        ReportLineFailure(command, error);
        if (*StandingExitOnError()) {
            throw std::runtime_error(
                "An exception occurred during interactive processing; exit-on-error is enabled. Exiting the "
                "application.");
        }
    };
    CommandRunningFlag().exchange(false);
    while (!ExitRequested()) {
        if (!hidePrompt) {
            OutputQueue().Push(InteractivePrompt);
        }
        // Waiting without limit would hang the program once standard input
        // has ended; the closed queue ends the session instead.
        std::optional<std::string> line = InputQueue().WaitPop();
        if (!line) {
            KEL_LOG(info) << "Standard input has ended; leaving the interactive core loop";
            break;
        }
        // The StdIn thread keeps one byte past the limit of a longer line.
        if (line->size() > LongestCommandLineBytes) {
            *line = std::string();
            lineFailed(std::runtime_error(CommandLineTooLongText("The line typed at the prompt")));
            continue;
        }
        boost::algorithm::trim(*line);
        if (line->empty()) {
            continue;
        }

        // Input that is not UTF-8 comes from a stream in another encoding,
        // whose further lines would be misread: the line is refused and the
        // session ends, whatever exit-on-error says.
        if (const std::size_t bad = FirstInvalidUtf8(*line); bad != std::string::npos) {
            throw std::runtime_error(NotUtf8LineText(bad));
        }
        const std::vector<std::wstring> arguments = SplitCommandLine(Utf8ToUtf16(*line));

        // Cleared before the line counts as running: a cancel from then on
        // is this line's.
        CancelFlag().store(false);
        CommandRunningFlag().exchange(true);
        try {
            Run(arguments);
            CommandRunningFlag().exchange(false);
        } catch (const std::exception& error) {
            CommandRunningFlag().exchange(false);
            lineFailed(error);
            ReconnectIfLost(error);
        }
    }
}

}  // namespace Orvalin::KelCli
