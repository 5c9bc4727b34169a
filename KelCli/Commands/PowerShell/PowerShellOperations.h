#pragma once
// The work of the "powershell" commands: the product's PowerShell modules
// (".psm1" files) are copied, each into a folder named after it, below the
// "Modules" folder of the product data folder; the download zone mark of each
// copy is removed so that PowerShell loads it without asking; and the
// "Modules" folder is put on the machine's module search path, the value
// "PsModulePath" of the machine settings store. No repository is involved.
//
// What fails part-way leaves in place what it already copied, created or
// unblocked; a repeated run copies again and leaves "PsModulePath" as it is.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CommonLib/Registry.h"

namespace Orvalin::KelCli {

class ProgressSequence;

struct PowerShellInstallation {
    // The "Modules" folder, with forward slashes.
    std::wstring InstallPath;
    // The names of the installed modules, in the order they were installed.
    std::vector<std::wstring> Modules;
};

namespace PowerShellOperations {

// Where the module search path is kept, below the machine's root key.
inline constexpr const wchar_t* EnvironmentKeyPath =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr const wchar_t* PsModulePathValue = L"PsModulePath";

// One module file, whatever its name. The folder that holds the file (the
// current folder when the name has none) must exist.
PowerShellInstallation InstallModule(const std::wstring& fileName, ProgressSequence* progress,
                                     const std::atomic<bool>& cancelFlag);
// Every file of the folder (not of its sub-folders) whose name is a module
// file name; possibly none.
PowerShellInstallation InstallModules(const std::wstring& folder, ProgressSequence* progress,
                                      const std::atomic<bool>& cancelFlag);

// "The directory X does not exist", "The object X is not a directory".
void CheckSourceFolder(const std::filesystem::path& path);
// The "Modules" folder exists afterwards, checked as PrepareProductFolder
// checks the product's folders.
void EnsureModulesFolder();
// "The file X does not exist", "The file system item X is not a file", "The
// file name X gives no module name" (a stem that is empty, "." or "..").
void CheckModuleFile(const std::filesystem::path& source);
// Returns the module's name: the stem of the file's name. The file is checked
// (CheckModuleFile) before its folder is made.
std::wstring InstallModuleFile(const std::filesystem::path& source, const std::atomic<bool>& cancelFlag);
// Installs every module file directly in the folder (a folder is passed
// over), each looked at (ListFolderEntries, CommonLib/FileAccess.h) and read
// through before the first is copied: one that cannot be taken fails the
// whole installation, naming it, with nothing installed.
std::vector<std::wstring> InstallModuleFiles(const std::filesystem::path& folder, const std::atomic<bool>& cancelFlag);
// Removes the file's zone mark; a file without one is left as it is.
void UnblockFile(const std::filesystem::path& file, const std::atomic<bool>& cancelFlag);
// Adds the "Modules" folder to "PsModulePath" unless it is there already.
// Failures of the settings store are logged, not raised.
void AddToPsModulePath();

// "VqlPowershell.*\.psm1", the whole name, without regard to case.
bool IsModuleFileName(const std::wstring& fileName);
// The trace line of one call on a file's zone mark: "The function " + name +
// " returned 0x" + the result (here the errno value, 0 for success) as eight
// hexadecimal digits.
void LogComResult(const char* function, std::uint32_t result);

}  // namespace PowerShellOperations

// The multi-line text the log shows for a failure of the settings store.
std::string DescribeRegistryException(const Registry::Exception& error);

}  // namespace Orvalin::KelCli
