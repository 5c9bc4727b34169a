#pragma once
// Texts of the encryption type of a connection's secured values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boost {
class any;
}

namespace Orvalin::KelCli {

// 0 "Unencrypted", 1 "Encrypted".
struct EncryptionTypeValue {
    std::int32_t value = 0;
};

std::optional<std::wstring> EncryptionTypeToString(std::int32_t encryptionType);
// Whole text, case ignored, no trimming.
std::optional<std::int32_t> ParseEncryptionType(std::string_view text);

// Option-library validator: "Encrypted" or "Unencrypted" in any case.
void validate(boost::any& target, const std::vector<std::string>& tokens, EncryptionTypeValue*, int);

}  // namespace Orvalin::KelCli
