/*
 * Models the storage settings of a repository: target usage, default targets, storage areas,
 * optional CREATE clauses, index types and statistics commands. Repository data and options files
 * take different public constructors but meet in one private constructor, which fills a map of
 * options per object type. Saving follows two routes: per-type settings are merged into freshly
 * loaded object type configs and the differences saved, while flags, clauses and statistics go to
 * table attribute rows of types M, O and S. Clauses and foreign key index types also remember
 * whether a value was given, so that a default that is merely displayed is not stored.
 */
#include "KelOptions/Groups/StorageOptions.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <utility>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "KelOptions/CatalogueTexts.h"
#include "KelOptions/Groups/ObjectTypeEntries.h"
#include "KelOptions/OptionGroupHelpers.h"

namespace Orvalin::KelOptions {
namespace {
// Named apart from the other groups' helpers: the groups share batch builds.
namespace StorageParts {

using KelObjectType::ObjectTypeConfig;
using KelObjectType::TargetAction;
using namespace ObjectTypeEntries;

constexpr std::int32_t Teradata = 4;
constexpr std::int32_t Oracle = 5;
constexpr std::int32_t Netezza = 6;
// These three are passed as upper limits together with a lower limit of 0: 64 for the storage area
// texts, 256 for a CREATE clause and 4000 for a statistics command.
constexpr std::uint32_t StorageTextMaximum = 64;
constexpr std::uint32_t ClauseMaximum = 256;
constexpr std::uint32_t CommandMaximum = 4000;

constexpr const wchar_t* ForceTargetUsageTitle = L"Force Target Usage";
constexpr const wchar_t* TargetUsageTitle = L"Target Usage";
constexpr const wchar_t* StatisticsTitle = L"Statistics";
constexpr const wchar_t* ForceTargetUsageDescription =
    L"Setting this flag removes the local target from being available in the storage target setting for any new DW "
    L"table objects and from the target defaults. It also disables the option to define default databases in "
    L"parallel with default targets (recommended).";

// One row of the table below. A row's position matters as much as its content, because it selects
// the attribute column that holds the command.
struct StatisticsCommand {
    // Serves as the option's title and as the name of the element read from an options file, so a
    // renamed command is no longer found in files written under the old name.
    const wchar_t* name;
    const wchar_t* description;
};

// In the order of the columns ta_text_5 to ta_text_12.
constexpr std::array<StatisticsCommand, 8> StatisticsCommands{{
    {L"Statistics Command for Table Analyze Full",
     L"Analyze command entered here will be executed when using the scheduler with Analyze Action to gather "
     L"statistics. Parameter $TABLE$ will be automatically replaced by the table name."},
    {L"Statistics Command for Table Analyze Quick",
     L"Analyze command entered here will be executed when using the scheduler with Quick Analyze Action to gather "
     L"statistics. Parameter $TABLE$ will be automatically replaced by the table name."},
    {L"Statistics Command for Table Statistics Full",
     L"Statistics command entered here will be executed when using the scheduler with Stats Action to gather "
     L"statistics. Parameter $TABLE$ will be automatically replaced by the table name and parameter $SCHEMA$ will be "
     L"replaced by the owner name."},
    {L"Statistics Command for Table Statistics Quick",
     L"Statistics command entered here will be executed when using the scheduler with Quick Stats Action to gather "
     L"statistics. Parameter $TABLE$ will be automatically replaced by the table name and parameter $SCHEMA$ will be "
     L"replaced by the owner name."},
    {L"Statistics Command for Index Analyze Full",
     L"Analyze command entered here will be executed when using the scheduler with Analyze Action to gather "
     L"statistics. Parameter $INDEX$ will be automatically replaced by the index name."},
    {L"Statistics Command for Index Analyze Quick",
     L"Analyze command entered here will be executed when using the scheduler with Quick Analyze Action to gather "
     L"statistics. Parameter $INDEX$ will be automatically replaced by the index name."},
    {L"Statistics Command for Index Statistics Full",
     L"Statistics command entered here will be executed when using the scheduler with Stats Action to gather "
     L"statistics. Parameter $INDEX$ will be automatically replaced by the index name and parameter $SCHEMA$ will be "
     L"replaced by the owner name."},
    {L"Statistics Command for Index Statistics Quick",
     L"Statistics command entered here will be executed when using the scheduler with Quick Stats Action to gather "
     L"statistics. Parameter $INDEX$ will be automatically replaced by the index name and parameter $SCHEMA$ will be "
     L"replaced by the owner name."},
}};

// The statistics row's columns of the eight commands.
std::array<std::optional<std::wstring>*, 8> CommandColumns(Dao::TableAttributesOptionalColumnValues& values)
{
    // Position i belongs to StatisticsCommands[i] and to column ta_text_(5 + i), so index 0 is
    // ta_text_5 and index 7 is ta_text_12. The pointers lead into the caller's values, which must
    // stay alive and in place while they are used.
    return {&values.ta_text_5, &values.ta_text_6,  &values.ta_text_7,  &values.ta_text_8,
            &values.ta_text_9, &values.ta_text_10, &values.ta_text_11, &values.ta_text_12};
}

// Reading counterpart of the overload above. Both must list the columns in the same order, or a
// command would be loaded from one column and saved to another. The pointers are valid for as long
// as the row is.
std::array<const Dao::TextColumn*, 8> CommandColumns(const Dao::TableAttributesTableRow& row)
{
    return {&row.ta_text_5, &row.ta_text_6,  &row.ta_text_7,  &row.ta_text_8,
            &row.ta_text_9, &row.ta_text_10, &row.ta_text_11, &row.ta_text_12};
}

// Calls make once per table entry and keeps the table's order in the result.
// StorageStatisticsGroup::SaveToRepository relies on that order when it pairs commands with
// columns by index.
std::vector<WideStringOption> MakeCommands(const std::function<WideStringOption(const StatisticsCommand&)>& make)
{
    std::vector<WideStringOption> commands;
    // The loop has to bind by reference: the repository constructor works out the column from the
    // address of the entry it receives, and a copy would not lie inside the array.
    for (const StatisticsCommand& command : StatisticsCommands)
        commands.push_back(make(command));
    return commands;
}

std::wstring CommandDescription(const StatisticsCommand& command)
{
    return command.description + std::wstring(StorageStatisticsExample);
}

// The four converters from here on come in pairs, one for each direction. An enumeration option
// receives both halves of its pair, so a new enumerator needs handling in both underlying
// functions.
EnumToText<TargetAction> ActionToText()
{
    return [](TargetAction value) { return KelObjectType::TargetActionToText(value); };
}

EnumFromText<TargetAction> ActionFromText()
{
    return [](const std::wstring& text) { return KelObjectType::TargetActionFromText(text); };
}

EnumToText<TeradataPiType> PiTypeToText()
{
    return [](TeradataPiType value) { return TeradataPiTypeToText(value); };
}

EnumFromText<TeradataPiType> PiTypeFromText()
{
    return [](const std::wstring& text) { return TeradataPiTypeFromText(text); };
}

// Object types stored in a target: the view types, and the table types but
// the two retro types.
bool PassesTargetLocationFilter(std::int32_t key)
{
    // The lookup runs before any test of the key, so callers must pass a key that has type
    // information. The target location filter therefore rules out 0 before it calls this.
    const ObjectTypeInfo& info = GetObjectTypeInfo(static_cast<ObjectType>(key));
    // The exclusion of 21 and 22 is tied to the table flag alone. Either key still passes if its
    // type has HasTargetView, but HasTargetTable by itself is not enough for them.
    return info.HasTargetView || (info.HasTargetTable && key != 21 && key != 22);
}

// The range test comes first so that the type lookup is reached just for 1 to 32 without 14. Keys
// 0, 14 and 33 all give false without a lookup.
bool PassesOptionalCreateClauseFilter(std::int32_t key)
{
    return key >= 1 && key <= 32 && key != 14 &&
           GetObjectTypeInfo(static_cast<ObjectType>(key)).HasOptionalCreateClause;
}

// Turns a yes or no into the reason an option carries. An option that does not suit its object
// type is thus still created, with ObjectType as its reason, and keeps its place in the section.
ForbiddenBy AccessibleWhen(bool accessible)
{
    return accessible ? ForbiddenBy::Nothing : ForbiddenBy::ObjectType;
}

}  // namespace StorageParts
}  // namespace

// Takes the flag from the attributes row even when the group is being built from a file. The row,
// not the file's Force Target Usage element, therefore decides whether the table storage map is
// forbidden on Teradata.
bool ReadForceTargetUsage(const Dao::TableAttributesTableRow& generalAttributes)
{
    return IsYesFlag(generalAttributes.ta_ind_7, true);
}

// ---- Target Usage

TargetUsageSection::TargetUsageSection(BooleanOption forceTargetUsage)
    : OptionSection(StorageParts::TargetUsageTitle, StorageParts::TargetUsageTitle),
      m_forceTargetUsage(std::move(forceTargetUsage))
{}

void TargetUsageSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildOptionsXml(document, CreateXmlElement(document, parent), m_forceTargetUsage);
}

TargetUsageGroup::TargetUsageGroup(const Dao::TableAttributesTableRow& generalAttributes)
    : OptionGroup(StorageParts::TargetUsageTitle),
      m_section(BooleanOption(StorageParts::ForceTargetUsageTitle, StorageParts::ForceTargetUsageDescription, true,
                              ReadForceTargetUsage(generalAttributes)))
{}

// Expects the group's own element. The section inside it bears the same title as the group, which
// is why Target Usage is selected once more here after the caller has already selected it once.
TargetUsageGroup::TargetUsageGroup(XmlElement groupElement)
    : OptionGroup(StorageParts::TargetUsageTitle),
      m_section(
          BooleanOption(StorageParts::ForceTargetUsageTitle, StorageParts::ForceTargetUsageDescription, true,
                        FromElement{SelectChildElement(SelectChildElement(groupElement, StorageParts::TargetUsageTitle),
                                                       StorageParts::ForceTargetUsageTitle)}))
{}

void TargetUsageGroup::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const BooleanOption& option = m_section.ForceTargetUsage();
    // The value is dereferenced below, so an inaccessible option has to leave before that point.
    if (!option.IsAccessible())
        return;
    // ta_ind_7 is the one column given a value here, and it is the column ReadForceTargetUsage
    // reads. The row addressed has object key 0 and type M.
    Dao::TableAttributesOptionalColumnValues values;
    values.ta_ind_7 = *option.GetCurrentValue() ? L"Y" : L"N";
    dataAccess.GetTableAttributesTable()->UpdateByObjKeyAndType(0, L"M", values);
}

void TargetUsageGroup::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_section);
}

// ---- Target Location

ObjectTypeDefaultTargetSection::ObjectTypeDefaultTargetSection(const std::wstring& displayName,
                                                               EnumerationOption<KelObjectType::TargetAction> action,
                                                               SignedInt32Option target)
    : OptionSection(displayName + L" Default Target", displayName + L" Default Target options."),
      targetAction(std::move(action)),
      defaultTarget(std::move(target))
{}

void ObjectTypeDefaultTargetSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildOptionsXml(document, CreateXmlElement(document, parent), targetAction, defaultTarget);
}

// ---- Table Storage

ObjectTypeStorageSection::ObjectTypeStorageSection(const std::wstring& name, WideStringOption tableOption,
                                                   WideStringOption indexOption, WideStringOption temporaryOption)
    : OptionSection(name, name),
      table(std::move(tableOption)),
      index(std::move(indexOption)),
      temporary(std::move(temporaryOption))
{}

// The three options are handed over together, including those that do not apply to the object
// type. Their own forbidden reasons travel with them.
void ObjectTypeStorageSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildOptionsXml(document, CreateXmlElement(document, parent), table, index, temporary);
}

// ---- Default Optional CREATE Clause

DefaultOptionalCreateClauseGroup::DefaultOptionalCreateClauseGroup()
    : OptionGroup(L"Default Optional CREATE Clause"),
      m_clauses(L"Optional CREATE Clause",
                L"Default Database-specific-and-compliant DDL to append to the generated CREATE TABLE statements")
{}

// Sorts each accessible clause into one of three outcomes: leave the repository alone, empty a
// stored clause, or store the current text. The choice rests on whether the clause was given,
// whether it equals its default, and whether the group already knows what is stored.
void DefaultOptionalCreateClauseGroup::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const auto table = dataAccess.GetTableAttributesTable();
    for (const auto& [key, clause] : m_clauses) {
        if (!clause.IsAccessible())
            continue;
        // A type's clause is kept under its negated key, so type 8 has object key -8. This keeps
        // these rows apart from the rows with key 0 that hold the general flag and the statistics.
        const std::int32_t objKey = -static_cast<std::int32_t>(key);
        Dao::TableAttributesOptionalColumnValues values;
        // Both halves are needed. A clause that was given is stored even if it equals the default,
        // and one that was not given but has since been changed differs from the default and is
        // stored too.
        if (!m_given.contains(key) && *clause.GetCurrentValue() == clause.GetDefaultValue()) {
            // After a load from the repository, a clause that was not given had no stored text, so
            // there is nothing to empty and the row need not be read.
            if (m_storedKnown)
                continue;
            // Shown as its default: a file writes no empty clause, so one
            // the row holds is emptied, which reads as the default again.
            const auto row = Dao::ZeroOrOneRow(table->GetByObjKeyAndType(objKey, L"O"));
            // A missing row or an empty text already reads as the default. Leaving here avoids a
            // write that would change nothing.
            if (!row || Rdbms::ToOptionalWString(row->ta_text_1).value_or(L"").empty())
                continue;
            values.ta_text_1 = std::wstring();
            // The final false says that no row has to be created for an empty clause.
            SaveAttributesRow(*table, objKey, L"O", values, false);
            continue;
        }
        // A missing row reads as the default, so the default needs none.
        values.ta_text_1 = *clause.GetCurrentValue();
        // An existing row receives the text in either case; the last argument asks for a new row
        // just when the text differs from the default. For type 8 on Oracle, a given NOLOGGING
        // needs no new row, whereas PARALLEL does.
        SaveAttributesRow(*table, objKey, L"O", values, *clause.GetCurrentValue() != clause.GetDefaultValue());
    }
}

void DefaultOptionalCreateClauseGroup::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_clauses);
}

// ---- Index Type

IndexTypeGroup::IndexTypeGroup()
    : OptionGroup(L"Index Type"),
      m_foreignKeys(L"Foreign Key Index Type", L"Foreign Key Index Type"),
      m_primaryIndexes(L"Primary Index Type", L"Default Primary Index Type")
{}

// Keeps a default that is merely shown from being stored as if it had been chosen. The key must be
// present in the foreign key map, as it is when the caller iterates over that same map.
bool IndexTypeGroup::ForeignKeyToSave(ObjectType key) const
{
    const ForeignKeyIndexTypeOption& option = m_foreignKeys.at(key);
    // Accessibility is tested first because the comparison dereferences the current value. A type
    // marked as given passes even when its value equals the default.
    return option.IsAccessible() &&
           (m_givenForeignKeys.contains(key) || *option.GetCurrentValue() != option.GetDefaultValue());
}

void IndexTypeGroup::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_foreignKeys, m_primaryIndexes);
}

// ---- Statistics

StorageStatisticsSection::StorageStatisticsSection(std::vector<WideStringOption> commands)
    : OptionSection(StorageParts::StatisticsTitle,
                    L"Statistics statements to be called in the scheduler and the context menu."),
      m_commands(std::move(commands))
{}

// The commands share one section element and are told apart by their option names, which is how
// the file constructor finds them again.
void StorageStatisticsSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    for (const WideStringOption& command : m_commands)
        BuildOptionsXml(document, element, command);
}

StorageStatisticsGroup::StorageStatisticsGroup(std::int32_t rdbmsType, StorageStatisticsSection section)
    : OptionGroup(StorageParts::StatisticsTitle), m_section(std::move(section))
{
    // The other two constructors delegate to this one, so the Oracle condition applies whether the
    // commands come from a row or from a file.
    SetForbiddenBy(rdbmsType == StorageParts::Oracle ? ForbiddenBy::Nothing : ForbiddenBy::MetadataRepositoryType);
}

StorageStatisticsGroup::StorageStatisticsGroup(std::int32_t rdbmsType,
                                               const std::optional<Dao::TableAttributesTableRow>& statistics)
    : StorageStatisticsGroup(
          rdbmsType, StorageStatisticsSection(StorageParts::MakeCommands([&](const StorageParts::StatisticsCommand& c) {
              // Starts as an empty text rather than as no value, so a repository without a
              // statistics row yields eight options whose stored command is empty.
              std::optional<std::wstring> stored = std::wstring();
              if (statistics) {
                  // The distance of c from the start of the array is its index, which is valid
                  // because MakeCommands passes the array's own elements. For Statistics Command
                  // for Index Analyze Full this is 4, which selects ta_text_9.
                  const std::size_t column = static_cast<std::size_t>(&c - StorageParts::StatisticsCommands.data());
                  stored = Rdbms::ToOptionalWString(*StorageParts::CommandColumns(*statistics)[column]);
              }
              return WideStringOption(c.name, StorageParts::CommandDescription(c), L"", stored,
                                      std::optional<std::uint32_t>(0u),
                                      std::optional<std::uint32_t>(StorageParts::CommandMaximum));
          })))
{}

StorageStatisticsGroup::StorageStatisticsGroup(std::int32_t rdbmsType, XmlElement groupElement)
    : StorageStatisticsGroup(
          rdbmsType, StorageStatisticsSection(StorageParts::MakeCommands([&](const StorageParts::StatisticsCommand& c) {
              // groupElement is the element of the statistics group, and the section below it has
              // the same title. The commands are children of that inner element.
              const XmlElement section = SelectChildElement(groupElement, StorageParts::StatisticsTitle);
              return WideStringOption(
                  c.name, StorageParts::CommandDescription(c), L"", FromElement{SelectChildElement(section, c.name)},
                  std::optional<std::uint32_t>(0u), std::optional<std::uint32_t>(StorageParts::CommandMaximum));
          })))
{}

// Writes all eight commands as one row with key 0 and type S. Commands that were cleared are
// written as empty texts, so an existing row loses its old text instead of keeping it.
void StorageStatisticsGroup::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    Dao::TableAttributesOptionalColumnValues values;
    // These pointers lead into values, so the assignments in the loop fill the very object that is
    // saved afterwards.
    const auto columns = StorageParts::CommandColumns(values);
    bool rowNeeded = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The index picks both the command and its column, so m_section must hold at least eight
        // commands in table order. A command without a current value is stored as its default,
        // which is empty.
        const WideStringOption& command = m_section.Commands().at(i);
        *columns[i] = command.GetCurrentValue().value_or(command.GetDefaultValue());
        // One command with text is enough to ask for a new row. The column has just been assigned,
        // so value() always finds one here.
        rowNeeded = rowNeeded || !columns[i]->value().empty();
    }
    // A missing row reads as no command at all.
    SaveAttributesRow(*dataAccess.GetTableAttributesTable(), 0, L"S", values, rowNeeded);
}

void StorageStatisticsGroup::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_section);
}

// ---- The group

StorageOptions::StorageOptions(const InternalOptionsContext& context,
                               const std::vector<KelObjectType::ObjectTypeConfig>& configs,
                               const Dao::TableAttributesTableRow& generalAttributes,
                               const StorageAttributes& attributes, const DefaultTargetTypes& defaultTargetTypes)
    : StorageOptions(context, &configs, nullptr, generalAttributes, &attributes, defaultTargetTypes)
{}

// Passing null for both configs and attributes is what marks a file as the origin; the private
// constructor tests for exactly that.
StorageOptions::StorageOptions(const InternalOptionsContext& context, XmlElement groupElement,
                               const Dao::TableAttributesTableRow& generalAttributes,
                               const DefaultTargetTypes& defaultTargetTypes)
    : StorageOptions(context, nullptr, groupElement, generalAttributes, nullptr, defaultTargetTypes)
{}

// Shared by both origins. From the repository, configs and attributes are set and groupElement is
// null; from a file it is the other way round. The element lookups run in both cases, so
// SelectChildElement has to accept a null parent.
StorageOptions::StorageOptions(const InternalOptionsContext& context,
                               const std::vector<KelObjectType::ObjectTypeConfig>* configs, XmlElement groupElement,
                               const Dao::TableAttributesTableRow& generalAttributes,
                               const StorageAttributes* attributes, const DefaultTargetTypes& defaultTargetTypes)
    : TopLevelGroup(L"Storage"),
      m_targetUsage(attributes != nullptr
                        ? TargetUsageGroup(generalAttributes)
                        : TargetUsageGroup(SelectChildElement(groupElement, StorageParts::TargetUsageTitle))),
      m_targetLocation(L"Target Location", L""),
      m_tableStorage(L"Table Storage", L"",
                     context.IsTeradata() && ReadForceTargetUsage(generalAttributes) ? ForbiddenBy::AnotherOption
                                                                                     : ForbiddenBy::Nothing),
      m_statistics(attributes != nullptr
                       ? StorageStatisticsGroup(context.Settings().rdbmsType, attributes->statistics)
                       : StorageStatisticsGroup(context.Settings().rdbmsType,
                                                SelectChildElement(groupElement, StorageParts::StatisticsTitle))),
      m_rdbmsType(context.Settings().rdbmsType)
{
    using namespace StorageParts;

    // A file without the storage areas (one exported while Force Target
    // Usage kept them out) leaves the stored areas as they are, as a file
    // that holds them while they are forbidden does.
    m_keepTableStorage = configs == nullptr && (m_tableStorage.GetForbiddenBy() != ForbiddenBy::Nothing ||
                                                SelectChildElement(groupElement, m_tableStorage.GetName()) == nullptr);
    const std::int32_t rdbmsType = m_rdbmsType;
    // Refers to the repository itself. The type of an object type's default target can differ from
    // it and comes from effectiveType below, so the two are not interchangeable in the conditions
    // that follow.
    const bool teradata = rdbmsType == Teradata;
    const bool forceTargetUsage = ReadForceTargetUsage(generalAttributes);
    // With configs there are entries for the object types loaded from the repository. With null,
    // as for a file, the keys are those used for the clauses further down, 1 to 32.
    const std::vector<EntrySource> sources = EntrySources(configs);
    // The RDBMS type of the type's default target, or the repository's.
    const auto effectiveType = [&](std::int32_t key) {
        // The cast makes the key an index, so a negative key must not reach this point. A type
        // without a default target type of its own falls back to the repository's.
        return GetTypeOrRepositoryDefault(static_cast<std::size_t>(key), rdbmsType, defaultTargetTypes);
    };
    // Used for the table storage map, whose filter needs no more than this. The other filters
    // exclude 14 in their own conditions or through the type flags.
    const auto notGroup = [](std::int32_t key) { return key != 14; };

    // The filter's test for 0 has to come first, since PassesTargetLocationFilter looks up type
    // information straight away. The second callable then builds one section per accepted key,
    // from the config or from the file element.
    FillMap(
        m_targetLocation, SelectChildElement(groupElement, m_targetLocation.GetName()), sources,
        [](std::int32_t key) { return key != 0 && PassesTargetLocationFilter(key); },
        [&](const EntrySource& source, std::uint32_t) {
            const std::wstring name = DisplayNameOf(source.key);
            // The name must match the one the ObjectTypeDefaultTargetSection constructor composes,
            // because that is the name under which the section appears in a file.
            const XmlElement section = SelectChildElement(source.map, name + L" Default Target");
            const bool setTarget = source.key == 8 || source.key == 21 || source.key == 22;
            const std::wstring actionDescription =
                source.key == 8
                    ? std::wstring(L"Available Target Action is \"Set Target\" (set the default target).")
                    : L"Available Target Actions are \"Set Target\" (set the default target) and \"Same as Source\" "
                      L"(the target storage for " +
                          name + L" will default to same as that of the source object).";
            std::wstring targetDescription = L"The default target for new objects.";
            // This is the same pair of conditions that forbids the table storage map. The
            // description therefore points to Table Storage just when that map is open for use.
            if (teradata && forceTargetUsage)
                targetDescription += L"\nTarget of \"(local)\" disabled with Force Target Usage set.";
            else
                targetDescription +=
                    L"\nWhen \"(local)\" is selected, default location comes from \"Table Storage\" "
                    L"setting.";
            std::optional<TargetAction> storedAction;
            std::optional<std::int32_t> storedTarget;
            if (source.FromRepository()) {
                if (source.config->ObjTgtSet)
                    storedAction = static_cast<TargetAction>(*source.config->ObjTgtSet);
                // A missing target key counts as 0, the option's default. A missing action is
                // treated differently: it stays without a stored value, so the default action
                // chosen below applies.
                storedTarget = source.config->ObjTgtKey.value_or(0);
            }
            // Keys 8, 21 and 22 start from SetTarget and the rest from SameAsSource. The
            // description is narrower, as it names SetTarget as the sole choice for key 8 alone.
            const TargetAction defaultAction = setTarget ? TargetAction::SetTarget : TargetAction::SameAsSource;
            return ObjectTypeDefaultTargetSection(
                name,
                source.FromRepository()
                    ? EnumerationOption<TargetAction>(L"Target Action", actionDescription, defaultAction, storedAction,
                                                      ActionToText(), ActionFromText())
                    : EnumerationOption<TargetAction>(L"Target Action", actionDescription, defaultAction,
                                                      FromElement{SelectChildElement(section, L"Target Action")},
                                                      ActionToText(), ActionFromText()),
                MakeOption<SignedInt32Option>(source, section, L"Default Target", targetDescription, 0, storedTarget,
                                              std::optional<std::int32_t>(), std::optional<std::int32_t>()));
        });

    // Sections are built even while the map as a whole is forbidden on Teradata. SaveToRepository
    // depends on this, since it goes by the accessibility of each option.
    FillMap(
        m_tableStorage, SelectChildElement(groupElement, m_tableStorage.GetName()), sources, notGroup,
        [&](const EntrySource& source, std::uint32_t) {
            const std::int32_t key = source.key;
            const std::wstring name = DisplayNameOf(key);
            // The label depends on the type of the default target and becomes part of the section
            // and option names. A file's storage texts are thus found when the file used the same
            // label for that object type.
            const std::wstring label = StorageAreaLabel(effectiveType(key));
            const ObjectTypeInfo& info = GetObjectTypeInfo(static_cast<ObjectType>(key));
            const XmlElement section = SelectChildElement(source.map, name + L" " + label);
            std::optional<std::wstring> table, index, temporary;
            // For a file the three texts stay unset, and MakeOption works from the section element
            // instead.
            if (source.FromRepository()) {
                table = source.config->Tablespace;
                index = source.config->IndexTablespace;
                // The temporary storage text shares a column with another text: Tablespace for key
                // 13 on Teradata, IndexTablespace otherwise. SaveToRepository makes the matching
                // choice with ObjectType::Export, and the two have to agree.
                temporary = teradata && key == 13 ? source.config->Tablespace : source.config->IndexTablespace;
            }
            // Builds one of the three texts with the same limits and an empty default, so they
            // differ in name, stored value and accessibility. The option name doubles as its
            // description.
            const auto make = [&](const std::wstring& optionName, std::optional<std::wstring> stored, bool accessible) {
                return MakeOption<WideStringOption>(source, section, optionName, optionName, std::wstring(),
                                                    std::move(stored), std::optional<std::uint32_t>(0u),
                                                    std::optional<std::uint32_t>(StorageTextMaximum),
                                                    AccessibleWhen(accessible));
            };
            // Index storage needs a repository that is not Teradata and temporary storage needs
            // one that is, so the two are never both accessible. Key 18 gets table storage on
            // Teradata whatever its type flag says.
            return ObjectTypeStorageSection(
                name + L" " + label, make(name + L" " + label, table, (teradata && key == 18) || info.HasTableStorage),
                make(name + L" Index " + label, index, !teradata && info.HasIndexStorage),
                make(name + L" Temporary " + label, temporary, teradata && info.HasTemporaryStorage));
        });

    // With the attributes at hand, a clause that is not found is known not to be stored. A save
    // can then skip an untouched default without reading its row.
    if (attributes != nullptr)
        m_optionalCreateClauses.MarkStoredKnown();
    // Always the keys 1 to 32, from the repository as from a file.
    FillMap(
        m_optionalCreateClauses.Clauses(),
        SelectChildElement(SelectChildElement(groupElement, m_optionalCreateClauses.GetName()),
                           m_optionalCreateClauses.Clauses().GetName()),
        EntrySources(nullptr), PassesOptionalCreateClauseFilter, [&](const EntrySource& source, std::uint32_t) {
            const std::wstring name = DisplayNameOf(source.key);
            const std::wstring optionName = L"Default 'Optional CREATE Clause' for " + name;
            std::optional<std::wstring> stored;
            // The origin is judged by attributes rather than by source.FromRepository(), because
            // the sources for this map are made without configs in both cases.
            if (attributes != nullptr) {
                if (const auto clause = attributes->optionalCreateClauses.find(source.key);
                    clause != attributes->optionalCreateClauses.end())
                    stored = clause->second;
            } else {
                // Reads the text directly instead of leaving it to the option, so that an absent
                // element can be told apart from one that repeats the default.
                stored = Detail::SelectCurrentValueText(SelectChildElement(source.map, optionName));
            }
            // This mark outlives the constructor. If a file gives NOLOGGING for key 8 on Oracle,
            // the value equals the default, yet the save still writes it over whatever the row
            // holds.
            if (stored)
                m_optionalCreateClauses.MarkGiven(static_cast<ObjectType>(source.key));
            // Goes by the repository's type, not by that of the default target. The save compares
            // against this text, so changing a default also changes which untouched clauses count
            // as default.
            const std::wstring defaultClause =
                rdbmsType != Oracle ? L"" : (source.key == 8 ? L"NOLOGGING" : L"PARALLEL NOLOGGING");
            const std::wstring description =
                L"Default Database-specific-and-compliant DDL to append to the generated CREATE TABLE statement for " +
                name;
            return ObjectTypeOptionalCreateClauseOption(optionName, description, defaultClause, stored,
                                                        std::optional<std::uint32_t>(0u),
                                                        std::optional<std::uint32_t>(ClauseMaximum));
        });

    const XmlElement indexTypes = SelectChildElement(groupElement, m_indexTypes.GetName());
    // The second argument is 2 for repository types 3 and 5 and 1 for the rest; type 6, for
    // example, gives 1. The resulting display name is the default for all object types in the
    // foreign key map.
    const std::wstring foreignKeyDefault =
        IndexTypeDisplayName(rdbmsType, rdbmsType == 3 || rdbmsType == Oracle ? 2 : 1);
    FillMap(
        m_indexTypes.ForeignKeys(), SelectChildElement(indexTypes, m_indexTypes.ForeignKeys().GetName()), sources,
        [&](std::int32_t key) {
            // Both the target's type and the repository's type count. On an Oracle repository, an
            // object type whose default target has type 6 gets no entry, and on a Teradata
            // repository the map stays empty whatever the targets are.
            const std::int32_t type = effectiveType(key);
            return type != Teradata && type != Netezza && !teradata && key != 14 &&
                   GetObjectTypeInfo(static_cast<ObjectType>(key)).HasForeignKeyIndexType;
        },
        [&](const EntrySource& source, std::uint32_t) {
            const std::wstring name = DisplayNameOf(source.key);
            const std::wstring optionName = L"Foreign Key Index Type for " + name;
            const std::optional<std::wstring> stored =
                source.FromRepository() ? source.config->ForeignKeyIndexType
                                        : Detail::SelectCurrentValueText(SelectChildElement(source.map, optionName));
            // ForeignKeyToSave reads this mark later. Without it, a stored or imported type equal
            // to the default would look the same as one that was never set.
            if (stored)
                m_indexTypes.MarkGiven(static_cast<ObjectType>(source.key));
            return MakeOption<ForeignKeyIndexTypeOption>(
                source, source.map, optionName, L"Type of index built for foreign key columns of " + name,
                foreignKeyDefault, stored, std::optional<std::uint32_t>(), std::optional<std::uint32_t>());
        });
    FillMap(
        m_indexTypes.PrimaryIndexes(), SelectChildElement(indexTypes, m_indexTypes.PrimaryIndexes().GetName()), sources,
        [&](std::int32_t key) {
            // Here the effective type alone decides, so an Oracle repository has a primary index
            // option for an object type whose default target has type 4. The foreign key filter
            // rejects that type, so no object type appears in both maps.
            return effectiveType(key) == Teradata && key != 14 &&
                   GetObjectTypeInfo(static_cast<ObjectType>(key)).HasPrimaryIndexType;
        },
        [&](const EntrySource& source, std::uint32_t) {
            const std::wstring name = DisplayNameOf(source.key);
            const std::wstring optionName = L"Default Primary Index Type for " + name;
            const std::wstring description = L"Default type of primary index for adding a new " + name;
            if (source.FromRepository()) {
                // A missing value becomes 0, and whatever is not 1 or 2 falls back to
                // NonUniquePrimaryIndex. A stored 2 is cast as it is, while 0 or 7 gives the
                // fallback.
                const std::int32_t stored = source.config->TeradataPiType.value_or(0);
                return PrimaryIndexTypeOption(optionName, description, TeradataPiType::NonUniquePrimaryIndex,
                                              stored == 1 || stored == 2 ? static_cast<TeradataPiType>(stored)
                                                                         : TeradataPiType::NonUniquePrimaryIndex,
                                              PiTypeToText(), PiTypeFromText());
            }
            return PrimaryIndexTypeOption(optionName, description, TeradataPiType::NonUniquePrimaryIndex,
                                          FromElement{SelectChildElement(source.map, optionName)}, PiTypeToText(),
                                          PiTypeFromText());
        });
}

// Collects the per-type changes in a copy of the configs, saves the differences, and then lets the
// member groups write their own rows.
void StorageOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    using namespace StorageParts;
    using ObjectTypeEntries::OwnConfigOf;
    using ObjectTypeEntries::SetWhenChanged;

    const std::shared_ptr<Dao::IObjTypeTable> table = dataAccess.GetObjTypeTable();
    // Loaded again at this point rather than kept from construction, so settings that this group
    // does not touch are taken as they stand now. The list stays unmodified and serves as the
    // baseline for the comparison in SaveChangedConfigs.
    const std::vector<ObjectTypeConfig> read = KelObjectType::LoadObjectTypeConfigs(table);
    std::vector<ObjectTypeConfig> configs = read;
    // Converts the enumeration values of target actions and primary index types to the integers
    // that the config fields hold.
    const auto asInteger = [](auto value) { return static_cast<std::int32_t>(value); };

    // Each option's own accessibility decides, not the map's: the storage
    // texts are saved on Teradata with Force Target Usage too.
    for (const auto& [key, section] : m_targetLocation) {
        // A type without a config of its own yields null and is skipped. This can concern entries
        // made from a file, whose keys do not come from the repository's configs.
        if (ObjectTypeConfig* config = OwnConfigOf(configs, key)) {
            SetWhenChanged(config->ObjTgtSet, section.targetAction, asInteger);
            SetWhenChanged(config->ObjTgtKey, section.defaultTarget);
        }
    }
    // Set just for options from a file. It prevents the empty texts of absent storage sections
    // from replacing the stored areas.
    if (!m_keepTableStorage) {
        for (const auto& [key, section] : m_tableStorage) {
            ObjectTypeConfig* config = OwnConfigOf(configs, key);
            if (config == nullptr)
                continue;
            SetWhenChanged(config->Tablespace, section.table);
            SetWhenChanged(config->IndexTablespace, section.index);
            // Index and temporary storage can both aim at IndexTablespace. They do not compete for
            // it, because the constructor makes at most one of them accessible.
            SetWhenChanged(
                m_rdbmsType == Teradata && key == ObjectType::Export ? config->Tablespace : config->IndexTablespace,
                section.temporary);
        }
    }
    for (const auto& [key, option] : m_indexTypes.ForeignKeys()) {
        ObjectTypeConfig* config = OwnConfigOf(configs, key);
        // The extra test is there because a shown default would otherwise differ from an unset
        // config field and be stored in it.
        if (config != nullptr && m_indexTypes.ForeignKeyToSave(key))
            SetWhenChanged(config->ForeignKeyIndexType, option);
    }
    for (const auto& [key, option] : m_indexTypes.PrimaryIndexes()) {
        if (ObjectTypeConfig* config = OwnConfigOf(configs, key))
            SetWhenChanged(config->TeradataPiType, option, asInteger);
    }
    // Receives both lists, the untouched one and the edited one. All edits to configs must come
    // before this call.
    ObjectTypeEntries::SaveChangedConfigs(dataAccess, m_rdbmsType, read, configs);

    // The target location and table storage maps are absent here because their values have already
    // gone out with the configs.
    SaveMembers(dataAccess, m_targetUsage, m_optionalCreateClauses, m_indexTypes, m_statistics);
}

void StorageOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_targetUsage, m_targetLocation, m_tableStorage,
                    m_optionalCreateClauses, m_indexTypes, m_statistics);
}

// Lists options whether or not they are accessible. The entries point at the options inside this
// object, so they must not be used after it is gone or after its maps lose those elements.
void StorageOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    // Puts the group's name and each level before the option's name, joined by slashes. The first
    // entry becomes Storage/Target Usage/Target Usage/Force Target Usage, with the middle name
    // repeated because group and section share it.
    const auto add = [&](std::initializer_list<std::wstring_view> levels, IOption& option) {
        std::vector<std::wstring_view> names{GetName()};
        names.insert(names.end(), levels.begin(), levels.end());
        std::wstring path;
        for (const std::wstring_view name : names)
            path += std::wstring(name) + L"/";
        entries.push_back({path + option.GetName(), &option});
    };
    TargetUsageSection& usage = m_targetUsage.Section();
    add({m_targetUsage.GetName(), usage.GetName()}, usage.ForceTargetUsage());
    // A section map's per-type sections are not part of the path.
    for (auto& [key, section] : m_targetLocation) {
        // The option title is the same for all object types, so the path is Storage/Target
        // Location/Target Action each time. The path alone does not tell which type an entry
        // belongs to; the option pointer does.
        add({m_targetLocation.GetName()}, section.targetAction);
        add({m_targetLocation.GetName()}, section.defaultTarget);
    }
    for (auto& [key, section] : m_tableStorage) {
        // Unlike the target options, these carry the object type's display name in their own
        // titles, so the type can be read from the path.
        for (WideStringOption* option : {&section.table, &section.index, &section.temporary})
            add({m_tableStorage.GetName()}, *option);
    }
    for (auto& [key, option] : m_optionalCreateClauses.Clauses())
        add({m_optionalCreateClauses.GetName(), m_optionalCreateClauses.Clauses().GetName()}, option);
    for (auto& [key, option] : m_indexTypes.ForeignKeys())
        add({m_indexTypes.GetName(), m_indexTypes.ForeignKeys().GetName()}, option);
    for (auto& [key, option] : m_indexTypes.PrimaryIndexes())
        add({m_indexTypes.GetName(), m_indexTypes.PrimaryIndexes().GetName()}, option);
    // Follows the order of the command table, since the section keeps the commands as MakeCommands
    // produced them.
    for (WideStringOption& command : m_statistics.Section().Commands())
        add({m_statistics.GetName(), m_statistics.Section().GetName()}, command);
}

std::unique_ptr<TopLevelGroup> StorageOptions::FromRepository(const InternalOptionsContext& context,
                                                              const RepositoryOptionsData& data, IDataAccessLayer&)
{
    return std::make_unique<StorageOptions>(context, data.objectTypeConfigs, data.generalAttributes,
                                            data.storageAttributes, data.defaultTargetTypes);
}

std::unique_ptr<TopLevelGroup> StorageOptions::FromXml(const InternalOptionsContext& context, XmlElement groupElement,
                                                       const FileOptionsData& data, IDataAccessLayer&)
{
    // Configs and storage attributes have no part in this route. The general attributes are still
    // needed for the Force Target Usage test, and the default target types for the labels and
    // index type filters.
    return std::make_unique<StorageOptions>(context, groupElement, data.generalAttributes, data.defaultTargetTypes);
}

}  // namespace Orvalin::KelOptions
