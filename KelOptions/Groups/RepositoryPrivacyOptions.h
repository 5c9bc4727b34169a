#pragma once
// Group 1, "Repository Privacy Settings": the login method the repository
// allows, whether user details travel in application deployments, and for
// eight connection credentials whether their input is masked, whether they
// may be edited and (for six of them) whether they are stored encrypted.
// Everything lives in the two privacy rows of vq_meta_admin.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "CommonLib/LoginMode.h"
#include "KelOptions/EnumerationOptions.h"
#include "KelOptions/OptionKinds.h"
#include "KelOptions/OptionsModel.h"
#include "KelOptions/PrivacySettings.h"

namespace Orvalin::KelOptions {

class UsernameAndPasswordSection : public OptionSection {
public:
    UsernameAndPasswordSection(const InternalOptionsContext& context, const RepositoryPrivacySettings& settings);
    UsernameAndPasswordSection(const InternalOptionsContext& context, XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    EnumerationListOption<KelAdminSecurity::LoginMode>& MetaLoginMethod() { return m_loginMethod; }
    const EnumerationListOption<KelAdminSecurity::LoginMode>& MetaLoginMethod() const { return m_loginMethod; }
    BooleanOption& IncludeUserDetails() { return m_includeUserDetails; }
    const BooleanOption& IncludeUserDetails() const { return m_includeUserDetails; }

private:
    EnumerationListOption<KelAdminSecurity::LoginMode> m_loginMethod;
    BooleanOption m_includeUserDetails;
};

// The masking and editing options of one credential; editing is stored
// inverted (1: editing not allowed).
class MaskEnableSection : public OptionSection {
public:
    // `item` is the position of the credential in PrivacyPropertyNames.
    MaskEnableSection(const InternalOptionsContext& context, std::size_t item,
                      const RepositoryPrivacySettings& settings);
    MaskEnableSection(const InternalOptionsContext& context, std::size_t item, XmlElement element);

    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;

    std::size_t Item() const { return m_item; }
    BooleanOption& Mask() { return m_mask; }
    const BooleanOption& Mask() const { return m_mask; }
    BooleanOption& EnableEditing() { return m_enableEditing; }
    const BooleanOption& EnableEditing() const { return m_enableEditing; }
    // None for the credentials that are never stored encrypted.
    BooleanOption* Encrypt() { return m_encrypt ? &*m_encrypt : nullptr; }
    const BooleanOption* Encrypt() const { return m_encrypt ? &*m_encrypt : nullptr; }

    // Sets the record's fields from the options that are accessible.
    void CopyInto(MaskingAndEditingSettings& masking, EncryptionAndLoginSettings& encryption) const;

protected:
    MaskEnableSection(const InternalOptionsContext& context, std::size_t item,
                      const RepositoryPrivacySettings& settings, bool withEncrypt);
    MaskEnableSection(const InternalOptionsContext& context, std::size_t item, XmlElement element, bool withEncrypt);

private:
    std::size_t m_item;
    BooleanOption m_mask;
    BooleanOption m_enableEditing;
    std::optional<BooleanOption> m_encrypt;
};

// A credential that may also be stored encrypted.
class MaskEnableEncryptSection : public MaskEnableSection {
public:
    MaskEnableEncryptSection(const InternalOptionsContext& context, std::size_t item,
                             const RepositoryPrivacySettings& settings);
    MaskEnableEncryptSection(const InternalOptionsContext& context, std::size_t item, XmlElement element);
};

class RepositoryPrivacyOptions : public TopLevelGroup {
public:
    static constexpr std::size_t CredentialCount = 8;

    RepositoryPrivacyOptions(const InternalOptionsContext& context, const RepositoryPrivacySettings& settings);
    RepositoryPrivacyOptions(const InternalOptionsContext& context, XmlElement groupElement);

    // Reads both rows, fills a missing part with zeros, sets what the options
    // hold and writes both rows (each updated, or inserted when missing).
    void SaveToRepository(IDataAccessLayer& dataAccess) const override;
    void BuildXml(OptionsXmlDocument& document, XmlElement parent) const override;
    void AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries) override;

    // The record the options stand for, laid over `stored`.
    RepositoryPrivacySettings Apply(RepositoryPrivacySettings stored) const;

    const UsernameAndPasswordSection& UsernameAndPassword() const { return m_usernameAndPassword; }
    UsernameAndPasswordSection& UsernameAndPassword() { return m_usernameAndPassword; }
    // Credential n (0 to 7) in PrivacyPropertyNames order.
    const MaskEnableSection& Credential(std::size_t n) const { return *m_credentials.at(n); }
    MaskEnableSection& Credential(std::size_t n) { return *m_credentials.at(n); }

    static std::unique_ptr<TopLevelGroup> FromRepository(const InternalOptionsContext& context,
                                                         const RepositoryOptionsData& data, IDataAccessLayer&);
    static std::unique_ptr<TopLevelGroup> FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                  const FileOptionsData&, IDataAccessLayer&);

private:
    UsernameAndPasswordSection m_usernameAndPassword;
    std::array<std::unique_ptr<MaskEnableSection>, CredentialCount> m_credentials;
};

}  // namespace Orvalin::KelOptions
