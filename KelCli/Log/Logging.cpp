#include "KelCli/Log/Logging.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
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
#include <boost/log/sinks/unlocked_frontend.hpp>
#include <boost/log/support/date_time.hpp>
#include <boost/log/utility/exception_handler.hpp>
#include <boost/log/utility/setup/common_attributes.hpp>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/PrivateTemporaryFolder.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Framework/Options.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Output/TerminalText.h"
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

// The log file. The Work folder may be shared, and a name in it is easy to
// foresee, so a file is never opened through a link left under its name nor
// appended to when it exists already: each file is created afresh and
// owner-only, and a name that is taken passes to the next counter. A new
// file begins when the current one would reach the rotation size and at
// local midnight. Records are buffered until a flush, as the file stream of
// the logging library would buffer them.
class LogFileBackend : public sinks::basic_formatted_sink_backend<
                           char, sinks::combine_requirements<sinks::synchronized_feeding, sinks::flushing>::type> {
public:
    LogFileBackend(boost::filesystem::path folder, std::string processId, std::uint64_t rotationSize)
        : m_folder(std::move(folder)), m_processId(std::move(processId)), m_rotationSize(rotationSize)
    {}
    ~LogFileBackend() { Close(); }
    LogFileBackend(const LogFileBackend&) = delete;
    LogFileBackend& operator=(const LogFileBackend&) = delete;

    void consume(const logging::record_view&, const string_type& record)
    {
        // A file read on a terminal shows a control character of a record
        // (a command-line value, a row's text) as an escape, never as the
        // byte that would move the cursor or retitle the window.
        const string_type message = ShowControlCharacters(record);
        if (m_fd >= 0 &&
            ((m_written > 0 && m_written + message.size() >= m_rotationSize) || std::time(nullptr) >= m_nextRotation)) {
            Close();
        }
        if (m_fd < 0) {
            Open();
        }
        m_buffer += message;
        m_written += message.size();
        if (message.empty() || message.back() != '\n') {
            m_buffer += '\n';
            ++m_written;
        }
        if (m_buffer.size() >= BufferSize) {
            WriteOut();
        }
    }

    void flush() { WriteOut(); }

    const std::string& CurrentFileName() const { return m_fileName; }

private:
    static constexpr std::size_t BufferSize = 8192;
    // Names a process may find taken before it gives up on a file.
    static constexpr int NameAttempts = 100;

    void Open()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
        boost::filesystem::path path;
        int error = EEXIST;
        for (int attempt = 0; attempt < NameAttempts && m_fd < 0; ++attempt) {
            char counter[16];
            std::snprintf(counter, sizeof counter, "%03u", m_counter++);
            path = m_folder / ("VqlKelCli_" + std::string(stamp) + "_" + m_processId + "_" + counter + ".log");
            m_fd = CreateNewFile(path.string(), 0600, O_APPEND);
            error = m_fd < 0 ? errno : 0;
            if (m_fd < 0 && error != EEXIST) {
                break;
            }
        }
        if (m_fd < 0) {
            throw boost::filesystem::filesystem_error(
                "open", path, boost::system::error_code(error, boost::system::system_category()));
        }
        m_fileName = path.string();
        m_written = 0;
        local.tm_mday += 1;
        local.tm_hour = local.tm_min = local.tm_sec = 0;
        local.tm_isdst = -1;
        m_nextRotation = std::mktime(&local);
    }

    void WriteOut()
    {
        std::size_t done = 0;
        while (m_fd >= 0 && done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        m_buffer.clear();
    }

    void Close()
    {
        WriteOut();
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    const boost::filesystem::path m_folder;
    const std::string m_processId;
    const std::uint64_t m_rotationSize;
    int m_fd = -1;
    unsigned m_counter = 0;
    std::uint64_t m_written = 0;
    std::time_t m_nextRotation = 0;
    std::string m_buffer;
    std::string m_fileName;
};

using FileSink = sinks::synchronous_sink<LogFileBackend>;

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

// The log may hold details of the user's repositories and is nobody else's
// business: missing folders are made owner-only.
void CreateDirectoriesOwnerOnly(const boost::filesystem::path& folder)
{
    if (const int error = CreateFoldersOwnerOnly(folder.string())) {
        throw boost::filesystem::filesystem_error("boost::filesystem::create_directories", folder,
                                                  boost::system::error_code(error, boost::system::system_category()));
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

// Whether one word of an option's name is a password's word mistyped or run
// on: one that begins with "pwd" or "passw" ("pwdd", "pwd2", "passwrd",
// "passwordX"), or is "password" with one letter left out, added, changed or
// two swapped ("pasword", "passowrd"). Case aside.
bool IsMistypedPasswordWord(std::wstring_view word)
{
    std::wstring lower(word);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (lower.starts_with(L"pwd") || lower.starts_with(L"passw"))
        return true;
    static constexpr std::wstring_view password = L"password";
    const std::size_t n = lower.size();
    const std::size_t m = password.size();
    if (n + 1 < m || n > m + 1)
        return false;
    // The optimal string alignment distance, at most 1.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = lower[i - 1] == password[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && lower[i - 1] == password[j - 2] && lower[i - 2] == password[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m] <= 1;
}

}  // namespace

bool MayBeMistypedPasswordOption(std::wstring_view name)
{
    for (std::size_t begin = 0; begin <= name.size();) {
        const std::size_t dash = std::min(name.find(L'-', begin), name.size());
        if (dash > begin && IsMistypedPasswordWord(name.substr(begin, dash - begin)))
            return true;
        begin = dash + 1;
    }
    return false;
}

namespace {

// Whether an argument introduces a password value, and where that value is:
// from `valueStart` within the argument, or (npos) the whole next argument.
// A long option counts by every option its word may stand for, as the option
// library matches beginnings of long names ("--pa", "--meta-pa=x"); a short
// one by its letter; a word after one dash by its spelling.
bool IntroducesPassword(std::wstring_view argument, std::size_t& valueStart)
{
    valueStart = std::wstring_view::npos;
    if (argument.size() < 2 || argument[0] != L'-') {
        return false;
    }
    const bool isLong = argument[1] == L'-';
    const std::size_t begin = isLong ? 2 : 1;
    std::wstring_view name = argument.substr(begin);
    const auto equals = name.find(L'=');
    if (equals != std::wstring_view::npos) {
        name = name.substr(0, equals);
    }
    const std::size_t attached = equals == std::wstring_view::npos ? std::wstring_view::npos : begin + equals + 1;
    if (IsPasswordOptionName(name) || (isLong && MayNamePasswordOption(name)) ||
        (name.size() > 1 && MayBeMistypedPasswordOption(name))) {
        valueStart = attached;
        return true;
    }
    if (!isLong && IsPasswordShortName(argument[1])) {
        valueStart = argument.size() > 2 ? 2 : std::wstring_view::npos;
        return true;
    }
    return false;
}

// A password value of a command line: the argument that holds it, from
// `start` on.
struct PasswordValue {
    std::size_t argument;
    std::size_t start;
};

// The password values of a command line's words. An option's value is the
// word after it, whatever it is. When that word is an option word, or the
// "=" form holds nothing after the sign, the option library refuses the line
// for the missing value, and the secret typed for it may be any word after
// the option ("--meta-password -l 5 SECRET"): every one of them is taken.
template <class Word>
std::vector<PasswordValue> PasswordValues(const std::vector<Word>& words)
{
    std::vector<PasswordValue> values;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::wstring_view word(words[i]);
        std::size_t valueStart = 0;
        if (!IntroducesPassword(word, valueStart)) {
            continue;
        }
        if (valueStart != std::wstring_view::npos) {
            values.push_back({i, valueStart});
            if (valueStart < word.size()) {
                continue;
            }
        } else if (i + 1 == words.size()) {
            break;
        } else if (!std::wstring_view(words[i + 1]).starts_with(L'-')) {
            values.push_back({++i, 0});
            continue;
        }
        for (++i; i < words.size(); ++i) {
            values.push_back({i, 0});
        }
    }
    return values;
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
    for (const PasswordValue& value : PasswordValues(arguments)) {
        result[value.argument] = result[value.argument].substr(0, value.start) + RedactedValue;
    }
    return result;
}

void HidePasswordArguments(char** words, const std::vector<std::wstring>& arguments)
{
    for (const PasswordValue& value : PasswordValues(arguments)) {
        char* word = words[value.argument];
        const std::size_t from =
            Utf16ToUtf8(std::wstring_view(arguments[value.argument]).substr(0, value.start)).size();
        std::memset(word + from, 'x', std::strlen(word + from));
    }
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

    std::vector<std::wstring_view> words;
    words.reserve(tokens.size());
    for (const Span& token : tokens) {
        words.emplace_back(line.data() + token.begin, token.end - token.begin);
    }
    std::vector<Span> secrets;
    for (const PasswordValue& value : PasswordValues(words)) {
        secrets.push_back({tokens[value.argument].begin + value.start, tokens[value.argument].end});
    }
    std::wstring result = line;
    for (auto it = secrets.rbegin(); it != secrets.rend(); ++it) {
        result.replace(it->begin, it->end - it->begin, RedactedValue);
    }
    return result;
}

std::string RedactPasswordsInOptionError(std::string text, const std::vector<std::wstring>& arguments,
                                         const std::vector<std::string>& candidates)
{
    // The candidates of an ambiguous word that hold a secret: a word that
    // may stand for one of them keeps its value out of the text.
    std::vector<std::wstring> secretCandidates;
    for (const std::string& candidate : candidates) {
        // Option names are ASCII.
        const std::size_t start = std::min(candidate.find_first_not_of('-'), candidate.size());
        const std::wstring name(candidate.begin() + static_cast<std::ptrdiff_t>(start), candidate.end());
        if (IsPasswordOptionName(name)) {
            secretCandidates.push_back(name);
        }
    }
    for (const std::wstring& argument : arguments) {
        const std::size_t equals = argument.find(L'=');
        if (argument.size() < 3 || argument.compare(0, 2, L"--") != 0 || equals == std::wstring::npos) {
            continue;
        }
        std::size_t valueStart = 0;
        const std::wstring_view name = std::wstring_view(argument).substr(2, equals - 2);
        const bool beginsSecretCandidate =
            std::any_of(secretCandidates.begin(), secretCandidates.end(), [&](const std::wstring& candidate) {
                return name.size() <= candidate.size() &&
                       EqualsIgnoreAsciiCase(name, std::wstring_view(candidate).substr(0, name.size()));
            });
        // A name that begins with a whole password option's name is no
        // option of any command, but its value is still the secret typed.
        if (!beginsSecretCandidate && !IntroducesPassword(argument, valueStart)) {
            continue;
        }
        const std::string given = ToLogText(argument);
        const std::string hidden =
            ToLogText(std::wstring_view(argument).substr(0, equals + 1)) + ToLogText(RedactedValue);
        for (std::size_t at = text.find(given); at != std::string::npos; at = text.find(given, at + hidden.size())) {
            text.replace(at, given.size(), hidden);
        }
    }
    return text;
}

std::string ToLogText(std::wstring_view text)
{
    return Utf16ToUtf8Lossy(text);
}

void RecordWideText(boost::log::record_ostream& stream, const wchar_t* text)
{
    stream << ToLogText(text ? std::wstring_view(text) : std::wstring_view());
}

// The line is made into log text only when its level is logged.
void LogAtViewLevel(int level, std::wstring_view line)
{
    switch (level) {
        case 0:
            KEL_LOG(fatal) << ToLogText(line);
            break;
        case 1:
            KEL_LOG(error) << ToLogText(line);
            break;
        case 2:
            KEL_LOG(warning) << ToLogText(line);
            break;
        case 3:
            KEL_LOG(info) << ToLogText(line);
            break;
        case 4:
            KEL_LOG(debug) << ToLogText(line);
            break;
        default:
            KEL_LOG(trace) << ToLogText(line);
            break;
    }
}

std::string JoinArgumentsForLog(const std::vector<std::wstring>& arguments)
{
    const auto redacted = RedactPasswordArguments(arguments);
    std::string result = "[";
    for (std::size_t i = 0; i < redacted.size(); ++i) {
        if (i != 0) {
            result += ", ";
        }
        // A value has no layout of its own: its line breaks and tabs are
        // escapes too, so that no value starts a record of its own or hides
        // the next word. The file's writer escapes every other control.
        for (const char byte : ToLogText(redacted[i])) {
            if (byte == '\n')
                result += "\\u000A";
            else if (byte == '\r')
                result += "\\u000D";
            else if (byte == '\t')
                result += "\\u0009";
            else
                result += byte;
        }
    }
    result += "]";
    return result;
}

void SetupLogging(const LogFileSettings& settings)
{
    const std::string userName = ReadUserName();

    boost::filesystem::path folder;
    // Whoever else can write into the folder, or into one above it up to the
    // data folder, can take the names this process is about to use, remove
    // its files or lead them elsewhere, unless the sticky bit keeps each user
    // to their own files.
    std::optional<std::string> unsafe;
    try {
        if (!settings.folder.empty()) {
            folder = settings.folder;
            CreateDirectoriesOwnerOnly(folder);
            RequireSafeFolder(std::filesystem::path(folder.string()), true);
        } else {
            const auto appData = GetCommonAppDataFolder();
            if (!appData || appData->empty()) {
                throw std::runtime_error("Unable to get 'Program Data' folder for logging");
            }
            const std::filesystem::path data = PathFromText(*appData);
            const std::filesystem::path work = data / Utf16ToUtf8(GetBrandInfo().companyName) / "Work";
            folder = work.string();
            PrepareSafeFolder(data, work, 0700);
        }
    } catch (const UnsafeFolderError& error) {
        unsafe = error.what();
    } catch (const std::filesystem::filesystem_error& error) {
        throw boost::filesystem::filesystem_error(
            "boost::filesystem::create_directories", boost::filesystem::path(error.path1().string()),
            boost::system::error_code(error.code().value(), boost::system::system_category()));
    }
    boost::shared_ptr<FileSink> sink;
    if (unsafe) {
        std::cerr << *unsafe << "; no log file is written.\n";
        std::cerr.flush();
    } else {
        char pid[16];
        std::snprintf(pid, sizeof pid, "%08x", static_cast<unsigned>(::getpid()));
        sink = boost::make_shared<FileSink>(boost::make_shared<LogFileBackend>(folder, pid, settings.rotationSize));
        sink->set_formatter(
            expr::stream << "[PID:" << expr::attr<attrs::current_process_id::value_type>("ProcessID") << "][TID:"
                         << expr::attr<attrs::current_thread_id::value_type>("ThreadID") << "][" << userName << "]["
                         << expr::format_date_time<boost::posix_time::ptime>("TimeStamp", "%Y-%m-%d %H:%M:%S.%f")
                         << "][" << expr::attr<std::string>("MetaRepoName") << "]: " << expr::smessage);
    }

    auto core = logging::core::get();
    if (g_sink) {
        core->remove_sink(g_sink);
        g_sink->flush();
    }
    if (sink) {
        core->add_sink(sink);
    }
    g_sink = sink;
    SetProcessLogger(&WriteProcessRecord);
    SetTemporaryFolderNotice([](const std::string& text) { KEL_LOG(warning) << text; });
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
    return g_sink->locked_backend()->CurrentFileName();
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
