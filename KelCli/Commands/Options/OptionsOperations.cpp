#include "KelCli/Commands/Options/OptionsOperations.h"

#include <boost/filesystem.hpp>

#include <stdexcept>

#include "CommonLib/Cancellation.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/IniFile.h"
#include "CommonLib/Registry.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Objects/ObjCheckoutTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Files/FileValues.h"
#include "KelCli/Install/InstallPaths.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "KelObjectType/ObjectTypeConfig.h"
#include "KelOptions/OptionsModel.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {
namespace {

constexpr std::int32_t SqlServer = 2;
constexpr std::int32_t DbUserPasswordLogin = 2;

std::optional<std::wstring> IniMetaId(const std::wstring& path)
{
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(boost::filesystem::path(path), error))
        return std::nullopt;
    std::optional<std::wstring> found;
    for (const IniSection& section : ReadIniFile(path).sections) {
        if (auto value = section.TryGetValue(L"Meta_Id"))
            found = std::move(value);
    }
    return found;
}

std::optional<std::wstring> RegistryMetaId(const std::wstring& productRegistryKey)
{
    std::optional<std::wstring> found;
    for (const wchar_t* subPath : {L"\\DB_Logon", L"\\Tesselwork\\DB_Logon"}) {
        try {
            std::shared_ptr<Registry::Key> key;
            if (!Registry::CurrentUserKey::Instance()->TryOpenKey(
                    productRegistryKey + subPath, key, {Registry::Option::NonVolatile}, {Registry::Access::Read}))
                continue;
            std::shared_ptr<Registry::Value> value;
            if (key->TryGetValue(L"Meta_Id", value))
                found = value->GetString();
        } catch (const std::exception&) {
            // A key or value that cannot be read gives nothing.
        }
    }
    return found;
}

std::wstring OrEmpty(const std::optional<std::wstring>& text)
{
    return text ? *text : std::wstring();
}

OptionsOperations::Option ListedOption(const KelOptions::IterateAndSearchEntry& entry, bool accessible)
{
    const KelOptions::IOption& option = *entry.option;
    const std::optional<std::wstring> value =
        accessible ? option.GetCurrentValueText() : option.GetCurrentValueTextUnchecked();
    return {entry.path, option.GetName(), value ? *value : L"(empty)", option.GetDescription(), option.GetType()};
}

}  // namespace

DefaultDwSchemaChoice ChooseDefaultDwSchema(std::int32_t rdbmsType, const std::wstring& userName,
                                            const std::wstring& iniFilePath, const std::wstring& productRegistryKey)
{
    if (rdbmsType == SqlServer)
        return {L"dbo", L"the meta repo is SQL Server."};
    if (!userName.empty())
        return {userName, L"a non-empty user name was supplied."};
    if (const std::wstring ini = OrEmpty(IniMetaId(iniFilePath)); !ini.empty())
        return {ini, L"the default INI file contains a valid value."};
    if (const std::wstring registry = OrEmpty(RegistryMetaId(productRegistryKey)); !registry.empty())
        return {registry, L"the registry contains a valid value."};
    return {};
}

std::wstring DefaultDwSchemaLogLine(const DefaultDwSchemaChoice& choice)
{
    if (choice.reason.empty())
        return L"Unable to locate a valid value for the default DW schema. Supplying an empty string.";
    return L"Supplying the default DW schema value as \"" + choice.schema + L"\" because " + choice.reason;
}

OptionsOperations::OptionsOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag,
                                     ProgressSequence& progress)
    : KelOptions::ForwardingDataAccessLayer(repository.GetDataAccessLayer()),
      m_repository(repository),
      m_cancelFlag(cancelFlag),
      m_progress(progress)
{
    const BrandInfo& brand = GetBrandInfo();
    const std::int32_t rdbmsType = repository.GetRdbmsType();
    const DefaultDwSchemaChoice choice = ChooseDefaultDwSchema(rdbmsType, repository.GetRepositorySettings().UserName(),
                                                               L"Tessel.ini", brand.productRegistryKey);
    KEL_LOG(info) << ToLogText(DefaultDwSchemaLogLine(choice));
    m_settings = {brand.companyName, choice.schema, brand.productRegistryKey, rdbmsType, DbUserPasswordLogin};
}

KelOptions::ProgressCallback OptionsOperations::Progress()
{
    return [this](const std::wstring& text) { m_progress.ReportIfDue(text); };
}

void OptionsOperations::LoadFromRepository(KelOptions::InternalOptionsContext& context)
{
    KelOptions::LoadOptionsFromRepository(context, m_settings, *this, *this, m_cancelFlag, Progress());
}

void OptionsOperations::Export(const std::wstring& fileName, bool force)
{
    CheckExportTarget(fileName, force);
    m_progress.ReportIfDue(L"Loading options from the metadata repository");
    KelOptions::InternalOptionsContext context;
    LoadFromRepository(context);
    m_progress.ReportIfDue(L"Saving options to an XML file");
    context.SaveToXmlFile(fileName, !force);
}

void OptionsOperations::Import(const std::wstring& fileName)
{
    const boost::filesystem::path path(fileName);
    if (!boost::filesystem::exists(path))
        throw std::runtime_error("The file " + Utf16ToUtf8(fileName) + " does not exist");
    if (!boost::filesystem::is_regular_file(path))
        throw std::runtime_error("The file system item " + Utf16ToUtf8(fileName) + " is not a file");
    m_progress.ReportIfDue(L"Loading options from an XML file");
    const std::unique_ptr<KelOptions::InternalOptionsContext> context =
        KelOptions::LoadOptionsFromXmlFile(m_settings, fileName, *this, *this, m_cancelFlag, Progress());
    m_progress.ReportIfDue(L"Saving options to the metadata repository");
    // The groups go together or not at all: a value the repository refuses
    // part-way must not leave the groups before it saved.
    Rdbms::Transaction transaction(m_repository.GetConnection());
    try {
        context->Model()->SaveToRepository(*this);
    } catch (const KelObjectType::SettingsTooLongError& error) {
        throw std::runtime_error(WithPlace(error.what(), "the file " + QuotedForMessage(fileName)));
    } catch (const KelOptions::UnsavedValueException& error) {
        // Never a success over a value the next export would not show: the
        // whole file is refused, the reason and the row in its words.
        throw std::runtime_error(Utf16ToUtf8(L"The option \"" + error.Name() + L"\" in the file \"" + fileName +
                                             L"\" has the value \"" + error.Value() + L"\", which was not saved: ") +
                                 error.what() + ". Nothing of the file was imported.");
    }
    transaction.Commit();
}

std::vector<OptionsOperations::Option> OptionsOperations::ListAll()
{
    KelOptions::InternalOptionsContext context;
    LoadFromRepository(context);
    CancellationCheck check(m_cancelFlag);
    std::vector<Option> options;
    for (const KelOptions::IterateAndSearchEntry& entry : context.Model()->IterateAndSearchContainer()) {
        if (!entry.option->IsAccessible())
            continue;
        check.Check();
        options.push_back(ListedOption(entry, true));
        m_progress.ReportIfDue(L"Found " + std::to_wstring(options.size()) + L" options");
    }
    return options;
}

std::vector<OptionsOperations::Option> OptionsOperations::Find(const KelOptions::FindOptions& request)
{
    KelOptions::InternalOptionsContext context;
    LoadFromRepository(context);
    CancellationCheck check(m_cancelFlag);
    std::vector<Option> options;
    for (const KelOptions::IterateAndSearchEntry& entry : context.Find(request)) {
        check.Check();
        options.push_back(ListedOption(entry, entry.option->IsAccessible()));
        m_progress.ReportIfDue(L"Searched " + std::to_wstring(options.size()) + L" options");
    }
    return options;
}

bool OptionsOperations::IsCheckedOut()
{
    return m_repository.GetDataAccessLayer().GetObjCheckoutTable()->IsAnyObjectCheckedOut();
}

}  // namespace Orvalin::KelCli
