/*
 * Models the names of DSS tables and columns, and the data types and date defaults of custom
 * database targets, as text options that are read from and written to the repository or XML.
 * Builder functions return DssNameText descriptions, and MakeDssOption turns them into options
 * with a current value from stored data or an element. Sections keep the order of the
 * descriptions, and saving matches options to keys, columns or values by position, so that order
 * must not drift. Names are saved through a DssColumns record, custom target values through the
 * database type attributes table.
 */
#include "KelOptions/Groups/DssTablesAndColumnsOptions.h"

#include <map>
#include <optional>
#include <string>

#include "DaoLib/Admin/MetaNamesTable.h"
#include "KelOptions/CatalogueTexts.h"
#include "KelOptions/Groups/CustomDatabaseTargets.h"

namespace Orvalin::KelOptions {
namespace {

using DssField = std::optional<std::wstring> KelObjectType::DssColumns::*;

constexpr const wchar_t* DssGroupName = L"DSS Tables and Columns";
constexpr const wchar_t* DssTablesGroupName = L"DSS Tables to Include and Naming";
constexpr const wchar_t* DssColumnsGroupName = L"DSS Columns to Include and Naming";
constexpr std::uint32_t DssNameMaximum = 256;
// Custom target defaults hold date functions rather than names, so they get a larger maximum than
// the 256 used for names and data types.
constexpr std::uint32_t CustomDefaultValueMaximum = 1024;

// The sub-group's constructors and the lookup of its XML element both take the name from here,
// which keeps the two in step.
std::wstring DssCustomTargetsGroupName()
{
    return L"DSS Columns for " + std::wstring(CustomTargetTypeName) + L" Targets";
}

// The record's entry stored under each naming row key.
const std::map<std::wstring, DssField>& DssFields()
{
    using C = KelObjectType::DssColumns;
    // Maps a key to a pointer to member, so that code can loop over the record's entries or reach
    // one by its key. The fourteen keys are the four of DssTableTexts and the ten of
    // DssColumnTexts; a new text needs an entry here too.
    static const std::map<std::wstring, DssField> fields{
        {L"dss_batch_table", &C::BatchTable},
        {L"dss_source_system", &C::SourceSystemTable},
        {L"dss_fact_table", &C::FactTable},
        {L"dss_file_name", &C::FileNameTable},
        {L"dss_create_time", &C::CreateTime},
        {L"dss_update_time", &C::UpdateTime},
        {L"dss_start_date", &C::StartDate},
        {L"dss_end_date", &C::EndDate},
        {L"dss_version", &C::Version},
        {L"dss_current_flag", &C::CurrentFlag},
        {L"dss_count", &C::Count},
        {L"dss_change_hash", &C::ChangeHash},
        {L"dss_load_date", &C::LoadDate},
        {L"dss_record_source", &C::RecordSource},
    };
    return fields;
}

DssField DssFieldOf(const std::wstring& key)
{
    // A key that is not in the map throws std::out_of_range instead of quietly dropping a name.
    return DssFields().at(key);
}

// One text option of a DSS name section.
struct DssNameText {
    std::wstring name;
    // The key selects the record entry and may differ from the option's name: the option dss_batch
    // has the key dss_batch_table. XML elements are looked up by name, not by key.
    std::wstring key;
    std::wstring defaultValue;
    std::wstring description;
    std::uint32_t minimum;
    std::uint32_t maximum;
    // Anything other than Nothing also keeps the text's default out of DefaultDssNames.
    ForbiddenBy forbiddenBy;
};

// The repository type changes a description and whether dss_file_name is forbidden, but not the
// names, the keys or their order. DssTablesSection::Keys depends on this, since it builds its list
// once for both types.
std::vector<DssNameText> DssTableTexts(bool teradata)
{
    return {
        {L"dss_batch", L"dss_batch_table", L"dss_batch_table",
         L"Table used to record batch numbers for data loaded into the data warehouse. Blank to disable.", 0,
         DssNameMaximum, ForbiddenBy::Nothing},
        {L"dss_source_system", L"dss_source_system", L"dss_source_system",
         teradata ? L"Table used to manage multiple source systems and non conformed model tables. Added by default "
                    L"to model table business keys. Blank to disable."
                  : L"Table used to manage multiple source systems and non conformed dimensions. Added by default to "
                    L"dimension business keys. Blank to disable.",
         0, DssNameMaximum, ForbiddenBy::Nothing},
        {L"dss_fact_table", L"dss_fact_table", L"dss_fact_table",
         L"Table used in the handling of rollup fact tables. Contains a record per fact table. Required if rollup "
         L"fact tables are to use generated code.",
         0, DssNameMaximum, ForbiddenBy::Nothing},
        {L"dss_file_name", L"dss_file_name", L"dss_file_name",
         L"Identifies a table holding names of files loaded into the system. Teradata only.", 0, DssNameMaximum,
         teradata ? ForbiddenBy::Nothing : ForbiddenBy::MetadataRepositoryType},
    };
}

// As with the tables, only descriptions and the forbidden state depend on the repository type. The
// ten keys and their order stay the same, which DssColumnsSection::Keys needs.
std::vector<DssNameText> DssColumnTexts(bool teradata)
{
    // One name serves as option name, key and default value, so dss_version is by default called
    // dss_version. These options have a minimum of 1; dss_count is written out in full because it
    // has a different default, a minimum of 0 and a forbidden state on Teradata.
    const auto column = [&](const wchar_t* name, const wchar_t* onTeradata, const wchar_t* otherwise) {
        return DssNameText{
            name, name, name, teradata ? onTeradata : otherwise, 1, DssNameMaximum, ForbiddenBy::Nothing};
    };
    // Start and end date share their descriptions: index 0 is the Teradata text, index 1 the text
    // for other repositories.
    const wchar_t* startEnd[] = {
        L"Column used for model history tables. Used to identify when a model table row was replaced. Required.",
        L"Column used for slowly changing dimensions. Used to identify when a dimension row was replaced. Required."};
    std::vector<DssNameText> texts{
        column(L"dss_create_time",
               L"Column added to all stage, ODS, normalized, model, fact and aggregate tables for information only. "
               L"Blank to disable.",
               L"Column added to all stage, ODS, normalized, dimension, fact and aggregate tables for information "
               L"only. Blank to disable."),
        column(L"dss_update_time",
               L"Column added to all model and stage tables. Required if generated code for aggregate tables is to "
               L"be used.",
               L"Column added to all dim, stage and fact tables. Required if generated code for fact and aggregate "
               L"tables is to be used."),
        column(L"dss_start_date", startEnd[0], startEnd[1]),
        column(L"dss_end_date", startEnd[0], startEnd[1]),
        column(L"dss_version",
               L"Column used for model history tables. Used to store the version of a model table row. Required "
               L"for unique constraints.",
               L"Column used for slowly changing dimensions. Used to store the version of a dimension row. Required "
               L"for unique constraints."),
        column(L"dss_current_flag",
               L"Column used for model history tables. Used to identify the current model table row. Required.",
               L"Column used for slowly changing dimensions. Used to identify the current dimension row. Required."),
        DssNameText{L"dss_count", L"dss_count", L"",
                    L"Column added to fact tables to provide a simple row counter.Required, but can be deleted after "
                    L"generation. Blank to disable.",
                    0, DssNameMaximum, teradata ? ForbiddenBy::MetadataRepositoryType : ForbiddenBy::Nothing},
    };
    // Appends to texts, so the calls have to follow the list above. These three columns are
    // described alike on both repository types.
    const auto same = [&](const wchar_t* name, const wchar_t* description) {
        texts.push_back(column(name, description, description));
    };
    same(L"dss_change_hash", L"Column used to identify differences in the descriptive columns of a satellite table.");
    same(L"dss_load_date", L"Column used to store when the value in this row was loaded into the metadata repository.");
    same(L"dss_record_source", L"Column used to store a descriptive term to identify the source of this record.");
    return texts;
}

// Keeps the order of the texts, so that key i belongs to option i of a section built from the same
// texts.
std::vector<std::wstring> KeysOfTexts(const std::vector<DssNameText>& texts)
{
    std::vector<std::wstring> keys;
    for (const DssNameText& text : texts)
        keys.push_back(text.key);
    return keys;
}

// The current value comes from stored data here and may be absent; the overload below takes it
// from the section's child element named after the option.
WideStringOption MakeDssOption(const DssNameText& text, std::optional<std::wstring> current)
{
    return WideStringOption(text.name, text.description, text.defaultValue, std::move(current), text.minimum,
                            text.maximum, text.forbiddenBy);
}

WideStringOption MakeDssOption(const DssNameText& text, XmlElement sectionElement)
{
    return WideStringOption(text.name, text.description, text.defaultValue,
                            FromElement{SelectChildElement(sectionElement, text.name)}, text.minimum, text.maximum,
                            text.forbiddenBy);
}

// The custom target data type options: the data type columns without the
// two of the Data Vault group.
struct CustomTypeText {
    const wchar_t* column;
    // Completes the description after "for": with "load tables" it reads "Datatype to apply to the
    // dss_load_date column for load tables in a ...".
    const wchar_t* subject;
};
// The order of this array is the order of the options in the data types section. StoredCustomTypes
// returns its values in the same order, and the save finds an option's column through the same
// index, so entries can be moved here without touching those places.
constexpr CustomTypeText CustomTypeTexts[] = {
    {L"dss_create_time", L"tables"},
    {L"dss_update_time", L"tables"},
    {L"dss_start_date", L"slowly changing dimensions"},
    {L"dss_end_date", L"slowly changing dimensions"},
    {L"dss_version", L"tables"},
    {L"dss_current_flag", L"rows in a slowly changing dimension"},
    {L"dss_count", L"tables"},
    {L"dss_load_date", L"load tables"},
    {L"dss_record_source", L"tables"},
};

// A column that is not listed gives an empty text rather than an error.
std::wstring DefaultCustomTypeOf(std::wstring_view column)
{
    for (const auto& entry : CustomDatabaseTargets::DataTypeColumns)
        if (entry.column == column)
            return std::wstring(entry.defaultType);
    return L"";
}

std::vector<DssNameText> CustomTypeOptionTexts(const InternalOptionsContext& context)
{
    std::vector<DssNameText> texts;
    for (const CustomTypeText& entry : CustomTypeTexts) {
        const std::wstring column = entry.column;
        // Row counting is forbidden on a Teradata repository here as well, in line with the
        // dss_count column name in DssColumnTexts.
        const bool forbidden = column == L"dss_count" && context.IsTeradata();
        texts.push_back({column, column, DefaultCustomTypeOf(column),
                         L"Datatype to apply to the " + column + L" column for " + entry.subject + L" in a " +
                             std::wstring(CustomTargetTypeName) + L" database target.",
                         0, DssNameMaximum, forbidden ? ForbiddenBy::MetadataRepositoryType : ForbiddenBy::Nothing});
    }
    return texts;
}

std::vector<DssNameText> CustomDefaultOptionTexts()
{
    // Names, descriptions and CustomTargetDateDefaults are parallel arrays: index i must mean the
    // same default in all three. The loop runs to DefaultValueCount, so that count must not exceed
    // the five entries written here. A new default needs a name and a description at its index.
    const wchar_t* names[] = {L"Start Date for Initial Member", L"End Date for Current Member",
                              L"Start Date for New Member Entry", L"End Date for Expiring Member Entry",
                              L"Load Date Transformation"};
    const wchar_t* descriptions[] = {
        L"Default date function to use for start date of rows added to a slowly changing dimension",
        L"Default date function to use for end date of current rows in a slowly changing dimension",
        L"Default date function to use for start date of current rows in a slowly changing dimension",
        L"Default date function to use for the end date for expiring rows in a slowly changing dimension",
        L"Default date function to use to populate new records inserted in load tables"};
    std::vector<DssNameText> texts;
    for (std::size_t i = 0; i < CustomDatabaseTargets::DefaultValueCount; ++i)
        texts.push_back({names[i], std::wstring(CustomTargetDateDefaults[i].key),
                         std::wstring(CustomTargetDateDefaults[i].defaultValue), descriptions[i], 0,
                         CustomDefaultValueMaximum, ForbiddenBy::Nothing});
    return texts;
}

// An empty text is no current value.
std::optional<std::wstring> NonEmptyDssText(const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

// The accessible options' values into a record with no other entry, then
// into their naming rows.
void SaveDssNames(IDataAccessLayer& dataAccess, const std::vector<WideStringOption>& options,
                  const std::vector<std::wstring>& keys)
{
    // The entries are cleared first, whatever a newly made record holds, so that only this
    // section's values are in it. Tables and columns are saved by separate calls, and neither
    // call's record carries entries of the other.
    KelObjectType::DssColumns record;
    for (const auto& [key, field] : DssFields())
        record.*field = std::nullopt;
    for (std::size_t i = 0; i < options.size(); ++i) {
        // An option that is not accessible leaves its entry without a value. Reading the value
        // without a check relies on an accessible option having a current value. Keys and options
        // are matched by index, so both must come from the same list of texts.
        if (options[i].IsAccessible())
            record.*DssFieldOf(keys[i]) = *options[i].GetCurrentValue();
    }
    record.ForEachColumn(*dataAccess.GetMetaNamesTable());
}

// Custom target values are saved as whole arrays with no way to leave a slot out, so an
// inaccessible option becomes an empty text here. SaveDssNames differs: it leaves the entry
// without a value.
std::wstring AccessibleDssText(const WideStringOption& option)
{
    return option.IsAccessible() ? *option.GetCurrentValue() : std::wstring();
}

}  // namespace

// Gives the names that apply when nothing else is known for the repository type. Forbidden texts
// leave their entry without a value: FileNameTable has none unless the repository is Teradata, and
// Count has none on Teradata.
KelObjectType::DssColumns DefaultDssNames(bool teradata)
{
    KelObjectType::DssColumns names;
    for (const auto& [key, field] : DssFields())
        names.*field = std::nullopt;
    for (const std::vector<DssNameText>& texts : {DssTableTexts(teradata), DssColumnTexts(teradata)})
        for (const DssNameText& text : texts)
            if (text.forbiddenBy == ForbiddenBy::Nothing)
                names.*DssFieldOf(text.key) = text.defaultValue;
    return names;
}

// Writes the options in section order, below one element for the section. No accessibility check
// is made here.
void DssNameSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    for (const WideStringOption& option : m_options)
        BuildOptionsXml(document, element, option);
}

DssTablesSection::DssTablesSection(const InternalOptionsContext& context, const KelObjectType::DssColumns& names)
    : DssNameSection(L"Tables", L"DSS Ancillary Table Naming")
{
    // The names record is indexed by key, so an entry without a value creates an option without a
    // current value.
    for (const DssNameText& text : DssTableTexts(context.IsTeradata()))
        m_options.push_back(MakeDssOption(text, names.*DssFieldOf(text.key)));
}

DssTablesSection::DssTablesSection(const InternalOptionsContext& context, XmlElement element)
    : DssNameSection(L"Tables", L"DSS Ancillary Table Naming")
{
    for (const DssNameText& text : DssTableTexts(context.IsTeradata()))
        m_options.push_back(MakeDssOption(text, element));
}

const std::vector<std::wstring>& DssTablesSection::Keys()
{
    // The false argument is arbitrary, because the keys do not depend on the repository type. The
    // list is made once and has the same order as the section's options, which SaveDssNames needs.
    static const std::vector<std::wstring> keys = KeysOfTexts(DssTableTexts(false));
    return keys;
}

DssColumnsSection::DssColumnsSection(const InternalOptionsContext& context, const KelObjectType::DssColumns& names)
    : DssNameSection(L"Columns", L"DSS Ancillary Column Naming")
{
    // Options that are forbidden on this repository type are created as well, so positions match
    // Keys() on both types.
    for (const DssNameText& text : DssColumnTexts(context.IsTeradata()))
        m_options.push_back(MakeDssOption(text, names.*DssFieldOf(text.key)));
}

DssColumnsSection::DssColumnsSection(const InternalOptionsContext& context, XmlElement element)
    : DssNameSection(L"Columns", L"DSS Ancillary Column Naming")
{
    for (const DssNameText& text : DssColumnTexts(context.IsTeradata()))
        m_options.push_back(MakeDssOption(text, element));
}

const std::vector<std::wstring>& DssColumnsSection::Keys()
{
    // Ten keys in option order, valid for both repository types for the same reason as the table
    // keys.
    static const std::vector<std::wstring> keys = KeysOfTexts(DssColumnTexts(false));
    return keys;
}

// types has to hold one text for each entry of CustomTypeTexts, in that order; StoredCustomTypes
// supplies it so. A shorter vector throws std::out_of_range at the first missing position.
DataTypesForCustomTargetsSection::DataTypesForCustomTargetsSection(const InternalOptionsContext& context,
                                                                   const std::vector<std::wstring>& types)
    : DssNameSection(
          L"Data types for " + std::wstring(CustomTargetTypeName) + L" Database Targets",
          L"The data types that will be used for " + std::wstring(CustomTargetTypeName) + L" Database Targets")
{
    const std::vector<DssNameText> texts = CustomTypeOptionTexts(context);
    for (std::size_t i = 0; i < texts.size(); ++i)
        m_options.push_back(MakeDssOption(texts[i], NonEmptyDssText(types.at(i))));
}

DataTypesForCustomTargetsSection::DataTypesForCustomTargetsSection(const InternalOptionsContext& context,
                                                                   XmlElement element)
    : DssNameSection(
          L"Data types for " + std::wstring(CustomTargetTypeName) + L" Database Targets",
          L"The data types that will be used for " + std::wstring(CustomTargetTypeName) + L" Database Targets")
{
    for (const DssNameText& text : CustomTypeOptionTexts(context))
        m_options.push_back(MakeDssOption(text, element));
}

// values follows the order of CustomTargetDateDefaults and needs at least DefaultValueCount texts,
// or at() throws. Empty texts create options without a current value.
DefaultsForCustomTargetsSection::DefaultsForCustomTargetsSection(const std::vector<std::wstring>& values)
    : DssNameSection(
          L"Default values for " + std::wstring(CustomTargetTypeName) + L" Database Targets",
          L"The default values that will be used for " + std::wstring(CustomTargetTypeName) + L" Database Targets")
{
    const std::vector<DssNameText> texts = CustomDefaultOptionTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        m_options.push_back(MakeDssOption(texts[i], NonEmptyDssText(values.at(i))));
}

DefaultsForCustomTargetsSection::DefaultsForCustomTargetsSection(XmlElement element)
    : DssNameSection(
          L"Default values for " + std::wstring(CustomTargetTypeName) + L" Database Targets",
          L"The default values that will be used for " + std::wstring(CustomTargetTypeName) + L" Database Targets")
{
    // The options are found in the element by their display names, such as "Load Date
    // Transformation", so renaming one changes which element is read.
    for (const DssNameText& text : CustomDefaultOptionTexts())
        m_options.push_back(MakeDssOption(text, element));
}

// ---- Sub-groups.

DssTablesOptions::DssTablesOptions(const InternalOptionsContext& context, const KelObjectType::DssColumns& names)
    : OptionGroup(DssTablesGroupName), m_section(context, names)
{}

// "Tables" is the same text as the name the section gives itself in its constructor; change the
// two together. The same holds for "Columns" in DssColumnsOptions.
DssTablesOptions::DssTablesOptions(const InternalOptionsContext& context, XmlElement groupElement)
    : OptionGroup(DssTablesGroupName), m_section(context, SelectChildElement(groupElement, L"Tables"))
{}

void DssTablesOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // Passes the section's own keys along with its options, since SaveDssNames matches them purely
    // by index.
    SaveDssNames(dataAccess, m_section.Options(), DssTablesSection::Keys());
}

void DssTablesOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_section);
}

DssColumnsOptions::DssColumnsOptions(const InternalOptionsContext& context, const KelObjectType::DssColumns& names)
    : OptionGroup(DssColumnsGroupName), m_section(context, names)
{}

DssColumnsOptions::DssColumnsOptions(const InternalOptionsContext& context, XmlElement groupElement)
    : OptionGroup(DssColumnsGroupName), m_section(context, SelectChildElement(groupElement, L"Columns"))
{}

void DssColumnsOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    SaveDssNames(dataAccess, m_section.Options(), DssColumnsSection::Keys());
}

void DssColumnsOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_section);
}

namespace {

std::vector<std::wstring> StoredCustomTypes(IDataAccessLayer& dataAccess)
{
    const CustomDatabaseTargets::CustomDefaultTypes stored(dataAccess.GetDatabaseTypeAttributesTable());
    // The map bridges two orders: values are read in the order of DataTypeColumns but returned in
    // the order of CustomTypeTexts. at() throws if a column in CustomTypeTexts is not among the
    // columns read.
    std::map<std::wstring, std::wstring> byColumn;
    // Every column is read, the two of the Data Vault group too.
    for (const auto& entry : CustomDatabaseTargets::DataTypeColumns)
        byColumn[std::wstring(entry.column)] = stored.GetDataType(entry.column);
    std::vector<std::wstring> types;
    for (const CustomTypeText& entry : CustomTypeTexts)
        types.push_back(byColumn.at(entry.column));
    return types;
}

// The returned texts keep the positions of DefaultValues, which is how the defaults section and
// the later save identify them; no keys travel with them.
std::vector<std::wstring> StoredCustomDefaults(IDataAccessLayer& dataAccess)
{
    CustomDatabaseTargets::DefaultValues values;
    CustomDatabaseTargets::LoadDefaultValues(*dataAccess.GetDatabaseTypeAttributesTable(), values);
    return std::vector<std::wstring>(values.begin(), values.end());
}

}  // namespace

// Both sections read their stored values while the members are being constructed, so a failing
// read means the object is never created.
DssCustomTargetsOptions::DssCustomTargetsOptions(const InternalOptionsContext& context, IDataAccessLayer& dataAccess)
    : OptionGroup(DssCustomTargetsGroupName()),
      m_dataTypes(context, StoredCustomTypes(dataAccess)),
      m_defaults(StoredCustomDefaults(dataAccess))
{}

// The two element names repeat the names built in the section constructors, including the target
// type name, and have to change with them.
DssCustomTargetsOptions::DssCustomTargetsOptions(const InternalOptionsContext& context, XmlElement groupElement)
    : OptionGroup(DssCustomTargetsGroupName()),
      m_dataTypes(context, SelectChildElement(groupElement, L"Data types for " + std::wstring(CustomTargetTypeName) +
                                                                L" Database Targets")),
      m_defaults(SelectChildElement(groupElement,
                                    L"Default values for " + std::wstring(CustomTargetTypeName) + L" Database Targets"))
{}

void DssCustomTargetsOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    std::array<std::wstring, CustomDatabaseTargets::DataTypeColumnCount> types;
    const std::vector<WideStringOption>& typeOptions = m_dataTypes.Options();
    for (std::size_t i = 0; i < typeOptions.size(); ++i) {
        // The slots follow DataTypeColumns, which has more columns than there are options, so an
        // option's index cannot be used as its slot. The column name from CustomTypeTexts links
        // the two.
        for (std::size_t c = 0; c < types.size(); ++c) {
            if (CustomDatabaseTargets::DataTypeColumns[c].column == CustomTypeTexts[i].column)
                types[c] = AccessibleDssText(typeOptions[i]);
        }
    }
    // One table object serves both saves: the data types go first, then the default values.
    const std::shared_ptr<Dao::IDatabaseTypeAttributesTable> table = dataAccess.GetDatabaseTypeAttributesTable();
    CustomDatabaseTargets::CustomDefaultTypes(table).SaveDataTypes(types);

    CustomDatabaseTargets::DefaultValues values;
    const std::vector<WideStringOption>& defaultOptions = m_defaults.Options();
    // Default i goes to slot i, the reverse of StoredCustomDefaults. The section must therefore
    // hold at least as many options as there are slots.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = AccessibleDssText(defaultOptions[i]);
    CustomDatabaseTargets::SaveDefaultValues(*table, values);
}

void DssCustomTargetsOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_dataTypes, m_defaults);
}

// ---- The group.

DssTablesAndColumnsOptions::DssTablesAndColumnsOptions(const InternalOptionsContext& context,
                                                       IDataAccessLayer& dataAccess,
                                                       const KelObjectType::DssColumns& names)
    : TopLevelGroup(DssGroupName),
      m_tables(context, names),
      m_columns(context, names),
      m_customTargets(context, dataAccess)
{}

// The sub-group elements are looked up by the names the sub-groups are constructed with, so a
// group name has to change in one shared place only.
DssTablesAndColumnsOptions::DssTablesAndColumnsOptions(const InternalOptionsContext& context, XmlElement groupElement)
    : TopLevelGroup(DssGroupName),
      m_tables(context, SelectChildElement(groupElement, DssTablesGroupName)),
      m_columns(context, SelectChildElement(groupElement, DssColumnsGroupName)),
      m_customTargets(context, SelectChildElement(groupElement, DssCustomTargetsGroupName()))
{}

void DssTablesAndColumnsOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // Runs the sub-groups in this order: table names, column names, then custom targets.
    SaveMembers(dataAccess, m_tables, m_columns, m_customTargets);
}

void DssTablesAndColumnsOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    BuildMembersXml(document, CreateXmlElement(document, parent), m_tables, m_columns, m_customTargets);
}

void DssTablesAndColumnsOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    // The entries point straight at the options inside the section's vector. They stay valid only
    // while this group exists and no option is added to or removed from that vector. The path
    // joins group, sub-group, section and option name, so equal option names in different sections
    // stay apart: dss_version occurs under both column names and data types.
    const auto add = [&](const OptionGroup& subGroup, DssNameSection& section) {
        for (WideStringOption& option : section.Options())
            entries.push_back(
                {JoinOptionPath({GetName(), subGroup.GetName(), section.GetName(), option.GetName()}), &option});
    };
    add(m_tables, m_tables.Section());
    add(m_columns, m_columns.Section());
    // The custom target sub-group has two sections, so it is added twice, and the section name in
    // the path tells them apart.
    add(m_customTargets, m_customTargets.DataTypes());
    add(m_customTargets, m_customTargets.Defaults());
}

std::unique_ptr<TopLevelGroup> DssTablesAndColumnsOptions::FromRepository(const InternalOptionsContext& context,
                                                                          const RepositoryOptionsData& data,
                                                                          IDataAccessLayer& dataAccess)
{
    return std::make_unique<DssTablesAndColumnsOptions>(context, dataAccess, data.dssColumns);
}

std::unique_ptr<TopLevelGroup> DssTablesAndColumnsOptions::FromXml(const InternalOptionsContext& context,
                                                                   XmlElement groupElement, const FileOptionsData&,
                                                                   IDataAccessLayer&)
{
    // Builds from the element alone; the repository is not read on this path.
    return std::make_unique<DssTablesAndColumnsOptions>(context, groupElement);
}

}  // namespace Orvalin::KelOptions
