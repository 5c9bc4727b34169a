#include "MetaAccess/MsasTabularRunner.h"

#include <sys/stat.h>

#include <chrono>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "CommonLib/Enumerations.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/PrivateTemporaryFolder.h"
#include "CommonLib/SplitCommandLine.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "ServiceLib/CommandInterpreterProcess.h"
#include "TemplateTypes/VqlTemplateCom_Helpers.h"

namespace Orvalin {

namespace {

CString TrimmedText(const CString& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// The lines of a file read as text: split at line feeds, the carriage
// return of a CR LF ending dropped; a last line without a line feed counts
// when it is not empty. Bytes that are no UTF-8 still give a line.
bool ReadTextLines(const CString& fileName, std::vector<CString>& lines)
{
    std::ifstream in(PathFromText(fileName), std::ios::binary);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        try {
            lines.push_back(Utf8ToUtf16(line));
        } catch (const std::exception&) {
            lines.push_back(WideFromExceptionText(line.c_str()));
        }
    }
    return true;
}

// A number as the audit file's first line gives it: an optional sign and
// decimal digits, whatever follows them; counted in 32 bits.
std::optional<std::int32_t> LeadingNumber(const CString& text)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    if (at >= text.size() || text[at] < L'0' || text[at] > L'9')
        return std::nullopt;
    std::uint32_t value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        value = value * 10u + static_cast<std::uint32_t>(text[at] - L'0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

// The folder of this program's file, with a trailing "/".
CString OwnProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.has_parent_path())
        return {};
    try {
        CString folder = Utf8ToUtf16(self.parent_path().string());
        MsasTabularRunner::EnsureTrailingChar(folder, L'/', false);
        return folder;
    } catch (const std::exception&) {
        return {};
    }
}

bool IsFile(const CString& path)
{
    struct stat status {};
    return ::stat(PathFromText(path).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

}  // namespace

MsasTabularRunner::MsasTabularRunner(const structVqlObject& object, const structVqlTarget& target)
    : programFolder(OwnProgramFolder()), object(object), target(target)
{}

CString MsasTabularRunner::ProgramName() const
{
    const auto& numbers = CVqlTemplateCom_Helpers::TabularVersionNumbers();
    const auto found = numbers.find(target.connection.attributeValues.msasDbClientVersion);
    return L"VqlTab" + std::to_wstring(found != numbers.end() ? found->second : 11);
}

CString MsasTabularRunner::MakeLogFileName(const CString& objectName, const CString& extension)
{
    CString folder;
    try {
        folder = Utf8ToUtf16(PrivateTemporaryFolder().string());
    } catch (const std::exception&) {
        folder.clear();
    }
    EnsureTrailingChar(folder, L'/', true);
    CString name = objectName;
    for (wchar_t& c : name)
        if (c == L'/' || c == L'"')
            c = L'_';
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // The tick count of a 32-bit millisecond counter, as a signed number.
    const auto ticks = static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds.count()));
    return folder + L"vql_tabular_" + name + L"_" + std::to_wstring(ticks) + L"." + extension;
}

std::vector<CString> MsasTabularRunner::BuildArguments(CString& detailLogName, CString& auditLogName) const
{
    detailLogName = MakeLogFileName(object.name, L"err");
    auditLogName = MakeLogFileName(object.name, L"aud");
    std::vector<CString> arguments{programFolder + ProgramName(),
                                   L"--environment-meta-options",
                                   L"--meta-dsn=" + MakeEnvironmentReference(L"KEL_META_DSN"),
                                   L"--meta-database=" + MakeEnvironmentReference(L"KEL_META_DB"),
                                   L"--meta-schema=" + MakeEnvironmentReference(L"KEL_META_SCHEMA"),
                                   L"--meta-db-type=" + std::to_wstring(rdbmsType),
                                   L"--audit-log=" + auditLogName,
                                   L"--detail-log=" + detailLogName};
    if (!user.empty())
        arguments.push_back(L"--meta-user=" + MakeEnvironmentReference(L"KEL_META_USER"));
    if (!password.empty())
        arguments.push_back(L"--meta-password=" + MakeEnvironmentReference(L"KEL_META_PWD"));
    arguments.push_back(L"--meta-dsn-arch=" + MakeEnvironmentReference(L"KEL_META_DSN_ARCH"));
    return arguments;
}

CString MsasTabularRunner::BuildCommandLine(CString& detailLogName, CString& auditLogName) const
{
    const std::vector<CString> arguments = BuildArguments(detailLogName, auditLogName);
    const auto quoted = [](const CString& text) { return L"\"" + text + L"\""; };
    CString line = quoted(arguments.front()) + L" ";
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::size_t equals = arguments[i].find(L'=');
        line +=
            (equals == CString::npos ? arguments[i]
                                     : arguments[i].substr(0, equals + 1) + quoted(arguments[i].substr(equals + 1))) +
            L" ";
    }
    return line;
}

int MsasTabularRunner::Run(const CString& arguments, std::uint32_t timeoutMs)
{
    if (object.name.empty() || dataSourceName.empty() || rdbmsType == -1)
        return SettingsMissing;
    if (!IsFile(programFolder + ProgramName()))
        return ProgramNotFound;
    CString detailLogName;
    CString auditLogName;
    // The operation's words are the program's own; the name, from a
    // repository row, is one argument whatever it holds.
    std::vector<CString> commandLine = BuildArguments(detailLogName, auditLogName);
    for (const CString& word : SplitCommandLine(arguments))
        commandLine.push_back(word);
    commandLine.push_back(object.name);

    std::shared_ptr<ICommandInterpreterProcess> process;
    try {
        process = CreateProgramProcess(commandLine, KelCli::MetaSessionChildEnvironment());
    } catch (const CommandInterpreterProcessException&) {
        return Failed;
    }
    bool failed = false;
    std::uint32_t error = 0;
    if (process->WaitForExit(timeoutMs, &error) == InterpreterWait::Failed) {
        waitError = error;
        failed = true;
    }
    process->GetExitCode(exitCode);

    if (!ReadAuditFile(auditLogName, resultCode, resultMessage, &auditLines, true)) {
        auditLines.push_back(L"Unable to open the audit file \"" + auditLogName + L"\"");
        failed = true;
    }
    ReadLinesFile(detailLogName, detailLines);
    return failed ? Failed : Ran;
}

bool MsasTabularRunner::ReadAuditFile(const CString& fileName, std::int32_t& resultCode, CString& resultMessage,
                                      std::vector<CString>* lines, bool rewrite)
{
    std::vector<CString> read;
    if (!ReadTextLines(fileName, read))
        return false;
    std::vector<CString> collected;
    std::size_t counted = 0;
    for (const CString& whole : read) {
        const CString line = TrimmedText(whole);
        if (line.empty())
            continue;
        ++counted;
        if (counted == 1) {
            if (const std::optional<std::int32_t> number = LeadingNumber(line)) {
                resultCode = *number;
                resultMessage.clear();
            } else {
                resultCode = -2;
                resultMessage = line;
                rewrite = false;
            }
        } else if (counted == 2 && resultMessage.empty()) {
            resultMessage = line;
        } else {
            collected.push_back(line);
        }
    }
    if (rewrite) {
        std::string content;
        for (const CString& line : collected)
            content += Utf16ToUtf8Lossy(line) + "\n";
        WriteFileAtomically(PathFromText(fileName), content);
    }
    if (lines != nullptr)
        lines->insert(lines->end(), collected.begin(), collected.end());
    return true;
}

bool MsasTabularRunner::ReadLinesFile(const CString& fileName, std::vector<CString>& lines)
{
    return ReadTextLines(fileName, lines);
}

void MsasTabularRunner::EnsureTrailingChar(CString& text, wchar_t c, bool trim)
{
    if (trim)
        text = TrimmedText(text);
    if (!text.empty() && text.back() != c)
        text.push_back(c);
}

}  // namespace Orvalin
