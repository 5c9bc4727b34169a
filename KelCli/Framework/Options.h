#pragma once
// Every option a command may take, declared once: its names, the type of its
// value and, where every use says the same, its help text. Commands declare
// and read options by OptionId only, so a name or a type cannot drift apart
// between two commands that share an option.
//
//   Options().Require<OptionId::Name>(m_name, "The name of an existing connection");
//   Options().Add<OptionId::Force>();
//   if (Has(OptionId::Force)) ...
#include <boost/program_options.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "CommonLib/Enumerations.h"
#include "KelCli/Framework/OutputMode.h"

namespace Orvalin::KelCli {

// Line length and least description width of every command's usage text.
inline constexpr unsigned UsageLineLength = 80;
inline constexpr unsigned UsageMinDescriptionWidth = 40;

// How an option takes its value.
enum class OptionValueType {
    Switch,        // no value: given or not
    FlagSwitch,    // no value; a bound flag that is false unless given
    Flag,          // one of the option library's boolean words
    Count,         // unsigned 64-bit number
    NarrowText,    // UTF-8 text, kept as it is
    Text,          // wide text
    OutputMode,    // human, json or xml
    Architecture,  // 32 or 64
};

// X(id, names, value type, help text): names are the long name, further long
// names and a one-letter short name, separated by commas; a help text of
// nullptr means that every command gives its own. No long name holds "_":
// the environment reads "_" in a variable's name as "-".
#define KEL_OPTIONS(X) \
    X(Help, "help,h", Switch, "Display this message") \
    X(ConfigFile, "config-file,c", NarrowText, \
      "A configuration file that contains program options (format is INI file)") \
    X(OutputMode, "output-mode,o", OutputMode, "Either human, json or xml.") \
    X(LogLevel, "log-level,l", Count, "Log level, 0-5 inclusive. 0=only fatal errors, 5=all logging messages") \
    X(ExitOnError, "exit-on-error,e", Flag, "Whether or not to exit the application when an error occurs") \
    X(MetaDsn, "meta-dsn", Text, "ODBC DSN of the metadata repository") \
    X(MetaDsnArch, "meta-dsn-arch", Architecture, \
      "The architecture of the ODBC DSN. Valid values are 32 and 64. Defaults to 32 if not specified.") \
    X(MetaUserName, "meta-user-name", Text, "Username for the ODBC DSN") \
    X(MetaPassword, "meta-password", Text, "Password for the ODBC DSN") \
    X(MetaDatabase, "meta-database", Text, "Database used by the ODBC DSN") \
    X(TdWallet, "td-wallet", Switch, "The supplied password will be treated as a TDWallet string") \
    X(DimensionSpace, "dimension-space", Text, \
      "A named area of the RDBMS to store DSS tables (Oracle, SQL Server and DB2).") \
    X(IndexSpace, "index-space", Text, "A named area of the RDBMS to store the metadata (DB2 only).") \
    X(MetaSpace, "meta-space", Text, "A named area of the RDBMS to store the metadata.") \
    X(MetaIndexSpace, "meta-index-space", Text, \
      "A named area of the RDBMS to store the metadata indexes and constraints (Oracle and SQL Server).") \
    X(Version, "version", Switch, "Display version information") \
    X(Short, "short,s", Switch, "Show only the first two parts of the version e.g. 8.2") \
    X(HidePrompt, "hide-prompt", Switch, "Whether or not to hide the prompt during interactive mode") \
    X(ModifyExitOnError, "modify", Flag, "Modify the value of the exit on error flag (true/false)") \
    X(ModifyLogLevel, "modify", Count, \
      "Modify the log level, 0-5 inclusive. 0=only fatal errors, 5=all logging messages") \
    X(ModifyOutputMode, "modify", OutputMode, "Modify the output mode to either human, json or xml.") \
    X(Dsn, "dsn", Text, "Data Source Name (DSN) to validate") \
    X(DsnArch, "dsn-arch", Architecture, nullptr) \
    X(UserName, "user-name", Text, "User name to connect with") \
    X(Password, "password", Text, "Password for the user name") \
    X(Name, "name,n", Text, nullptr) \
    X(OldName, "old-name", Text, nullptr) \
    X(NewName, "new-name", Text, nullptr) \
    X(ConnectionName, "connection-name,con-name", Text, nullptr) \
    X(FileName, "file-name,f", Text, nullptr) \
    X(Force, "force", Switch, nullptr) \
    /* The deletion guard of connections and targets, which also answers to -f. */ \
    X(ForceF, "force,f", Switch, nullptr) \
    /* The module file of "powershell install-module", which has no short name. */ \
    X(ModuleFileName, "file-name", Text, "The name of an existing file that is a PowerShell module") \
    X(ModulesDirectory, "modules-directory,modules-dir,d", Text, \
      "The source directory to copy PowerShell modules from") \
    X(DefaultDtmPath, "default-dtm-path,def-dtm-path,d", Text, \
      "The file system path where the default data type mapping sets were installed") \
    X(DefaultDfsPath, "default-dfs-path,def-dfs-path,d", Text, \
      "The file system path where the default database function sets were installed") \
    X(ExistingName, "existing-name", Text, nullptr) \
    X(DisableVersioning, "disable-versioning", FlagSwitch, \
      "If specified, Versioning is on by default for Connection [Modify|Delete], use this option to disable it")

enum class OptionId {
#define KEL_OPTION_ID(id, names, type, help) id,
    KEL_OPTIONS(KEL_OPTION_ID)
#undef KEL_OPTION_ID
};

struct OptionRecord {
    OptionId Id;
    const char* Names;
    OptionValueType Type;
    const char* Help;
};

inline constexpr OptionRecord OptionRecords[] = {
#define KEL_OPTION_RECORD(id, names, type, help) {OptionId::id, names, OptionValueType::type, help},
    KEL_OPTIONS(KEL_OPTION_RECORD)
#undef KEL_OPTION_RECORD
};

constexpr const OptionRecord& Record(OptionId id)
{
    return OptionRecords[static_cast<int>(id)];
}

// The first long name: the key of the option's value among the parsed values.
constexpr std::string_view LongName(OptionId id)
{
    const std::string_view names = Record(id).Names;
    return names.substr(0, names.find(','));
}

// The one-letter name, empty when the option has none.
constexpr std::string_view ShortName(OptionId id)
{
    std::string_view rest = Record(id).Names;
    while (rest.find(',') != std::string_view::npos) {
        rest = rest.substr(rest.find(',') + 1);
        const std::string_view name = rest.substr(0, rest.find(','));
        if (name.size() == 1) {
            return name;
        }
    }
    return {};
}

// The type a command binds an option's value to.
template <OptionValueType Type>
struct OptionValueTypeTraits {
    using Value = void;  // a switch has nothing to bind
};
template <>
struct OptionValueTypeTraits<OptionValueType::FlagSwitch> {
    using Value = bool;
};
template <>
struct OptionValueTypeTraits<OptionValueType::Flag> {
    using Value = bool;
};
template <>
struct OptionValueTypeTraits<OptionValueType::Count> {
    using Value = std::uint64_t;
};
template <>
struct OptionValueTypeTraits<OptionValueType::NarrowText> {
    using Value = std::string;
};
template <>
struct OptionValueTypeTraits<OptionValueType::Text> {
    using Value = std::wstring;
};
template <>
struct OptionValueTypeTraits<OptionValueType::OutputMode> {
    using Value = OutputModeValue;
};
template <>
struct OptionValueTypeTraits<OptionValueType::Architecture> {
    using Value = ArchitectureValue;
};

template <OptionId Id>
using OptionValue = typename OptionValueTypeTraits<Record(Id).Type>::Value;

// One captioned group of options as the usage shows it, built from records.
// Each use may give the help text; without one the record's text is used.
class OptionGroup {
public:
    // Line length 80, least description width 40, as every usage text.
    explicit OptionGroup(const std::string& caption = {});

    // A switch, or an option whose value stays among the parsed values only.
    template <OptionId Id>
    OptionGroup& Add(const char* help = nullptr)
    {
        return Declare(Id, Semantic<Id>(nullptr), help);
    }
    // An option whose value the parse stores into `target`.
    template <OptionId Id>
    OptionGroup& Add(OptionValue<Id>& target, const char* help = nullptr)
    {
        return Declare(Id, Semantic<Id>(&target), help);
    }
    template <OptionId Id>
    OptionGroup& Require(OptionValue<Id>& target, const char* help = nullptr)
    {
        return Declare(Id, Semantic<Id>(&target)->required(), help);
    }
    // With a default the usage shows as `text`; the option then always counts as given.
    template <OptionId Id>
    OptionGroup& AddWithDefault(OptionValue<Id>& target, const OptionValue<Id>& value, const std::string& text,
                                const char* help = nullptr)
    {
        return Declare(Id, Semantic<Id>(&target)->default_value(value, text), help);
    }

    const boost::program_options::options_description& Description() const noexcept { return m_description; }

private:
    template <OptionId Id>
    static auto* Semantic(OptionValue<Id>* target)
    {
        namespace po = boost::program_options;
        constexpr OptionValueType type = Record(Id).Type;
        if constexpr (type == OptionValueType::Switch) {
            return new po::untyped_value(true);
        } else if constexpr (type == OptionValueType::FlagSwitch) {
            return po::bool_switch(target);
        } else if constexpr (type == OptionValueType::Text) {
            return po::wvalue<std::wstring>(target);
        } else {
            return po::value<OptionValue<Id>>(target);
        }
    }

    OptionGroup& Declare(OptionId id, const boost::program_options::value_semantic* semantic, const char* help);

    boost::program_options::options_description m_description;
};

}  // namespace Orvalin::KelCli
