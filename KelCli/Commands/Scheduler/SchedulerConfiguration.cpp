#include "KelCli/Commands/Scheduler/SchedulerConfiguration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cwctype>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/IniFile.h"
#include "CommonLib/NumberText.h"
#include "CommonLib/PasswordScrambler.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Install/InstallPaths.h"

namespace Orvalin::KelCli {
namespace {

constexpr const wchar_t* kServiceSection = L"Service";
constexpr const wchar_t* kOdbcSection = L"Odbc";
constexpr const wchar_t* kSystemAccount = L"System Account";
constexpr std::string_view kPasswordKey = "Password=";
// Only this much of a file is searched for its password line.
constexpr std::size_t kPasswordSearchLimit = 8000;
// Files of this version and below hold no password line the scheduler reads.
constexpr long long kLastVersionWithoutPassword = 4001000;
constexpr const char* kDefaultVersion = "8006000";
constexpr const char* kDefaultSchedulerName = "WIN0001";

// The service name becomes part of a file name; it must not lead elsewhere.
void CheckServiceName(const std::wstring& serviceName)
{
    for (wchar_t c : serviceName)
        if (c == L'/' || c < 0x20 || c == 0x7F)
            throw std::runtime_error("The service name " + QuotedForMessage(serviceName) +
                                     " cannot name a configuration file");
}

std::wstring FolderOrDefault(const std::wstring& folder)
{
    return folder.empty() ? GetInstallPaths().schedulerFolder : folder;
}

std::wstring ConfigurationFileName(const std::wstring& serviceName)
{
    return L"VqlSched_" + serviceName + L".ini";
}

// The folder of the configuration files, opened through the walk and the
// rule every verb applies (OpenProductFolder): a file is only ever looked
// for, read, written or removed in a folder no other user controls, by its
// name in that open folder. Nothing when it is missing and not `create`.
std::optional<OpenFolder> OpenConfigurationFolder(const std::wstring& folder, bool create)
{
    return OpenProductFolder(PathFromText(FolderOrDefault(folder)), create);
}

// Whether the open folder has an entry of the name, whatever it is (a link
// too, which is never followed).
bool HasEntry(const OpenFolder& folder, const std::string& name)
{
    struct stat entry {};
    return ::fstatat(folder.Fd(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
}

// Service names are matched without regard to case, so one service has one
// configuration file whatever the case it is named in: the names of the
// folder's entries that differ from the wanted one only in case, the exact
// one first.
std::vector<std::string> ConfigurationNames(const OpenFolder& folder, const std::wstring& serviceName)
{
    const std::wstring wanted = ConfigurationFileName(serviceName);
    const std::string exact = Utf16ToUtf8(wanted);
    std::vector<std::string> names;
    if (HasEntry(folder, exact))
        names.push_back(exact);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.Entry("."), error), end; !error && it != end;
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        std::wstring name;
        try {
            name = Utf8ToUtf16(entry);
        } catch (const std::exception&) {
            continue;  // not a name the program writes
        }
        if (name != wanted && EqualsIgnoreUpperCase(name, wanted))
            names.push_back(entry);
    }
    return names;
}

// The path of the entry as the messages name it.
std::wstring ShownPath(const std::wstring& folder, const std::string& name)
{
    return JoinPath(FolderOrDefault(folder), Utf8ToUtf16(name));
}

// The configuration file of the name in the folder through the one door of
// every file that steers a command (OpenTrustedFile): a link, a pipe or a
// file another user could have written is refused by name, never followed,
// waited on or read. Nothing when there is no entry of that name.
std::optional<TrustedFile> OpenConfigurationFile(const OpenFolder& folder, const std::string& name,
                                                 const std::wstring& shown)
{
    try {
        return OpenTrustedFile(folder, name);
    } catch (const UnsafeFileError& e) {
        if (e.What() == UnsafeFileError::Kind::NotAFile)
            throw std::runtime_error("The file system item " + QuotedForMessage(shown) + " is not a regular file");
        throw;
    }
}

// The largest configuration file read: far beyond any the program writes.
constexpr std::size_t kMaxConfigurationBytes = 1 << 20;

std::string_view TrimmedAscii(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Where the password line's scrambled text lies in the first bytes of a file.
struct PasswordSpan {
    bool failed = true;
    std::size_t begin = 0;
    std::size_t length = 0;
};

// The line must begin with the key: a value elsewhere in the file that holds
// the text "Password=" is no password line.
PasswordSpan FindPasswordLine(std::string_view data)
{
    PasswordSpan span;
    std::size_t at = 0;
    for (;; ++at) {
        at = data.find(kPasswordKey, at);
        if (at == std::string_view::npos)
            return span;
        if (at == 0 || data[at - 1] == '\n')
            break;
    }
    const std::size_t p = at + kPasswordKey.size();
    span.begin = p;
    if (data.size() - p >= 2) {
        const auto first = static_cast<unsigned char>(data[p]);
        const auto second = static_cast<unsigned char>(data[p + 1]);
        const std::size_t length = first == 'z' && second != 0 ? second + 3u : first + 1u;
        // At least the line end follows the scrambled text.
        if (p + length < data.size()) {
            span.failed = false;
            span.length = length;
            return span;
        }
    }
    // "Password=" and the line end: the line of a file without a password.
    if (p < data.size() && (data[p] == '\r' || data[p] == '\n'))
        span.failed = false;
    return span;
}

// The password line's scrambled text in the first bytes of a file (at most
// kPasswordSearchLimit of them).
IniPasswordLineText PasswordLineIn(std::string_view data)
{
    IniPasswordLineText result;
    data = data.substr(0, kPasswordSearchLimit);
    if (data.empty() || data.size() >= kPasswordSearchLimit)
        return result;
    const PasswordSpan span = FindPasswordLine(data);
    if (span.failed)
        return result;
    for (std::size_t k = 0; k < span.length; ++k)
        result.text += static_cast<wchar_t>(static_cast<unsigned char>(data[span.begin + k]));
    result.failed = false;
    return result;
}

// The folder of a file named by its path, opened as the walk opens a root,
// and the file's name in it.
std::pair<OpenFolder, std::string> FolderOfPath(const std::wstring& path)
{
    const std::filesystem::path file = PathFromText(path);
    return {OpenSafeFolder(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."), {}),
            file.filename().string()};
}

void ReadText(const IniSection& section, const wchar_t* key, std::optional<std::wstring>& field)
{
    if (auto value = section.TryGetValue(key))
        field = std::move(*value);
}

void ReadNumber(const IniSection& section, const wchar_t* key, std::optional<int32_t>& field)
{
    if (auto value = section.TryGetValue(key))
        field = ParseLeadingInt32(*value);
}

template <class T>
void Fill(std::optional<T>& field, const std::optional<T>& other)
{
    if (!field && other)
        field = other;
}

std::wstring TextOr(const std::optional<std::wstring>& field, const std::wstring& fallback = {})
{
    return field ? *field : fallback;
}

std::wstring NumberOr(const std::optional<int32_t>& field, int32_t fallback)
{
    return std::to_wstring(field ? *field : fallback);
}

}  // namespace

// ---------------------------------------------------------------- API mode texts

std::optional<std::wstring> ApiModeToText(int32_t apiMode)
{
    switch (apiMode) {
        case 0:
            return L"ODBC";
        case 1:
            return L"OracleOCI";
        case 2:
            return L"OracleOCI64";
        default:
            return std::nullopt;
    }
}

std::optional<int32_t> ParseApiModeText(std::string_view text)
{
    static constexpr struct {
        std::string_view text;
        int32_t mode;
    } kTexts[] = {
        {"ODBC", 0},
        {"OracleOCI", 1},
        {"Direct Path Load - 32 bit (to be deprecated)", 1},
        {"Direct Path load", 1},
        {"OracleOCI64", 2},
        {"Direct Path Load - 64 bit", 2},
    };
    for (const auto& entry : kTexts)
        if (EqualsIgnoreAsciiCase(text, entry.text))
            return entry.mode;
    return std::nullopt;
}

// ---------------------------------------------------------------- Names

bool StartsWithCompanyName(std::wstring_view text)
{
    return text.starts_with(GetBrandInfo().companyName);
}

std::wstring SchedulerConfiguration::DefaultDisplayName(const std::wstring& serviceName)
{
    if (StartsWithCompanyName(serviceName))
        return serviceName;
    return GetBrandInfo().companyName + L" " + serviceName;
}

std::wstring SchedulerConfiguration::DefaultLogFileName(const std::wstring& serviceName)
{
    return JoinPath(GetInstallPaths().schedulerFolder, L"VqlSched_" + serviceName + L".log");
}

// ---------------------------------------------------------------- Password line

std::wstring ConvertSchedulerIniValue(const std::string& key, const std::string& rawValue)
{
    if (EqualsIgnoreAsciiCase(std::string_view(key), std::string_view("Password"))) {
        std::wstring bytes;
        for (char c : rawValue)
            bytes += static_cast<wchar_t>(static_cast<unsigned char>(c));
        return UnscrambleIniPasswordEntry(bytes);
    }
    return Utf8ToUtf16(rawValue);
}

IniPasswordLineText ReadIniPasswordLine(const std::wstring& path)
{
    // Through the one door, as every read of these files: a file that could
    // be another user's is no password line.
    try {
        const auto [folder, name] = FolderOfPath(path);
        const std::optional<TrustedFile> file = OpenTrustedFile(folder, name);
        if (!file)
            return {};
        return PasswordLineIn(file->ReadAll(kMaxConfigurationBytes));
    } catch (const std::exception& e) {
        if (IsCancellation(e))
            throw;
        return {};
    }
}

namespace {

// The password line's bytes; nothing when the password has no scrambled form
// in bytes.
std::optional<std::string> IniPasswordLine(const std::wstring& password)
{
    const std::wstring scrambled = ScrambleIniPassword(password);
    // A password too long to be scrambled comes back as it is, and would be
    // written in clear.
    if ((scrambled == password && !password.empty()) || UnscrambleIniPassword(scrambled) != password)
        return std::nullopt;
    std::string line(kPasswordKey);
    for (wchar_t c : scrambled) {
        if (c < 0 || c > 255)
            return std::nullopt;
        line += static_cast<char>(static_cast<unsigned char>(c));
    }
    line += '\n';
    return line;
}

}  // namespace

bool AppendIniPasswordLine(const std::wstring& path, const std::wstring& password)
{
    const std::optional<std::string> line = IniPasswordLine(password);
    if (!line)
        return false;
    try {
        const auto [folder, name] = FolderOfPath(path);
        const std::optional<TrustedFile> file = OpenTrustedFile(folder, name);
        if (!file)
            return false;
        // The file is written whole with its new line, never left cut off.
        return static_cast<bool>(
            WriteFileAtomically(folder.Entry(name), file->ReadAll(kMaxConfigurationBytes) + *line));
    } catch (const std::exception& e) {
        if (IsCancellation(e))
            throw;
        return false;
    }
}

// ---------------------------------------------------------------- File operations

std::wstring SchedulerConfiguration::FilePath(const std::wstring& serviceName, const std::wstring& folder)
{
    CheckServiceName(serviceName);
    if (const std::optional<OpenFolder> open = OpenConfigurationFolder(folder, false)) {
        const std::vector<std::string> names = ConfigurationNames(*open, serviceName);
        if (!names.empty())
            return ShownPath(folder, names.front());
    }
    return JoinPath(FolderOrDefault(folder), ConfigurationFileName(serviceName));
}

bool SchedulerConfiguration::Exists(const std::wstring& serviceName, const std::wstring& folder)
{
    CheckServiceName(serviceName);
    const std::optional<OpenFolder> open = OpenConfigurationFolder(folder, false);
    return open && !ConfigurationNames(*open, serviceName).empty();
}

bool SchedulerConfiguration::Remove(const std::wstring& serviceName, const std::wstring& folder)
{
    CheckServiceName(serviceName);
    const std::optional<OpenFolder> open = OpenConfigurationFolder(folder, false);
    if (!open)
        return false;
    // Every file of the service goes, whatever the case it was written in:
    // each holds the scrambled ODBC password. A link at one of the names is
    // taken away itself, never what it leads to.
    const std::vector<std::string> names = ConfigurationNames(*open, serviceName);
    for (const std::string& name : names) {
        struct stat entry {};
        if (::fstatat(open->Fd(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(entry.st_mode) &&
            !S_ISLNK(entry.st_mode))
            throw std::runtime_error("The file system item " + QuotedForMessage(ShownPath(folder, name)) +
                                     " is not a regular file");
    }
    for (const std::string& name : names)
        if (::unlinkat(open->Fd(), name.c_str(), 0) != 0 && errno != ENOENT)
            throw std::filesystem::filesystem_error("remove", PathFromText(ShownPath(folder, name)),
                                                    std::error_code(errno, std::generic_category()));
    return !names.empty();
}

SchedulerConfiguration SchedulerConfiguration::Read(const std::wstring& serviceName, const std::wstring& folder)
{
    CheckServiceName(serviceName);
    const std::optional<OpenFolder> open = OpenConfigurationFolder(folder, false);
    const std::vector<std::string> names = open ? ConfigurationNames(*open, serviceName) : std::vector<std::string>{};
    const std::wstring path = names.empty() ? JoinPath(FolderOrDefault(folder), ConfigurationFileName(serviceName))
                                            : ShownPath(folder, names.front());
    const std::optional<TrustedFile> opened =
        names.empty() ? std::nullopt : OpenConfigurationFile(*open, names.front(), path);
    if (!opened)
        throw std::runtime_error("No configuration file exists for scheduler " + QuotedForMessage(serviceName) +
                                 ".\nPath is " + QuotedForMessage(path));
    if (opened->Status().st_size == 0)
        throw std::runtime_error("The config file " + QuotedForMessage(path) + " is zero length");

    // The scrambled bytes of the password line may hold a line feed or bytes
    // that are no UTF-8; the INI reader gets the file without them, as it
    // never uses that value. The line is taken from the same bytes, read
    // once through the open file.
    std::string bytes = opened->ReadAll(kMaxConfigurationBytes);
    const IniPasswordLineText passwordLine = PasswordLineIn(bytes);
    const PasswordSpan span = FindPasswordLine(std::string_view(bytes).substr(0, kPasswordSearchLimit));
    {
        // Text that is not UTF-8 is named by its line and byte in the file as
        // it lies; the scrambled password's bytes are no text.
        std::string looked = bytes;
        const auto maskBytes = [&looked](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k)
                if (static_cast<unsigned char>(looked[k]) >= 0x80)
                    looked[k] = 'x';
        };
        if (!span.failed)
            maskBytes(span.begin, span.begin + span.length);
        // A password line past the part searched is read as bytes too.
        for (std::size_t at = 0; at < looked.size();) {
            const std::size_t end = std::min(looked.find('\n', at), looked.size());
            const std::string_view line = std::string_view(looked).substr(at, end - at);
            const std::size_t equals = line.find('=');
            if (equals != std::string_view::npos &&
                EqualsIgnoreAsciiCase(TrimmedAscii(line.substr(0, equals)), std::string_view("Password")))
                maskBytes(at + equals + 1, end);
            at = end + 1;
        }
        RefuseNotUtf8File(looked, path);
    }
    if (!span.failed)
        bytes.erase(span.begin, span.length);
    const IniFile file = ParseIniText(bytes, ConvertSchedulerIniValue);
    if (file.sections.empty())
        throw std::runtime_error("The config file " + QuotedForMessage(path) + " contains no valid data");

    SchedulerConfiguration record;
    if (const IniSection* service = file.FindSection(kServiceSection)) {
        ReadText(*service, L"Name", record.ServiceName);
        ReadText(*service, L"Display", record.DisplayName);
        ReadText(*service, L"Logfile", record.LogFile);
        ReadText(*service, L"Work Directory", record.WorkDirectory);
        ReadText(*service, L"Scheduler Name", record.SchedulerName);
        ReadText(*service, L"Hostname", record.HostName);
        ReadText(*service, L"IP Service", record.IpService);
        ReadText(*service, L"Tns Service", record.TnsService);
        ReadText(*service, L"Meta Database", record.MetaDatabase);
        ReadText(*service, L"Version", record.Version);
        if (auto login = service->TryGetValue(L"Service Login")) {
            if (EqualsIgnoreUpperCase(*login, kSystemAccount)) {
                record.LoginMode = 0;
            } else {
                record.LoginMode = 1;
                record.LoginName = std::move(*login);
            }
        }
        ReadNumber(*service, L"Log Level", record.LogLevel);
        ReadNumber(*service, L"Log Generations", record.LogGenerations);
        ReadNumber(*service, L"Max Jobs", record.MaxJobs);
        ReadNumber(*service, L"Refresh Interval", record.RefreshInterval);
        ReadNumber(*service, L"Clean Hour", record.CleanHour);
        if (auto loadType = service->TryGetValue(L"Load Type"))
            record.ApiMode = ParseApiModeText(Utf16ToUtf8Lossy(*loadType));
    }
    const IniSection* odbc = file.FindSection(kOdbcSection);
    if (odbc == nullptr)
        return record;
    ReadText(*odbc, L"ODBC", record.OdbcDsn);
    ReadText(*odbc, L"User", record.User);
    ReadText(*odbc, L"Ins Schema", record.InsSchema);
    if (auto architecture = odbc->TryGetValue(L"DSN Architecture"))
        record.DsnArchitecture = TryParseArchitecture(std::wstring_view(*architecture));

    if (record.Version && LeadingDecimal(*record.Version) > kLastVersionWithoutPassword) {
        const IniPasswordLineText& line = passwordLine;
        if (line.failed)
            throw std::runtime_error("Unable to read the ODBC password from the file " + QuotedForMessage(path));
        // An empty line is a file written without a password; a password,
        // even an empty one, always has a scrambled text.
        if (!line.text.empty())
            record.Password = UnscrambleIniPassword(line.text);
    }
    return record;
}

std::string SchedulerConfiguration::Write(const SchedulerConfiguration& record, const std::wstring& folder)
{
    if (!record.ServiceName)
        throw std::runtime_error("No service name has been set");
    CheckServiceName(*record.ServiceName);
    const std::optional<OpenFolder> existing = OpenConfigurationFolder(folder, false);
    const std::vector<std::string> names =
        existing ? ConfigurationNames(*existing, *record.ServiceName) : std::vector<std::string>{};
    const std::string name = names.empty() ? Utf16ToUtf8(ConfigurationFileName(*record.ServiceName)) : names.front();
    const std::wstring path = ShownPath(folder, name);
    // What the file replaces passes the door as what is read does: nothing
    // another user planted at the name is taken over.
    if (existing && HasEntry(*existing, name)) {
        try {
            OpenConfigurationFile(*existing, name, path);
        } catch (const UnsafeFileError&) {
            throw;
        } catch (const std::filesystem::filesystem_error&) {
            throw;
        } catch (const std::runtime_error&) {
            throw std::runtime_error("The file system item " + QuotedForMessage(path) +
                                     " already exists and is not a regular file");
        }
    }

    IniSection service{kServiceSection, {}};
    service.SetValue(L"Name", *record.ServiceName);
    std::wstring login;
    if (record.LoginMode && *record.LoginMode == 0)
        login = kSystemAccount;
    else
        login = TextOr(record.LoginName);
    service.SetValue(L"Service Login", login);
    service.SetValue(L"Display", record.DisplayName ? *record.DisplayName : DefaultDisplayName(*record.ServiceName));
    service.SetValue(L"Logfile", record.LogFile ? *record.LogFile : DefaultLogFileName(*record.ServiceName));
    service.SetValue(L"Work Directory", TextOr(record.WorkDirectory, GetInstallPaths().workFolder));
    service.SetValue(L"Scheduler Name", TextOr(record.SchedulerName));
    service.SetValue(L"Local User", L"");
    service.SetValue(L"Local Pass", L"");
    service.SetValue(L"Log Level", NumberOr(record.LogLevel, 2));
    service.SetValue(L"Log Generations", NumberOr(record.LogGenerations, 7));
    service.SetValue(L"Max Jobs", NumberOr(record.MaxJobs, 9));
    service.SetValue(L"Refresh Interval", NumberOr(record.RefreshInterval, 30));
    service.SetValue(L"Clean Hour", NumberOr(record.CleanHour, 19));
    service.SetValue(L"Hostname", TextOr(record.HostName, L"localhost"));
    service.SetValue(L"IP Service", TextOr(record.IpService, L"no_service"));
    service.SetValue(L"Tns Service", TextOr(record.TnsService));
    service.SetValue(L"Meta Database", TextOr(record.MetaDatabase));
    std::optional<std::wstring> loadType = record.ApiMode ? ApiModeToText(*record.ApiMode) : std::nullopt;
    service.SetValue(L"Load Type", loadType ? *loadType : L"ODBC");
    service.SetValue(L"Version", TextOr(record.Version));

    IniSection odbc{kOdbcSection, {}};
    odbc.SetValue(L"ODBC", TextOr(record.OdbcDsn));
    odbc.SetValue(L"User", TextOr(record.User));
    odbc.SetValue(L"Ins Schema", TextOr(record.InsSchema));
    odbc.SetValue(L"DSN Architecture", record.DsnArchitecture ? ArchitectureToString(*record.DsnArchitecture) : L"");
    if (!record.Password)
        odbc.SetValue(L"Password", L"");

    IniFile file;
    file.sections.push_back(std::move(service));
    file.sections.push_back(std::move(odbc));
    // A value that would add lines to the file is refused before anything
    // is made or written.
    std::string text = FormatIniText(file);
    if (record.Password) {
        const std::optional<std::string> line = IniPasswordLine(*record.Password);
        if (!line)
            throw std::runtime_error("Unable to write the ODBC password to the file " + Utf16ToUtf8Lossy(path));
        text += *line;
    }
    const OpenFolder open = *OpenConfigurationFolder(folder, true);
    // One write, so that a failure leaves the file it replaces whole; a new
    // file is never one others can write, whatever the umask.
    FileWriteOptions options;
    options.NewFileMode = 0644;
    const FileWriteResult written = WriteFileAtomically(open.Entry(name), text, options);
    if (!written.Opened)
        throw std::runtime_error("Unable to open the file " + Utf16ToUtf8Lossy(path) + " for writing");
    if (!written)
        throw std::runtime_error("Unable to write the file " + Utf16ToUtf8Lossy(path));
    return text;
}

std::optional<SchedulerConfiguration::FileCopy> SchedulerConfiguration::Copy(const std::wstring& serviceName,
                                                                             const std::wstring& folder)
{
    CheckServiceName(serviceName);
    const std::optional<OpenFolder> open = OpenConfigurationFolder(folder, false);
    if (!open)
        return std::nullopt;
    const std::vector<std::string> names = ConfigurationNames(*open, serviceName);
    if (names.empty())
        return std::nullopt;
    const std::optional<TrustedFile> file =
        OpenConfigurationFile(*open, names.front(), ShownPath(folder, names.front()));
    if (!file)
        return std::nullopt;
    return FileCopy{names.front(), file->ReadAll(kMaxConfigurationBytes),
                    static_cast<mode_t>(file->Status().st_mode & 0777)};
}

bool SchedulerConfiguration::PutBack(const std::wstring& serviceName, const std::wstring& folder,
                                     const std::optional<FileCopy>& earlier, const std::string& written)
{
    CheckServiceName(serviceName);
    const std::optional<OpenFolder> open = OpenConfigurationFolder(folder, false);
    if (!open)
        return false;
    const std::vector<std::string> names = ConfigurationNames(*open, serviceName);
    if (names.empty())
        return false;
    // Only the file this command wrote, as the door reads it, is undone.
    try {
        const std::optional<TrustedFile> now =
            OpenConfigurationFile(*open, names.front(), ShownPath(folder, names.front()));
        if (!now || now->ReadAll(kMaxConfigurationBytes) != written)
            return false;
    } catch (const std::exception& e) {
        if (IsCancellation(e))
            throw;
        return false;
    }
    if (!earlier)
        return ::unlinkat(open->Fd(), names.front().c_str(), 0) == 0;
    FileWriteOptions options;
    options.ExactMode = earlier->mode;
    return static_cast<bool>(WriteFileAtomically(open->Entry(earlier->name), earlier->bytes, options)) &&
           (earlier->name == names.front() || ::unlinkat(open->Fd(), names.front().c_str(), 0) == 0);
}

// ---------------------------------------------------------------- From options

SchedulerConfiguration SchedulerConfiguration::FromOptions(const SchedulerArguments& arguments,
                                                           const boost::program_options::variables_map& options)
{
    const auto given = [&](const char* name) { return options.count(name) != 0; };
    const auto text = [&](const char* name, const std::wstring& value,
                          const std::wstring& fallback) -> std::optional<std::wstring> {
        return given(name) ? value : fallback;
    };
    const auto optionalText = [&](const char* name, const std::wstring& value) -> std::optional<std::wstring> {
        return given(name) ? std::optional<std::wstring>(value) : std::nullopt;
    };
    const auto number = [&](const char* name, int32_t value, int32_t fallback) -> std::optional<int32_t> {
        return given(name) ? value : fallback;
    };

    const std::wstring serviceName = given("service-name") ? arguments.serviceName : std::wstring();
    SchedulerConfiguration record;
    record.HostName = text("host-name", arguments.hostName, L"localhost");
    record.IpService = text("ip-service", arguments.ipService, L"no_service");
    record.SchedulerName = text("sched-name", arguments.schedulerName, Utf8ToUtf16(kDefaultSchedulerName));
    record.WorkDirectory = text("work-dir", arguments.workDirectory, GetInstallPaths().workFolder);
    record.ServiceName = optionalText("service-name", arguments.serviceName);
    record.LoginMode = number("login-mode", arguments.loginMode, 0);
    record.LoginName = optionalText("login-name", arguments.loginName);
    record.DisplayName = DefaultDisplayName(serviceName);
    record.LogFile = text("log-file-name", arguments.logFileName, DefaultLogFileName(serviceName));
    record.TnsService = text("tns-name", arguments.tnsName, given("sched-meta-dsn") ? arguments.metaDsn : L"");
    record.MetaDatabase = optionalText("sched-meta-db", arguments.metaDatabase);
    record.Version = text("ini-version", arguments.iniVersion, Utf8ToUtf16(kDefaultVersion));
    record.OdbcDsn = optionalText("sched-meta-dsn", arguments.metaDsn);
    if (given("sched-meta-dsn-arch"))
        record.DsnArchitecture = arguments.metaDsnArchitecture;
    record.User = optionalText("sched-meta-user-name", arguments.metaUserName);
    record.Password = optionalText("sched-meta-password", arguments.metaPassword);
    record.InsSchema = optionalText("ins-schema", arguments.insSchema);
    record.ApiMode = number("api-mode", arguments.apiMode, 0);
    record.LogLevel = number("sched-log-level", arguments.logLevel, 2);
    record.LogGenerations = number("log-generations", arguments.logGenerations, 7);
    record.MaxJobs = number("max-jobs", arguments.maxJobs, 9);
    record.RefreshInterval = number("poll-seconds", arguments.pollSeconds, 30);
    record.CleanHour = number("clean-hour", arguments.cleanHour, 19);
    return record;
}

void SchedulerConfiguration::FillMissingFrom(const SchedulerConfiguration& other)
{
    Fill(HostName, other.HostName);
    Fill(IpService, other.IpService);
    Fill(SchedulerName, other.SchedulerName);
    Fill(WorkDirectory, other.WorkDirectory);
    Fill(ServiceName, other.ServiceName);
    Fill(LoginMode, other.LoginMode);
    Fill(LoginName, other.LoginName);
    Fill(DisplayName, other.DisplayName);
    Fill(LogFile, other.LogFile);
    Fill(TnsService, other.TnsService);
    Fill(MetaDatabase, other.MetaDatabase);
    Fill(Version, other.Version);
    Fill(OdbcDsn, other.OdbcDsn);
    Fill(DsnArchitecture, other.DsnArchitecture);
    Fill(User, other.User);
    Fill(Password, other.Password);
    Fill(InsSchema, other.InsSchema);
    Fill(ApiMode, other.ApiMode);
    Fill(LogLevel, other.LogLevel);
    Fill(LogGenerations, other.LogGenerations);
    Fill(MaxJobs, other.MaxJobs);
    Fill(RefreshInterval, other.RefreshInterval);
    Fill(CleanHour, other.CleanHour);
}

}  // namespace Orvalin::KelCli
