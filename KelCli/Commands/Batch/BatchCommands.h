#pragma once
// Batch mode: running the command lines of a JSON batch file on one
// repository connection, and writing an example batch file.
#include <string>

#include <cpprest/json.h>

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
// Reads and parses a UTF-8 JSON file (a leading byte-order mark is allowed).
web::json::value LoadJsonFile(const std::wstring& path);
// The text of such a file, checked to be UTF-8, without its byte-order mark.
std::string ReadJsonFileText(const std::wstring& path);
// Writes the document compactly as UTF-8 with one line end, over a regular
// file of that name; "A non-file object already exists in the file system
// named ..." when something else has it.
void WriteJsonFile(const std::wstring& path, const web::json::value& document);

}  // namespace Orvalin::KelCli
