#pragma once
// Base of every command: option descriptions, the parse from the command
// line, "KEL_API_" environment variables and an INI file (in that order, the
// first source that gives an option wins), usage, output and login values.
#include <boost/program_options.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "KelCli/Framework/ExecutionContext.h"
#include "KelCli/Framework/ICommand.h"

namespace Orvalin::KelCli {

inline constexpr const char* EnvironmentVariablePrefix = "KEL_API_";

// Line length and least description width of every command's usage text.
inline constexpr unsigned UsageLineLength = 80;
inline constexpr unsigned UsageMinDescriptionWidth = 40;

class Command : public ICommand {
public:
    Command(ExecutionContext& context, LoginNeed loginNeed, std::wstring className);
    ~Command() override;

    // Shows the usage when "help" was given (Handled); otherwise NotHandled.
    RunResult Run(bool exitOnError) override;
    IOutput& GetOutput() override;
    std::unique_ptr<TimedProgressSequence> CreateProgress() override;
    void SetOutputMode(OutputModeValue mode) override;
    void ParseCommandLine(const std::vector<std::wstring>& commandLine,
                          const boost::program_options::options_description* options,
                          const boost::program_options::options_description* visibleOptions,
                          const boost::program_options::positional_options_description* positional,
                          bool addCommonArguments) override;
    void ShowUsage() override;
    bool LoginArgumentsAlways() const override { return false; }

    const boost::program_options::variables_map& Variables() const noexcept { return m_variables; }
    const LoginArguments& Login() const noexcept { return m_login; }
    ExecutionContext& Context() const noexcept { return m_context; }
    const std::wstring& ClassName() const noexcept { return m_className; }
    LoginNeed GetLoginNeed() const noexcept { return m_loginNeed; }
    bool HelpRequested() const { return m_variables.count("help") != 0; }

    // The repository for this command: connects with the command's login
    // arguments when the run is not connected yet.
    IMetadataRepository& Repository();

protected:
    // Renders the visible options the way the usage shows them.
    std::string UsageText() const;

    // Bound members of the common arguments; derived commands may bind
    // their own options to them (as the session commands do).
    std::string m_configFile;
    OutputModeValue m_outputMode = OutputModeValue::Human;
    std::uint64_t m_logLevel = 3;
    bool m_exitOnError = false;

private:
    void InitialiseOutput();

    ExecutionContext& m_context;
    std::unique_ptr<IOutput> m_output;
    Orvalin::ArchitectureValue m_dsnArchitecture{Orvalin::Architecture::Bits32};
    std::wstring m_className;
    LoginNeed m_loginNeed;
    LoginArguments m_login;
    boost::program_options::options_description m_visibleOptions;
    boost::program_options::options_description m_commonArguments;
    boost::program_options::options_description m_loginOptions;
    boost::program_options::variables_map m_variables;
};

}  // namespace Orvalin::KelCli
