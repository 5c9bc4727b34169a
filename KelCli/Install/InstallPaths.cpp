#include "KelCli/Install/InstallPaths.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

namespace {

std::wstring WideFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return {};
    }
    try {
        return Utf8ToUtf16(value);
    } catch (const std::exception&) {
        return {};
    }
}

// The path of the running executable, or empty when the system cannot say.
std::wstring ReadProgramPath()
{
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    try {
        return Utf8ToUtf16(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
    } catch (const std::exception&) {
        return {};
    }
}

// The parent path: the last element and the separators before it removed.
std::wstring ParentFolder(const std::wstring& path)
{
    auto end = path.find_last_of(L'/');
    if (end == std::wstring::npos) {
        return {};
    }
    while (end > 0 && path[end - 1] == L'/') {
        --end;
    }
    if (end == 0) {
        return L"/";
    }
    return path.substr(0, end);
}

std::mutex g_installMutex;
bool g_installFilled = false;
InstallPaths g_installPaths;

}  // namespace

bool MayUseSharedDataFolder(const std::string& folder)
{
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return false;
    }
    const std::string product = folder + "/" + Utf16ToUtf8(GetBrandInfo().companyName);
    struct stat status {};
    if (::lstat(product.c_str(), &status) != 0) {
        return errno == ENOENT;
    }
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

std::optional<OpenFolder> OpenProductFolder(const std::filesystem::path& target, bool create)
{
    const InstallPaths& paths = GetInstallPaths();
    const std::filesystem::path base = PathFromText(paths.applicationDataFolder);
    const std::filesystem::path relative = target.lexically_normal().lexically_relative(base.lexically_normal());
    const bool outside = relative.empty() || *relative.begin() == ".." || relative == ".";
    try {
        if (outside) {
            if (create) {
                if (const int error = CreateFoldersOwnerOnly(target.string())) {
                    throw std::filesystem::filesystem_error("mkdir", target,
                                                            std::error_code(error, std::generic_category()));
                }
            }
            return OpenSafeFolder(target, {});
        }
        if (create)
            return PrepareSafeFolder(base, target, 0700);
        return OpenSafeFolder(base, relative);
    } catch (const std::filesystem::filesystem_error& e) {
        if (!create && (e.code().value() == ENOENT || e.code().value() == ENOTDIR))
            return std::nullopt;
        throw;
    }
}

void PrepareProductFolder(const std::filesystem::path& target)
{
    OpenProductFolder(target, true);
}

std::optional<std::wstring> GetCommonAppDataFolder()
{
    std::wstring folder = WideFromEnvironment(ProgramDataEnvironmentVariable);
    if (folder.empty() && MayUseSharedDataFolder(SystemProgramDataFolder)) {
        folder = Utf8ToUtf16(SystemProgramDataFolder);
    }
    if (folder.empty()) {
        folder = WideFromEnvironment("XDG_DATA_HOME");
    }
    if (folder.empty()) {
        const std::wstring home = WideFromEnvironment("HOME");
        if (!home.empty()) {
            folder = JoinPath(JoinPath(home, L".local"), L"share");
        }
    }
    if (folder.empty()) {
        return std::nullopt;
    }
    KEL_LOG(debug) << "Common application data folder is [" << ToLogText(folder) << "]";
    return folder;
}

InstallPaths BuildInstallPaths(const std::wstring& programPath, const std::optional<std::wstring>& appDataFolder)
{
    InstallPaths p;
    p.programPath = programPath;
    p.programFolder = ParentFolder(programPath);
    p.installFolder = p.programFolder;
    p.administratorFolder = JoinPath(p.programFolder, L"Administrator");
    p.dataTypeMappingsFolder = JoinPath(p.administratorFolder, L"Data Type Mappings");
    p.dataTypeMappingSchema = JoinPath(p.dataTypeMappingsFolder, L"Data Type Mapping.xsd");
    p.functionSetsFolder = JoinPath(p.administratorFolder, L"Function Sets");
    p.functionSetSchema = JoinPath(p.functionSetsFolder, L"Database Function Set.xsd");
    p.repositoryVersionFile = JoinPath(p.administratorFolder, L"vql_version.vqt");
    p.installApplicationFolder = JoinPath(p.programFolder, L"Application");
    p.documentImagesFolder = JoinPath(p.programFolder, L"DocImages");
    p.desktopProgramPath = JoinPath(p.programFolder, DesktopProgramName);
    p.commandLineProgramPath = JoinPath(p.programFolder, CommandLineProgramName);
    p.applicationDataFolder = appDataFolder && !appDataFolder->empty() ? *appDataFolder : p.programFolder;
    p.productDataFolder = JoinPath(p.applicationDataFolder, GetBrandInfo().companyName);
    p.dataApplicationFolder = JoinPath(p.productDataFolder, L"Application");
    p.languageFolder = JoinPath(p.productDataFolder, L"Language");
    p.schedulerFolder = JoinPath(p.productDataFolder, L"Scheduler");
    p.workFolder = JoinPath(p.productDataFolder, L"Work");
    p.modulesFolder = JoinPath(p.productDataFolder, L"Modules");
    return p;
}

const InstallPaths& GetInstallPaths()
{
    std::lock_guard lock(g_installMutex);
    if (!g_installFilled) {
        const std::wstring programPath = ReadProgramPath();
        if (programPath.empty()) {
            throw std::runtime_error("Unable to get this EXE's file name");
        }
        KEL_LOG(debug) << "The running executable is [" << ToLogText(programPath) << "]";
        g_installPaths = BuildInstallPaths(programPath, GetCommonAppDataFolder());
        g_installFilled = true;
    }
    return g_installPaths;
}

std::wstring GetRepositoryVersionFilePath()
{
    return GetInstallPaths().repositoryVersionFile;
}

bool LookUpBrand(const std::wstring& brandKey, BrandInfo& brand)
{
    struct Row {
        const wchar_t* code;
        const wchar_t* forumLabel;
        const wchar_t* forumAddress;
        const wchar_t* supportText;
        const wchar_t* salesAddress;
        const wchar_t* companyName;
        const wchar_t* productName;
    };
    static const Row rows[] = {
        {L"Orvalin", L"Orvalin KEL Forum", L"https://forum.orvalin.example/kel",
         L"Orvalin support at https://support.orvalin.example or support@orvalin.example.", L"sales@orvalin.example",
         L"Orvalin", L"KEL"},
    };
    auto upper = [](std::wstring text) {
        for (auto& c : text) {
            if (c >= L'a' && c <= L'z') {
                c = static_cast<wchar_t>(c - L'a' + L'A');
            }
        }
        return text;
    };
    for (const auto& row : rows) {
        if (upper(row.code) != upper(brandKey)) {
            continue;
        }
        brand.forumLabel = row.forumLabel;
        brand.forumAddress = row.forumAddress;
        brand.supportText = row.supportText;
        brand.salesAddress = row.salesAddress;
        brand.companyName = row.companyName;
        brand.productName = row.productName;
        brand.registryCompany = row.companyName;
        brand.companyRegistryKey = L"Software\\" + brand.registryCompany;
        brand.productRegistryKey = brand.companyRegistryKey + L"\\" + brand.productName;
        brand.documentationRegistryKey = brand.productRegistryKey + L"\\Documentation";
        return true;
    }
    return false;
}

const BrandInfo& GetBrandInfo()
{
    static const BrandInfo brand = [] {
        BrandInfo info;
        LookUpBrand(L"Orvalin", info);
        return info;
    }();
    return brand;
}

std::wstring GetBrandSupportText()
{
    return GetBrandInfo().supportText;
}

}  // namespace Orvalin::KelCli
