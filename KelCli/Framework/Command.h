#pragma once
// Base of every command: option descriptions, the parse from the command
// line, "KEL_API_" environment variables and an INI file (in that order, the
// first source that gives an option wins), usage, output and login values.
// What a command is called, whether it needs the repository login and the
// caption of its own options come from its catalogue row.
#include <boost/program_options.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/ChildProgram.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Framework/CommandRow.h"
#include "KelCli/Framework/ExecutionContext.h"
#include "KelCli/Framework/ICommand.h"
#include "KelCli/Framework/Options.h"

namespace Orvalin::KelCli {

inline constexpr const char* EnvironmentVariablePrefix = OptionVariablePrefix;

class Command : public ICommand {
public:
    // Declares the common arguments and, when the row needs them, the login
    // options; the row's caption starts the command's own options with
    // "help,h". Parses nothing: the factory calls Parse once the command
    // stands.
    Command(const CommandRow& row, ExecutionContext& context);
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

    // Parses the line over the command's own options (the hidden ones when
    // there are, with bare arguments taken as the option named for them)
    // and the common arguments.
    void Parse(const std::vector<std::wstring>& commandLine);

    const boost::program_options::variables_map& Variables() const noexcept { return m_variables; }
    const LoginArguments& Login() const noexcept { return m_login; }
    ExecutionContext& Context() const noexcept { return m_context; }
    const std::wstring& ClassName() const noexcept { return m_className; }
    LoginNeed GetLoginNeed() const noexcept { return m_loginNeed; }
    const CommandRow& Row() const noexcept { return m_row; }

    // Whether the option was given in any source (or has a default).
    bool Has(OptionId id) const;
    bool HelpRequested() const { return Has(OptionId::Help); }
    // The session settings this command was given in any source.
    GlobalOptions SessionSettingsGiven() const;

    // The repository for this command: connects with the command's login
    // arguments when the run is not connected yet.
    IMetadataRepository& Repository();

protected:
    // The command's own options, captioned by its row.
    OptionGroup& Options();
    // For a command whose options fall into captioned groups below the
    // row's caption: the groups take the place of the row's own list, so the
    // first of them holds "help,h".
    void SetOwnOptionGroups(const std::vector<const OptionGroup*>& groups);
    // Options that are parsed but not shown in the usage; holds "help,h" too.
    OptionGroup& HiddenOptions(const std::string& caption);
    // Every bare argument on the line is taken as this option.
    void TakeBareArgumentsAs(OptionId id);

    // Renders the visible options the way the usage shows them.
    std::string UsageText() const;

    // Bound members of the common arguments; derived commands may bind
    // their own options to them (as the session commands do).
    std::string m_configFile;
    OutputModeValue m_outputMode = OutputModeValue::Human;
    std::uint64_t m_logLevel = 3;
    bool m_exitOnError = false;

private:
    // The parse of ParseCommandLine once the options are put together: the
    // configuration file's name, the command line, the environment, the file.
    void ParseArguments(std::vector<std::wstring> arguments, const boost::program_options::options_description& full,
                        const boost::program_options::positional_options_description* positional);
    void InitialiseOutput();

    ExecutionContext& m_context;
    const CommandRow& m_row;
    std::unique_ptr<IOutput> m_output;
    Orvalin::ArchitectureValue m_dsnArchitecture{Orvalin::Architecture::Bits32};
    std::wstring m_className;
    LoginNeed m_loginNeed;
    LoginArguments m_login;
    std::optional<OptionGroup> m_ownOptions;
    std::optional<OptionGroup> m_hiddenOptions;
    std::optional<boost::program_options::positional_options_description> m_positional;
    boost::program_options::options_description m_visibleOptions;
    OptionGroup m_commonArguments;
    OptionGroup m_loginOptions;
    boost::program_options::variables_map m_variables;
};

// The factory of a row whose command class is built from the row and the
// context: makes the command, then parses the line.
template <typename CommandClass>
std::unique_ptr<ICommand> MakeCommand(const CommandRow& row, const std::vector<std::wstring>& commandLine,
                                      ExecutionContext& context)
{
    auto command = std::make_unique<CommandClass>(row, context);
    command->Parse(commandLine);
    return command;
}

// The name a row gives its command: the command class's own name, or the
// `StoredName` the class declares when the repository holds another
// (`static constexpr const wchar_t* StoredName = L"…";`). The name is stored
// data: it is the name of the audit row a verb writes to the repository and
// names the command's progress sequence, so a class renamed declares its old
// name as its StoredName.
template <typename CommandClass>
constexpr const wchar_t* StoredNameOf(const wchar_t* className)
{
    if constexpr (requires { CommandClass::StoredName; }) {
        return CommandClass::StoredName;
    } else {
        return className;
    }
}

}  // namespace Orvalin::KelCli

// The last two columns of a catalogue row, its name and its factory, taken
// from the command class: `{L"group", L"verb", …, KEL_COMMAND_CLASS(TheClass)}`.
#define KEL_COMMAND_CLASS(CommandClass) \
    ::Orvalin::KelCli::StoredNameOf<CommandClass>(L"" #CommandClass), &::Orvalin::KelCli::MakeCommand<CommandClass>
