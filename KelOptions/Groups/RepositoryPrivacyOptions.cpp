/*
 * Builds one login section and a row of credential sections from stored settings or from XML, and
 * turns them back into settings on saving. A credential's index ties the parts together: it
 * selects the name from which option texts and XML keys are made, the mask default and the slot in
 * the stored arrays. A flag passed down the constructors decides whether a section has an
 * encryption option. Saving reads the stored settings, lets Apply overlay the accessible options
 * and writes the result.
 */
#include "KelOptions/Groups/RepositoryPrivacyOptions.h"

#include "DaoLib/Admin/MetaAdminTable.h"

namespace Orvalin::KelOptions {
namespace {

using KelAdminSecurity::LoginMode;

constexpr const wchar_t* PrivacyGroupName = L"Repository Privacy Settings";
// Serves as name, description and XML key of the login section.
constexpr const wchar_t* UsernameAndPasswordName = L"Username and Password Settings";
constexpr const wchar_t* MetaLoginMethodName = L"Meta Login Method";
constexpr const wchar_t* MetaLoginMethodDescription =
    L"This option can be set to restict users to using a particular login method for the meta repository.";
constexpr const wchar_t* IncludeUserDetailsName = L"Include User Details in Application Deployments";
constexpr const wchar_t* IncludeUserDetailsDescription =
    L"Include or Exclude User Details in Application Deployment packages.";
constexpr const wchar_t* CredentialSectionDescription = L"Username and Password settings";

// The passwords are masked unless the repository says otherwise.
constexpr std::array<bool, RepositoryPrivacyOptions::CredentialCount> MaskDefaults{false, true,  false, true,
                                                                                   false, false, false, true};
// The JDBC credentials are never stored encrypted.
constexpr std::size_t EncryptableCredentials = 6;

// With the login mode "Oracle Individual User" the sections are out of the
// user's reach; their options stay accessible, so saving writes them.
ForbiddenBy PrivacySectionReason(const InternalOptionsContext& context)
{
    // The setting is a plain integer, so the enumerator is cast to it. A number that matches no
    // login mode simply compares unequal and forbids nothing.
    return context.Settings().loginMode == static_cast<std::int32_t>(LoginMode::OracleIndividualUser)
               ? ForbiddenBy::LoginMode
               : ForbiddenBy::Nothing;
}

// "Teradata Wallet" only where there are Teradata wallets; "Oracle
// Individual User" never.
std::vector<LoginMode> AllowedLoginModes(const InternalOptionsContext& context)
{
    // Three modes are offered on each platform, and Teradata gets a fourth at the end. Both
    // constructors of the login section pass this list, so values from the repository and from XML
    // meet the same choice.
    std::vector<LoginMode> allowed{LoginMode::Any, LoginMode::OsDsnAuthentication, LoginMode::DbUserPassword};
    if (context.IsTeradata())
        allowed.push_back(LoginMode::TeradataWallet);
    return allowed;
}

EnumToText<LoginMode> LoginModeText()
{
    return [](LoginMode mode) { return KelAdminSecurity::LoginModeToText(mode); };
}

EnumFromText<LoginMode> LoginModeValue()
{
    return [](const std::wstring& text) { return KelAdminSecurity::LoginModeFromText(text); };
}

// The root of the names and descriptions below. An index past the end of PrivacyPropertyNames
// throws std::out_of_range here instead of reading beyond it.
std::wstring CredentialName(std::size_t item)
{
    return std::wstring(PrivacyPropertyNames.at(item));
}

// Like EnableName and EncryptName, this is both the option's name and the key for its XML element.
// The differing wording keeps the options of one section apart.
std::wstring MaskName(std::size_t item)
{
    return L"Mask " + CredentialName(item);
}

std::wstring MaskDescription(std::size_t item)
{
    return L"Mask the input of the " + CredentialName(item) + L" on connection properties.";
}

std::wstring EnableName(std::size_t item)
{
    return L"Enable " + CredentialName(item) + L" Editing";
}

std::wstring EnableDescription(std::size_t item)
{
    return L"Allow editing of " + CredentialName(item) + L" via connection properties";
}

std::wstring EncryptName(std::size_t item)
{
    return L"Encrypt " + CredentialName(item);
}

std::wstring EncryptDescription(std::size_t item)
{
    return L"Encrypts the " + CredentialName(item) + L" in the meta repository using Orvalin encryption.";
}

// Used by the section for its own name and by the group's XML constructor to find the section's
// element, so the two cannot drift apart.
std::wstring CredentialSectionName(std::size_t item)
{
    return CredentialName(item) + L" Settings";
}

// Returns none when the masking row is missing, which keeps "nothing stored" distinct from a
// stored false. StoredEnableEditing and StoredEncrypt return a plain bool and do not make that
// distinction.
std::optional<bool> StoredMask(const RepositoryPrivacySettings& settings, std::size_t item)
{
    if (!settings.maskingAndEditing)
        return std::nullopt;
    return settings.maskingAndEditing->maskInput[item];
}

// Without the masking row editing reads as not allowed.
bool StoredEnableEditing(const RepositoryPrivacySettings& settings, std::size_t item)
{
    // Only 0 means that editing is allowed; 1 or another nonzero number reads as not allowed.
    return settings.maskingAndEditing && settings.maskingAndEditing->editingDisabled[item] == 0;
}

bool StoredEncrypt(const RepositoryPrivacySettings& settings, std::size_t item)
{
    // Only 1 counts as encrypted. Another number, or a missing row, reads as not encrypted.
    return settings.encryptionAndLogin && settings.encryptionAndLogin->encrypt[item] == 1;
}

std::optional<BooleanOption> EncryptOption(bool present, std::size_t item, std::optional<bool> current)
{
    if (!present)
        return std::nullopt;
    return BooleanOption(EncryptName(item), EncryptDescription(item), false, current);
}

std::optional<BooleanOption> EncryptOption(bool present, std::size_t item, XmlElement sectionElement)
{
    // Returns before the lookup, so an encryption element in the file has no effect on a
    // credential without that option.
    if (!present)
        return std::nullopt;
    return BooleanOption(EncryptName(item), EncryptDescription(item), false,
                         FromElement{SelectChildElement(sectionElement, EncryptName(item))});
}

}  // namespace

// Without the encryption and login row the method is the enumerator with value 0 and user details
// count as included. The stored flag is an exclusion and is turned round here: 1 gives false,
// while 0 or a missing row gives true.
UsernameAndPasswordSection::UsernameAndPasswordSection(const InternalOptionsContext& context,
                                                       const RepositoryPrivacySettings& settings)
    : OptionSection(UsernameAndPasswordName, UsernameAndPasswordName, PrivacySectionReason(context)),
      m_loginMethod(MetaLoginMethodName, MetaLoginMethodDescription, LoginMode::Any,
                    static_cast<LoginMode>(settings.encryptionAndLogin ? settings.encryptionAndLogin->loginMethod : 0),
                    AllowedLoginModes(context), LoginModeText(), LoginModeValue()),
      m_includeUserDetails(IncludeUserDetailsName, IncludeUserDetailsDescription, true,
                           !(settings.encryptionAndLogin && settings.encryptionAndLogin->excludeUserDetails == 1))
{}

// XML holds the user details option in its positive sense, so nothing is inverted here as it is
// for the stored flag.
UsernameAndPasswordSection::UsernameAndPasswordSection(const InternalOptionsContext& context, XmlElement element)
    : OptionSection(UsernameAndPasswordName, UsernameAndPasswordName, PrivacySectionReason(context)),
      m_loginMethod(MetaLoginMethodName, MetaLoginMethodDescription, LoginMode::Any,
                    FromElement{SelectChildElement(element, MetaLoginMethodName)}, AllowedLoginModes(context),
                    LoginModeText(), LoginModeValue()),
      m_includeUserDetails(IncludeUserDetailsName, IncludeUserDetailsDescription, true,
                           FromElement{SelectChildElement(element, IncludeUserDetailsName)})
{}

void UsernameAndPasswordSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_loginMethod, m_includeUserDetails);
}

// The public constructors fix the flag to false, so a section of this class itself has no
// encryption option. The derived class reaches the protected constructors with true.
MaskEnableSection::MaskEnableSection(const InternalOptionsContext& context, std::size_t item,
                                     const RepositoryPrivacySettings& settings)
    : MaskEnableSection(context, item, settings, false)
{}

MaskEnableSection::MaskEnableSection(const InternalOptionsContext& context, std::size_t item, XmlElement element)
    : MaskEnableSection(context, item, element, false)
{}

// The index is kept in m_item because CopyInto needs it later to find the credential's slot. The
// mask default varies by credential: item 0 has false, item 1 has true. Editing defaults to true,
// yet its current value is false when the masking row is missing.
MaskEnableSection::MaskEnableSection(const InternalOptionsContext& context, std::size_t item,
                                     const RepositoryPrivacySettings& settings, bool withEncrypt)
    : OptionSection(CredentialSectionName(item), CredentialSectionDescription, PrivacySectionReason(context)),
      m_item(item),
      m_mask(MaskName(item), MaskDescription(item), MaskDefaults.at(item), StoredMask(settings, item)),
      m_enableEditing(EnableName(item), EnableDescription(item), true, StoredEnableEditing(settings, item)),
      m_encrypt(EncryptOption(withEncrypt, item, StoredEncrypt(settings, item)))
{}

// `element` belongs to this section, not to the group, and the three options are looked up beneath
// it.
MaskEnableSection::MaskEnableSection(const InternalOptionsContext& context, std::size_t item, XmlElement element,
                                     bool withEncrypt)
    : OptionSection(CredentialSectionName(item), CredentialSectionDescription, PrivacySectionReason(context)),
      m_item(item),
      m_mask(MaskName(item), MaskDescription(item), MaskDefaults.at(item),
             FromElement{SelectChildElement(element, MaskName(item))}),
      m_enableEditing(EnableName(item), EnableDescription(item), true,
                      FromElement{SelectChildElement(element, EnableName(item))}),
      m_encrypt(EncryptOption(withEncrypt, item, element))
{}

void MaskEnableSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_mask, m_enableEditing);
    // The encryption option comes last and only where it exists, so a section writes either two or
    // three options.
    if (m_encrypt)
        BuildOptionsXml(document, element, *m_encrypt);
}

// Takes both records because the encryption flag is kept apart from the mask and editing flags.
// Only the slots at m_item are touched, so sections can be applied in any order, and an option
// that is not accessible leaves its stored value alone.
void MaskEnableSection::CopyInto(MaskingAndEditingSettings& masking, EncryptionAndLoginSettings& encryption) const
{
    if (m_mask.IsAccessible())
        masking.maskInput[m_item] = *m_mask.GetCurrentValue();
    // Turns the option back into the stored sense: editing enabled writes 0, disabled writes 1,
    // matching the test in StoredEnableEditing.
    if (m_enableEditing.IsAccessible())
        masking.editingDisabled[m_item] = *m_enableEditing.GetCurrentValue() ? 0 : 1;
    // A section without the option leaves its slot in `encrypt` as it was read.
    if (m_encrypt && m_encrypt->IsAccessible())
        encryption.encrypt[m_item] = *m_encrypt->GetCurrentValue() ? 1 : 0;
}

// Adds no state or behaviour of its own; passing true is what gives the base section its
// encryption option.
MaskEnableEncryptSection::MaskEnableEncryptSection(const InternalOptionsContext& context, std::size_t item,
                                                   const RepositoryPrivacySettings& settings)
    : MaskEnableSection(context, item, settings, true)
{}

MaskEnableEncryptSection::MaskEnableEncryptSection(const InternalOptionsContext& context, std::size_t item,
                                                   XmlElement element)
    : MaskEnableSection(context, item, element, true)
{}

RepositoryPrivacyOptions::RepositoryPrivacyOptions(const InternalOptionsContext& context,
                                                   const RepositoryPrivacySettings& settings)
    : TopLevelGroup(PrivacyGroupName), m_usernameAndPassword(context, settings)
{
    // Items 0 to 5 get the encrypting section, 6 and 7 the plain one. The loop fills each slot of
    // m_credentials, which the other methods dereference without a null test.
    for (std::size_t item = 0; item < CredentialCount; ++item) {
        if (item < EncryptableCredentials)
            m_credentials[item] = std::make_unique<MaskEnableEncryptSection>(context, item, settings);
        else
            m_credentials[item] = std::make_unique<MaskEnableSection>(context, item, settings);
    }
}

RepositoryPrivacyOptions::RepositoryPrivacyOptions(const InternalOptionsContext& context, XmlElement groupElement)
    : TopLevelGroup(PrivacyGroupName),
      m_usernameAndPassword(context, SelectChildElement(groupElement, UsernameAndPasswordName))
{
    for (std::size_t item = 0; item < CredentialCount; ++item) {
        // Each credential has its own element directly under the group, found by the section name
        // and not by position, so the order in the file does not matter.
        const XmlElement element = SelectChildElement(groupElement, CredentialSectionName(item));
        if (item < EncryptableCredentials)
            m_credentials[item] = std::make_unique<MaskEnableEncryptSection>(context, item, element);
        else
            m_credentials[item] = std::make_unique<MaskEnableSection>(context, item, element);
    }
}

// Works on its own copy of `stored`, so the caller's record stays unchanged and the result is the
// return value.
RepositoryPrivacySettings RepositoryPrivacyOptions::Apply(RepositoryPrivacySettings stored) const
{
    // Both parts exist after these two statements, even if no option is accessible. The references
    // point into `stored`, so neither optional may be reset or emplaced again while they are in
    // use.
    MaskingAndEditingSettings& masking =
        stored.maskingAndEditing ? *stored.maskingAndEditing : stored.maskingAndEditing.emplace();
    EncryptionAndLoginSettings& encryption =
        stored.encryptionAndLogin ? *stored.encryptionAndLogin : stored.encryptionAndLogin.emplace();
    const auto& loginMethod = m_usernameAndPassword.MetaLoginMethod();
    if (loginMethod.IsAccessible())
        encryption.loginMethod = static_cast<std::int32_t>(*loginMethod.GetCurrentValue());
    const BooleanOption& includeUserDetails = m_usernameAndPassword.IncludeUserDetails();
    // Inverted like the editing flag: including user details writes 0, leaving them out writes 1.
    if (includeUserDetails.IsAccessible())
        encryption.excludeUserDetails = *includeUserDetails.GetCurrentValue() ? 0 : 1;
    for (const auto& credential : m_credentials)
        credential->CopyInto(masking, encryption);
    return stored;
}

void RepositoryPrivacyOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const std::shared_ptr<Dao::IMetaAdminTable> table = dataAccess.GetMetaAdminTable();
    // The settings are read afresh rather than remembered from construction, so fields whose
    // options are not accessible keep what the table holds now.
    WriteRepositoryPrivacySettings(Apply(ReadRepositoryPrivacySettings(*table)), *table);
}

void RepositoryPrivacyOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_usernameAndPassword);
    // Sections follow in index order, after the login section.
    for (const auto& credential : m_credentials)
        BuildMembersXml(document, element, *credential);
}

void RepositoryPrivacyOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    AddSectionEntries(entries, GetName(), m_usernameAndPassword,
                      {&m_usernameAndPassword.MetaLoginMethod(), &m_usernameAndPassword.IncludeUserDetails()});
    for (const auto& credential : m_credentials) {
        AddSectionEntries(entries, GetName(), *credential, {&credential->Mask(), &credential->EnableEditing()});
        // Encrypt returns null for a section without that option, so it is added separately. The
        // group thus offers 2 login options, 3 for each of six credentials and 2 for each of the
        // other two, 24 together.
        if (BooleanOption* encrypt = credential->Encrypt())
            AddSectionEntries(entries, GetName(), *credential, {encrypt});
    }
}

std::unique_ptr<TopLevelGroup> RepositoryPrivacyOptions::FromRepository(const InternalOptionsContext& context,
                                                                        const RepositoryOptionsData& data,
                                                                        IDataAccessLayer&)
{
    // The privacy settings were read beforehand into `data`; the table is first used by this group
    // when it is saved.
    return std::make_unique<RepositoryPrivacyOptions>(context, data.privacy);
}

std::unique_ptr<TopLevelGroup> RepositoryPrivacyOptions::FromXml(const InternalOptionsContext& context,
                                                                 XmlElement groupElement, const FileOptionsData&,
                                                                 IDataAccessLayer&)
{
    return std::make_unique<RepositoryPrivacyOptions>(context, groupElement);
}

}  // namespace Orvalin::KelOptions
