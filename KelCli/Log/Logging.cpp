#include "KelCli/Log/Logging.h"

#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem.hpp>
#include <boost/log/attributes/function.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/sinks/unlocked_frontend.hpp>
#include <boost/log/support/date_time.hpp>
#include <boost/log/utility/exception_handler.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "KelCli/Install/InstallPaths.h"
#include "ServiceLib/ProcessLog.h"

namespace Orvalin::KelCli {

namespace logging = boost::log;
namespace sinks = boost::log::sinks;
namespace expr = boost::log::expressions;
namespace attrs = boost::log::attributes;

namespace {

// The records of the child-process classes, which have no log of their own.
void WriteProcessRecord(ProcessLogLevel level, const std::string& text)
{
    switch (level) {
        case ProcessLogLevel::Debug:
            KEL_LOG(debug) << text;
            break;
        case ProcessLogLevel::Warning:
            KEL_LOG(warning) << text;
            break;
        case ProcessLogLevel::Error:
            KEL_LOG(error) << text;
            break;
    }
}

using FileSink = sinks::synchronous_sink<sinks::text_file_backend>;

// Guards the level and the replacement of the core's filter.
std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The repository description has a lock of its own: a record being made reads
// it while the core is held, and SetLogLevel holds the log mutex while it
// calls into the core, so sharing one lock could deadlock.
std::mutex& RepoNameMutex()
{
    static std::mutex mutex;
    return mutex;
}

const wchar_t* const NotConnectedText = L"(not connected)";

std::wstring& RepoName()
{
    static std::wstring name = NotConnectedText;
    return name;
}

std::uint64_t g_logLevel = DefaultLogLevel;
boost::shared_ptr<FileSink> g_sink;
std::string g_logFolder;

std::string ReadUserName()
{
    struct passwd entry {};
    struct passwd* result = nullptr;
    char buffer[1024];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &result) == 0 && result != nullptr && result->pw_name) {
        return result->pw_name;
    }
    return "(unknown user)";
}

// mkdir of every missing part with mode 0700: the log may hold details of the
// user's repositories and is nobody else's business.
void CreateDirectoriesOwnerOnly(const boost::filesystem::path& folder)
{
    boost::filesystem::path prefix;
    for (const auto& part : folder) {
        prefix /= part;
        if (prefix == "/" || prefix.empty()) {
            continue;
        }
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            throw boost::filesystem::filesystem_error(
                "boost::filesystem::create_directories", folder,
                boost::system::error_code(errno, boost::system::system_category()));
        }
    }
    boost::system::error_code error;
    if (!boost::filesystem::is_directory(folder, error)) {
        throw boost::filesystem::filesystem_error(
            "boost::filesystem::create_directories", folder,
            error ? error : boost::system::error_code(ENOTDIR, boost::system::system_category()));
    }
}

void InstallFilter(std::uint64_t level)
{
    const int least = static_cast<int>(MaxLogLevel - level);
    logging::core::get()->set_filter([least](const logging::attribute_value_set& values) {
        const auto severity = values["Severity"].extract<LogSeverity>();
        return severity && static_cast<int>(*severity) >= least;
    });
}

// The option name of an argument that looks like an option ("--name=value",
// "--name", "-name"); empty for a plain word. `hasValue` tells whether the
// value is attached after "=".
std::wstring_view OptionName(std::wstring_view argument, std::size_t& valueStart)
{
    valueStart = std::wstring_view::npos;
    if (argument.size() < 2 || argument[0] != L'-') {
        return {};
    }
    std::size_t begin = argument[1] == L'-' ? 2 : 1;
    std::wstring_view rest = argument.substr(begin);
    const auto equals = rest.find(L'=');
    if (equals != std::wstring_view::npos) {
        valueStart = begin + equals + 1;
        return rest.substr(0, equals);
    }
    return rest;
}

// Takes every record and keeps none.
class DiscardBackend : public sinks::basic_sink_backend<sinks::concurrent_feeding> {
public:
    void consume(const logging::record_view&) {}
};

}  // namespace

void InstallDiscardSink()
{
    static const bool installed = [] {
        logging::core::get()->add_sink(boost::make_shared<sinks::unlocked_sink<DiscardBackend>>());
        return true;
    }();
    (void)installed;
}

bool IsPasswordOptionName(std::wstring_view name)
{
    static constexpr std::wstring_view password = L"password";
    if (ContainsIgnoreAsciiCase(name, password)) {
        return true;
    }
    // A connection's secrets are named "...-pwd" and "td-wallet-string".
    static constexpr std::wstring_view walletString = L"wallet-s";
    if (ContainsIgnoreAsciiCase(name, walletString)) {
        return true;
    }
    // The option library also accepts an unambiguous abbreviation of a long
    // name ("--meta-pass", "--extract-p"), so an abbreviated last word counts as well.
    const auto dash = name.find_last_of(L'-');
    const std::wstring_view last = dash == std::wstring_view::npos ? name : name.substr(dash + 1);
    static constexpr std::wstring_view pwd = L"pwd";
    if (dash != std::wstring_view::npos && !last.empty() && last.size() <= pwd.size() &&
        EqualsIgnoreAsciiCase(last, pwd.substr(0, last.size()))) {
        return true;
    }
    if (last.size() < 4 || last.size() > password.size()) {
        return false;
    }
    return EqualsIgnoreAsciiCase(last, password.substr(0, last.size()));
}

std::vector<std::wstring> RedactPasswordArguments(const std::vector<std::wstring>& arguments)
{
    std::vector<std::wstring> result = arguments;
    for (std::size_t i = 0; i < result.size(); ++i) {
        std::size_t valueStart = 0;
        const std::wstring_view name = OptionName(result[i], valueStart);
        if (name.empty() || !IsPasswordOptionName(name)) {
            continue;
        }
        if (valueStart != std::wstring_view::npos) {
            result[i] = result[i].substr(0, valueStart) + RedactedValue;
        } else if (i + 1 < result.size()) {
            result[++i] = RedactedValue;
        }
    }
    return result;
}

std::wstring RedactPasswordsInLine(const std::wstring& line)
{
    struct Span {
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Span> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && iswspace(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        const std::size_t begin = i;
        bool quoted = false;
        while (i < line.size() && (quoted || !iswspace(line[i]))) {
            if (line[i] == L'\\' && i + 1 < line.size() && line[i + 1] == L'"') {
                i += 2;
                continue;
            }
            if (line[i] == L'"') {
                quoted = !quoted;
            }
            ++i;
        }
        tokens.push_back({begin, i});
    }

    std::vector<Span> secrets;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const std::wstring_view token(line.data() + tokens[t].begin, tokens[t].end - tokens[t].begin);
        std::size_t valueStart = 0;
        const std::wstring_view name = OptionName(token, valueStart);
        if (name.empty() || !IsPasswordOptionName(name)) {
            continue;
        }
        if (valueStart != std::wstring_view::npos) {
            secrets.push_back({tokens[t].begin + valueStart, tokens[t].end});
        } else if (t + 1 < tokens.size()) {
            ++t;
            secrets.push_back(tokens[t]);
        }
    }
    std::wstring result = line;
    for (auto it = secrets.rbegin(); it != secrets.rend(); ++it) {
        result.replace(it->begin, it->end - it->begin, RedactedValue);
    }
    return result;
}

std::string ToLogText(std::wstring_view text)
{
    return Utf16ToUtf8Lossy(text);
}

void RecordWideText(boost::log::record_ostream& stream, const wchar_t* text)
{
    stream << ToLogText(text ? std::wstring_view(text) : std::wstring_view());
}

std::string JoinArgumentsForLog(const std::vector<std::wstring>& arguments)
{
    const auto redacted = RedactPasswordArguments(arguments);
    std::string result = "[";
    for (std::size_t i = 0; i < redacted.size(); ++i) {
        if (i != 0) {
            result += ", ";
        }
        result += ToLogText(redacted[i]);
    }
    result += "]";
    return result;
}

void SetupLogging(const LogFileSettings& settings)
{
    const std::string userName = ReadUserName();

    boost::filesystem::path folder;
    if (!settings.folder.empty()) {
        folder = settings.folder;
    } else {
        const auto appData = GetCommonAppDataFolder();
        if (!appData || appData->empty()) {
            throw std::runtime_error("Unable to get 'Program Data' folder for logging");
        }
        folder = boost::filesystem::path(ToLogText(*appData)) / ToLogText(GetBrandInfo().companyName) / "Work";
    }
    CreateDirectoriesOwnerOnly(folder);

    char pid[16];
    std::snprintf(pid, sizeof pid, "%08x", static_cast<unsigned>(::getpid()));
    const boost::filesystem::path pattern = folder / ("VqlKelCli_%Y%m%d_%H%M%S_" + std::string(pid) + "_%3N.log");

    auto backend = boost::make_shared<sinks::text_file_backend>(
        logging::keywords::file_name = pattern.string(),
        logging::keywords::open_mode = std::ios_base::out | std::ios_base::app,
        logging::keywords::rotation_size = settings.rotationSize,
        logging::keywords::time_based_rotation = sinks::file::rotation_at_time_point(0, 0, 0),
        logging::keywords::auto_flush = false);
    sinks::text_file_backend* rawBackend = backend.get();
    backend->set_open_handler([rawBackend](std::ostream&) {
        const auto name = rawBackend->get_current_file_name();
        if (!name.empty()) {
            ::chmod(name.c_str(), 0600);
        }
    });

    auto sink = boost::make_shared<FileSink>(backend);
    sink->set_formatter(
        expr::stream << "[PID:" << expr::attr<attrs::current_process_id::value_type>("ProcessID")
                     << "][TID:" << expr::attr<attrs::current_thread_id::value_type>("ThreadID") << "][" << userName
                     << "][" << expr::format_date_time<boost::posix_time::ptime>("TimeStamp", "%Y-%m-%d %H:%M:%S.%f")
                     << "][" << expr::attr<std::string>("MetaRepoName") << "]: " << expr::smessage);

    auto core = logging::core::get();
    if (g_sink) {
        core->remove_sink(g_sink);
        g_sink->flush();
    }
    core->add_sink(sink);
    g_sink = sink;
    SetProcessLogger(&WriteProcessRecord);
    g_logFolder = folder.string();

    // A log file that cannot be written (disk full, folder removed) must not
    // turn every log statement of a command into a failure of the command.
    core->set_exception_handler(logging::make_exception_suppressor());

    logging::add_common_attributes();
    core->add_global_attribute("MetaRepoName", attrs::make_function([] {
                                   std::lock_guard lock(RepoNameMutex());
                                   return ToLogText(RepoName());
                               }));

    SetLogLevel(DefaultLogLevel);
}

std::string GetLogFolder()
{
    return g_logFolder;
}

std::string GetCurrentLogFileName()
{
    if (!g_sink) {
        return {};
    }
    return g_sink->locked_backend()->get_current_file_name().string();
}

void FlushLog()
{
    logging::core::get()->flush();
}

void RemoveLogSinks()
{
    auto core = logging::core::get();
    core->flush();
    core->remove_all_sinks();
    g_sink.reset();
    core->add_sink(boost::make_shared<sinks::unlocked_sink<DiscardBackend>>());
}

void SetLogLevel(std::uint64_t level)
{
    std::lock_guard lock(LogMutex());
    g_logLevel = level > MaxLogLevel ? MaxLogLevel : level;
    InstallFilter(g_logLevel);
}

std::uint64_t GetLogLevel()
{
    std::lock_guard lock(LogMutex());
    return g_logLevel;
}

std::wstring DescribeLogLevel(std::uint64_t level, bool changed)
{
    static const wchar_t* const names[] = {L"fatal", L"error", L"warning", L"info", L"debug"};
    const wchar_t* name = level < 5 ? names[level] : L"trace";
    return std::wstring(L"log level ") + (changed ? L"was changed to " : L"is currently ") + std::to_wstring(level) +
           L", which is '" + name + L"' logging";
}

void SetMetaRepoName(const std::wstring& description)
{
    std::lock_guard lock(LogMutex());
    std::lock_guard nameLock(RepoNameMutex());
    RepoName() = description;
}

void ResetMetaRepoName()
{
    SetMetaRepoName(NotConnectedText);
}

std::wstring GetMetaRepoName()
{
    std::lock_guard lock(RepoNameMutex());
    return RepoName();
}

}  // namespace Orvalin::KelCli
