#pragma once
// Folders and files of the installation and the product's data folders, and
// the brand texts. Filled once, on first use, before the worker threads exist.
//
// On this platform the machine-wide data folder ("ProgramData") is, in order:
//   1. $KEL_PROGRAM_DATA when set and not empty;
//   2. /var/lib/kel when it exists, this user may write there (the program
//      is installed system-wide) and its product folder is this user's own
//      or not there yet: a folder shared by every user (mode 1777) serves
//      the first user who makes the product folder, and every other user
//      keeps their data in the next place;
//   3. $XDG_DATA_HOME, else $HOME/.local/share (per-user).
// The product data folder is that folder joined with the company name, so the
// log and work files sit in e.g. ~/.local/share/Orvalin/Work.
#include <filesystem>
#include <optional>
#include <string>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextHelpers.h"

namespace Orvalin::KelCli {

inline constexpr const char* ProgramDataEnvironmentVariable = "KEL_PROGRAM_DATA";
inline constexpr const char* SystemProgramDataFolder = "/var/lib/kel";
inline constexpr const wchar_t* CommandLineProgramName = L"KelCli";
inline constexpr const wchar_t* DesktopProgramName = L"KelStudio";

struct InstallPaths {
    std::wstring programPath;
    std::wstring programFolder;
    std::wstring installFolder;
    std::wstring administratorFolder;
    std::wstring dataTypeMappingsFolder;
    std::wstring dataTypeMappingSchema;
    std::wstring functionSetsFolder;
    std::wstring functionSetSchema;
    std::wstring repositoryVersionFile;
    std::wstring installApplicationFolder;
    std::wstring documentImagesFolder;
    std::wstring desktopProgramPath;
    std::wstring commandLineProgramPath;
    std::wstring applicationDataFolder;
    std::wstring productDataFolder;
    std::wstring dataApplicationFolder;
    std::wstring languageFolder;
    std::wstring schedulerFolder;
    std::wstring workFolder;
    std::wstring modulesFolder;
};

// Throws std::runtime_error "Unable to get this EXE's file name" when the
// running executable cannot be found; the next call tries again.
const InstallPaths& GetInstallPaths();
std::wstring GetRepositoryVersionFilePath();
// The machine-wide data folder as described above; empty when none is known.
std::optional<std::wstring> GetCommonAppDataFolder();
// Whether a shared data folder (the system-wide one) serves this user: the
// user may write there, and its product folder is absent or a folder (never
// a link) that this user owns.
bool MayUseSharedDataFolder(const std::string& folder);
// The product data folder or a folder below it, made ready for the files the
// program writes there (missing folders made owner-only): the data folder and
// every folder from it down must be the user's own or root's, changed by no
// other user; the product folders are never links. Throws UnsafeFolderError
// ("The folder "<path>" belongs to another user", ...) or the file-system
// error "mkdir". A folder elsewhere is only checked itself.
void PrepareProductFolder(const std::filesystem::path& folder);
// The same folder open, through the same walk and the same rule, so that
// what is done in it happens in the folder checked: made as
// PrepareProductFolder makes it when `create`, otherwise nothing when it (or
// a folder on its way) is missing. A folder that only reads (as "scheduler
// show" does) is judged as one that writes.
std::optional<Orvalin::OpenFolder> OpenProductFolder(const std::filesystem::path& folder, bool create);
// Fills every field from an executable path and a data folder; the seam that
// GetInstallPaths and the tests share.
InstallPaths BuildInstallPaths(const std::wstring& programPath, const std::optional<std::wstring>& appDataFolder);
// Joining two path parts is a common utility.
using Orvalin::JoinPath;

struct BrandInfo {
    std::wstring forumLabel;
    std::wstring forumAddress;
    std::wstring supportText;
    std::wstring salesAddress;
    std::wstring companyName;
    std::wstring productName;
    std::wstring registryCompany;
    std::wstring companyRegistryKey;
    std::wstring productRegistryKey;
    std::wstring documentationRegistryKey;
};

const BrandInfo& GetBrandInfo();
std::wstring GetBrandSupportText();
// Fills the ten texts for a brand key (compared without regard to case);
// false for a key that names no brand.
bool LookUpBrand(const std::wstring& brandKey, BrandInfo& brand);

}  // namespace Orvalin::KelCli
