#pragma once
// Texts of the encryption type of a connection's secured values and of the
// login modes of the repository options.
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

namespace Orvalin::KelAdminSecurity {

enum class LoginMode : std::int32_t {
    Any = 0,
    OsDsnAuthentication = 1,
    DbUserPassword = 2,
    TeradataWallet = 3,
    OracleIndividualUser = 4,
};

// std::runtime_error "Invalid login mode type" outside the table.
std::wstring LoginModeToString(LoginMode mode);
LoginMode ParseLoginMode(std::wstring_view text);

}  // namespace Orvalin::KelAdminSecurity
