#include "KelCli/Framework/FilePaths.h"

#include <system_error>

#include "CommonLib/TextConversion.h"

namespace Orvalin::KelCli {

namespace fs = std::filesystem;

fs::path PathFromText(const std::wstring& text)
{
    return fs::u8path(Utf16ToUtf8(text));
}

fs::file_status StatusAllowingAbsent(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && status.type() != fs::file_type::not_found) {
        throw fs::filesystem_error("status", path, error);
    }
    return status;
}

}  // namespace Orvalin::KelCli
