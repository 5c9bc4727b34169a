#pragma once
// Batch mode: running the command lines of a JSON batch file on one
// repository connection, and writing an example batch file.
#include <string>

#include "KelCli/Framework/Command.h"

namespace Orvalin::KelCli {

class BatchExecuteCommand : public Command {
public:
    BatchExecuteCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;

private:
    std::wstring m_fileName;
};

class BatchGenerateFileCommand : public Command {
public:
    BatchGenerateFileCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;

private:
    std::wstring m_fileName;
};

// Runs the file's lines through the context; "command" (the execute command)
// carries the failure messages of the lines. Throws on a file, JSON or login
// error, on cancellation and, under exit-on-error, on the first failed line;
// at once for a file this process is already running (a file that runs
// itself, directly or through another file), and for a value of the file
// that holds a NUL character.
void ExecuteBatchFile(const std::wstring& fileName, ExecutionContext& context, Command& command);
void WriteExampleBatchFile(const std::wstring& fileName);

}  // namespace Orvalin::KelCli
