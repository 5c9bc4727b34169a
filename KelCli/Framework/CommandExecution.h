#pragma once
// The one concrete execution context. The Command thread builds exactly one,
// lending it the application's flags and queues, and runs the process's
// command line through Run; batch files and the interactive prompt run each
// of their lines through the same Run.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "KelCli/Framework/ExecutionContext.h"

namespace Orvalin::KelCli {

class MetadataRepository;

inline constexpr const char* InteractivePrompt = "\nKelCli>";

// The most bytes a command line may hold, typed at the prompt or written in a
// batch file (its line end, or its quotes and escapes as the file holds
// them, not counted). The longest value a command takes on its line fills a
// column of a few thousand characters, and procedures and scripts come by
// files; a longer line is refused before it is parsed, which costs tens of
// times the line.
inline constexpr std::size_t LongestCommandLineBytes = 1024 * 1024;

// "<place> is longer than 1048576 bytes, the most a command line may hold; it
// was not run."
std::string CommandLineTooLongText(const std::string& place);

// Turns one command line into the command that runs it. The words and their
// commands are the catalogue's, above the framework; the context is given
// the parser when it is built.
using CommandLineParserFunction = std::unique_ptr<ICommand> (*)(const std::vector<std::wstring>& commandLine,
                                                                ExecutionContext& context);

class CommandExecution final : public ExecutionContext {
public:
    CommandExecution(std::atomic<bool>& cancelFlag, std::atomic<bool>& commandRunning, TextQueue& inputQueue,
                     TextQueue& outputQueue, CommandLineParserFunction parse);
    ~CommandExecution() override;

    const LoginArguments& LoginInfo() const override { return m_login; }
    bool IsConnected() const override;
    IMetadataRepository& Repository() override;
    IMetadataRepository& Connect(const LoginArguments& login) override;
    void Disconnect() override;
    void ReconnectIfLost(const std::exception& lineFailure) override;

    // Runs one command line: its global options, the command it names, the
    // progress begin and end around it. Failures propagate to the caller
    // after the progress has been ended with their text.
    void Run(const std::vector<std::wstring>& commandLine) override;
    // Whether the failure that last left Run is already on the output as a
    // framed document (its progress end in the JSON or XML mode), so that
    // whoever reports it at last need not write its text once more.
    bool LastFailureShownFramed() const noexcept { return m_lastFailureShownFramed; }

    // The prompt loop of interactive mode; "command" is the interactive command
    // whose output carries the banner and the failures of the lines. Returns
    // when "exit" is typed or when standard input ends (the input queue is
    // closed and drained).
    void RunInteractiveLoop(ICommand& command, bool hidePrompt) override;

private:
    // Connects once more with the same login, the lost connection gone
    // first. Throws, disconnected, when that fails.
    void Reconnect();

    CommandLineParserFunction m_parse;
    std::unique_ptr<MetadataRepository> m_repository;
    LoginArguments m_login;
    // The connection was lost as a cancel let it go: the next command that
    // needs the repository connects again (Repository), where its own cancel
    // reaches that connect and its wait shows; the prompt waits for no
    // server meanwhile.
    bool m_reconnectDue = false;
    bool m_lastFailureShownFramed = false;
};

}  // namespace Orvalin::KelCli
