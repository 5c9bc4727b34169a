#pragma once
// Small stateless text services shared by the whole program: replacing,
// property texts (name=value; items), environment and system texts, local
// time fields, file checksums, data type texts and object name checks.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/CString.h"

namespace Orvalin {

// True when the narrow (UTF-8 on this platform) text differs from the wide one.
bool CStringDiffers(const CString& wide, std::string_view narrow);

// Replaces every occurrence left to right; inserted replacements are not
// searched again. An empty search text changes nothing.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view search, std::wstring_view replacement);
// The same on the text itself, which nothing touches when the search text is
// not in it: for a statement that passes through many replacements most of
// which find nothing. True when anything was replaced.
bool ReplaceAllInPlace(std::wstring& text, std::wstring_view search, std::wstring_view replacement);

// The pieces between delimiters, as a line reader stopping at the delimiter
// gives them: an empty text has no piece, a delimiter at the very end adds no
// empty last piece, two delimiters in a row enclose an empty one.
std::vector<std::wstring> SplitString(std::wstring_view text, wchar_t delimiter);

// Joins two path parts with one "/" unless the left part is empty or already
// ends with a separator ("/" or a backslash).
std::wstring JoinPath(const std::wstring& left, const std::wstring& right);

// A name inside a message, in double quotes.
inline std::wstring InDoubleQuotes(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// A value read from a file (a JSON string, an INI value) may hold a NUL
// character, which every interface beyond (ODBC, the file system, the
// environment) would take for its end: such a value is refused rather than
// cut there. `valueName` says whose value it is; throws std::runtime_error
// "The value of <valueName> holds a NUL character".
void RefuseNulCharacter(std::string_view value, const std::string& valueName);
void RefuseNulCharacter(std::wstring_view value, const std::string& valueName);

// ------------------------------------------------------------ Property texts

struct TextPropertyLocation {
    int32_t itemStart = -1;
    int32_t valueStart = -1;
    int32_t valueLength = 0;
    int32_t itemEnd = -1;
    bool Found() const { return itemStart >= 0; }
};

void AppendFlagItem(CString& text, const CString& name, bool flag);
void AppendIntProperty(CString& text, const CString& name, int value);
void AppendTextProperty(CString& text, const CString& name, const CString& value, int width = 4, int maxLength = 3970,
                        bool writeEmpty = false);
bool HasProperty(const CString& text, const CString& name);
bool HasItem(const CString& text, std::wstring_view name);
int GetIntProperty(const CString& text, const CString& name, int defaultValue);
TextPropertyLocation FindTextProperty(const CString& text, const CString& name);
CString GetProperty(const CString& text, const CString& name, const CString& defaultValue);

// ------------------------------------------------------- Environment, system

// "" for an empty input, else "VQENV~" + text + "~".
CString EnvironmentReference(const CString& text);
// The variable's value, or nothing when it is not set.
std::optional<std::wstring> GetEnvironmentValue(std::wstring_view name);
// The system's text for an error number (errno values on this platform);
// empty for 0 and for numbers the system has no text for. The module names a
// message table; this platform has only the system's own, so any other module
// gives the empty text.
std::string FormatSystemMessage(uint32_t number, std::wstring_view module = {});
// No NT layer exists here: always the empty text.
std::string NtStatusMessage(uint32_t status);

// The ODBC timestamp layout.
struct TimestampFields {
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint32_t fraction = 0;
};
TimestampFields LocalTimeFields(int64_t secondsSince1970);

// Standard CRC-32 of the file's bytes, or nothing when it cannot be read.
std::optional<uint32_t> FileCrc32(const std::wstring& path);

// Makes every missing folder of the path with the permission bits given,
// whatever the umask; folders that exist stay as they are. 0, or the errno
// of the first failure (ENOTDIR when the path names something else than a
// folder).
int CreateFolders(const std::string& path, mode_t mode);
// The same with mode 0700, for what is nobody else's business (logs,
// per-user settings).
int CreateFoldersOwnerOnly(const std::string& path);

// -------------------------------------------------- Data type texts, names

CString StripIdentityClause(const CString& dataType);
bool IsNumericDataType(const CString& dataType);
bool IsTrimmed(const CString& text);
// Uses the forbidden-character table filled at session start (MetaSession.h).
bool IsValidObjectName(const CString& name);

}  // namespace Orvalin
