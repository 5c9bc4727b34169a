#pragma once
// The repository's privacy settings: for eight connection properties whether
// their input is masked, whether they may be edited and whether they are
// stored encrypted, with the login method the repository allows and whether
// user details stay out of application deployments. They live in the two
// vq_meta_admin rows of type "C" (masking and editing) and "E" (encryption
// and login), found by their type in any letter case.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Orvalin::Dao {
class IMetaAdminTable;
}

namespace Orvalin::KelOptions {

// Position n of the flags stands for the property of entry n.
inline constexpr std::array<std::wstring_view, 8> PrivacyPropertyNames{
    L"Extract User ID",         L"Extract User Password", L"Admin User ID", L"Admin User Password",
    L"Teradata Wallet User ID", L"Teradata Wallet",       L"JDBC User ID",  L"JDBC User Password"};

// Row "C"; a part made in code is all zeros.
struct MaskingAndEditingSettings {
    std::array<bool, 8> maskInput{};
    // 1 when editing the property is not allowed.
    std::array<std::int32_t, 8> editingDisabled{};
};

// Row "E".
struct EncryptionAndLoginSettings {
    std::array<std::int32_t, 8> encrypt{};
    // A login mode, 0 to 4.
    std::int32_t loginMethod = 0;
    std::int32_t excludeUserDetails = 0;
};

// A part is present when its row exists.
struct RepositoryPrivacySettings {
    std::optional<MaskingAndEditingSettings> maskingAndEditing;
    std::optional<EncryptionAndLoginSettings> encryptionAndLogin;
};

// Both rows, each read as at most one row (a second fails with the
// more-rows text). A mask is set only by exactly "Y" or "y"; a flag is 1
// for any value but 0 and NULL; a login method outside 0 to 4 reads as 0.
RepositoryPrivacySettings ReadRepositoryPrivacySettings(Dao::IMetaAdminTable& table);

// Writes each present part, "C" first: the row of its type is updated when
// one exists, else inserted. Every other column of the row is written empty
// or 0. Nothing is caught: when "C" fails, "E" is not written.
void WriteRepositoryPrivacySettings(const RepositoryPrivacySettings& settings, Dao::IMetaAdminTable& table);

}  // namespace Orvalin::KelOptions
