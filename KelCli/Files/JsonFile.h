#pragma once
// JSON files as the commands and operations read and write them, through the
// file module (CommonLib/FileAccess.h).
#include <string>

#include <cpprest/json.h>

namespace Orvalin::KelCli {

// Reads and parses a UTF-8 JSON file (a leading byte-order mark is allowed).
web::json::value LoadJsonFile(const std::wstring& path);
// Refuses a document that holds a NUL character in any text, a member's name
// included, which would cut the text short on its way into a statement: "The
// value of "<member>" in <where> holds a NUL character", the member being the
// nearest named one ("a value" at the top).
void RefuseNulInJson(const web::json::value& document, const std::string& where);
// The text of such a file without its byte-order mark. A file that is not
// UTF-8 is refused with the line and byte offset of the first byte that is
// not.
std::string ReadJsonFileText(const std::wstring& path);
// Writes the document compactly as UTF-8 with one line end, over a regular
// file of that name; "A non-file object already exists in the file system
// named ..." when something else, a link included, has it.
void WriteJsonFile(const std::wstring& path, const web::json::value& document);

}  // namespace Orvalin::KelCli
