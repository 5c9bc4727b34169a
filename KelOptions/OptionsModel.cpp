/*
 * Builds the top-level groups of the options model and runs the work that spans them: loading,
 * saving, writing the document and listing the options. A position from 0 to 13 ties the parts
 * together: it indexes the name table and m_groups, and registrations are matched by it. A place
 * without a registration stays null, and the loops pass over it. Progress goes through
 * ProgressSteps, whose Report can throw, so a callback failure or a cancel can end an operation
 * between two groups.
 */
#include "KelOptions/OptionsModel.h"

#include <libxml/tree.h>

#include <atomic>

#include "CommonLib/Cancellation.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Connections/GetConnectionDbTypeFromTargetKeyJoin.h"
#include "DaoLib/Objects/ObjTypeTable.h"

namespace Orvalin::KelOptions {

// The index is the group's position and must agree with the registrations. The display name is
// also the name under which the document constructor looks for a group's element, so changing one
// would make existing files lose that group; the word appears in the progress text.
const std::array<TopLevelGroupName, TopLevelGroupCount> TopLevelGroupNames{{
    {L"Repository Identification", L"RepositoryIdentification"},
    {L"Repository Privacy Settings", L"RepositoryPrivacy"},
    {L"Object Types", L"ObjectTypes"},
    {L"Global Naming Conventions", L"GlobalNamingConventions"},
    {L"DSS Tables and Columns", L"DssTablesAndColumns"},
    {L"Check-Out and Check-In", L"CheckInCheckOut"},
    {L"Code Generation", L"CodeGeneration"},
    {L"Scheduler", L"Scheduler"},
    {L"Storage", L"Storage"},
    {L"Metadata Versioning", L"MetadataVersioning"},
    {L"Documentation", L"Documentation"},
    {L"Data Vault", L"DataVault"},
    {L"Available Load Types", L"AvailableLoadTypes"},
    {L"Other", L"Other"},
}};

namespace {

// If two rows claimed one position, the first would be used. The pointer leads into the caller's
// span and is null for a position without a row.
const TopLevelGroupRegistration* RegistrationAt(std::span<const TopLevelGroupRegistration> registrations,
                                                std::size_t position)
{
    for (const TopLevelGroupRegistration& registration : registrations) {
        if (registration.position == position)
            return &registration;
    }
    return nullptr;
}

}  // namespace

void TopLevelGroup::AddSharedSettings(std::vector<std::vector<const IOption*>>&) const {}

ProgressSteps::ProgressSteps(const InternalOptionsContext& context)
    : m_context(context), m_check(context.CancelFlag() ? *context.CancelFlag() : NeverCancelled())
{}

void ProgressSteps::Report(const std::wstring& text)
{
    m_context.ReportProgress(text);
    m_check.Check();
}

const std::atomic<bool>& ProgressSteps::NeverCancelled()
{
    static const std::atomic<bool> flag{false};
    return flag;
}

std::wstring JoinOptionPath(std::initializer_list<std::wstring_view> names)
{
    std::wstring path;
    for (const std::wstring_view name : names) {
        // The test is on the text so far, not on the count of names: "", "A", "B" gives A/B, but
        // "A", "", "B" gives A//B. A slash inside a name is not escaped.
        if (!path.empty())
            path += L'/';
        path += name;
    }
    return path;
}

void AddSectionEntries(std::vector<IterateAndSearchEntry>& entries, std::wstring_view groupName,
                       const OptionSection& section, std::initializer_list<IOption*> options)
{
    for (IOption* option : options)
        entries.push_back({JoinOptionPath({groupName, section.GetName(), option->GetName()}), option});
}

ToolsOptionsModelImpl::ToolsOptionsModelImpl(const InternalOptionsContext& context, RepositoryOptionsData data,
                                             IDataAccessLayer& dataAccess,
                                             std::span<const TopLevelGroupRegistration> registrations)
    : m_context(&context)
{
    ProgressSteps progress(context);
    for (std::size_t position = 0; position < TopLevelGroupCount; ++position) {
        const TopLevelGroupRegistration* registration = RegistrationAt(registrations, position);
        if (registration == nullptr)
            continue;
        progress.Report(L"Loading " + std::wstring(TopLevelGroupNames[position].word) + L" options from metadata");
        // Read at most once, and not at all if no registered group needs it: the result has 34
        // entries even when nothing is found, so the list is no longer empty for later groups.
        if (registration->needsDefaultTargetTypes && data.defaultTargetTypes.empty())
            data.defaultTargetTypes = GetDefaultObjectTypes(context, dataAccess, data.objectTypeConfigs);
        m_groups[position] = registration->fromRepository(context, data, dataAccess);
    }
    BuildIterateAndSearchContainer();
}

ToolsOptionsModelImpl::ToolsOptionsModelImpl(const InternalOptionsContext& context, XmlElement tools,
                                             FileOptionsData data, IDataAccessLayer& dataAccess,
                                             std::span<const TopLevelGroupRegistration> registrations)
    : m_context(&context)
{
    ProgressSteps progress(context);
    for (std::size_t position = 0; position < TopLevelGroupCount; ++position) {
        if (position % 4 == 0)
            progress.Report(L"Loading options from XML");
        const TopLevelGroupRegistration* registration = RegistrationAt(registrations, position);
        if (registration == nullptr)
            continue;
        if (registration->needsDefaultTargetTypes && data.defaultTargetTypes.empty())
            data.defaultTargetTypes = GetDefaultObjectTypes(context, dataAccess, {});
        const XmlElement element = SelectChildElement(tools, std::wstring(TopLevelGroupNames[position].displayName));
        // A registered group is built even when the document has no element for it, so fromXml
        // must accept null.
        m_groups[position] = registration->fromXml(context, element, data, dataAccess);
    }
    BuildIterateAndSearchContainer();
}

ToolsOptionsModelImpl::~ToolsOptionsModelImpl() = default;

void ToolsOptionsModelImpl::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    ProgressSteps progress(*m_context);
    progress.Report(L"Saving options to metadata repository");
    for (std::size_t position = 0; position < TopLevelGroupCount; ++position) {
        const auto& group = m_groups[position];
        if (group && group->GetForbiddenBy() == ForbiddenBy::Nothing)
            group->SaveToRepository(dataAccess);
        // Reports follow positions 1, 3, 5, 7, 9 and 11. Position 13 is left out, since 14 < 14 is
        // false, so no cancel is looked for once the last group has been saved.
        if (position % 2 == 1 && position + 1 < TopLevelGroupCount)
            progress.Report(L"Saving options to metadata repository");
    }
}

std::shared_ptr<OptionsXmlDocument> ToolsOptionsModelImpl::BuildXmlDocument() const
{
    const std::shared_ptr<OptionsXmlDocument> document = CreateXmlDocument();
    const XmlElement root = document->CreateRoot("KelOptions");
    // xmlNewNs returns null on failure; on success the root element owns the declaration, so there
    // is nothing to free here.
    if (xmlNewNs(root, reinterpret_cast<const xmlChar*>(XmlSchemaInstanceNamespaceUri),
                 reinterpret_cast<const xmlChar*>("xsi")) == nullptr)
        throw XmlDomError(XmlErrorFailed);
    // This is also the highest version ParseOptionsXml accepts, so a document written here passes
    // that check.
    document->AppendTextElement(root, "KelOptionsVersion", OptionsFileVersion().ToString());
    const XmlElement tools = document->AppendElement(root, "Tools");

    ProgressSteps progress(*m_context);
    for (std::size_t position = 0; position < TopLevelGroupCount; ++position) {
        const auto& group = m_groups[position];
        // A forbidden group adds nothing under Tools, so a later load of this document hands its
        // fromXml a null element.
        if (group && group->GetForbiddenBy() == ForbiddenBy::Nothing)
            group->BuildXml(*document, tools);
        if (position == 1 || position == 3 || position == 6 || position == 8 || position == 10 || position == 12)
            progress.Report(L"Building XML DOM document");
    }
    return document;
}

std::vector<std::vector<const IOption*>> ToolsOptionsModelImpl::SharedSettings() const
{
    std::vector<std::vector<const IOption*>> settings;
    for (const auto& group : m_groups) {
        if (group)
            group->AddSharedSettings(settings);
    }
    return settings;
}

void ToolsOptionsModelImpl::BuildIterateAndSearchContainer()
{
    // Groups append, so without the clear a refill would list options twice. If a report throws
    // during a refill, the container keeps the entries added up to then.
    m_container.clear();
    ProgressSteps progress(*m_context);
    for (std::size_t position = 0; position < TopLevelGroupCount; ++position) {
        if (m_groups[position])
            m_groups[position]->AddIterateAndSearchEntries(m_container);
        if (position % 3 == 2 && position + 2 < TopLevelGroupCount)
            progress.Report(L"Building iterate and search container");
    }
}

DefaultTargetTypes ToolsOptionsModelImpl::GetDefaultObjectTypes(
    const InternalOptionsContext& context, IDataAccessLayer& dataAccess,
    const std::vector<KelObjectType::ObjectTypeConfig>& configs)
{
    context.ReportProgress(L"Retrieving default object types");
    const std::vector<KelObjectType::ObjectTypeConfig> read =
        configs.empty() ? KelObjectType::LoadObjectTypeConfigs(dataAccess.GetObjTypeTable()) : configs;
    const std::shared_ptr<Dao::IGetConnectionDbTypeFromTargetKeyJoin> join =
        dataAccess.GetGetConnectionDbTypeFromTargetKeyJoin();
    DefaultTargetTypes types(DefaultTargetTypeCount, -1);
    for (const KelObjectType::ObjectTypeConfig& config : read) {
        context.ReportProgress(L"Retrieving default object types");
        // The repository holds keys 1 to 33; a configuration of another key
        // has no entry to set.
        if (!config.ObjTgtKey || config.TypeKey < 0 || config.TypeKey >= static_cast<std::int32_t>(types.size()))
            continue;
        if (const auto row = Dao::ZeroOrOneRow(join->GetByTargetKey(*config.ObjTgtKey))) {
            const std::int32_t type = row->dc_db_type_ind.ToOptional().value_or(-1);
            // Types from -1 to 13 are kept and others become -1: 5 stays 5, 14 gives -1, and so
            // does a null column. A target key without a row leaves the entry as it was, and for a
            // type key that occurs twice the later row wins.
            types[static_cast<std::size_t>(config.TypeKey)] = type >= -1 && type <= 13 ? type : -1;
        }
    }
    return types;
}

}  // namespace Orvalin::KelOptions
