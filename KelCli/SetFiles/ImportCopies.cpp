#include "KelCli/SetFiles/ImportCopies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

namespace fs = std::filesystem;

namespace {

fs::path SystemTemporaryFolder()
{
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    if (error || folder.empty())
        throw std::runtime_error("Unable to get the system temporary directory");
    return folder;
}

[[noreturn]] void ThrowNotPrivate(const fs::path& folder)
{
    throw std::runtime_error("The temporary folder \"" + folder.string() + "\" is not private to this user");
}

}  // namespace

fs::path PrivateTemporaryFolder()
{
    const fs::path folder = SystemTemporaryFolder() / ("kel-" + std::to_string(::geteuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw fs::filesystem_error("mkdir", folder, std::error_code(errno, std::generic_category()));
    // lstat, so that a link planted under the name is refused, not followed.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        throw fs::filesystem_error("lstat", folder, std::error_code(errno, std::generic_category()));
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        ThrowNotPrivate(folder);
    return folder;
}

ImportCopies::ImportCopies()
{
    std::string pattern = (PrivateTemporaryFolder() / "import-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw fs::filesystem_error("mkdtemp", fs::path(pattern), std::error_code(errno, std::generic_category()));
    m_folder = buffer.data();
}

ImportCopies::~ImportCopies()
{
    // Nothing of the import may stay behind; a copy that cannot be removed
    // must not hide the import's own outcome.
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

std::wstring ImportCopies::Copy(const std::wstring& source, const std::wstring& fileName)
{
    const fs::path copy = m_folder / fs::path(Utf16ToUtf8(fileName)).filename();
    fs::copy_file(fs::path(Utf16ToUtf8(source)), copy, fs::copy_options::overwrite_existing);
    return Utf8ToUtf16(copy.string());
}

std::wstring ImportCopies::Copy(const std::wstring& source)
{
    return Copy(source, Utf8ToUtf16(fs::path(Utf16ToUtf8(source)).filename().string()));
}

}  // namespace Orvalin::KelCli
