// The files a deployment writes for others and the batch files it runs: the
// DDL recording file, the lines of the native-load files, and a batch file
// run through the command interpreter with its outcome reported.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <stdexcept>
#include <string>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeploymentOptions.h"
#include "ServiceLib/CommandInterpreterProcess.h"

namespace Orvalin::Deployment {
namespace {

CString TrimmedDdl(const CString& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

CString DdlWithoutCharacters(CString text, const wchar_t* characters)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [&](wchar_t c) { return std::wcschr(characters, c) != nullptr && c != L'\0'; }),
               text.end());
    return text;
}

// The batch file as one word of the shell's command line: sourced by the
// interpreter, so that a file without the execute permission runs too and
// its exit status is the interpreter's. A blank path stays blank, which the
// interpreter process refuses as an invalid command line.
std::wstring BatchCommandLine(const CString& batchFile)
{
    const CString path = TrimmedDdl(batchFile);
    if (path.empty())
        return path;
    return L". '" + ReplaceAll(path, L"'", L"'\\''") + L"'";
}

// How long a wait looks away from the cancel flag.
constexpr std::uint32_t BatchWaitSliceMs = 200;

}  // namespace

void DeployerController::WriteDdl(const DeploymentOptions& options, const CString& statement)
{
    if (!options.LogDdl.Value || statement.empty())
        return;
    CString text = TrimmedDdl(DdlWithoutCharacters(statement, L"\r"));
    const std::size_t semicolon = text.rfind(L';');
    if (semicolon != CString::npos && TrimmedDdl(DdlWithoutCharacters(text.substr(semicolon + 1), L"\r\n")).empty())
        text.erase(semicolon);
    text = TrimmedDdl(text);
    if (!text.empty())
        text += L'\n';
    text += options.DdlTerminator.Value;
    if (text.size() < 2 || text.compare(text.size() - 2, 2, L"\n\n") != 0)
        text += L"\n\n";
    if (options.DdlCrlf.Value)
        text = ReplaceAll(text, L"\n", L"\r\n");
    if (options.DdlEncoding.Value == 2) {
        const std::string bytes = Utf16ToUtf8Lossy(text);
        if (!bytes.empty())
            m_ddlFile.Write(bytes);
        return;
    }
    m_ddlFile.WriteString(text);
}

void DeployerController::WriteNativeLoadLine(const CString& text, CStdioFile& file)
{
    const std::string bytes = Utf16ToUtf8Lossy(text);
    if (bytes.empty())
        return;
    file.Write(bytes);
}

void DeployerController::RunBatchFile(const CString& batchFile, const CString& logFolder)
{
    CancellationCheck cancellation(*m_cancelFlag);
    Information(L"Issuing DOS batch file command", batchFile);
    Progress(L"Launching the process '" + batchFile + L"'");
    Trace(L"Issuing DOS batch file command: " + batchFile);

    const auto report = [&](const CString& label, const CString& message) {
        Information(label, message);
        Trace(message);
    };
    const CString checkLog = L"Please check the log file in the directory " + logFolder;
    CString errorText;
    try {
        const std::shared_ptr<ICommandInterpreterProcess> process =
            CreateCommandInterpreterProcess(BatchCommandLine(batchFile), KelCli::MetaSessionChildEnvironment());
        // The wait, in slices so that a cancel ends the child (and whatever
        // it started) within the check's interval.
        const auto start = std::chrono::steady_clock::now();
        int waited = InterpreterWait::TimedOut;
        try {
            for (;;) {
                const auto elapsed = static_cast<std::uint64_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count());
                if (elapsed >= m_batchFileTimeoutMs)
                    break;
                const auto slice = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(BatchWaitSliceMs, m_batchFileTimeoutMs - elapsed));
                waited = process->WaitForExit(slice);
                if (waited != InterpreterWait::TimedOut)
                    break;
                cancellation.Check();
            }
            cancellation.Check();
        } catch (const std::runtime_error&) {
            process->Terminate(0);
            throw;
        }
        if (waited == InterpreterWait::TimedOut) {
            process->Terminate(0);
            report(L"**ERROR**", L"The DOS batch file command has not exited. " + checkLog);
        } else {
            std::uint32_t exitCode = 0;
            if (waited != InterpreterWait::Exited || !process->GetExitCode(exitCode)) {
                report(L"**ERROR**", checkLog);
            } else {
                Information(L"Command Exited", L"The DOS batch file command returned the value " +
                                                   std::to_wstring(static_cast<std::int32_t>(exitCode)));
                if (exitCode == 1)
                    report(L"**WARNING**", checkLog);
                else if (exitCode != 0)
                    report(L"**ERROR**", checkLog);
            }
        }
    } catch (const CommandInterpreterProcessException& error) {
        errorText = error.Message();
    } catch (const CFileException& error) {
        errorText = WideFromExceptionText(error.what()).substr(0, 1024);
    } catch (const std::runtime_error& error) {
        errorText = WideFromExceptionText(error.what());
    }
    if (!errorText.empty())
        report(L"**ERROR**", L"Unhandled exception. Please check the log file in the directory " + logFolder +
                                 L". Error message: " + errorText);
}

}  // namespace Orvalin::Deployment
