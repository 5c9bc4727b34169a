#pragma once
// JSON files as the commands and operations read and write them, through the
// file module (CommonLib/FileAccess.h).
#include <string>

#include <cpprest/json.h>

namespace Orvalin::KelCli {

// Reads and parses a UTF-8 JSON file (a leading byte-order mark is allowed).
web::json::value LoadJsonFile(const std::wstring& path);
// The text of such a file without its byte-order mark. A file that is not
// UTF-8 is refused with the line and byte offset of the first byte that is
// not.
std::string ReadJsonFileText(const std::wstring& path);
// Writes the document compactly as UTF-8 with one line end, over a regular
// file of that name; "A non-file object already exists in the file system
// named ..." when something else has it.
void WriteJsonFile(const std::wstring& path, const web::json::value& document);

}  // namespace Orvalin::KelCli
