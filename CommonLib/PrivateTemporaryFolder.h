#pragma once
// A folder private to the user, "kel-<uid>" in the system temporary folder,
// for working files that another user must not swap between their writing
// and their reading: created with mode 0700, and refused when it is a link,
// not a folder, not the user's own or open to anyone else.
#include <filesystem>

namespace Orvalin {

// The user's private temporary folder, made when missing. "Unable to get the
// system temporary directory" when the system names none; "The temporary
// folder "<path>" is not private to this user" when it is refused.
std::filesystem::path PrivateTemporaryFolder();

}  // namespace Orvalin
