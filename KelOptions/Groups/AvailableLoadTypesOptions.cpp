/*
 * Builds a three-level tree of on/off switches, target type to connection type to load type, and
 * converts it to and from disabled-mapping rows and XML. Both sources walk the same fillers, so
 * the same combinations appear whichever one is read; only the current values differ. Rows are
 * matched by number, while XML elements are found by the display names of the sections and
 * options. Saving flattens the tree into rows for the switches that are off and replaces the
 * stored set with them.
 */
#include "KelOptions/Groups/AvailableLoadTypesOptions.h"

#include <utility>

#include "CommonLib/LoadTypeMappings.h"
#include "DaoLib/Load/DisabledLoadTypeMappingsTable.h"

namespace Orvalin::KelOptions {
namespace {

// Names both the group and the single section inside it, so it occurs twice in succession in
// option paths and is looked up again below the group's own element.
constexpr const wchar_t* LoadTypesGroupName = L"Available Load Types";

// Tabular targets take no load tables; 13 (the custom type) is the last.
constexpr int FirstTargetType = 1;
constexpr int LastTargetType = 13;
// Narrower than the 0 to 8 that IsDisabled accepts for a stored connection key: a row holding 0 or
// 8 passes the range check but equals no connection offered here.
constexpr int FirstConnectionType = 1;
constexpr int LastConnectionType = 7;
// 13 has no name and is never offered.
constexpr int LoadTypeOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};

std::wstring TargetName(RdbmsType target)
{
    return TargetTypeToString(target).value_or(L"");
}

// The fillers skip connection and load types without a name, so the empty fallback here and in
// LoadTypeName is not reached while the tree is built.
std::wstring ConnectionName(ConnectionType connection)
{
    return ConnectionTypeToString(connection).value_or(L"");
}

std::wstring LoadTypeName(LoadType load)
{
    return LoadTypeToString(load).value_or(L"");
}

// The result is more than a title: the XML constructors find the section's element by it and
// search paths contain it, so a changed wording no longer matches files written with the old one.
std::wstring TargetSectionName(RdbmsType target)
{
    return TargetName(target) + L" Target";
}

std::wstring ConnectionSectionName(ConnectionType connection)
{
    return ConnectionName(connection) + L" Connection";
}

// The repository's types 0, 2, 3, 4 and 5 list every target type but
// Tabular; another repository type lists none.
bool ListsTargetType(const InternalOptionsContext& context, int target)
{
    return RepositoryTypeFromInt(context.Settings().rdbmsType).has_value() &&
           static_cast<RdbmsType>(target) != RdbmsType::Tabular;
}

// A stored value outside the range its key can take never matches.
std::optional<std::int32_t> InRange(const Dao::IntegerColumn& column, std::int32_t low, std::int32_t high)
{
    const std::optional<std::int32_t> value = column.ToOptional();
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

// True when one row matches all three keys. A row with 3, 2 and 5 in the compared columns turns
// off load type 5 for connection type 2 of target type 3. If its connection were 9, InRange would
// give nothing, which equals no number, and the row would be passed over. ta_val_3 takes no part
// in the match.
bool IsDisabled(const std::vector<Dao::DisabledLoadTypeMappingsTableRow>& disabled, RdbmsType target,
                ConnectionType connection, LoadType load)
{
    for (const auto& row : disabled) {
        if (InRange(row.ta_val_1, -1, 13) == static_cast<std::int32_t>(target) &&
            InRange(row.ta_val_2, 0, 8) == static_cast<std::int32_t>(connection) &&
            InRange(row.ta_val_4, 0, 15) == static_cast<std::int32_t>(load))
            return true;
    }
    return false;
}

// Each level offers its keys in a fixed order, each passed to `make`.
template <typename Make>
void FillConnections(RdbmsType target, Make make)
{
    for (int k = FirstConnectionType; k <= LastConnectionType; ++k) {
        const auto connection = static_cast<ConnectionType>(k);
        // Both tests are needed: the mapping table must know the pair, and the type must have a
        // name, because the section's title and element name are made from it.
        if (HasConnectionType(target, connection) && ConnectionTypeToString(connection))
            make(connection);
    }
}

template <typename Make>
void FillLoadTypes(RdbmsType target, ConnectionType connection, Make make)
{
    for (const int l : LoadTypeOrder) {
        const auto load = static_cast<LoadType>(l);
        if (HasLoadType(target, connection, load) && LoadTypeToString(load))
            make(load);
    }
}

template <typename Make>
void FillTargets(const InternalOptionsContext& context, Make make)
{
    for (int t = FirstTargetType; t <= LastTargetType; ++t)
        if (ListsTargetType(context, t))
            make(static_cast<RdbmsType>(t));
}

// Copies the rows into a vector, because the set can only be stepped through while every
// combination has to search the whole list. Without a set the list is empty, which leaves each
// switch on.
std::vector<Dao::DisabledLoadTypeMappingsTableRow> ReadDisabled(IDataAccessLayer& dataAccess)
{
    std::vector<Dao::DisabledLoadTypeMappingsTableRow> rows;
    // The set comes positioned on its first row.
    if (const auto set = dataAccess.GetDisabledLoadTypeMappingsTable()->List())
        for (; !set->AtEnd(); set->MoveNext())
            rows.push_back(std::as_const(*set).Current());
    return rows;
}

}  // namespace

// For values from the repository. An always-available combination is forced to true before the
// base sees it, so a stray stored row neither switches it off nor makes construction fail.
LoadTypeOption::LoadTypeOption(LoadType loadType, bool alwaysAvailable, std::optional<bool> currentValue,
                               std::wstring whereAvailable)
    : BooleanOption(LoadTypeName(loadType),
                    L"If enabled, the load type of " + LoadTypeName(loadType) + L" will be available", true,
                    // Available whatever a row says of it.
                    alwaysAvailable ? std::optional<bool>(true) : currentValue),
      m_alwaysAvailable(alwaysAvailable),
      m_whereAvailable(std::move(whereAvailable))
{}

LoadTypeOption::LoadTypeOption(LoadType loadType, bool alwaysAvailable, FromElement element,
                               std::wstring whereAvailable)
    : BooleanOption(LoadTypeName(loadType),
                    L"If enabled, the load type of " + LoadTypeName(loadType) + L" will be available", true, element),
      m_alwaysAvailable(alwaysAvailable),
      m_whereAvailable(std::move(whereAvailable))
{
    // The base constructor cannot reach this class's override, since the derived part does not
    // exist yet while it runs. The check is therefore made here, once m_alwaysAvailable and
    // m_whereAvailable are set, and an element that turns off an always-available load type
    // throws.
    Validate(*CurrentValueUnchecked());
}

// Adds one rule to the base check: false is refused when the combination is always available. The
// exception text joins the load type's name, the connection and target it applies to, and the
// refusal.
void LoadTypeOption::Validate(const bool& value) const
{
    BooleanOption::Validate(value);
    if (m_alwaysAvailable && !value)
        throw OptionException(
            GetType(), GetName(),
            GetName() + L" is always available " + m_whereAvailable + L", and is not made unavailable");
}

namespace {

std::wstring WhereAvailable(RdbmsType targetType, ConnectionType connectionType)
{
    return L"to " + ConnectionName(connectionType) + L" connections of " + TargetName(targetType) + L" targets";
}

}  // namespace

// m_alwaysAvailable has to stay declared before m_option: members are initialised in declaration
// order, and the option's constructor is given the flag. A combination for which the lookup has no
// answer counts as one that can be switched off.
LoadTypeState::LoadTypeState(RdbmsType targetType, ConnectionType connectionType, LoadType loadType,
                             std::optional<bool> currentValue)
    : m_alwaysAvailable(IsLoadTypeAlwaysAvailable(targetType, connectionType, loadType).value_or(false)),
      m_option(loadType, m_alwaysAvailable, currentValue, WhereAvailable(targetType, connectionType)),
      m_targetType(targetType),
      m_connectionType(connectionType),
      m_loadType(loadType)
{}

LoadTypeState::LoadTypeState(RdbmsType targetType, ConnectionType connectionType, LoadType loadType,
                             FromElement element)
    : m_alwaysAvailable(IsLoadTypeAlwaysAvailable(targetType, connectionType, loadType).value_or(false)),
      m_option(loadType, m_alwaysAvailable, element, WhereAvailable(targetType, connectionType)),
      m_targetType(targetType),
      m_connectionType(connectionType),
      m_loadType(loadType)
{}

ConnectionLoadTypesSection::ConnectionLoadTypesSection(
    RdbmsType targetType, ConnectionType connectionType,
    const std::vector<Dao::DisabledLoadTypeMappingsTableRow>& disabled)
    : OptionSectionMap(ConnectionSectionName(connectionType),
                       L"Lists the available Load types for a Connection of type " + ConnectionName(connectionType))
{
    FillLoadTypes(targetType, connectionType, [&](LoadType load) {
        // The first argument is the map key and the rest construct the state in place. The value
        // is inverted, as a stored row means off: a match gives false, no match gives true.
        try_emplace(load, targetType, connectionType, load,
                    std::optional<bool>(!IsDisabled(disabled, targetType, connectionType, load)));
    });
}

// Finds its own element by section name below the target's element, then one child per load type
// by the load type's name. The tree's shape comes from the fillers, not from the file, so an
// element for a combination that is not offered is never looked at.
ConnectionLoadTypesSection::ConnectionLoadTypesSection(RdbmsType targetType, ConnectionType connectionType,
                                                       XmlElement parentElement)
    : OptionSectionMap(ConnectionSectionName(connectionType),
                       L"Lists the available Load types for a Connection of type " + ConnectionName(connectionType))
{
    const XmlElement element = SelectChildElement(parentElement, GetName());
    FillLoadTypes(targetType, connectionType, [&](LoadType load) {
        try_emplace(load, targetType, connectionType, load,
                    FromElement{SelectChildElement(element, LoadTypeName(load))});
    });
}

TargetLoadTypesSection::TargetLoadTypesSection(RdbmsType targetType,
                                               const std::vector<Dao::DisabledLoadTypeMappingsTableRow>& disabled)
    : OptionSectionMap(TargetSectionName(targetType),
                       L"Lists the available Connection types for a Target of type " + TargetName(targetType))
{
    FillConnections(targetType,
                    [&](ConnectionType connection) { try_emplace(connection, targetType, connection, disabled); });
}

TargetLoadTypesSection::TargetLoadTypesSection(RdbmsType targetType, XmlElement parentElement)
    : OptionSectionMap(TargetSectionName(targetType),
                       L"Lists the available Connection types for a Target of type " + TargetName(targetType))
{
    const XmlElement element = SelectChildElement(parentElement, GetName());
    FillConnections(targetType,
                    [&](ConnectionType connection) { try_emplace(connection, targetType, connection, element); });
}

AvailableLoadTypesOptionsSection::AvailableLoadTypesOptionsSection(const InternalOptionsContext& context,
                                                                   IDataAccessLayer& dataAccess)
    : OptionSectionMap(LoadTypesGroupName, L"")
{
    // Read once and handed down by reference through all levels. The sections use the list only
    // while they are constructed, so it may end with this constructor.
    const std::vector<Dao::DisabledLoadTypeMappingsTableRow> disabled = ReadDisabled(dataAccess);
    FillTargets(context, [&](RdbmsType target) { try_emplace(target, target, disabled); });
}

AvailableLoadTypesOptionsSection::AvailableLoadTypesOptionsSection(const InternalOptionsContext& context,
                                                                   XmlElement element)
    : OptionSectionMap(LoadTypesGroupName, L"")
{
    FillTargets(context, [&](RdbmsType target) { try_emplace(target, target, element); });
}

std::vector<Dao::DisabledLoadTypeMappingsTableRow> AvailableLoadTypesOptionsSection::DisabledRows() const
{
    std::vector<Dao::DisabledLoadTypeMappingsTableRow> rows;
    for (const auto& [target, targetSection] : *this) {
        for (const auto& [connection, connectionSection] : targetSection) {
            for (const auto& [load, state] : connectionSection) {
                // Skipped before the value is read. These combinations leave no row, so they come
                // back as on when the repository is next loaded.
                if (state.IsAlwaysAvailable() || state.GetForbiddenBy() != ForbiddenBy::Nothing)
                    continue;
                const std::optional<bool>& value = state.Option().GetCurrentValue();
                // Only an explicit false is stored; an absent value counts as on.
                if (!value || *value)
                    continue;
                // The mapping code falls back to -1 when the combination has none. Reading back
                // matches on target, connection and load type alone, so the code does not decide
                // which switch is off.
                rows.push_back(Dao::MakeDisabledLoadTypeMappingsTableRow(
                    static_cast<std::int32_t>(target), static_cast<std::int32_t>(connection),
                    GetLoadTypeMappingCode(target, connection, load).value_or(-1), static_cast<std::int32_t>(load)));
            }
        }
    }
    return rows;
}

void AvailableLoadTypesOptionsSection::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const std::shared_ptr<Dao::IDisabledLoadTypeMappingsTable> table = dataAccess.GetDisabledLoadTypeMappingsTable();
    // Deleting comes first so that combinations switched on again lose their old rows and those
    // still off are not added twice. The new rows come from the tree in memory, so the deletion
    // does not affect them.
    table->DeleteAll();
    table->AddAll(DisabledRows());
}

AvailableLoadTypesOptions::AvailableLoadTypesOptions(const InternalOptionsContext& context,
                                                     IDataAccessLayer& dataAccess)
    : TopLevelGroup(LoadTypesGroupName), m_section(context, dataAccess)
{}

AvailableLoadTypesOptions::AvailableLoadTypesOptions(const InternalOptionsContext& context, XmlElement groupElement)
    : TopLevelGroup(LoadTypesGroupName), m_section(context, SelectChildElement(groupElement, LoadTypesGroupName))
{}

void AvailableLoadTypesOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    SaveMembers(dataAccess, m_section);
}

// Nests the section's element inside the group's, the same two levels that the XML constructor
// descends when reading.
void AvailableLoadTypesOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_section);
}

// Lists every switch, always-available ones included, under a five-part path from group to load
// type. The entries point into m_section, so they must not outlive this group.
void AvailableLoadTypesOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    for (auto& [target, targetSection] : m_section)
        for (auto& [connection, connectionSection] : targetSection)
            for (auto& [load, state] : connectionSection)
                entries.push_back({JoinOptionPath({GetName(), m_section.GetName(), targetSection.GetName(),
                                                   connectionSection.GetName(), state.Option().GetName()}),
                                   &state.Option()});
}

std::unique_ptr<TopLevelGroup> AvailableLoadTypesOptions::FromRepository(const InternalOptionsContext& context,
                                                                         const RepositoryOptionsData&,
                                                                         IDataAccessLayer& dataAccess)
{
    return std::make_unique<AvailableLoadTypesOptions>(context, dataAccess);
}

// Takes all values from the file and leaves the data access untouched; the repository changes only
// when SaveToRepository is called.
std::unique_ptr<TopLevelGroup> AvailableLoadTypesOptions::FromXml(const InternalOptionsContext& context,
                                                                  XmlElement groupElement, const FileOptionsData&,
                                                                  IDataAccessLayer&)
{
    return std::make_unique<AvailableLoadTypesOptions>(context, groupElement);
}

}  // namespace Orvalin::KelOptions
