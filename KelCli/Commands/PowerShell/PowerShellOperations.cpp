#include "KelCli/Commands/PowerShell/PowerShellOperations.h"

#include <boost/regex.hpp>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Commands/PowerShell/ZoneMark.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

namespace fs = std::filesystem;

namespace {

// Names read from the file system need not be UTF-8; such a name still has
// to reach the output and the log.
std::wstring ToWide(const fs::path& path)
{
    try {
        return Utf8ToUtf16(path.string());
    } catch (const std::range_error&) {
        return WideFromExceptionText(path.c_str());
    }
}

// Log lines show paths in their generic form.
std::string LogPath(const fs::path& path)
{
    return path.generic_string();
}

fs::path ModulesFolder()
{
    return PathFromText(GetInstallPaths().modulesFolder);
}

std::wstring GenericModulesFolder()
{
    return ToWide(ModulesFolder().generic_string());
}

// The type of the path's file; "not found" is an answer, any other failure
// to read the status ends the operation.
std::string HexResult(std::uint32_t result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", result);
    return text;
}

void LogNoUnblockNeeded(const fs::path& file)
{
    KEL_LOG(info) << "The file [" << LogPath(file) << "] doesn't need to be unblocked";
}

// The last line of an installation.
void LogCompletion(const PowerShellInstallation& installation, std::chrono::steady_clock::time_point started)
{
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                           std::chrono::steady_clock::now() - started)
                           .count();
    KEL_LOG(info) << "The PowerShell module installation completed successfully. " << FormatElapsedTime(ticks, true)
                  << " " << installation.Modules.size() << " modules were installed to "
                  << ToLogText(installation.InstallPath) << ".";
}

// The steps of both installations: the source folder checked (and whatever
// `checkSources` checks besides), the "Modules" folder made, the files copied
// by `copy` (whose log line begins with `copying`), the module path extended.
PowerShellInstallation Install(const std::wstring& report, const fs::path& sourceFolder,
                               const std::function<void()>& checkSources, const std::string& copying,
                               ProgressSequence* progress, const std::function<std::vector<std::wstring>()>& copy)
{
    KEL_LOG(info) << "Beginning the PowerShell module installation.";
    const auto started = std::chrono::steady_clock::now();
    PowerShellInstallation installation{GenericModulesFolder(), {}};

    ReportIfDue(progress, report);
    KEL_LOG(debug) << "Validating the source path of [" << LogPath(sourceFolder) << "]";
    PowerShellOperations::CheckSourceFolder(sourceFolder);
    checkSources();

    KEL_LOG(debug) << "Checking the install path [" << ToLogText(installation.InstallPath) << "]";
    PowerShellOperations::EnsureModulesFolder();

    ReportIfDue(progress, report);
    KEL_LOG(debug) << copying << " to [" << ToLogText(installation.InstallPath) << "]";
    installation.Modules = copy();

    KEL_LOG(debug) << "Updating the PsModulePath environment variable";
    PowerShellOperations::AddToPsModulePath();
    LogCompletion(installation, started);
    return installation;
}

}  // namespace

namespace PowerShellOperations {

bool IsModuleFileName(const std::wstring& fileName)
{
    static const boost::wregex pattern(L"VqlPowershell.*\\.psm1", boost::regex::ECMAScript | boost::regex::icase);
    return boost::regex_match(fileName, pattern);
}

void LogComResult(const char* function, std::uint32_t result)
{
    KEL_LOG(trace) << "The function " << function << " returned " << HexResult(result);
}

PowerShellInstallation InstallModule(const std::wstring& fileName, ProgressSequence* progress,
                                     const std::atomic<bool>& cancelFlag)
{
    // Whatever the file's name, the folder that holds it must be there
    // before anything is copied.
    const fs::path file = PathFromText(fileName);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::current_path();
    return Install(
        L"Installing module '" + fileName + L"'", folder, [&] { CheckModuleFile(file); },
        "Copying [" + LogPath(file) + "]", progress,
        [&] { return std::vector<std::wstring>{InstallModuleFile(file, cancelFlag)}; });
}

PowerShellInstallation InstallModules(const std::wstring& folderName, ProgressSequence* progress,
                                      const std::atomic<bool>& cancelFlag)
{
    const fs::path folder = PathFromText(folderName);
    return Install(
        L"Installing modules from '" + folderName + L"'", folder, [] {}, "Copying files from [" + LogPath(folder) + "]",
        progress, [&] { return InstallModuleFiles(folder, cancelFlag); });
}

void CheckSourceFolder(const fs::path& path)
{
    const fs::file_status status = StatusAllowingAbsent(path);
    if (status.type() == fs::file_type::not_found) {
        throw std::runtime_error("The directory " + path.string() + " does not exist");
    }
    if (!fs::is_directory(status)) {
        throw std::runtime_error("The object " + path.string() + " is not a directory");
    }
    KEL_LOG(trace) << "The source path of [" << LogPath(path) << "] is valid.";
}

void EnsureModulesFolder()
{
    const fs::path modules = ModulesFolder();
    std::error_code error;
    const fs::file_status status = fs::symlink_status(modules, error);
    if (fs::exists(status)) {
        KEL_LOG(trace) << "The installation path [" << LogPath(modules) << "] exists. Proceeding...";
        if (!fs::is_directory(status) && !fs::is_symlink(status)) {
            throw std::runtime_error(
                "A file system item that is not a directory already exists at the PowerShell modules path");
        }
    } else {
        KEL_LOG(trace) << "The installation path [" << LogPath(modules) << "] does not exist. Creating it.";
    }
    // Made, or found, below folders no other user controls, and never a link.
    PrepareProductFolder(modules);
}

void CheckModuleFile(const fs::path& source)
{
    const std::wstring name = ToWide(source);
    const fs::file_status status = StatusAllowingAbsent(source);
    if (!fs::exists(status)) {
        throw std::runtime_error("The file " + LogPath(source) + " does not exist");
    }
    if (!fs::is_regular_file(status)) {
        throw std::runtime_error("The file system item " + LogPath(source) + " is not a file");
    }
    // The module's folder is named after the stem; ".", ".." or nothing would
    // name the "Modules" folder itself or the one above it.
    const fs::path stem = source.stem();
    if (stem.empty() || stem == "." || stem == "..") {
        throw std::runtime_error("The file name " + LogPath(source.filename()) + " gives no module name");
    }
}

std::wstring InstallModuleFile(const fs::path& source, const std::atomic<bool>& cancelFlag)
{
    CancellationCheck cancellation(cancelFlag);
    CheckModuleFile(source);
    const fs::path stem = source.stem();
    const fs::path folder = ModulesFolder() / stem;
    std::error_code statusError;
    const fs::file_status folderStatus = fs::symlink_status(folder, statusError);
    if (!fs::exists(folderStatus)) {
        KEL_LOG(trace) << "Creating directory [" << LogPath(folder) << "]";
    } else if (!fs::is_directory(folderStatus) && !fs::is_symlink(folderStatus)) {
        throw std::runtime_error("The file system item " + folder.string() + " already exists and is not a directory");
    }
    PrepareProductFolder(folder);

    const fs::path target = folder / source.filename();
    if (fs::exists(StatusAllowingAbsent(target))) {
        KEL_LOG(debug) << "The destination file [" << LogPath(target) << "] already exits. Overwriting it.";
    }
    KEL_LOG(trace) << "Copying file [" << LogPath(source) << "] to [" << LogPath(target) << "]";
    std::error_code error;
    CopyFileAtomically(source, target, error, cancelFlag);
    if (!error) {
        // The copy carries the file's marks along, the zone mark among them.
        ZoneMark::CopyUserAttributes(source, target, error);
    }
    if (error) {
        throw fs::filesystem_error("copy_file", source, target, error);
    }
    cancellation.Check();

    UnblockFile(target, cancelFlag);
    KEL_LOG(info) << "Successfully installed the module " << LogPath(stem);
    return ToWide(stem);
}

std::vector<std::wstring> InstallModuleFiles(const fs::path& folder, const std::atomic<bool>& cancelFlag)
{
    // Every module file of the folder is looked at and read through before
    // the first is copied, so that one that cannot be taken (a link in a
    // loop, a name that is not UTF-8, a file that cannot be read) stops the
    // installation with nothing installed rather than half-way.
    std::vector<fs::path> modules;
    for (const FolderEntry& entry : ListFolderEntries(folder, cancelFlag)) {
        if (entry.What == FolderEntry::Kind::Folder || !IsModuleFileName(entry.Name)) {
            continue;
        }
        if (entry.What == FolderEntry::Kind::Refused) {
            throw std::runtime_error(entry.Refusal);
        }
        CheckModuleFile(entry.Path);
        ReadCheckedFileBytes(entry.Path, PlainFileReadTexts(ToWide(entry.Path)), cancelFlag);
        modules.push_back(entry.Path);
    }
    std::vector<std::wstring> names;
    for (const fs::path& module : modules) {
        names.push_back(InstallModuleFile(module, cancelFlag));
    }
    return names;
}

void UnblockFile(const fs::path& file, const std::atomic<bool>& cancelFlag)
{
    KEL_LOG(info) << "Checking if the file [" << LogPath(file) << "] needs to be unblocked";
    CancellationCheck cancellation(cancelFlag);

    std::string mark;
    const int read = ZoneMark::Read(file, mark);
    LogComResult("getxattr()", static_cast<std::uint32_t>(read));
    const std::optional<long> zone = read == 0 ? ZoneMark::ZoneId(mark) : std::nullopt;
    if (!zone) {
        LogNoUnblockNeeded(file);
        return;
    }
    // Every zone goes, the local machine's included: a marked module is
    // never loaded without a question.
    KEL_LOG(info) << "The zone id for the file [" << LogPath(file) << "] is " << ZoneMark::ZoneName(*zone)
                  << ". Removing it.";
    cancellation.Check();
    const int removed = ZoneMark::Remove(file);
    LogComResult("removexattr()", static_cast<std::uint32_t>(removed));
    // A mark that stays is only reported: the module is installed all the same.
    KEL_LOG(info) << "Removing the zone id from [" << LogPath(file) << "] returned "
                  << HexResult(static_cast<std::uint32_t>(removed));
}

void AddToPsModulePath()
{
    try {
        KEL_LOG(trace) << "Attempting to open the [" << ToLogText(EnvironmentKeyPath) << "] registry key";
        const std::shared_ptr<Registry::Key> key =
            Registry::LocalMachineKey::Instance()->OpenKey(EnvironmentKeyPath, {}, {Registry::Access::ReadWrite});
        if (!key->ValueExists(PsModulePathValue)) {
            KEL_LOG(error) << "Unable to update the PowerShell module path."
                           << "\nThe environment variable " << ToLogText(PsModulePathValue) << " does not exist.";
            return;
        }
        KEL_LOG(trace) << "Attempting to read the [" << ToLogText(PsModulePathValue) << "] registry value";
        const std::shared_ptr<Registry::Value> value = key->GetValue(PsModulePathValue);
        const std::wstring path = value->GetString();

        const std::wstring modules = GenericModulesFolder();
        for (const std::wstring& element : SplitString(path, L';')) {
            if (EqualsIgnoreUpperCase(element, modules)) {
                KEL_LOG(info) << "The Orvalin PowerShell module directory is already part of the PowerShell module "
                                 "path.";
                return;
            }
        }
        KEL_LOG(trace) << "Attempting to write the [" << ToLogText(PsModulePathValue) << "] registry value";
        // Written under the type it was read with: an expandable list stays one.
        value->SetString(path + L";" + modules);
        // Programs read the machine's settings when they start; nothing here
        // tells those already running, so none is told.
    } catch (const Registry::Exception& error) {
        KEL_LOG(error) << "Unable to update the PowerShell module path.\n" << DescribeRegistryException(error);
    }
}

}  // namespace PowerShellOperations

std::string DescribeRegistryException(const Registry::Exception& error)
{
    std::string text = std::string("Message : ") + error.what() + "\r\n";
    text += "Return Value: " + std::to_string(error.ResultCode()) + "\r\n";
    text += "Last Error: " + std::to_string(static_cast<std::uint32_t>(error.LastError())) + "\r\n";
    if (!error.Key().empty()) {
        text += "Key Path: " + ToLogText(error.Key()) + "\r\n";
    }
    if (!error.ValueName().empty()) {
        text += "Value Name: " + ToLogText(error.ValueName()) + "\r\n";
    }
    return text;
}

}  // namespace Orvalin::KelCli
