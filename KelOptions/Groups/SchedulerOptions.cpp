/*
 * Builds the single-option scheduler group either from a repository metadata row or from an
 * options file element, and writes it back to either place. Both constructors fill one general
 * section and then ask the same helper whether the repository type forbids the group, so the
 * origin of the data makes no difference to that decision. The two static factories at the end
 * pick the constructor that fits their input. Saving sends the flag to the metadata table, while
 * the XML path nests the option inside the section's element and that inside the group's.
 */
#include "KelOptions/Groups/SchedulerOptions.h"

namespace Orvalin::KelOptions {
namespace {

constexpr const wchar_t* SchedulerGroupName = L"Scheduler";
constexpr const wchar_t* SchedulerSectionName = L"General";
constexpr const wchar_t* SchedulerSectionDescription = L"Scheduler options";
constexpr const wchar_t* AuthenticatedUserName = L"Scheduler Logon Uses Authenticated User";
constexpr const wchar_t* AuthenticatedUserDescription =
    L"Scheduler is running under an operating system authenticated user.";
constexpr std::int32_t OracleRepository = 5;

// Exactly one upper-case "A"; "a", "Y" and NULL are not.
bool IsAuthenticatedUser(const Dao::MetaTableRow& row)
{
    return Rdbms::ToWString(row.meta_satellite_ind) == L"A";
}

// Tests the repository's own type, taken from the context settings. With rdbmsType 5 the result is
// Nothing; with 4 or 6 it is MetadataRepositoryType.
ForbiddenBy SchedulerReason(const InternalOptionsContext& context)
{
    return context.Settings().rdbmsType == OracleRepository ? ForbiddenBy::Nothing
                                                            : ForbiddenBy::MetadataRepositoryType;
}

}  // namespace

SchedulerGeneralSection::SchedulerGeneralSection(const Dao::MetaTableRow& row)
    : OptionSection(SchedulerSectionName, SchedulerSectionDescription),
      m_authenticatedUser(AuthenticatedUserName, AuthenticatedUserDescription, false, IsAuthenticatedUser(row))
{}

// The element is the section's, not the group's. The option is looked up by AuthenticatedUserName,
// so changing that title also changes which element of an options file is read.
SchedulerGeneralSection::SchedulerGeneralSection(XmlElement element)
    : OptionSection(SchedulerSectionName, SchedulerSectionDescription),
      m_authenticatedUser(AuthenticatedUserName, AuthenticatedUserDescription, false,
                          FromElement{SelectChildElement(element, AuthenticatedUserName)})
{}

void SchedulerGeneralSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_authenticatedUser);
}

SchedulerOptions::SchedulerOptions(const InternalOptionsContext& context, const Dao::MetaTableRow& row)
    : TopLevelGroup(SchedulerGroupName), m_general(row)
{
    SetForbiddenBy(SchedulerReason(context));
}

SchedulerOptions::SchedulerOptions(const InternalOptionsContext& context, XmlElement groupElement)
    : TopLevelGroup(SchedulerGroupName), m_general(SelectChildElement(groupElement, SchedulerSectionName))
{
    SetForbiddenBy(SchedulerReason(context));
}

void SchedulerOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const BooleanOption& option = m_general.AuthenticatedUser();
    // Must stay ahead of the save, because the current value is dereferenced there without a
    // further test.
    if (!option.IsAccessible())
        return;
    dataAccess.GetMetaTable()->SetSchedulerAuthenticatedUser(*option.GetCurrentValue());
}

void SchedulerOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_general);
}

void SchedulerOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    // Hands over the address of the member itself, so the group has to outlive the entries that
    // refer to it.
    AddSectionEntries(entries, GetName(), m_general, {&m_general.AuthenticatedUser()});
}

std::unique_ptr<TopLevelGroup> SchedulerOptions::FromRepository(const InternalOptionsContext& context,
                                                                const RepositoryOptionsData& data, IDataAccessLayer&)
{
    return std::make_unique<SchedulerOptions>(context, data.identification);
}

std::unique_ptr<TopLevelGroup> SchedulerOptions::FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                         const FileOptionsData&, IDataAccessLayer&)
{
    return std::make_unique<SchedulerOptions>(context, groupElement);
}

}  // namespace Orvalin::KelOptions
