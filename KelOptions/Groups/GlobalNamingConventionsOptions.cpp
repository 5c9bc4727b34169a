/*
 * Turns the naming settings of object types, their source mappings, indexes, key columns and
 * routines into options, and writes them back. Each section has two ways in, stored rows or an
 * options XML element, and both attach the same titles, descriptions and defaults; a missing value
 * leaves the option at its default. Sections find their XML by display name and option title, so
 * those strings are part of the file format. Rules on object type and database type decide which
 * sections a map holds. Saving splits the values over the general attributes row, the object type
 * rows and the naming rows.
 */
#include "KelOptions/Groups/GlobalNamingConventionsOptions.h"

#include <algorithm>

#include "CommonLib/Enumerations.h"
#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "KelObjectType/NamingDefaults.h"
#include "KelOptions/Groups/ObjectTypeEntries.h"
#include "KelOptions/OptionGroupHelpers.h"

namespace Orvalin::KelOptions {
namespace {

using KelObjectType::NameType;
using KelObjectType::NamingGroup;

// Besides being shown, these names are looked up as element names when options are read from XML,
// so changing one means that elements written under the old name are no longer found.
constexpr const wchar_t* GlobalNamingGroupName = L"Global Naming Conventions";
constexpr const wchar_t* CaseConversionGroupName = L"Case Conversion";
constexpr const wchar_t* TableNamingGroupName = L"Global Naming of Tables";
constexpr const wchar_t* SourceMappingNamingGroupName = L"Global Naming of Source Mappings";
constexpr const wchar_t* IndexNamingGroupName = L"Global Naming of Indexes";
constexpr const wchar_t* KeyColumnNamingGroupName = L"Global Naming of Key Columns";
constexpr const wchar_t* RoutineNamingGroupName = L"Global Naming of Procedures/Scripts";
constexpr const wchar_t* UnsupportedCharactersGroupName = L"Managing characters in column names";
constexpr const wchar_t* UnsupportedCharactersSectionName = L"Managing Unsupported Characters in Column Names";

// Shared by the option made from the repository, the option made from XML and the element lookup,
// so that the three cannot drift apart.
constexpr const wchar_t* TableCaseTitle = L"Table Case Conversion";
constexpr const wchar_t* ColumnCaseTitle = L"Column Case Conversion";
constexpr const wchar_t* UnsupportedCharactersTitle = L"Unsupported Characters in Column Name Conversion";

// Upper length bounds, passed to the options together with a lower bound of 0, so an empty affix
// is within range. Prefixes and suffixes of tables are held to 12, those of source mappings,
// indexes, keys and routines to 64.
constexpr std::uint32_t TableAffixMaximum = 12;
constexpr std::uint32_t NamingAffixMaximum = 64;
constexpr std::uint32_t KeyDataTypeMaximum = 64;
constexpr std::uint32_t KeyTransformationMaximum = 300;

// The general attributes row: object key 0, type "M".
constexpr std::int32_t NamingAttributesKey = 0;
constexpr const wchar_t* NamingAttributesType = L"M";

// Compared with the rdbmsType of the settings. Teradata decides whether views have update
// routines, Db2 whether a routine's default name type can be the full table name.
constexpr std::int32_t NamingTeradataRdbms = 4;
constexpr std::int32_t NamingDb2Rdbms = 3;

// Sections and maps hold the enumeration, while the naming defaults, the naming rows and the
// Accepts rules work on the plain number; this is the one conversion between them in that
// direction.
std::int32_t NamingKeyOf(ObjectType key)
{
    return static_cast<std::int32_t>(key);
}

// Display name, default affixes and default name types of a type all come from this one record, so
// an option's title and its default belong to the same key.
const KelObjectType::NamingDefault& NamingDefaultsOf(ObjectType key)
{
    return KelObjectType::GetNamingDefaultByKey(NamingKeyOf(key));
}

// The name from the naming defaults themselves: the common display name
// follows them only once they have been read, so a section made before that
// would otherwise take the other table's name.
std::wstring NamingDisplayName(ObjectType key)
{
    return NamingDefaultsOf(key).displayName;
}

// The option element `title` under a section's element.
FromElement NamingOptionIn(XmlElement sectionElement, const std::wstring& title)
{
    // The FromElement wrapper selects the option constructor that reads its value from an element,
    // as opposed to the one that takes a value already read.
    return FromElement{SelectChildElement(sectionElement, title)};
}

// Enumeration options carry their own conversion to and from text. The text forms serve the
// options file; the repository stores the number instead, see StoredNamingValue.
EnumToText<CaseConversion> CaseConversionTextFunction()
{
    return [](CaseConversion value) { return CaseConversionToText(value); };
}

EnumFromText<CaseConversion> CaseConversionParseFunction()
{
    return [](const std::wstring& text) { return CaseConversionFromText(text); };
}

EnumToText<UnsupportedCharacters> UnsupportedCharactersTextFunction()
{
    return [](UnsupportedCharacters value) { return UnsupportedCharactersToText(value); };
}

EnumFromText<UnsupportedCharacters> UnsupportedCharactersParseFunction()
{
    return [](const std::wstring& text) { return UnsupportedCharactersFromText(text); };
}

// A stored case conversion outside the table reads as none, so the option
// falls back to its default; NULL is a value of its own.
std::optional<CaseConversion> StoredCaseConversion(const Dao::IntegerColumn& column, CaseConversion whenNull)
{
    // The caller chooses what NULL means because it differs by column: None for the table
    // conversion and Lower for the column conversion.
    const std::optional<std::int32_t> stored = column.ToOptional();
    if (!stored)
        return whenNull;
    // The cast below is reached for 0, 1 and 2 alone. A stored 3 or -1 returns none here and so
    // never becomes an enumeration value without a name.
    if (*stored < 0 || *stored > 2)
        return std::nullopt;
    return static_cast<CaseConversion>(*stored);
}

// The user object type of the key as stored, or a new one of that key with
// nothing else set; saving it inserts its row.
// Sets the settings on the key's row of class 'U', and saves it when that
// changed it; a key without such a row is no object type of the repository,
// and its row of another class is not the naming options' to change.
template <typename Set>
void SaveOwnConfig(IDataAccessLayer& dataAccess, std::int32_t rdbmsType, ObjectType key, const Set& set)
{
    // The row is read again at the time of saving. The table naming and the key column naming both
    // edit the row of the same object type, so each has to start from what is stored at that
    // moment and not from the configuration the options were made from; otherwise the second save
    // would undo the first.
    const std::optional<KelObjectType::ObjectTypeConfig> stored =
        KelObjectType::LoadObjectTypeConfig(dataAccess.GetObjTypeTable(), key);
    // Without a stored configuration the call ends here: nothing is inserted, even if the options
    // hold changed values.
    if (!stored)
        return;
    // The setter works on a copy, which keeps the stored state for the comparison that follows.
    KelObjectType::ObjectTypeConfig config = *stored;
    set(config);
    // The whole configuration is compared, so setting a field to the value it already had causes
    // no write.
    if (config != *stored)
        SaveObjectTypeConfig(dataAccess, rdbmsType, std::move(config));
}

// The four key column texts: K is "Hash Key" for the data-vault types.
std::wstring KeyColumnWord(ObjectType key)
{
    // The word becomes part of the title of the automatic key option and therefore of the element
    // name it is read from, so the two families of types use different names in the XML.
    return KelObjectType::IsHashKeyObjectType(NamingKeyOf(key)) ? L"Hash Key" : L"Surrogate Key";
}

// The routine kind's word in option names, its prefix when objects of the
// type have such routines, and the kind's suffix.
struct RoutineKindTexts {
    const wchar_t* prefix;
    const wchar_t* suffix;
};

// Gives the default affixes of a routine kind without looking at the object type; MakeRoutineKind
// drops the prefix when the type has no such routines.
RoutineKindTexts RoutineTextsOf(NamingGroup group)
{
    switch (group) {
        case NamingGroup::PostProcedure:
            return {L"post_", L""};
        case NamingGroup::UpdateScript:
            return {L"script_", L""};
        case NamingGroup::UpdateProcedure:
            return {L"update_", L""};
        case NamingGroup::CustomProcedure:
            return {L"custom_", L""};
        default:
            // Reached by GetProcedure and by whatever group is not listed above. It is the one
            // result with a default suffix as well as a prefix.
            return {L"get_", L"_key"};
    }
}

// The pairs of object type and routine kind whose routines Db2 names after
// the full table name.
struct Db2FullNamePair {
    // Kept as a number because the table below is written with type keys and
    // DefaultRoutineNameType compares it with one.
    std::int32_t key;
    NamingGroup group;
};

// Holds 45 pairs: 10 keys with three kinds, one single pair, and 7 keys with two kinds.
// PostProcedure and UpdateScript do not occur, so these two keep the short name on Db2 for every
// type.
const std::vector<Db2FullNamePair>& Db2FullNamePairs()
{
    // Built by the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<Db2FullNamePair> pairs = [] {
        std::vector<Db2FullNamePair> built;
        for (const std::int32_t key : {2, 5, 6, 26, 27, 28, 29, 30, 31, 32})
            for (const NamingGroup group :
                 {NamingGroup::UpdateProcedure, NamingGroup::CustomProcedure, NamingGroup::GetProcedure})
                built.push_back({key, group});
        // Key 12 is listed for the get routine alone; its update and custom routines keep the
        // short name.
        built.push_back({12, NamingGroup::GetProcedure});
        // These keys get no pair for the get routine, which therefore defaults to the short name
        // on Db2.
        for (const std::int32_t key : {7, 8, 9, 13, 18, 21, 22})
            for (const NamingGroup group : {NamingGroup::UpdateProcedure, NamingGroup::CustomProcedure})
                built.push_back({key, group});
        return built;
    }();
    return pairs;
}

// The map's sections from the object type configurations, in their order:
// keys outside the object types and keys the rule refuses are passed over,
// and the first configuration of a key wins.
template <typename Map, typename Accepts, typename Make>
void FillNamingFromConfigs(Map& map, const ObjectTypeConfigs& configs, const Accepts& accepts, const Make& make)
{
    for (const KelObjectType::ObjectTypeConfig& config : configs) {
        const std::int32_t key = config.TypeKey;
        // The range test has to come first: the rules cast the key to an object type and look up
        // its information, which must not happen for a key outside the table. Negative keys and
        // keys from ObjectTypeRowCount upwards stop here.
        if (key < 0 || key >= ObjectTypeRowCount || !accepts(key))
            continue;
        // emplace leaves an existing entry alone, which is how the first configuration wins. The
        // section of a duplicate is still made, as an argument, and then discarded.
        map.emplace(static_cast<ObjectType>(key), make(static_cast<ObjectType>(key), config));
    }
}

// The map's sections for the keys 1 to 32 the rule accepts.
template <typename Map, typename Accepts, typename Make>
void FillNamingOverKeys(Map& map, const Accepts& accepts, const Make& make)
{
    // Used where no list of configurations drives the map, which includes reading from XML. A
    // section is made for each accepted key even if nothing was stored for it; its options then
    // stand at their defaults. Key 0 is outside the loop.
    for (std::int32_t key = 1; key <= 32; ++key) {
        if (accepts(key))
            map.emplace(static_cast<ObjectType>(key), make(static_cast<ObjectType>(key)));
    }
}

XmlElement NamingMapElementIn(XmlElement groupElement, const wchar_t* name)
{
    // The name is selected twice on purpose: the element of the sub-group contains the element of
    // its section map, and both carry the same name.
    return SelectChildElement(SelectChildElement(groupElement, name), name);
}

void AddNamingEntry(std::vector<IterateAndSearchEntry>& entries, const std::wstring& group,
                    const std::wstring& subGroup, const std::wstring& section, IOption& option)
{
    // The entry keeps a plain pointer to the option and does not own it, so the entries must not
    // outlive the options group, nor a change that moves its sections.
    entries.push_back({JoinOptionPath({group, subGroup, section, option.GetName()}), &option});
}

}  // namespace

// ---- Case conversion and unsupported characters.

CaseConversionSection::CaseConversionSection(const Dao::TableAttributesTableRow& generalAttributes)
    : OptionSection(CaseConversionGroupName, L"Options for auto converting of case for table names and columns"),
      m_table(TableCaseTitle, L"Default Conversion applied to Object Name when bringing into the Data Warehouse.",
              CaseConversion::None, StoredCaseConversion(generalAttributes.ta_val_1, CaseConversion::None),
              CaseConversionTextFunction(), CaseConversionParseFunction()),
      m_column(ColumnCaseTitle, L"Default Conversion applied to Column Names when bringing into the Data Warehouse.",
               CaseConversion::Lower, StoredCaseConversion(generalAttributes.ta_val_2, CaseConversion::Lower),
               CaseConversionTextFunction(), CaseConversionParseFunction())
{}

// Differs from the repository constructor in the source of the current values alone. Titles,
// descriptions and defaults have to stay equal in both, since a value exported from one is read
// back through the other.
CaseConversionSection::CaseConversionSection(XmlElement element)
    : OptionSection(CaseConversionGroupName, L"Options for auto converting of case for table names and columns"),
      m_table(TableCaseTitle, L"Default Conversion applied to Object Name when bringing into the Data Warehouse.",
              CaseConversion::None, NamingOptionIn(element, TableCaseTitle), CaseConversionTextFunction(),
              CaseConversionParseFunction()),
      m_column(ColumnCaseTitle, L"Default Conversion applied to Column Names when bringing into the Data Warehouse.",
               CaseConversion::Lower, NamingOptionIn(element, ColumnCaseTitle), CaseConversionTextFunction(),
               CaseConversionParseFunction())
{}

// The BuildXml methods of the sections share this shape: the section makes its own element under
// the parent and then puts its options inside it, in the order of the arguments.
void CaseConversionSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_table, m_column);
}

namespace {

constexpr const wchar_t* UnsupportedCharactersDescription =
    L"Only alphanumeric, #, $, and _ characters are properly supported in column names. This option allows you to "
    L"tune what to do with unsupported characters.";

// Anything stored but NULL and 0 retains.
UnsupportedCharacters StoredCharacters(const Dao::IntegerColumn& column)
{
    // Unlike the case conversion this yields a value for whatever is stored: NULL and 0 convert to
    // underscore, while 1, 7 or -1 retain. A number such as 7 is not kept as it was, since saving
    // writes the number of the enumeration value.
    return column.ToOptional().value_or(0) == 0 ? UnsupportedCharacters::ConvertToUnderscore
                                                : UnsupportedCharacters::RetainAll;
}

}  // namespace

// ta_val_4 belongs to the same general attributes row whose ta_val_1 and ta_val_2 hold the case
// conversions.
UnsupportedCharactersSection::UnsupportedCharactersSection(const Dao::TableAttributesTableRow& generalAttributes)
    : OptionSection(UnsupportedCharactersSectionName, L""),
      m_conversion(UnsupportedCharactersTitle, UnsupportedCharactersDescription,
                   UnsupportedCharacters::ConvertToUnderscore, StoredCharacters(generalAttributes.ta_val_4),
                   UnsupportedCharactersTextFunction(), UnsupportedCharactersParseFunction())
{}

// The element passed in is that of the section itself; the option is looked up directly below it
// by its title.
UnsupportedCharactersSection::UnsupportedCharactersSection(XmlElement element)
    : OptionSection(UnsupportedCharactersSectionName, L""),
      m_conversion(UnsupportedCharactersTitle, UnsupportedCharactersDescription,
                   UnsupportedCharacters::ConvertToUnderscore, NamingOptionIn(element, UnsupportedCharactersTitle),
                   UnsupportedCharactersTextFunction(), UnsupportedCharactersParseFunction())
{}

void UnsupportedCharactersSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_conversion);
}

// ---- Tables.

TableNamingSection::TableNamingSection(ObjectType key, const KelObjectType::ObjectTypeConfig& config)
    : OptionSection(NamingDisplayName(key), L"New object naming standard for " + NamingDisplayName(key)),
      m_key(key),
      m_prefix(NamingDisplayName(key) + L" Prefix",
               L"Prefix applied to a new object name for " + NamingDisplayName(key), NamingDefaultsOf(key).prefix,
               config.PreFix, 0u, TableAffixMaximum),
      m_suffix(NamingDisplayName(key) + L" Suffix",
               L"Suffix applied to a new object name for " + NamingDisplayName(key), NamingDefaultsOf(key).postfix,
               config.PostFix, 0u, TableAffixMaximum)
{}

// Takes the element of the whole map and finds its own part by display name, then each option by
// title. The lookup of the part is repeated for prefix and suffix because an initializer list has
// no room for a local variable. Two types with the same display name would read the same element.
TableNamingSection::TableNamingSection(ObjectType key, XmlElement mapElement)
    : OptionSection(NamingDisplayName(key), L"New object naming standard for " + NamingDisplayName(key)),
      m_key(key),
      m_prefix(
          NamingDisplayName(key) + L" Prefix", L"Prefix applied to a new object name for " + NamingDisplayName(key),
          NamingDefaultsOf(key).prefix,
          NamingOptionIn(SelectChildElement(mapElement, NamingDisplayName(key)), NamingDisplayName(key) + L" Prefix"),
          0u, TableAffixMaximum),
      m_suffix(
          NamingDisplayName(key) + L" Suffix", L"Suffix applied to a new object name for " + NamingDisplayName(key),
          NamingDefaultsOf(key).postfix,
          NamingOptionIn(SelectChildElement(mapElement, NamingDisplayName(key)), NamingDisplayName(key) + L" Suffix"),
          0u, TableAffixMaximum)
{}

// Writes the two affixes below an element made by the section. Reading finds them by display name
// and title again; the type key is not among the options written.
void TableNamingSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_prefix, m_suffix);
}

// ---- Source mappings and indexes.

namespace {

// What tells the source mapping section from the index section.
struct NamingRowTexts {
    // Set into titles and descriptions. It keeps apart the otherwise equal texts of the two
    // sections: for a display name "Dim" the prefix options are "Dim Source Mapping Prefix" and
    // "Dim Index Prefix".
    const wchar_t* word;
    std::wstring defaultPrefix;
    NameType defaultNameType;
    std::wstring defaultSuffix;
};

// Expects SourceMapping or Index. Any other group falls through to the index texts and defaults,
// so a third kind of section would need a branch of its own here.
NamingRowTexts NamingRowTextsOf(ObjectType key, NamingGroup group)
{
    const KelObjectType::NamingDefault& defaults = NamingDefaultsOf(key);
    if (group == NamingGroup::SourceMapping)
        return {L"Source Mapping", defaults.sourcePrefix, defaults.sourceNameType, defaults.sourcePostfix};
    return {L"Index", defaults.indexPrefix, defaults.indexNameType, defaults.indexPostfix};
}

}  // namespace

// Fetches the three parts from the naming rows and hands them to the constructor that takes
// values. A part that is not there arrives as an empty optional and leaves that option at its
// default.
NamingRowSection::NamingRowSection(ObjectType key, NamingGroup group, const MetaNamesRows& rows)
    : NamingRowSection(key, group, GetNamingPrefix(rows, NamingKeyOf(key), group),
                       GetNamingNameType(rows, NamingKeyOf(key), group), GetNamingSuffix(rows, NamingKeyOf(key), group))
{}

// Goes from the map's element to the one of this type. The trailing true carries no information;
// it only selects the private constructor that takes a section element, whose other parameters
// would otherwise equal those of this one.
NamingRowSection::NamingRowSection(ObjectType key, NamingGroup group, XmlElement mapElement)
    : NamingRowSection(key, group, SelectChildElement(mapElement, NamingDisplayName(key)), true)
{}

// Makes the options from values already read. Prefix and suffix are taken by value and moved into
// their options, each used once.
NamingRowSection::NamingRowSection(ObjectType key, NamingGroup group, std::optional<std::wstring> prefix,
                                   std::optional<KelObjectType::NameType> nameType, std::optional<std::wstring> suffix)
    : OptionSection(NamingDisplayName(key), L"New " + std::wstring(NamingRowTextsOf(key, group).word) +
                                                L" naming standard for " + NamingDisplayName(key)),
      m_key(key),
      m_group(group),
      m_prefix(NamingDisplayName(key) + L" " + NamingRowTextsOf(key, group).word + L" Prefix",
               L"Prefix applied to a new " + std::wstring(NamingRowTextsOf(key, group).word) + L" name for " +
                   NamingDisplayName(key),
               NamingRowTextsOf(key, group).defaultPrefix, std::move(prefix), 0u, NamingAffixMaximum),
      m_nameType(MakeNameTypeOption(
          NamingDisplayName(key) + L" " + NamingRowTextsOf(key, group).word + L" Name Type",
          L"Name type for new " + std::wstring(NamingRowTextsOf(key, group).word) + L" for " + NamingDisplayName(key),
          NamingRowTextsOf(key, group).defaultNameType, nameType)),
      m_suffix(NamingDisplayName(key) + L" " + NamingRowTextsOf(key, group).word + L" Suffix",
               L"Suffix applied to a new " + std::wstring(NamingRowTextsOf(key, group).word) + L" name for " +
                   NamingDisplayName(key),
               NamingRowTextsOf(key, group).defaultSuffix, std::move(suffix), 0u, NamingAffixMaximum)
{}

// Each title occurs twice here, as the name of the option and as the key of its lookup. Both
// spellings must match those of the constructor above, or a value saved by one path is not found
// by the other. The unnamed bool exists for overload selection.
NamingRowSection::NamingRowSection(ObjectType key, NamingGroup group, XmlElement sectionElement, bool)
    : OptionSection(NamingDisplayName(key), L"New " + std::wstring(NamingRowTextsOf(key, group).word) +
                                                L" naming standard for " + NamingDisplayName(key)),
      m_key(key),
      m_group(group),
      m_prefix(NamingDisplayName(key) + L" " + NamingRowTextsOf(key, group).word + L" Prefix",
               L"Prefix applied to a new " + std::wstring(NamingRowTextsOf(key, group).word) + L" name for " +
                   NamingDisplayName(key),
               NamingRowTextsOf(key, group).defaultPrefix,
               NamingOptionIn(sectionElement,
                              NamingDisplayName(key) + L" " + NamingRowTextsOf(key, group).word + L" Prefix"),
               0u, NamingAffixMaximum),
      m_nameType(MakeNameTypeOption(
          NamingDisplayName(key) + L" " + NamingRowTextsOf(key, group).word + L" Name Type",
          L"Name type for new " + std::wstring(NamingRowTextsOf(key, group).word) + L" for " + NamingDisplayName(key),
          NamingRowTextsOf(key, group).defaultNameType,
          NamingOptionIn(sectionElement,
                         NamingDisplayName(key) + L" " + NamingRowTextsOf(key, group).word + L" Name Type"))),
      m_suffix(NamingDisplayName(key) + L" " + NamingRowTextsOf(key, group).word + L" Suffix",
               L"Suffix applied to a new " + std::wstring(NamingRowTextsOf(key, group).word) + L" name for " +
                   NamingDisplayName(key),
               NamingRowTextsOf(key, group).defaultSuffix,
               NamingOptionIn(sectionElement,
                              NamingDisplayName(key) + L" " + NamingRowTextsOf(key, group).word + L" Suffix"),
               0u, NamingAffixMaximum)
{}

// Writes prefix, name type and suffix in that order. Reading goes by title, so it does not depend
// on the order.
void NamingRowSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_prefix, m_nameType, m_suffix);
}

void NamingRowSection::SaveRow(Dao::IMetaNamesTable& table) const
{
    // The row is identified by type key and group together, so the source mapping row and the
    // index row of one type are separate.
    SaveNamingRow(table, NamingKeyOf(m_key), m_group, m_nameType, m_prefix, m_suffix);
}

// Adds nothing but the group. Source mappings and indexes share the whole implementation and
// differ in the group they pass to the base class.
SourceMappingNamingSection::SourceMappingNamingSection(ObjectType key, const MetaNamesRows& rows)
    : NamingRowSection(key, NamingGroup::SourceMapping, rows)
{}

SourceMappingNamingSection::SourceMappingNamingSection(ObjectType key, XmlElement mapElement)
    : NamingRowSection(key, NamingGroup::SourceMapping, mapElement)
{}

IndexNamingSection::IndexNamingSection(ObjectType key, const MetaNamesRows& rows)
    : NamingRowSection(key, NamingGroup::Index, rows)
{}

IndexNamingSection::IndexNamingSection(ObjectType key, XmlElement mapElement)
    : NamingRowSection(key, NamingGroup::Index, mapElement)
{}

// ---- Key columns.

KeyColumnNamingSection::KeyColumnNamingSection(ObjectType key, const KelObjectType::ObjectTypeConfig& config,
                                               const InternalOptionsContext& context, const MetaNamesRows& rows,
                                               const Dao::TableAttributesTableRow& generalAttributes)
    : KeyColumnNamingSection(key, context, generalAttributes,
                             Values{config.AutoAddKey, GetNamingPrefix(rows, NamingKeyOf(key), NamingGroup::KeyColumn),
                                    GetNamingNameType(rows, NamingKeyOf(key), NamingGroup::KeyColumn),
                                    GetNamingSuffix(rows, NamingKeyOf(key), NamingGroup::KeyColumn), config.AutoAddType,
                                    config.AutoAddTransform})
{}

namespace {

// Used for the option itself and for reading it from XML. Having the title in one function matters
// here because it contains the word chosen by KeyColumnWord and so cannot be a constant.
std::wstring AutomaticKeyTitle(ObjectType key)
{
    return NamingDisplayName(key) + L" have a " + KeyColumnWord(key) + L" auto added";
}

// An empty data type has a meaning of its own, as the text tells the user, and it is also the
// option's default; it must not be treated as missing input.
std::wstring KeyDataTypeDescription(ObjectType key)
{
    return L"Default data type for " + NamingDisplayName(key) +
           L" surrogate key column definition.\nLeaving this field empty will result in the default Teradata "
           L"Generated Identity, column type being used. Choosing integer will result in code in the update "
           L"procedure that assigns a sequential number to the artificial key.";
}

std::wstring KeyTransformationDescription(ObjectType key)
{
    return L"Enter a database compliant SQL statement to be used for the surrogate key on new " +
           NamingDisplayName(key) + L" entries where the DataType is not the default Identity type.";
}

// Reads one option's value from the child with the given title. The reader is a function pointer,
// so the same helper serves the flag and the texts, and its optional result fits a Values member
// just as a value from the repository does.
template <typename T>
std::optional<T> NamingValueIn(XmlElement sectionElement, const std::wstring& title,
                               std::optional<T> (*select)(XmlElement))
{
    return select(SelectChildElement(sectionElement, title));
}

}  // namespace

// Collects the XML values first and then delegates, so that both sources end in one constructor.
// The general attributes are needed here too, because the default of the automatic key is computed
// from them even when the value comes from a file.
KeyColumnNamingSection::KeyColumnNamingSection(ObjectType key, const InternalOptionsContext& context,
                                               XmlElement mapElement,
                                               const Dao::TableAttributesTableRow& generalAttributes)
    : KeyColumnNamingSection(key, context, generalAttributes, [&] {
          // The lambda is called on the spot; it gives the delegating call a place for local
          // variables. It uses the constructor's parameters and no members, which do not exist yet
          // at this point.
          const XmlElement section = SelectChildElement(mapElement, NamingDisplayName(key));
          const std::wstring t = NamingDisplayName(key);
          // The members are filled by position, so this order must follow the declaration of
          // Values: automatic key, prefix, name type, suffix, data type, transformation. The
          // titles repeat those of the last constructor; note that prefix and name type say "Key"
          // while the suffix is just the display name and "Suffix".
          return Values{
              NamingValueIn<bool>(section, AutomaticKeyTitle(key), &BooleanOption::SelectCurrentValue),
              NamingValueIn<std::wstring>(section, t + L" Key Prefix", &WideStringOption::SelectCurrentValue),
              [&]() -> std::optional<NameType> {
                  // The name type is stored as text in the XML and needs its own conversion, which
                  // is why it does not go through NamingValueIn.
                  const std::optional<std::wstring> text =
                      Detail::SelectCurrentValueText(SelectChildElement(section, t + L" Key Name Type"));
                  // No text means no value, and the option takes the type's default name type.
                  if (!text)
                      return std::nullopt;
                  return KelObjectType::NameTypeFromText(*text);
              }(),
              NamingValueIn<std::wstring>(section, t + L" Suffix", &WideStringOption::SelectCurrentValue),
              NamingValueIn<std::wstring>(section, t + L" Data Type", &WideStringOption::SelectCurrentValue),
              NamingValueIn<std::wstring>(section, t + L" Transformation", &WideStringOption::SelectCurrentValue)};
      }())
{}

// Both other constructors end here. The database type is copied because saving the object type row
// needs it later, when no context is at hand. Data type and transformation exist on every
// database, but ForbiddenUnlessTeradata supplies the reason that bars them elsewhere, so the
// section has the same set of options everywhere.
KeyColumnNamingSection::KeyColumnNamingSection(ObjectType key, const InternalOptionsContext& context,
                                               const Dao::TableAttributesTableRow& generalAttributes,
                                               const Values& values)
    : OptionSection(NamingDisplayName(key), L"New Key naming standard for " + NamingDisplayName(key)),
      m_key(key),
      m_rdbmsType(context.Settings().rdbmsType),
      m_automaticKey(AutomaticKeyTitle(key),
                     KeyColumnWord(key) + L" column will be added automatically for a new " + NamingDisplayName(key),
                     AutomaticKeyDefault(key, context.IsTeradata(), generalAttributes), values.automaticKey),
      m_prefix(NamingDisplayName(key) + L" Key Prefix",
               L"Prefix applied to a new Key name for " + NamingDisplayName(key), NamingDefaultsOf(key).keyPrefix,
               values.prefix, 0u, NamingAffixMaximum),
      m_nameType(MakeNameTypeOption(NamingDisplayName(key) + L" Key Name Type",
                                    L"Name type for new Key for " + NamingDisplayName(key),
                                    NamingDefaultsOf(key).keyNameType, values.nameType)),
      m_suffix(NamingDisplayName(key) + L" Suffix", L"Suffix applied to a new Key name for " + NamingDisplayName(key),
               NamingDefaultsOf(key).keyPostfix, values.suffix, 0u, NamingAffixMaximum),
      m_dataType(NamingDisplayName(key) + L" Data Type", KeyDataTypeDescription(key), L"", values.dataType, 0u,
                 KeyDataTypeMaximum, ForbiddenUnlessTeradata(context)),
      m_transformation(NamingDisplayName(key) + L" Transformation", KeyTransformationDescription(key), L"",
                       values.transformation, 0u, KeyTransformationMaximum, ForbiddenUnlessTeradata(context))
{}

void KeyColumnNamingSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildOptionsXml(document, element, m_automaticKey, m_prefix, m_nameType, m_suffix, m_dataType, m_transformation);
}

// The options of one section live in two tables: automatic key, data type and transformation in
// the object type row, prefix, name type and suffix in the naming row. Both have to be written for
// the section to be saved completely.
void KeyColumnNamingSection::SaveRows(IDataAccessLayer& dataAccess, Dao::IMetaNamesTable& names) const
{
    // The object type row is read, changed and written inside this call, so the three fields are
    // saved with one write or with none.
    SaveOwnConfig(dataAccess, m_rdbmsType, m_key, [this](KelObjectType::ObjectTypeConfig& config) {
        ObjectTypeEntries::SetWhenChanged(config.AutoAddKey, m_automaticKey);
        ObjectTypeEntries::SetWhenChanged(config.AutoAddType, m_dataType);
        ObjectTypeEntries::SetWhenChanged(config.AutoAddTransform, m_transformation);
    });
    // Runs whether or not the call above found an object type row, since the naming row does not
    // depend on it.
    SaveNamingRow(names, NamingKeyOf(m_key), NamingGroup::KeyColumn, m_nameType, m_prefix, m_suffix);
}

// ---- Procedures and scripts.

bool HasRoutineKind(std::int32_t objectTypeKey, NamingGroup group, std::int32_t rdbmsType)
{
    // The key must be a valid object type, as it is cast and looked up without a test here;
    // callers check or limit the range beforehand.
    const ObjectTypeInfo& info = GetObjectTypeInfo(static_cast<ObjectType>(objectTypeKey));
    switch (group) {
        case NamingGroup::PostProcedure:
            return info.HasPostRoutine;
        case NamingGroup::UpdateScript:
            return info.HasScript;
        case NamingGroup::UpdateProcedure:
            // Views are the one case that depends on the database. On Teradata (4) a view has
            // update routines even if its type information says no; on Db2 (3) the type
            // information alone decides.
            return info.HasUpdateRoutine ||
                   (objectTypeKey == NamingKeyOf(ObjectType::View) && rdbmsType == NamingTeradataRdbms);
        case NamingGroup::CustomProcedure:
            return info.HasCustomRoutine;
        case NamingGroup::GetProcedure:
            return info.HasGetRoutine;
        default:
            // Groups that are no routine kind, such as Index or KeyColumn, are answered with false
            // instead of an error.
            return false;
    }
}

NameType DefaultRoutineNameType(std::int32_t objectTypeKey, NamingGroup group, std::int32_t rdbmsType)
{
    // The pair table matters for Db2 alone. Key 2 with UpdateProcedure gives the full table name
    // on database type 3, but the short name on type 4.
    if (rdbmsType != NamingDb2Rdbms)
        return NameType::ShortName;
    const auto& pairs = Db2FullNamePairs();
    // Key and kind must match together: on Db2 key 12 gives the full table name for GetProcedure
    // and the short name for UpdateProcedure.
    const bool full = std::any_of(pairs.begin(), pairs.end(), [&](const Db2FullNamePair& pair) {
        return pair.key == objectTypeKey && pair.group == group;
    });
    return full ? NameType::FullTableName : NameType::ShortName;
}

namespace {

using RoutineKind = ProceduresScriptsNamingSection::Kind;

// What was read for one routine kind, from naming rows or from XML. An empty member means that
// nothing was found, and the option keeps its default.
struct RoutineValues {
    std::optional<std::wstring> prefix;
    std::optional<NameType> nameType;
    std::optional<std::wstring> suffix;
};

// The common end of both ways of reading, so that titles, defaults and access rules of a routine
// kind are defined in one place.
RoutineKind MakeRoutineKind(ObjectType key, NamingGroup group, const InternalOptionsContext& context,
                            const RoutineValues& values)
{
    const std::wstring t = NamingDisplayName(key);
    const std::wstring w = KelObjectType::NamingGroupToString(group);
    // A kind the type does not have is still made, so each section has the same kinds in the same
    // order. Its prefix and suffix are marked as forbidden by the object type and its default
    // prefix is empty; the default suffix and the name type option are the same as for an
    // available kind.
    const bool has = HasRoutineKind(NamingKeyOf(key), group, context.Settings().rdbmsType);
    const ForbiddenBy reason = has ? ForbiddenBy::Nothing : ForbiddenBy::ObjectType;
    const RoutineKindTexts texts = RoutineTextsOf(group);
    return RoutineKind{
        group,
        WideStringOption(t + L" " + w + L" Prefix", w + L" Prefix applied to a new procedure for " + t,
                         has ? texts.prefix : L"", values.prefix, 0u, NamingAffixMaximum, reason),
        NamingConventionHelpers::MakeNameTypeOption(
            t + L" " + w + L" Name Type", w + L" Name Type for new procedures for " + t,
            DefaultRoutineNameType(NamingKeyOf(key), group, context.Settings().rdbmsType), values.nameType),
        WideStringOption(t + L" " + w + L" Suffix", w + L" Suffix applied to a new procedure for " + t, texts.suffix,
                         values.suffix, 0u, NamingAffixMaximum, reason),
    };
}

}  // namespace

ProceduresScriptsNamingSection::ProceduresScriptsNamingSection(ObjectType key, const InternalOptionsContext& context,
                                                               const MetaNamesRows& rows)
    : OptionSection(NamingDisplayName(key), L"Procedure and script naming standard for " + NamingDisplayName(key)),
      m_key(key)
{
    // The order of RoutineNamingGroups becomes the order of the kinds, and with it the order in
    // the XML, when saving and in the search entries.
    m_kinds.reserve(RoutineNamingGroups.size());
    for (const NamingGroup group : RoutineNamingGroups)
        m_kinds.push_back(MakeRoutineKind(
            key, group, context,
            {GetNamingPrefix(rows, NamingKeyOf(key), group), GetNamingNameType(rows, NamingKeyOf(key), group),
             GetNamingSuffix(rows, NamingKeyOf(key), group)}));
}

ProceduresScriptsNamingSection::ProceduresScriptsNamingSection(ObjectType key, const InternalOptionsContext& context,
                                                               XmlElement mapElement)
    : OptionSection(NamingDisplayName(key), L"Procedure and script naming standard for " + NamingDisplayName(key)),
      m_key(key)
{
    const XmlElement section = SelectChildElement(mapElement, NamingDisplayName(key));
    const std::wstring t = NamingDisplayName(key);
    m_kinds.reserve(RoutineNamingGroups.size());
    for (const NamingGroup group : RoutineNamingGroups) {
        // Here the word already includes the display name, so adding " Prefix" gives exactly the
        // title MakeRoutineKind builds from its two separate parts. A change to one of the two has
        // to be made in the other.
        const std::wstring w = t + L" " + KelObjectType::NamingGroupToString(group);
        // Made anew for each kind, so a value missing in the XML cannot be taken over from the
        // kind before.
        RoutineValues values;
        values.prefix = WideStringOption::SelectCurrentValue(SelectChildElement(section, w + L" Prefix"));
        // An absent name type leaves the member empty, which selects the default for this type,
        // kind and database.
        if (const auto text = Detail::SelectCurrentValueText(SelectChildElement(section, w + L" Name Type")))
            values.nameType = KelObjectType::NameTypeFromText(*text);
        values.suffix = WideStringOption::SelectCurrentValue(SelectChildElement(section, w + L" Suffix"));
        m_kinds.push_back(MakeRoutineKind(key, group, context, values));
    }
}

void ProceduresScriptsNamingSection::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    // The options of all kinds lie side by side in the one element of the section. There is no
    // level per kind; the kind's word in each title keeps them apart.
    for (const Kind& kind : m_kinds)
        BuildOptionsXml(document, element, kind.prefix, kind.nameType, kind.suffix);
}

void ProceduresScriptsNamingSection::SaveRows(Dao::IMetaNamesTable& table) const
{
    // Kinds the type does not have are passed on as well. Prefix and suffix are options of the
    // same type, so swapping them in this call would compile without complaint.
    for (const Kind& kind : m_kinds)
        SaveNamingRow(table, NamingKeyOf(m_key), kind.group, kind.nameType, kind.prefix, kind.suffix);
}

// ---- Maps.

bool GlobalNamingOfTablesSection::Accepts(std::int32_t key)
{
    // Group is refused whatever its type information says. The key has to be in the range of the
    // object types, which both fill functions see to before they ask.
    return key != NamingKeyOf(ObjectType::Group) && GetObjectTypeInfo(static_cast<ObjectType>(key)).HasTableNaming;
}

GlobalNamingOfTablesSection::GlobalNamingOfTablesSection(const ObjectTypeConfigs& configs)
    : OptionSectionMap(TableNamingGroupName, L"")
{
    // Types without a configuration in the repository get no section on this path, while reading
    // from XML makes one for each accepted key.
    FillNamingFromConfigs(*this, configs, &Accepts, [](ObjectType key, const KelObjectType::ObjectTypeConfig& config) {
        return TableNamingSection(key, config);
    });
}

GlobalNamingOfTablesSection::GlobalNamingOfTablesSection(XmlElement element)
    : OptionSectionMap(TableNamingGroupName, L"")
{
    // The element is that of the whole map; each section looks up its own part in it.
    FillNamingOverKeys(*this, &Accepts, [&](ObjectType key) { return TableNamingSection(key, element); });
}

bool GlobalNamingOfSourceMappingsSection::Accepts(std::int32_t key, std::int32_t rdbmsType)
{
    // With a database type that RepositoryTypeFromInt does not know, every key is refused, and the
    // maps of source mappings and of indexes are both empty.
    return RepositoryTypeFromInt(rdbmsType).has_value() && key != NamingKeyOf(ObjectType::Group) &&
           KelObjectType::HasSourceMappings(key);
}

GlobalNamingOfSourceMappingsSection::GlobalNamingOfSourceMappingsSection(const InternalOptionsContext& context,
                                                                         const MetaNamesRows& rows)
    : OptionSectionMap(SourceMappingNamingGroupName, L"")
{
    // Goes over the fixed keys and not over the configurations, so a type gets its section even if
    // it has no configuration; the values come from the naming rows alone.
    FillNamingOverKeys(
        *this, [&](std::int32_t key) { return Accepts(key, context.Settings().rdbmsType); },
        [&](ObjectType key) { return SourceMappingNamingSection(key, rows); });
}

GlobalNamingOfSourceMappingsSection::GlobalNamingOfSourceMappingsSection(const InternalOptionsContext& context,
                                                                         XmlElement element)
    : OptionSectionMap(SourceMappingNamingGroupName, L"")
{
    // Uses the same rule as the repository constructor, so for the same database type both paths
    // produce sections for the same keys.
    FillNamingOverKeys(
        *this, [&](std::int32_t key) { return Accepts(key, context.Settings().rdbmsType); },
        [&](ObjectType key) { return SourceMappingNamingSection(key, element); });
}

GlobalNamingOfIndexesSection::GlobalNamingOfIndexesSection(const InternalOptionsContext& context,
                                                           const MetaNamesRows& rows)
    : OptionSectionMap(IndexNamingGroupName, L"")
{
    FillNamingOverKeys(
        *this,
        [&](std::int32_t key) {
            // Indexes have no rule of their own: a type has an index section exactly when it has a
            // source mapping section. Changing that rule changes both maps.
            return GlobalNamingOfSourceMappingsSection::Accepts(key, context.Settings().rdbmsType);
        },
        [&](ObjectType key) { return IndexNamingSection(key, rows); });
}

GlobalNamingOfIndexesSection::GlobalNamingOfIndexesSection(const InternalOptionsContext& context, XmlElement element)
    : OptionSectionMap(IndexNamingGroupName, L"")
{
    FillNamingOverKeys(
        *this,
        [&](std::int32_t key) {
            return GlobalNamingOfSourceMappingsSection::Accepts(key, context.Settings().rdbmsType);
        },
        [&](ObjectType key) { return IndexNamingSection(key, element); });
}

bool GlobalNamingOfKeyColumnsSection::Accepts(std::int32_t key)
{
    // DimView and Group are left out even if their type information claims a key column.
    return key != NamingKeyOf(ObjectType::DimView) && key != NamingKeyOf(ObjectType::Group) &&
           GetObjectTypeInfo(static_cast<ObjectType>(key)).HasKeyColumn;
}

GlobalNamingOfKeyColumnsSection::GlobalNamingOfKeyColumnsSection(const InternalOptionsContext& context,
                                                                 const ObjectTypeConfigs& configs,
                                                                 const MetaNamesRows& rows,
                                                                 const Dao::TableAttributesTableRow& generalAttributes)
    : OptionSectionMap(KeyColumnNamingGroupName, L"")
{
    // The configuration is needed for its values here, not just for its key: automatic key, data
    // type and transformation come from it.
    FillNamingFromConfigs(*this, configs, &Accepts, [&](ObjectType key, const KelObjectType::ObjectTypeConfig& config) {
        return KeyColumnNamingSection(key, config, context, rows, generalAttributes);
    });
}

GlobalNamingOfKeyColumnsSection::GlobalNamingOfKeyColumnsSection(const InternalOptionsContext& context,
                                                                 XmlElement element,
                                                                 const Dao::TableAttributesTableRow& generalAttributes)
    : OptionSectionMap(KeyColumnNamingGroupName, L"")
{
    // The general attributes are passed along for the default of the automatic key; the current
    // values come from the element.
    FillNamingOverKeys(*this, &Accepts, [&](ObjectType key) {
        return KeyColumnNamingSection(key, context, element, generalAttributes);
    });
}

bool GlobalNamingOfProceduresScriptsSection::Accepts(std::int32_t key, std::int32_t rdbmsType)
{
    if (key == NamingKeyOf(ObjectType::Group))
        return false;
    // One routine kind is enough to give the type a section, which then contains the missing kinds
    // as forbidden ones. Since the database type takes part, a view can be accepted through its
    // update routine on Teradata.
    return std::any_of(RoutineNamingGroups.begin(), RoutineNamingGroups.end(),
                       [&](NamingGroup group) { return HasRoutineKind(key, group, rdbmsType); });
}

GlobalNamingOfProceduresScriptsSection::GlobalNamingOfProceduresScriptsSection(const InternalOptionsContext& context,
                                                                               const ObjectTypeConfigs& configs,
                                                                               const MetaNamesRows& rows)
    : OptionSectionMap(RoutineNamingGroupName, L"")
{
    // The configurations decide which types get a section and in which order they are tried; their
    // contents are not used, as the lambda ignores its second argument and reads the naming rows.
    FillNamingFromConfigs(
        *this, configs, [&](std::int32_t key) { return Accepts(key, context.Settings().rdbmsType); },
        [&](ObjectType key, const KelObjectType::ObjectTypeConfig&) {
            return ProceduresScriptsNamingSection(key, context, rows);
        });
}

GlobalNamingOfProceduresScriptsSection::GlobalNamingOfProceduresScriptsSection(const InternalOptionsContext& context,
                                                                               XmlElement element)
    : OptionSectionMap(RoutineNamingGroupName, L"")
{
    FillNamingOverKeys(
        *this, [&](std::int32_t key) { return Accepts(key, context.Settings().rdbmsType); },
        [&](ObjectType key) { return ProceduresScriptsNamingSection(key, context, element); });
}

// ---- Sub-groups.

namespace {

// Two sub-groups write to this same row, the case conversions and the unsupported characters. Each
// fills in just the columns it owns, so neither hands over a value for the other's.
void UpdateNamingAttributes(IDataAccessLayer& dataAccess, const Dao::ITableAttributesTable::OptionalColumns& values)
{
    dataAccess.GetTableAttributesTable()->UpdateByObjKeyAndType(NamingAttributesKey, NamingAttributesType, values);
}

template <typename E>
std::optional<std::int32_t> StoredNamingValue(const EnumerationOption<E>& option)
{
    // An option that is not accessible contributes no value, so its column stays unset in the
    // update.
    if (!option.IsAccessible())
        return std::nullopt;
    // The dereference relies on an accessible option having a current value. The number stored is
    // the enumeration value itself, the reverse of the cast done when reading.
    return static_cast<std::int32_t>(*option.GetCurrentValue());
}

}  // namespace

CaseConversionGroup::CaseConversionGroup(const Dao::TableAttributesTableRow& generalAttributes)
    : NamingSubGroup(CaseConversionGroupName, CaseConversionSection(generalAttributes))
{}

// The element passed in is already that of this sub-group, and the section below it has the same
// name. Most other sub-groups are given the element of the top-level group instead and go down
// both levels themselves.
CaseConversionGroup::CaseConversionGroup(XmlElement groupElement)
    : NamingSubGroup(CaseConversionGroupName,
                     CaseConversionSection(SelectChildElement(groupElement, CaseConversionGroupName)))
{}

void CaseConversionGroup::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    Dao::ITableAttributesTable::OptionalColumns values;
    values.ta_val_1 = StoredNamingValue(Section().TableCaseConversion());
    values.ta_val_2 = StoredNamingValue(Section().ColumnCaseConversion());
    UpdateNamingAttributes(dataAccess, values);
}

GlobalNamingOfTables::GlobalNamingOfTables(const InternalOptionsContext& context, const ObjectTypeConfigs& configs)
    : NamingSubGroup(TableNamingGroupName, GlobalNamingOfTablesSection(configs)),
      m_rdbmsType(context.Settings().rdbmsType)
{}

// Takes the element of the top-level group; NamingMapElementIn goes down through the sub-group to
// the map.
GlobalNamingOfTables::GlobalNamingOfTables(const InternalOptionsContext& context, XmlElement groupElement)
    : NamingSubGroup(TableNamingGroupName,
                     GlobalNamingOfTablesSection(NamingMapElementIn(groupElement, TableNamingGroupName))),
      m_rdbmsType(context.Settings().rdbmsType)
{}

// Saves type by type, each with its own read and comparison, so types whose affixes are unchanged
// cause no write.
void GlobalNamingOfTables::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    for (const auto& [key, section] : Section()) {
        // A plain reference for the lambda to capture: before C++20 a name from a structured
        // binding cannot be captured.
        const auto& naming = section;
        SaveOwnConfig(dataAccess, m_rdbmsType, key, [&naming](KelObjectType::ObjectTypeConfig& config) {
            ObjectTypeEntries::SetWhenChanged(config.PreFix, naming.Prefix());
            ObjectTypeEntries::SetWhenChanged(config.PostFix, naming.Suffix());
        });
    }
}

GlobalNamingOfSourceMappings::GlobalNamingOfSourceMappings(const InternalOptionsContext& context,
                                                           const MetaNamesRows& rows)
    : NamingSubGroup(SourceMappingNamingGroupName, GlobalNamingOfSourceMappingsSection(context, rows))
{}

GlobalNamingOfSourceMappings::GlobalNamingOfSourceMappings(const InternalOptionsContext& context,
                                                           XmlElement groupElement)
    : NamingSubGroup(
          SourceMappingNamingGroupName,
          GlobalNamingOfSourceMappingsSection(context, NamingMapElementIn(groupElement, SourceMappingNamingGroupName)))
{}

void GlobalNamingOfSourceMappings::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // The table object is fetched once and the shared pointer keeps it alive for the whole loop;
    // the sections just borrow it.
    const std::shared_ptr<Dao::IMetaNamesTable> names = dataAccess.GetMetaNamesTable();
    for (const auto& [key, section] : Section())
        section.SaveRow(*names);
}

GlobalNamingOfIndexes::GlobalNamingOfIndexes(const InternalOptionsContext& context, const MetaNamesRows& rows)
    : NamingSubGroup(IndexNamingGroupName, GlobalNamingOfIndexesSection(context, rows))
{}

GlobalNamingOfIndexes::GlobalNamingOfIndexes(const InternalOptionsContext& context, XmlElement groupElement)
    : NamingSubGroup(IndexNamingGroupName,
                     GlobalNamingOfIndexesSection(context, NamingMapElementIn(groupElement, IndexNamingGroupName)))
{}

void GlobalNamingOfIndexes::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const std::shared_ptr<Dao::IMetaNamesTable> names = dataAccess.GetMetaNamesTable();
    for (const auto& [key, section] : Section())
        section.SaveRow(*names);
}

GlobalNamingOfKeyColumns::GlobalNamingOfKeyColumns(const InternalOptionsContext& context,
                                                   const ObjectTypeConfigs& configs, const MetaNamesRows& rows,
                                                   const Dao::TableAttributesTableRow& generalAttributes)
    : NamingSubGroup(KeyColumnNamingGroupName,
                     GlobalNamingOfKeyColumnsSection(context, configs, rows, generalAttributes))
{}

GlobalNamingOfKeyColumns::GlobalNamingOfKeyColumns(const InternalOptionsContext& context, XmlElement groupElement,
                                                   const Dao::TableAttributesTableRow& generalAttributes)
    : NamingSubGroup(KeyColumnNamingGroupName,
                     GlobalNamingOfKeyColumnsSection(
                         context, NamingMapElementIn(groupElement, KeyColumnNamingGroupName), generalAttributes))
{}

// Passes the data access layer as well as the naming table, because a key column section also
// edits the row of its object type.
void GlobalNamingOfKeyColumns::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const std::shared_ptr<Dao::IMetaNamesTable> names = dataAccess.GetMetaNamesTable();
    for (const auto& [key, section] : Section())
        section.SaveRows(dataAccess, *names);
}

GlobalNamingOfProceduresScripts::GlobalNamingOfProceduresScripts(const InternalOptionsContext& context,
                                                                 const ObjectTypeConfigs& configs,
                                                                 const MetaNamesRows& rows)
    : NamingSubGroup(RoutineNamingGroupName, GlobalNamingOfProceduresScriptsSection(context, configs, rows))
{}

GlobalNamingOfProceduresScripts::GlobalNamingOfProceduresScripts(const InternalOptionsContext& context,
                                                                 XmlElement groupElement)
    : NamingSubGroup(RoutineNamingGroupName, GlobalNamingOfProceduresScriptsSection(
                                                 context, NamingMapElementIn(groupElement, RoutineNamingGroupName)))
{}

void GlobalNamingOfProceduresScripts::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    const std::shared_ptr<Dao::IMetaNamesTable> names = dataAccess.GetMetaNamesTable();
    for (const auto& [key, section] : Section())
        section.SaveRows(*names);
}

UnsupportedCharactersGroup::UnsupportedCharactersGroup(const Dao::TableAttributesTableRow& generalAttributes)
    : NamingSubGroup(UnsupportedCharactersGroupName, UnsupportedCharactersSection(generalAttributes))
{}

// Unlike the case conversion, this sub-group and its section have different names, so the section
// must be looked up by the section's name.
UnsupportedCharactersGroup::UnsupportedCharactersGroup(XmlElement groupElement)
    : NamingSubGroup(UnsupportedCharactersGroupName,
                     UnsupportedCharactersSection(SelectChildElement(groupElement, UnsupportedCharactersSectionName)))
{}

void UnsupportedCharactersGroup::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    Dao::ITableAttributesTable::OptionalColumns values;
    values.ta_val_4 = StoredNamingValue(Section().Conversion());
    UpdateNamingAttributes(dataAccess, values);
}

// ---- The group.

GlobalNamingConventionsOptions::GlobalNamingConventionsOptions(const InternalOptionsContext& context,
                                                               const ObjectTypeConfigs& configs,
                                                               const MetaNamesRows& rows,
                                                               const Dao::TableAttributesTableRow& generalAttributes)
    : TopLevelGroup(GlobalNamingGroupName),
      m_caseConversion(generalAttributes),
      m_tables(context, configs),
      m_sourceMappings(context, rows),
      m_indexes(context, rows),
      m_keyColumns(context, configs, rows, generalAttributes),
      m_proceduresScripts(context, configs, rows),
      m_unsupportedCharacters(generalAttributes)
{}

// The sub-groups expect different elements. Case conversion and unsupported characters are given
// their own sub-group element, the other five the element of the whole group. Passing the wrong
// level would make their lookups miss.
GlobalNamingConventionsOptions::GlobalNamingConventionsOptions(const InternalOptionsContext& context,
                                                               XmlElement groupElement,
                                                               const Dao::TableAttributesTableRow& generalAttributes)
    : TopLevelGroup(GlobalNamingGroupName),
      m_caseConversion(SelectChildElement(groupElement, CaseConversionGroupName)),
      m_tables(context, groupElement),
      m_sourceMappings(context, groupElement),
      m_indexes(context, groupElement),
      m_keyColumns(context, groupElement, generalAttributes),
      m_proceduresScripts(context, groupElement),
      m_unsupportedCharacters(SelectChildElement(groupElement, UnsupportedCharactersGroupName))
{}

void GlobalNamingConventionsOptions::SaveToRepository(IDataAccessLayer& dataAccess) const
{
    // Tables are listed before key columns and both change object type rows; each reads the stored
    // row again before changing it, so the changes of both are kept.
    SaveMembers(dataAccess, m_caseConversion, m_tables, m_sourceMappings, m_indexes, m_keyColumns, m_proceduresScripts,
                m_unsupportedCharacters);
}

void GlobalNamingConventionsOptions::BuildXml(OptionsXmlDocument& document, XmlElement parent) const
{
    const XmlElement element = CreateXmlElement(document, parent);
    BuildMembersXml(document, element, m_caseConversion, m_tables, m_sourceMappings, m_indexes, m_keyColumns,
                    m_proceduresScripts, m_unsupportedCharacters);
}

// Lists the options with their paths in an order of its own, which differs from the XML: the
// column conversion comes before the table conversion, and for source mappings, indexes and keys
// the name type comes first.
void GlobalNamingConventionsOptions::AddIterateAndSearchEntries(std::vector<IterateAndSearchEntry>& entries)
{
    const std::wstring& group = GetName();
    {
        CaseConversionSection& section = m_caseConversion.Section();
        AddNamingEntry(entries, group, m_caseConversion.GetName(), section.GetName(), section.ColumnCaseConversion());
        AddNamingEntry(entries, group, m_caseConversion.GetName(), section.GetName(), section.TableCaseConversion());
    }
    // The loop variables are references, as the entries point to the options inside the map; a
    // copy would leave them pointing to a destroyed section. The path uses the name of the map,
    // and the object type is recognised by the display name in the option's own name.
    for (auto& [key, section] : m_tables.Section()) {
        AddNamingEntry(entries, group, m_tables.GetName(), m_tables.Section().GetName(), section.Prefix());
        AddNamingEntry(entries, group, m_tables.GetName(), m_tables.Section().GetName(), section.Suffix());
    }
    // A generic lambda, because the two sub-groups are different types whose sections offer the
    // same accessors. The list is typed as IOption pointers since name type and affixes are
    // options of different classes.
    const auto addNamingRows = [&](auto& subGroup) {
        for (auto& [key, section] : subGroup.Section()) {
            for (IOption* option :
                 std::initializer_list<IOption*>{&section.NameType(), &section.Prefix(), &section.Suffix()})
                AddNamingEntry(entries, group, subGroup.GetName(), subGroup.Section().GetName(), *option);
        }
    };
    addNamingRows(m_sourceMappings);
    addNamingRows(m_indexes);
    // Needs its own loop because the accessors have other names here. Name type, prefix and suffix
    // are entered; automatic key, data type and transformation get no entries.
    for (auto& [key, section] : m_keyColumns.Section()) {
        for (IOption* option :
             std::initializer_list<IOption*>{&section.KeyNameType(), &section.KeyPrefix(), &section.Suffix()})
            AddNamingEntry(entries, group, m_keyColumns.GetName(), m_keyColumns.Section().GetName(), *option);
    }
    for (auto& [key, section] : m_proceduresScripts.Section()) {
        // Runs over every kind of the section, so the options of kinds the type does not have are
        // listed as well.
        for (ProceduresScriptsNamingSection::Kind& kind : section.Kinds()) {
            for (IOption* option : std::initializer_list<IOption*>{&kind.prefix, &kind.nameType, &kind.suffix})
                AddNamingEntry(entries, group, m_proceduresScripts.GetName(), m_proceduresScripts.Section().GetName(),
                               *option);
        }
    }
    UnsupportedCharactersSection& characters = m_unsupportedCharacters.Section();
    AddNamingEntry(entries, group, m_unsupportedCharacters.GetName(), characters.GetName(), characters.Conversion());
}

std::unique_ptr<TopLevelGroup> GlobalNamingConventionsOptions::FromRepository(const InternalOptionsContext& context,
                                                                              const RepositoryOptionsData& data,
                                                                              IDataAccessLayer&)
{
    // All values come from the data read beforehand; the data access layer is part of the common
    // signature and is not used.
    return std::make_unique<GlobalNamingConventionsOptions>(context, data.objectTypeConfigs, data.metaNames,
                                                            data.generalAttributes);
}

std::unique_ptr<TopLevelGroup> GlobalNamingConventionsOptions::FromXml(const InternalOptionsContext& context,
                                                                       XmlElement groupElement,
                                                                       const FileOptionsData& data, IDataAccessLayer&)
{
    // Even when reading from a file the general attributes come from the accompanying data, not
    // from the XML, because they take part in the default of the automatic key.
    return std::make_unique<GlobalNamingConventionsOptions>(context, groupElement, data.generalAttributes);
}

}  // namespace Orvalin::KelOptions
