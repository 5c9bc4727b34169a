/*
 * Copies an import's files into a fresh folder, remembers which source each copy came from, and
 * uses those pairs to put the user's paths back into error texts.
 */
#include "KelCli/SetFiles/ImportCopies.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "CommonLib/FileAccess.h"
#include "CommonLib/PrivateTemporaryFolder.h"
#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

namespace fs = std::filesystem;

ImportCopies::ImportCopies(const std::atomic<bool>& cancelFlag) : m_cancelFlag(cancelFlag)
{
    // mkdtemp overwrites the six X in place, so it gets a writable, null-terminated buffer; the
    // pattern itself stays intact for the error.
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
    // Just the last component is used: "sub/a.xsd" is stored as "a.xsd" directly in the folder.
    const fs::path copy = m_folder / fs::path(Utf16ToUtf8(fileName)).filename();
    const fs::path from(Utf16ToUtf8(source));
    std::error_code error;
    CopyFileAtomically(from, copy, error, m_cancelFlag);
    // The folder of the copies is the import's own: what is missing is the
    // source.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        throw std::runtime_error(PlainFileReadTexts(source).Missing);
    if (error == std::errc::invalid_argument)
        throw std::runtime_error(PlainFileReadTexts(source).NotFile);
    if (error)
        throw fs::filesystem_error("copy_file", from, copy, error);
    // Recorded only once the copy has succeeded, in the same narrow form that NameSources searches
    // for.
    m_sources.emplace_back(copy.string(), Utf16ToUtf8(source));
    return Utf8ToUtf16(copy.string());
}

std::string ImportCopies::NameSources(std::string text) const
{
    for (const auto& [copy, source] : m_sources) {
        // The search resumes behind the inserted source, so a source path that itself contains the
        // copy's path cannot make the loop endless.
        for (auto at = text.find(copy); at != std::string::npos; at = text.find(copy, at + source.size())) {
            text.replace(at, copy.size(), source);
        }
    }
    return text;
}

// "data/set.xml" is copied as "set.xml", so of two sources with the same last component the later
// copy replaces the earlier.
std::wstring ImportCopies::Copy(const std::wstring& source)
{
    return Copy(source, Utf8ToUtf16(fs::path(Utf16ToUtf8(source)).filename().string()));
}

}  // namespace Orvalin::KelCli
