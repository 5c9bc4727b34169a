#pragma once
// How users may log on to the repository: the values the repository's
// privacy settings store, with their texts (LoginModeTexts).
#include <cstdint>
#include <string>
#include <string_view>

namespace Orvalin::KelAdminSecurity {

enum class LoginMode : std::int32_t {
    Any = 0,
    OsDsnAuthentication = 1,
    DbUserPassword = 2,
    TeradataWallet = 3,
    OracleIndividualUser = 4,
};

// Both fail with std::runtime_error "Invalid login mode type". From text
// compares the whole text, ASCII letters in any case, no trimming, and
// tries the values in order.
std::wstring LoginModeToText(LoginMode mode);
LoginMode LoginModeFromText(std::wstring_view text);

}  // namespace Orvalin::KelAdminSecurity
