#include "ServiceLib/SystemdUnit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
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

// A text that systemd takes literally in a value: specifiers and variables
// doubled, line ends as blanks.
std::string Literal(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '%' || c == '$')
            out += c;
        out += c == '\n' || c == '\r' ? ' ' : c;
    }
    return out;
}

std::string Unliteral(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if ((text[i] == '%' || text[i] == '$') && i + 1 < text.size() && text[i + 1] == text[i])
            ++i;
    }
    return out;
}

// The words of an ExecStart value: double-quoted words with \ escapes, or
// plain words between blanks.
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
        if (value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                word += value[i];
            }
            ++i;
        } else {
            for (; i < value.size() && value[i] != ' ' && value[i] != '\t'; ++i)
                word += value[i];
        }
        words.push_back(Unliteral(word));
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
        const bool quote = wide.empty() || wide.find_first_of(L" \t") != std::wstring::npos;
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
        if (!out.empty())
            out += ' ';
        out += '"';
        for (const char c : Literal(Utf16ToUtf8(word))) {
            if (c == '\\' || c == '"')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

std::string FormatUnitFile(const SystemdUnit& unit, bool systemUnit)
{
    std::ostringstream text;
    text << "[Unit]\nDescription=" << Literal(Utf16ToUtf8(unit.displayName)) << "\n\n"
         << "[Service]\nType=simple\nExecStart=" << SystemdCommandLine(unit.commandLine) << "\n";
    if (systemUnit && !unit.account.empty() &&
        !EqualsIgnoreAsciiCase(std::wstring_view(unit.account), std::wstring_view(LocalSystemAccount)))
        text << "User=" << Literal(Utf16ToUtf8(unit.account)) << "\n";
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
        unit.displayName = Utf8ToUtf16(Unliteral(*description));
    if (execStart)
        unit.commandLine = JoinCommandLine(ExecWords(*execStart));
    if (user)
        unit.account = Utf8ToUtf16(Unliteral(*user));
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
