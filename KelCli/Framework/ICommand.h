#pragma once
// The interface of every command, and the shape of the factories that make them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KelCli/Framework/OutputMode.h"

namespace boost::program_options {
class options_description;
class positional_options_description;
}  // namespace boost::program_options

namespace Orvalin::KelCli {

class ExecutionContext;
class IOutput;
class TimedProgressSequence;

enum class RunResult : std::int32_t { Handled = 0, NotHandled = 1 };

// Whether a command takes the repository login options.
enum class LoginNeed : std::int32_t { None = 0, Required = 1, Optional = 2 };

class ICommand {
public:
    virtual ~ICommand() = default;
    virtual RunResult Run(bool exitOnError) = 0;
    // Created on first use for the run's output mode.
    virtual IOutput& GetOutput() = 0;
    virtual std::unique_ptr<TimedProgressSequence> CreateProgress() = 0;
    virtual void SetOutputMode(OutputModeValue mode) = 0;
    virtual void ParseCommandLine(const std::vector<std::wstring>& commandLine,
                                  const boost::program_options::options_description* options,
                                  const boost::program_options::options_description* visibleOptions,
                                  const boost::program_options::positional_options_description* positional,
                                  bool addCommonArguments) = 0;
    virtual void ShowUsage() = 0;
    virtual bool LoginArgumentsAlways() const = 0;
};

// Takes the command line (the command word or verb first) and the context.
using CommandFactory =
    std::function<std::unique_ptr<ICommand>(const std::vector<std::wstring>& commandLine, ExecutionContext& context)>;

}  // namespace Orvalin::KelCli
