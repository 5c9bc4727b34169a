#include "KelCli/Files/JsonFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/TextHelpers.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

namespace fs = std::filesystem;
namespace json = web::json;

std::string ReadJsonFileText(const std::wstring& path)
{
    KEL_LOG(info) << "Attempting to open and load the file [" << ToLogText(path) << "]";
    std::string content =
        ReadCheckedFile(PathFromText(path), {"No file exists named " + QuotedForMessage(path),
                                             "The item named " + QuotedForMessage(path) + " is not a file",
                                             "Unable to open the file " + QuotedForMessage(path)});
    // The JSON parser reads UTF-8 and accepts CR LF as white space; it does
    // not check the encoding itself, so a file that is not UTF-8 is refused
    // here, naming where, counted from the start of the file itself (its
    // byte-order mark included).
    if (FirstInvalidUtf8(content) != std::string::npos) {
        const std::optional<std::string> whole = ReadWholeFile(PathFromText(path));
        const std::string& bytes = whole ? *whole : content;
        const std::size_t at = FirstInvalidUtf8(bytes);
        const auto line = std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
        throw std::runtime_error("Line " + std::to_string(line) + " of the file " + QuotedForMessage(path) +
                                 " is not valid UTF-8 (byte offset " + std::to_string(at) + ").");
    }
    return content;
}

json::value LoadJsonFile(const std::wstring& path)
{
    return json::value::parse(utility::conversions::to_string_t(ReadJsonFileText(path)));
}

namespace {

void RefuseNulInJsonValue(const json::value& value, const std::string& member, const std::string& where)
{
    const std::string name = member.empty() ? std::string("a value") : "\"" + member + "\"";
    if (value.is_string()) {
        RefuseNulCharacter(utility::conversions::to_utf8string(value.as_string()), name + " in " + where);
    } else if (value.is_array()) {
        for (const json::value& item : value.as_array()) {
            RefuseNulInJsonValue(item, member, where);
        }
    } else if (value.is_object()) {
        for (const auto& [key, item] : value.as_object()) {
            const std::string keyText = utility::conversions::to_utf8string(key);
            RefuseNulCharacter(keyText, "a member's name in " + where);
            RefuseNulInJsonValue(item, keyText, where);
        }
    }
}

}  // namespace

void RefuseNulInJson(const json::value& document, const std::string& where)
{
    RefuseNulInJsonValue(document, std::string(), where);
}

void WriteJsonFile(const std::wstring& fileName, const json::value& document)
{
    const fs::path filePath = PathFromText(fileName);
    std::error_code error;
    // The name itself: a link is no file to replace.
    const fs::file_status status = fs::symlink_status(filePath, error);
    if (status.type() != fs::file_type::not_found) {
        if (error) {
            throw fs::filesystem_error("symlink_status", filePath, error);
        }
        if (!fs::is_regular_file(status)) {
            throw std::runtime_error("A non-file object already exists in the file system named " +
                                     QuotedForMessage(fileName));
        }
    }
    const FileWriteResult written =
        WriteFileAtomically(filePath, utility::conversions::to_utf8string(document.serialize()) + "\r\n");
    if (!written.Opened) {
        throw std::runtime_error("Unable to open the file " + QuotedForMessage(fileName));
    }
    if (!written) {
        throw std::runtime_error("Suffered a write error writing to " + QuotedForMessage(fileName));
    }
}

}  // namespace Orvalin::KelCli
