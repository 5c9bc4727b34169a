#include "Deployment/DeploymentOptionSources.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "CommonLib/FileAccess.h"
#include "CommonLib/Registry.h"
#include "CommonLib/TextConversion.h"
#include "DataTypeMappingLib/ProductXml.h"
#include "Deployment/XmlOptionNames.h"

namespace Orvalin::Deployment {

namespace {

constexpr const char* UnexpectedParameterJobValue = "Unexpected value for parameter/job option";
constexpr const char* UnexpectedTableViewValue = "Unexpected value for table/view option";

// A registry flag is set by the single letter Y in either case, nothing else.
bool IsRegistryYes(const std::wstring& text)
{
    return text == L"Y" || text == L"y";
}

// Sets the option from the text a source holds; `parse` gives nothing for a
// text that fails with `failure`, followed, where the source can say it, by
// where the value stands and the value itself.
template <class Parse>
void SetParsed(DeploymentOption<int>& option, const std::wstring& text, Parse parse, const char* failure,
               const std::string& place)
{
    const std::optional<int> value = parse(text);
    if (!value)
        throw std::runtime_error(place.empty()
                                     ? std::string(failure)
                                     : failure + (": " + place + " holds \"" + Utf16ToUtf8Lossy(text) + "\""));
    option.Value = *value;
}

// The options both sources hold, in the order both read them: the flags,
// the parameter/job actions, the DDL encoding, terminator and file name.
// `text(option)` gives the text the source holds for the option, nothing when
// it holds none; `place(option)` where the source holds it, for a refusal;
// `isSet` is the source's rule for a flag.
template <class Text, class Place, class IsSet>
void ReadSharedOptions(DeploymentOptions& options, Text text, Place place, IsSet isSet)
{
    for (const auto member : DeploymentFlagOptions) {
        DeploymentOption<bool>& option = options.*member;
        if (const auto value = text(option))
            option.Value = isSet(*value);
    }
    for (DeploymentOption<int>* option : {&options.ParameterExists, &options.JobExists}) {
        if (const auto value = text(*option))
            SetParsed(*option, *value, ParseParameterJobOption, UnexpectedParameterJobValue, place(*option));
    }
    if (const auto value = text(options.DdlEncoding))
        SetParsed(options.DdlEncoding, *value, ParseDdlEncoding, UnexpectedTableViewValue, place(options.DdlEncoding));
    for (DeploymentOption<std::wstring>* option : {&options.DdlTerminator, &options.DdlFileName}) {
        if (auto value = text(*option))
            option->Value = std::move(*value);
    }
}

// An options file read as every XML file of the program is: nothing fetched
// from elsewhere and no document type accepted.
class DeploymentOptionsXmlDocument : public ProductXmlDocument {
public:
    // Anything but a regular file is refused by name: a pipe would hold the
    // read for ever and a device never end it.
    bool Load(const std::wstring& path)
    {
        const std::filesystem::file_status status = StatusAllowingAbsent(PathFromText(path));
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            throw std::runtime_error(NotAFileText(path));
        m_path = path;
        return ReadFile(Utf16ToUtf8(path));
    }

    // Where the option of that element name stands, for a refusal of its value.
    std::string Place(std::wstring_view name) const
    {
        return "the element <" + Utf16ToUtf8Lossy(std::wstring(name)) + "> of the file \"" + Utf16ToUtf8Lossy(m_path) +
               "\"";
    }

    void CheckRoot() const { RequireRoot(Utf16ToUtf8(ApplicationLoadOptionsName).c_str(), nullptr); }

    // The whole text of the first child of the root "Application_Load_Options"
    // of that name; nothing when there is none.
    std::optional<std::wstring> OptionText(std::wstring_view name) const
    {
        return GetElementText(nullptr, "/" + Utf16ToUtf8(ApplicationLoadOptionsName) + "/" + Utf16ToUtf8(name));
    }

private:
    std::wstring m_path;
};

std::unique_ptr<DeploymentOptionsXmlDocument> CreateOptionsDocument()
{
    try {
        return std::make_unique<DeploymentOptionsXmlDocument>();
    } catch (const XmlDomError&) {
        throw;
    } catch (const std::runtime_error&) {
        throw std::runtime_error("Unable to create an XML parser.");
    }
}

void ReadLogin(const DeploymentOptionsXmlDocument& document, DeploymentOptionsLogin& login)
{
    login.UserId = document.OptionText(L"UserID");
    login.Password = document.OptionText(L"Password");
    login.Dsn = document.OptionText(L"DSN");
    login.TeradataMetadataDatabase = document.OptionText(L"Teradata_Metadata_Database");
    if (const auto text = document.OptionText(L"Ignore_Checkout"))
        login.IgnoreCheckout = IsYes(*text);
    if (const auto text = document.OptionText(L"DSNArchitecture")) {
        if (*text == L"32")
            login.DsnArchitecture = Architecture::Bits32;
        else if (*text == L"64")
            login.DsnArchitecture = Architecture::Bits64;
    }
}

void ReadXmlFlag(const DeploymentOptionsXmlDocument& document, DeploymentOption<bool>& option)
{
    if (const auto text = document.OptionText(option.XmlName))
        option.Value = IsYes(*text);
}

void ReadXmlTableViewAction(const DeploymentOptionsXmlDocument& document, DeploymentOption<int>& option)
{
    if (const auto text = document.OptionText(option.XmlName))
        SetParsed(option, *text, ParseTableViewOption, UnexpectedTableViewValue, document.Place(option.XmlName));
}

void ReadObjectKindOptions(const DeploymentOptionsXmlDocument& document, DeploymentObjectKindOptions& kind)
{
    if (kind.New)
        ReadXmlTableViewAction(document, *kind.New);
    if (kind.VersionNew)
        ReadXmlFlag(document, *kind.VersionNew);
    if (kind.IndexNew)
        ReadXmlTableViewAction(document, *kind.IndexNew);
    if (kind.Exists)
        ReadXmlTableViewAction(document, *kind.Exists);
    if (kind.VersionExisting)
        ReadXmlFlag(document, *kind.VersionExisting);
    if (kind.IndexExists)
        ReadXmlTableViewAction(document, *kind.IndexExists);
    if (kind.ColumnDrop)
        ReadXmlFlag(document, *kind.ColumnDrop);
    if (kind.AllowSuspectDdl)
        ReadXmlFlag(document, *kind.AllowSuspectDdl);
}

// "Storage1<suffix>", "Storage2<suffix>", ... up to the first number without
// an element.
void ReadStorageList(const DeploymentOptionsXmlDocument& document, std::wstring_view suffix, StorageOptionList& list)
{
    for (int n = 1;; ++n) {
        std::wstring name(StorageOptionName);
        name.append(std::to_wstring(n)).append(suffix);
        auto text = document.OptionText(name);
        if (!text)
            return;
        list.push_back(std::make_shared<DeploymentOption<std::wstring>>(
            DeploymentOption<std::wstring>{name, name, std::move(*text)}));
    }
}

DeploymentOptions ReadXmlOptions(const DeploymentOptionsXmlDocument& document, DeploymentOptionsLogin& login,
                                 int rdbmsType)
{
    DeploymentOptions options;
    InitialiseDeploymentOptions(options, rdbmsType, false);
    ReadLogin(document, login);
    ReadSharedOptions(
        options, [&document](const auto& option) { return document.OptionText(option.XmlName); },
        [&document](const auto& option) { return document.Place(option.XmlName); }, IsYes);
    for (auto& [typeKey, kind] : options.ObjectKindOptions)
        ReadObjectKindOptions(document, kind);
    ReadStorageList(document, StorageInSuffix, options.StorageIn);
    ReadStorageList(document, StorageOutSuffix, options.StorageOut);
    return options;
}

}  // namespace

DeploymentOptions LoadDeploymentOptionsFromRegistry(const std::wstring& makerKeyName, int rdbmsType,
                                                    const std::atomic<bool>* cancelFlag)
{
    std::wstring path = L"Software\\";
    path.append(makerKeyName).append(L"\\").append(SetupAdministrationKeyName);
    const std::shared_ptr<Registry::Key> key =
        Registry::CurrentUserKey::Instance()->OpenKey(path, {Registry::Option::NonVolatile}, {Registry::Access::Read});
    // One read of the key's values file for every option: a file that
    // cannot be read is refused, never taken for a key without values.
    const Registry::ValueSet values = key->ReadValues(cancelFlag);

    DeploymentOptions options;
    InitialiseDeploymentOptions(options, rdbmsType, false);
    const auto text = [&values](const auto& option) { return values.FindString(option.RegistryName); };
    ReadSharedOptions(
        options, text, [](const auto&) { return std::string(); }, IsRegistryYes);
    return options;
}

DeploymentOptions LoadDeploymentOptionsFromXml(const std::wstring& path, DeploymentOptionsLogin& login, int rdbmsType)
{
    try {
        const std::unique_ptr<DeploymentOptionsXmlDocument> document = CreateOptionsDocument();
        if (!document->Load(path))
            throw std::runtime_error("Unable to load the file \"" + Utf16ToUtf8(path) + "\"");
        // A file of another root would give no option at all, and the
        // deployment would run on every default as if the file had said so.
        document->CheckRoot();
        return ReadXmlOptions(*document, login, rdbmsType);
    } catch (const XmlDomError& error) {
        throw XmlParserError(error);
    }
}

}  // namespace Orvalin::Deployment
