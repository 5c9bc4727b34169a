#include "ServiceLib/SystemdUnit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <sstream>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/ChildProgram.h"
#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "ServiceLib/ProcessLog.h"
#include "ServiceLib/ServiceErrors.h"
#include "ServiceLib/ServiceManager.h"

namespace Orvalin::Scm {
namespace {

constexpr const char* kStartTypeKey = "X-KelStartType";

const char* StartTypeWord(uint32_t startType)
{
    switch (startType) {
        case 2:
            return "Auto";
        case 4:
            return "Disabled";
        default:
            return "Manual";
    }
}

// A text that systemd takes literally in a value that it only resolves
// specifiers in (Description=, User=): "%" doubled. What such a value
// cannot hold (control characters, blanks at its ends) is refused before.
std::string Literal(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '%')
            out += c;
        out += c;
    }
    // A line that ends in a backslash would go on in the next one; a blank
    // after it ends the line, and systemd strips it from the value.
    if (!out.empty() && out.back() == '\\')
        out += ' ';
    return out;
}

std::string Unliteral(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%')
            ++i;
    }
    return out;
}

// A value as systemd reads it: without the blanks at its ends.
std::string_view Stripped(std::string_view value)
{
    const size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

bool IsControl(wchar_t c)
{
    return c < 0x20 || c == 0x7F;
}

bool HasControl(std::wstring_view text)
{
    for (const wchar_t c : text)
        if (IsControl(c))
            return true;
    return false;
}

// The program as the local back end runs it: from the folder "/", so a path
// that does not begin with "/" is one below it. Written so, its first
// character is never one of systemd's command prefixes ("+", "-", "@", ":",
// "!"), and a bare name is never looked up on systemd's search path.
std::wstring ProgramPath(const std::wstring& word)
{
    return !word.empty() && word[0] == L'/' ? word : L"/" + word;
}

// An argument word: C escapes for what the quotes cannot hold as it is,
// specifiers and variables doubled.
std::string ArgumentWord(const std::string& word)
{
    std::string out = "\"";
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            if (c == '%' || c == '$')
                out += c;
            out += c;
        }
    }
    return out + '"';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The words of an ExecStart value: double-quoted words with C escapes, or
// plain words between blanks. The program's word keeps "$" as it is, as
// systemd does (it is never a variable); the arguments' "$$" is "$".
std::vector<std::string> ExecWords(std::string_view value)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        if (i >= value.size())
            break;
        std::string word;
        const bool quoted = value[i] == '"';
        if (quoted)
            ++i;
        for (; i < value.size() && (quoted ? value[i] != '"' : value[i] != ' ' && value[i] != '\t'); ++i) {
            if (value[i] != '\\' || i + 1 >= value.size()) {
                word += value[i];
                continue;
            }
            const char next = value[++i];
            const int high = i + 2 < value.size() ? HexDigit(value[i + 1]) : -1;
            const int low = i + 2 < value.size() ? HexDigit(value[i + 2]) : -1;
            if (next == 'x' && high >= 0 && low >= 0) {
                word += static_cast<char>(high * 16 + low);
                i += 2;
            } else {
                const char* named = "n\nt\tr\ra\ab\bf\fv\vs ";
                char plain = next;
                for (const char* n = named; *n != '\0'; n += 2)
                    if (*n == next)
                        plain = n[1];
                word += plain;
            }
        }
        if (quoted)
            ++i;
        std::string literal;
        for (size_t k = 0; k < word.size(); ++k) {
            literal += word[k];
            const bool doubled = word[k] == '%' || (word[k] == '$' && !words.empty());
            if (doubled && k + 1 < word.size() && word[k + 1] == word[k])
                ++k;
        }
        words.push_back(literal);
    }
    return words;
}

// Words back into one command line: a word with a blank, or an empty one, in
// double quotes.
std::wstring JoinCommandLine(const std::vector<std::string>& words)
{
    std::wstring line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += L' ';
        const std::wstring wide = Utf8ToUtf16(word);
        bool quote = wide.empty();
        for (const wchar_t c : wide)
            quote = quote || c == L' ' || IsControl(c);
        line += quote ? L"\"" + wide + L"\"" : wide;
    }
    return line;
}

}  // namespace

std::string SystemdUnitFolder(bool& systemUnit)
{
    systemUnit = ::geteuid() == 0;
    if (systemUnit)
        return "/etc/systemd/system";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config == '/')
        return std::string(config) + "/systemd/user";
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) + "/.config/systemd/user" : std::string();
}

std::string SystemdUnitName(std::wstring_view serviceName)
{
    const std::string name = Utf16ToUtf8(std::wstring(serviceName));
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' ||
                           c == '_' || (c == '.' && i > 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out + ".service";
}

std::optional<std::wstring> ServiceNameOfUnit(std::string_view unitName)
{
    constexpr std::string_view suffix = ".service";
    if (unitName.size() <= suffix.size() || unitName.substr(unitName.size() - suffix.size()) != suffix)
        return std::nullopt;
    const std::string_view escaped = unitName.substr(0, unitName.size() - suffix.size());
    std::string name;
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '\\' && i + 3 < escaped.size() && escaped[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(escaped[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(escaped[i + 3]))) {
            name += static_cast<char>(std::stoi(std::string(escaped.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            name += escaped[i];
        }
    }
    try {
        return Utf8ToUtf16(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

uint32_t CheckUnitStartType(uint32_t startType)
{
    return startType >= 2 && startType <= 4 ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

std::string SystemdCommandLine(std::wstring_view commandLine)
{
    std::string out;
    for (const std::wstring& word : SplitCommandLine(commandLine)) {
        if (out.empty()) {
            // Checked to hold nothing that needs an escape (CheckUnitTexts).
            out = "\"";
            for (const char c : Utf16ToUtf8(ProgramPath(word))) {
                if (c == '%')
                    out += c;
                out += c;
            }
            out += '"';
        } else {
            out += ' ' + ArgumentWord(Utf16ToUtf8(word));
        }
    }
    return out;
}

uint32_t UnitUser(std::wstring_view account, std::string& user)
{
    user.clear();
    if (account.empty() || EqualsIgnoreAsciiCase(account, std::wstring_view(LocalSystemAccount)))
        return ERROR_SUCCESS;
    std::wstring_view name = account;
    if (name.size() > 2 && name[0] == L'.' && name[1] == L'\\')
        name.remove_prefix(2);
    // The names of local users: a domain account ("\" or "@"), a number
    // (systemd would take it for a user id) or any other text no user name
    // has, is none.
    bool digits = true;
    for (const wchar_t c : name) {
        const bool portable = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                              c == L'_' || c == L'.' || c == L'-';
        if (!portable)
            return ERROR_INVALID_SERVICE_ACCOUNT;
        digits = digits && c >= L'0' && c <= L'9';
    }
    if (name.empty() || name.size() > 256 || digits || name[0] == L'-' || name == L"." || name == L"..")
        return ERROR_INVALID_SERVICE_ACCOUNT;
    user = Utf16ToUtf8(std::wstring(name));
    return ERROR_SUCCESS;
}

uint32_t CheckUnitTexts(const SystemdUnit& unit, bool systemUnit)
{
    // A description shows as it is written: it has no escapes, and systemd
    // strips blanks from its ends.
    const std::wstring& display = unit.displayName;
    if (HasControl(display) || (!display.empty() && (std::iswspace(static_cast<wint_t>(display.front())) ||
                                                     std::iswspace(static_cast<wint_t>(display.back())))))
        return ERROR_INVALID_PARAMETER;
    std::vector<std::wstring> words;
    try {
        words = SplitCommandLine(unit.commandLine);
    } catch (const std::exception&) {
        return ERROR_INVALID_PARAMETER;
    }
    // systemd refuses a program path with a control character, a quote or a
    // backslash, which no escape gets past.
    if (words.empty() || HasControl(words[0]) || words[0].find_first_of(L"\"'\\") != std::wstring::npos)
        return ERROR_INVALID_PARAMETER;
    std::string user;
    return systemUnit ? UnitUser(unit.account, user) : ERROR_SUCCESS;
}

std::string FormatUnitFile(const SystemdUnit& unit, bool systemUnit)
{
    if (CheckUnitTexts(unit, systemUnit) != ERROR_SUCCESS)
        throw std::invalid_argument("The service cannot be written as a systemd unit");
    std::string user;
    if (systemUnit)
        UnitUser(unit.account, user);
    std::ostringstream text;
    text << "[Unit]\nDescription=" << Literal(Utf16ToUtf8(unit.displayName)) << "\n\n"
         << "[Service]\nType=simple\nExecStart=" << SystemdCommandLine(unit.commandLine) << "\n";
    if (!user.empty())
        text << "User=" << Literal(user) << "\n";
    text << kStartTypeKey << "=" << StartTypeWord(unit.startType) << "\n\n"
         << "[Install]\nWantedBy=" << (systemUnit ? "multi-user.target" : "default.target") << "\n";
    return text.str();
}

std::optional<SystemdUnit> ParseUnitFile(std::string_view text)
{
    SystemdUnit unit;
    bool ours = false;
    // Texts are converted only once the unit is known to be ours: a unit of
    // someone else's in the folder may hold bytes that are not UTF-8.
    std::optional<std::string> description, execStart, user;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "Description") {
            description = value;
        } else if (key == "ExecStart") {
            execStart = value;
        } else if (key == "User") {
            user = value;
        } else if (key == kStartTypeKey) {
            ours = true;
            unit.startType = value == "Auto" ? 2 : value == "Disabled" ? 4 : 3;
        }
    }
    if (!ours)
        return std::nullopt;
    if (description)
        unit.displayName = Utf8ToUtf16(Unliteral(Stripped(*description)));
    if (execStart)
        unit.commandLine = JoinCommandLine(ExecWords(Stripped(*execStart)));
    if (user)
        unit.account = Utf8ToUtf16(Unliteral(Stripped(*user)));
    return unit;
}

uint32_t ApplyUnitStartType(const std::string& unitName, uint32_t startType, bool systemUnit,
                            const std::optional<std::string>& root)
{
    std::vector<std::string> words{"systemctl"};
    if (!systemUnit)
        words.emplace_back("--user");
    if (root)
        words.push_back("--root=" + *root);
    words.emplace_back("--quiet");
    words.emplace_back(startType == 2 ? "enable" : "disable");
    // The unit name is one argument, never a shell word.
    words.push_back(unitName);
    std::string program;
    try {
        program = FindChildProgram(words.front());
    } catch (const std::runtime_error& notFound) {
        LogProcessEvent(ProcessLogLevel::Error, notFound.what());
        return ERROR_GEN_FAILURE;
    }
    const std::vector<char*> argv = ArgumentPointers(words);
    const std::vector<std::string> environment = ChildEnvironment({}, false);
    const std::vector<char*> envp = ArgumentPointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return ERROR_GEN_FAILURE;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return ERROR_GEN_FAILURE;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

}  // namespace Orvalin::Scm
