#pragma once
// The download zone mark of a file. Where a browser or an unpacker marks a
// file as coming from another zone, the mark on this platform is the extended
// attribute "user.Zone.Identifier" holding the zone identifier text
// ("[ZoneTransfer]" then "ZoneId=3"). Every call reports the errno value of
// its failure, 0 on success, so that callers can log it as a result code.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace Orvalin::KelCli::ZoneMark {

inline constexpr const char* AttributeName = "user.Zone.Identifier";

// The mark's text; ENODATA when the file has none.
int Read(const std::filesystem::path& file, std::string& text);
// ENODATA when the file had no mark.
int Remove(const std::filesystem::path& file);
// The "ZoneId" of the "ZoneTransfer" section; nothing when the text has none
// or it is not a number.
std::optional<long> ZoneId(const std::string& text);
// "URLZONE_INTERNET" and its like, "Unknown" for a number without a name.
const char* ZoneName(long zone);

// Makes the user attributes ("user.*") of `to` those of `from`, as a copy
// that keeps the file's streams keeps its mark. A file system without user
// attributes has none to keep; any other failure is reported in `error`.
void CopyUserAttributes(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

}  // namespace Orvalin::KelCli::ZoneMark
