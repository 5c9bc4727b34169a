/*
 * Fills a context from the repository or from an options file, and searches its options or writes
 * them to a file. Both ways of loading run Fill, Initialise and the repository reads, and hand the
 * finished model to SetModel as the last step. The file route goes from LoadOptionsFromXmlFile
 * through ParseOptionsXml to ApplyOptionsXml, and errors are turned into messages on the way back
 * out. The model holds the address of the context it was built with, so that context has to stay
 * in place while the model lives.
 */
#include "KelOptions/OptionsContext.h"

#include <stdexcept>
#include <utility>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/MetaAdminTable.h"
#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Admin/MetaTable.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Load/DisabledLoadTypeMappingsTable.h"
#include "DaoLib/Objects/ArtificialKeyJoin.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "KelObjectType/NamingDefaults.h"
#include "KelObjectType/ObjectSubTypes.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {
namespace {

constexpr const char* NoIdentificationText =
    "The Repository Identification options were not found in the Metadata Repository";
constexpr const char* NoGeneralAttributesText =
    "The general purpose metadata attributes were not found in the Metadata Repository";

Dao::TableAttributesTableRow ReadGeneralAttributes(IDataAccessLayer& dataAccess)
{
    auto row = Dao::ZeroOrOneRow(dataAccess.GetTableAttributesTable()->GetByObjKeyAndType(0, L"M"));
    if (!row)
        throw std::runtime_error(NoGeneralAttributesText);
    // The row sits inside the optional, so a plain return would copy it; the move hands its
    // contents to the caller.
    return std::move(*row);
}

// Document failures of reading a file are reported as parser errors.
template <typename Work>
auto ReportingXmlErrors(Work work)
{
    try {
        return work();
    } catch (const XmlDomError& error) {
        // Exceptions of other types, such as OptionsDocumentError, pass through unchanged;
        // LoadOptionsFromXmlFile relies on that to add the file name to them.
        throw XmlParserError(error);
    }
}

// A refusal of what an options document holds (its version, its Tools
// element), which the loader of a file names the file in.
class OptionsDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

InternalOptionsContext::InternalOptionsContext() = default;
InternalOptionsContext::~InternalOptionsContext() = default;

// The model is left null because it points back to the context it was built in; a shared one would
// go on using the source's settings and callback. The querier and the cancel flag are copied as
// pointers, so both contexts refer to the same objects.
InternalOptionsContext::InternalOptionsContext(const InternalOptionsContext& other)
    : m_settings(other.m_settings),
      m_querier(other.m_querier),
      m_cancelFlag(other.m_cancelFlag),
      m_progress(other.m_progress)
{}

InternalOptionsContext& InternalOptionsContext::operator=(const InternalOptionsContext& other)
{
    // Without this test, assigning a context to itself would drop its own model.
    if (this != &other) {
        m_settings = other.m_settings;
        m_querier = other.m_querier;
        m_cancelFlag = other.m_cancelFlag;
        m_progress = other.m_progress;
        m_model.reset();
    }
    return *this;
}

void InternalOptionsContext::Fill(const OptionsContextSettings& settings, ICheckedOutItemQuerier* querier,
                                  const std::atomic<bool>* cancelFlag, ProgressCallback progress)
{
    m_settings = settings;
    m_querier = querier;
    m_cancelFlag = cancelFlag;
    m_progress = std::move(progress);
    // A refill drops the old model before anything is read, so a load that fails later cannot
    // leave options of the previous settings behind.
    m_model.reset();
}

void InternalOptionsContext::Initialise() const
{
    ApplyRepositoryDefaultObjectSubTypeCodes(m_settings.rdbmsType);
    KelObjectType::GetNamingDefaults().LoadRegistryOverrides(m_settings.productRegistryKeyPath);
}

void InternalOptionsContext::SetModel(std::shared_ptr<ToolsOptionsModelImpl> model)
{
    m_model = std::move(model);
}

std::vector<IterateAndSearchEntry> InternalOptionsContext::Find(const FindOptions& request) const
{
    // The check needs a flag to refer to even when the context has none; being static, this one
    // outlives it.
    static const std::atomic<bool> neverCancelled{false};
    CancellationCheck check(m_cancelFlag ? *m_cancelFlag : neverCancelled);
    // Built before the test for a model, so a bad regular expression is reported even when nothing
    // is loaded. A valid request without a model gives an empty list, where SaveToXmlFile throws.
    const OptionFinder finder(request);
    std::vector<IterateAndSearchEntry> found;
    if (!m_model)
        return found;
    for (const IterateAndSearchEntry& entry : m_model->IterateAndSearchContainer()) {
        check.Check();
        if (finder.DoesOptionMatch(entry.option))
            found.push_back(entry);
    }
    return found;
}

void InternalOptionsContext::SaveToXmlFile(const std::wstring& fileName, bool mustBeNew) const
{
    if (!m_model)
        throw std::logic_error("No options have been loaded");
    ReportingXmlErrors([&] {
        // The document is complete before SaveIndented is called, so a failure or cancel while
        // building leaves the old file alone. Building reports progress, so saving needs a context
        // with a callback.
        m_model->BuildXmlDocument()->SaveIndented(fileName, mustBeNew, m_cancelFlag);
        return 0;
    });
}

void LoadOptionsFromRepository(InternalOptionsContext& context, const OptionsContextSettings& settings,
                               IDataAccessLayer& dataAccess, ICheckedOutItemQuerier& querier,
                               const std::atomic<bool>& cancelFlag, ProgressCallback progress)
{
    context.Fill(settings, &querier, &cancelFlag, std::move(progress));
    context.Initialise();

    RepositoryOptionsData data;
    data.privacy = ReadRepositoryPrivacySettings(*dataAccess.GetMetaAdminTable());
    data.objectTypeConfigs = KelObjectType::LoadObjectTypeConfigs(dataAccess.GetObjTypeTable());
    // A cancel during the reads above waits until this checkpoint; two more follow, and the
    // model's constructor then checks while it builds the groups.
    ThrowIfCancelled(cancelFlag);

    {
        const auto artificialKeys = dataAccess.GetArtificialKeyJoin();
        const auto objects = dataAccess.GetObjObjectTable();
        const auto metaNames = dataAccess.GetMetaNamesTable();
        data.dssColumns = KelObjectType::DssColumns::LoadFromMeta(*metaNames, *objects, *artificialKeys);
    }

    const std::shared_ptr<Dao::IMetaTable> metaTable = dataAccess.GetMetaTable();
    auto identification = Dao::ZeroOrOneRow(metaTable->SelectAll());
    if (!identification)
        throw std::runtime_error(NoIdentificationText);
    data.identification = std::move(*identification);
    ThrowIfCancelled(cancelFlag);

    data.checkOut = metaTable->ReadCheckOutSettings();
    {
        const auto rows = dataAccess.GetMetaNamesTable()->GetAll();
        for (; !rows->AtEnd(); rows->MoveNext())
            data.metaNames.push_back(rows->Current());
    }
    data.generalAttributes = ReadGeneralAttributes(dataAccess);
    data.disabledLoadTypeMappings = dataAccess.GetDisabledLoadTypeMappingsTable();
    data.objectSubTypeUsage = ReadObjectSubTypeUsage(settings.rdbmsType, dataAccess);
    data.storageAttributes = ReadStorageAttributes(dataAccess);
    ThrowIfCancelled(cancelFlag);

    context.SetModel(std::make_shared<ToolsOptionsModelImpl>(context, std::move(data), dataAccess));
}

void ApplyOptionsXml(InternalOptionsContext& context, const OptionsContextSettings& settings, XmlElement tools,
                     IDataAccessLayer& dataAccess, ICheckedOutItemQuerier& querier, const std::atomic<bool>& cancelFlag,
                     ProgressCallback progress)
{
    context.Fill(settings, &querier, &cancelFlag, std::move(progress));
    context.Initialise();

    FileOptionsData data;
    // Object type configurations are not read here; the model reads them itself if a registered
    // group needs the default target types.
    data.generalAttributes = ReadGeneralAttributes(dataAccess);
    data.disabledLoadTypeMappings = dataAccess.GetDisabledLoadTypeMappingsTable();
    data.objectSubTypeUsage = ReadObjectSubTypeUsage(settings.rdbmsType, dataAccess);
    ThrowIfCancelled(cancelFlag);

    context.SetModel(std::make_shared<ToolsOptionsModelImpl>(context, tools, std::move(data), dataAccess));
}

std::unique_ptr<InternalOptionsContext> LoadOptionsFromXmlFile(
    const OptionsContextSettings& settings, const std::wstring& fileName, IDataAccessLayer& dataAccess,
    ICheckedOutItemQuerier& querier, const std::atomic<bool>& cancelFlag, ProgressCallback progress)
{
    const std::shared_ptr<OptionsXmlDocument> document = ReportingXmlErrors([] { return CreateXmlDocument(); });
    const bool loaded = ReportingXmlErrors([&] { return document->Load(Utf16ToUtf8(fileName), &cancelFlag); });
    if (!loaded)
        throw std::runtime_error("Unable to load the XML file " + Utf16ToUtf8(fileName));
    ThrowIfCancelled(cancelFlag);
    // An option's refusal of its value names the option; the file is named
    // here, where it is known.
    const std::wstring file = L" in the file \"" + fileName + L"\"";
    try {
        return ParseOptionsXml(*document, settings, dataAccess, querier, cancelFlag, std::move(progress));
    } catch (const OptionValueException& error) {
        // For the value "abc" of the option "Port" in o.xml the text starts: The value "abc" of
        // the option "Port" in the file "o.xml", followed by the fault.
        throw std::runtime_error(Utf16ToUtf8(L"The value \"" + error.Value() + L"\" of the option \"" + error.Name() +
                                             L"\"" + file + L" " + error.Fault()));
    } catch (const OptionException& error) {
        throw std::runtime_error(Utf16ToUtf8(L"The option \"" + error.Name() + L"\"" + file + L": ") + error.what());
    } catch (const OptionsDocumentError& error) {
        throw std::runtime_error(std::string(error.what()) + " (the file \"" + Utf16ToUtf8(fileName) + "\")");
    }
}

std::unique_ptr<InternalOptionsContext> ParseOptionsXml(const OptionsXmlDocument& document,
                                                        const OptionsContextSettings& settings,
                                                        IDataAccessLayer& dataAccess, ICheckedOutItemQuerier& querier,
                                                        const std::atomic<bool>& cancelFlag, ProgressCallback progress)
{
    // The wrapper covers the building of the model too, so an XmlDomError thrown while a group
    // reads its element is reported in the same way as one from the lookups here.
    return ReportingXmlErrors([&] {
        document.RequireRoot("KelOptions");
        const XmlElement versionNode = document.RequiredNode(nullptr, "/abc:KelOptions/abc:KelOptionsVersion");
        Version version;
        try {
            version = ParseFourPartVersion(OptionsXmlDocument::NodeText(versionNode));
        } catch (const std::runtime_error& error) {
            // Retyped so that LoadOptionsFromXmlFile recognises it and adds the file name; a plain
            // runtime_error would pass by its handlers.
            throw OptionsDocumentError(error.what());
        }
        if (version > OptionsFileVersion())
            throw OptionsDocumentError(Utf16ToUtf8(L"Unsupported Kel Options version [" + version.ToString() +
                                                   L"]. This executable supports up to version [" +
                                                   OptionsFileVersion().ToString() + L"]"));
        const XmlElement tools = document.SelectSingleNode(nullptr, "/abc:KelOptions/abc:Tools");
        if (tools == nullptr)
            throw OptionsDocumentError("The XML data does not contain an element named 'Tools'");
        // The model keeps the context's address. Returning the pointer leaves the context where it
        // is on the heap, while a returned copy would have no model.
        auto context = std::make_unique<InternalOptionsContext>();
        ApplyOptionsXml(*context, settings, tools, dataAccess, querier, cancelFlag, std::move(progress));
        return context;
    });
}

}  // namespace Orvalin::KelOptions
