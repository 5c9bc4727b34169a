/*
 * Builds a table of naming defaults from constant rows and a few rules on source mappings, key
 * columns and indexes, then lets registry values replace single fields. A parallel table of value
 * names, indexed by the same object type key, tells which registry value belongs to which field.
 * The process-wide instance is created on first use, together with a lookup object that reads the
 * same table and is registered for the common utilities. Entry 0 is a blank placeholder: ByKey
 * refuses it, but FindByDisplayName returns it for an empty text.
 */
#include "KelObjectType/NamingDefaults.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/Registry.h"
#include "KelObjectType/ObjectTypeCatalogue.h"

namespace Orvalin::KelObjectType {
namespace {

struct BuiltIn {
    std::wstring_view displayName;
    std::wstring_view baseName;
    std::wstring_view prefix;
};

// The position of a row is its object type key, so rows must not be reordered: index 5 is Fact
// Table. A row too many does not compile, but a row too few does, and leaves blank entries at the
// end.
constexpr BuiltIn kBuiltIn[ObjectTypeRowCount] = {
    {L"", L"", L""},
    {L"Procedure", L"", L""},
    {L"KPI Fact Table", L"fact_kpi", L"fact_kpi_"},
    {L"Host Script", L"", L""},
    {L"Template", L"", L""},
    {L"Fact Table", L"fact", L"fact_"},
    {L"Dimension", L"dim", L"dim_"},
    {L"Stage Table", L"stage", L"stage_"},
    {L"Load Table", L"load", L"load_"},
    {L"Aggregate", L"agg", L"agg_"},
    {L"Index", L"", L""},
    {L"Connection", L"", L""},
    {L"Dimension View", L"dim_view", L"dim_view_"},
    {L"Export", L"exp", L"exp_"},
    {L"Group", L"", L""},
    {L"Cube", L"", L""},
    {L"Cube Virtual", L"", L""},
    {L"Report", L"", L""},
    {L"View", L"view", L"view_"},
    {L"File", L"", L""},
    {L"Join Index", L"join", L"join_"},
    {L"Retro", L"retro", L"retro_"},
    {L"Retro Copy", L"retro_copy", L"retro_copy_"},
    {L"OLAP Cube", L"", L""},
    {L"OLAP Dimension", L"", L""},
    {L"OLAP Role", L"", L""},
    {L"Data Store", L"ods", L"ods_"},
    {L"EDW 3NF", L"edw", L"edw_"},
    {L"Hub", L"hub", L""},
    {L"Satellite", L"sat", L"sat_"},
    {L"Link", L"lnk", L"lnk_"},
    {L"Custom1", L"custom1", L""},
    {L"Custom2", L"custom2", L""},
    {L"UIConfig", L"UIConfig", L""},
};

// Which groups of value names a key's stem has.
enum ValueGroups : unsigned {
    // Each group is one bit, so a row can combine groups with | and BuiltInValueNames can test
    // them one by one.
    BasePair = 1u << 0,
    IndexGroup = 1u << 1,
    KeyGroup = 1u << 2,
    SourceGroup = 1u << 3,
    AllGroups = BasePair | IndexGroup | KeyGroup | SourceGroup,
};

struct ValueNameRow {
    std::int32_t key;
    std::wstring_view stem;
    unsigned groups;
};

// Keys without a row, such as 1 or 10, get empty value names and so cannot be overridden. The stem
// is part of the stored value name and need not resemble the display name: key 27 is "EDW 3NF" but
// has the stem "Normal". Changing a stem would cut off overrides already stored under it.
constexpr ValueNameRow kValueNameRows[] = {
    {2, L"FactKpi", BasePair | SourceGroup},
    {5, L"Fact", AllGroups},
    {6, L"Dim", BasePair | IndexGroup | KeyGroup},
    {7, L"Stage", BasePair | IndexGroup | SourceGroup},
    {8, L"Load", BasePair | IndexGroup},
    {9, L"Agg", BasePair | IndexGroup | SourceGroup},
    {12, L"DimView", BasePair | IndexGroup | KeyGroup},
    {13, L"Exp", BasePair},
    {15, L"Cube", BasePair},
    {18, L"View", BasePair},
    {19, L"File", BasePair},
    {20, L"Join", BasePair | IndexGroup},
    {23, L"OlapCube", BasePair},
    {24, L"OlapDim", BasePair},
    {25, L"OlapRole", BasePair},
    {26, L"Ods", AllGroups},
    {27, L"Normal", AllGroups},
    {28, L"Hub", AllGroups},
    {29, L"Satellite", AllGroups},
    {30, L"Link", AllGroups},
    {31, L"Custom1", AllGroups},
    {32, L"Custom2", AllGroups},
};

std::vector<NamingDefault> BuiltInEntries()
{
    std::vector<NamingDefault> entries(ObjectTypeRowCount);
    for (std::int32_t key = 0; key < ObjectTypeRowCount; ++key) {
        auto& entry = entries[static_cast<std::size_t>(key)];
        entry.objectType = key;
        entry.displayName = kBuiltIn[key].displayName;
        entry.baseName = kBuiltIn[key].baseName;
        entry.prefix = kBuiltIn[key].prefix;
        // The blank entry gets no derived fields, and the catalogue is not asked about key 0.
        if (key == 0)
            continue;
        if (HasSourceMappings(key)) {
            entry.sourcePrefix = L"src_";
            entry.sourceNameType = NameType::BaseName;
        }
        const ObjectTypeInfo& info = GetObjectTypeInfo(static_cast<ObjectType>(key));
        if (info.HasKeyColumn) {
            // The two kinds of key mark their names at opposite ends. If the catalogue gives key
            // 28 a key column, the entry gets "hk_" in front and no postfix; a type outside 28 to
            // 30 gets "_key" behind and no prefix.
            if (IsHashKeyObjectType(key)) {
                entry.keyPrefix = L"hk_";
                entry.keyNameType = NameType::BaseName;
            } else {
                entry.keyPostfix = L"_key";
            }
        }
        if (info.HasIndexes)
            entry.indexPostfix = L"_idx";
    }
    return entries;
}

std::vector<NamingDefaultValueNames> BuiltInValueNames()
{
    // Holds 33 records, for keys 0 to 32, one fewer than the entries. The index below is not range
    // checked, so kValueNameRows must not hold a key above 32.
    std::vector<NamingDefaultValueNames> names(ObjectTypeRowCount - 1);
    for (const auto& row : kValueNameRows) {
        auto& record = names[static_cast<std::size_t>(row.key)];
        const std::wstring stem(row.stem);
        // Key 6 with the stem "Dim" gets names such as "DimPreFix", "DimIndName" and
        // "DimKeyPostFix". It lacks the source group, so its source names stay empty and its
        // built-in "src_" cannot be overridden.
        if (row.groups & BasePair) {
            record.prefix = stem + L"PreFix";
            record.postfix = stem + L"PostFix";
        }
        if (row.groups & IndexGroup) {
            record.indexPrefix = stem + L"IndPreFix";
            record.indexPostfix = stem + L"IndPostFix";
            record.indexNameType = stem + L"IndName";
        }
        if (row.groups & KeyGroup) {
            record.keyPrefix = stem + L"KeyPreFix";
            record.keyPostfix = stem + L"KeyPostFix";
            record.keyNameType = stem + L"KeyName";
        }
        if (row.groups & SourceGroup) {
            record.sourcePrefix = stem + L"SrcPreFix";
            record.sourcePostfix = stem + L"SrcPostFix";
            record.sourceNameType = stem + L"SrcName";
        }
    }
    return names;
}

// The stored text of a value, or nothing when the name is empty or the key
// holds no such value.
std::optional<std::wstring> StoredText(Registry::Key& key, const std::wstring& name)
{
    // An empty name must stop here, because in the registry it would address the key's default
    // value.
    if (name.empty() || !key.ValueExists(name))
        return std::nullopt;
    return key.GetValue(name)->GetString();
}

void OverrideText(Registry::Key& key, const std::wstring& name, std::wstring& field)
{
    // The optional tells a missing value, which keeps the field, from a stored empty text, which
    // clears it.
    if (auto text = StoredText(key, name))
        field = std::move(*text);
}

void OverrideNameType(Registry::Key& key, const std::wstring& name, NameType& field)
{
    const auto text = StoredText(key, name);
    // The test for an empty text must come before the first character is read below.
    if (!text || text->empty())
        return;
    // Only the first character counts, and its case matters: "Base" selects BaseName, while "base"
    // throws.
    switch ((*text)[0]) {
        case L'B':
            field = NameType::BaseName;
            break;
        case L'S':
            field = NameType::ShortName;
            break;
        case L'F':
            field = NameType::FullTableName;
            break;
        default:
            throw std::runtime_error("Invalid name type");
    }
}

// What the common utilities ask of the naming defaults: display names.
class DisplayNameLookup : public INamingDefaultsLookup {
public:
    // Keeps a reference, so the table must outlive this object. Overrides and resets of the table
    // show through at once.
    explicit DisplayNameLookup(const NamingDefaults& defaults) : m_defaults(defaults) {}

    std::wstring DisplayName(int key) const override { return m_defaults.ByKey(key).displayName; }
    std::optional<int> KeyFromDisplayName(std::wstring_view name) const override
    {
        // Entry 0 is skipped, so an empty name yields no key here, unlike in FindByDisplayName.
        for (const auto& entry : m_defaults.Entries())
            if (entry.objectType != 0 && EqualsIgnoreAsciiCase(entry.displayName, name))
                return entry.objectType;
        return std::nullopt;
    }

private:
    const NamingDefaults& m_defaults;
};

}  // namespace

bool HasSourceMappings(std::int32_t key)
{
    return key == 5 || key == 6 || key == 7 || key == 9 || (key >= 26 && key <= 32);
}

bool IsHashKeyObjectType(std::int32_t key)
{
    return key >= 28 && key <= 30;
}

NamingDefaults::NamingDefaults() : m_entries(BuiltInEntries()), m_valueNames(BuiltInValueNames()) {}

void NamingDefaults::Reset()
{
    // Only the entries are rebuilt, since overrides never touch the value names. The assignment
    // replaces the elements, so references and pointers obtained earlier from ByKey or
    // FindByDisplayName must not be used afterwards.
    m_entries = BuiltInEntries();
}

// Edits the entries in place, on top of what they hold now. A value that has been deleted from the
// registry since an earlier load keeps its old effect unless Reset runs first.
void NamingDefaults::LoadRegistryOverrides(std::wstring_view productRegistryKeyPath)
{
    std::wstring path(productRegistryKeyPath);
    // Trailing blanks and backslashes go first, so the part appended below is joined by exactly
    // one backslash, whether or not the given path ended in one.
    while (!path.empty() && std::wstring_view(L" \t\r\n\\").find(path.back()) != std::wstring_view::npos)
        path.pop_back();
    path += L"\\Name_Defaults";

    std::shared_ptr<Registry::Key> key;
    // A key that cannot be opened is no error: the entries stay as they are.
    if (!Registry::CurrentUserKey::Instance()->TryOpenKey(path, key, {Registry::Option::NonVolatile},
                                                          {Registry::Access::Read}))
        return;
    const auto enabled = StoredText(*key, L"Local_Name_Settings");
    if (!enabled || !EqualsIgnoreAsciiCase(*enabled, L"TRUE"))
        return;

    // The bound follows the value names, which end at key 32, so entry 33 has no overrides. An
    // exception part way leaves the earlier types changed and the later ones untouched.
    for (std::size_t objectType = 1; objectType <= 32; ++objectType) {
        const NamingDefaultValueNames& names = m_valueNames[objectType];
        NamingDefault& entry = m_entries[objectType];
        OverrideText(*key, names.prefix, entry.prefix);
        OverrideText(*key, names.postfix, entry.postfix);
        OverrideText(*key, names.indexPrefix, entry.indexPrefix);
        OverrideText(*key, names.indexPostfix, entry.indexPostfix);
        OverrideNameType(*key, names.indexNameType, entry.indexNameType);
        OverrideText(*key, names.keyPrefix, entry.keyPrefix);
        OverrideText(*key, names.keyPostfix, entry.keyPostfix);
        OverrideNameType(*key, names.keyNameType, entry.keyNameType);
        OverrideText(*key, names.sourcePrefix, entry.sourcePrefix);
        OverrideText(*key, names.sourcePostfix, entry.sourcePostfix);
        OverrideNameType(*key, names.sourceNameType, entry.sourceNameType);
    }
}

const NamingDefault& NamingDefaults::ByKey(std::int32_t key) const
{
    // Key 0 is refused although an entry exists for it, so callers never get the blank entry by
    // key. The check also keeps negative keys from becoming huge indexes in the cast.
    if (key < 1 || key >= ObjectTypeRowCount)
        throw std::out_of_range("Invalid object type");
    return m_entries[static_cast<std::size_t>(key)];
}

const NamingDefault* NamingDefaults::FindByDisplayName(std::wstring_view displayName) const
{
    // The search starts at entry 0, whose display name is empty. The pointer returned refers into
    // the table itself, not to a copy.
    for (const auto& entry : m_entries)
        if (EqualsIgnoreAsciiCase(entry.displayName, displayName))
            return &entry;
    return nullptr;
}

namespace {

// The table is declared before the lookup because members are built in that order and the lookup
// refers to the table. A copy of this struct would have a lookup that still points at the first
// table.
struct ProcessNamingDefaults {
    NamingDefaults table;
    DisplayNameLookup lookup{table};
};

ProcessNamingDefaults& TheNamingDefaults()
{
    // The initialiser of a static local runs once, even if several threads arrive together. That
    // covers only the construction, not later changes to the table.
    static ProcessNamingDefaults* const defaults = [] {
        // Lives until the process ends: the common utilities keep asking it
        // for display names.
        auto* built = new ProcessNamingDefaults;
        // Registered only when the struct is complete, so the utilities never receive a half-built
        // lookup. Its address stays valid because the struct is never deleted.
        RegisterNamingDefaultsLookup(&built->lookup);
        return built;
    }();
    return *defaults;
}

}  // namespace

NamingDefaults& GetNamingDefaults()
{
    // Hands out the shared table itself, so overrides or a reset made through this reference
    // affect every later lookup.
    return TheNamingDefaults().table;
}

const INamingDefaultsLookup& GetNamingDefaultsLookup()
{
    return TheNamingDefaults().lookup;
}

const NamingDefault& GetNamingDefaultByKey(std::int32_t key)
{
    return GetNamingDefaults().ByKey(key);
}

const NamingDefault& GetNamingDefaultByDisplayName(std::wstring_view displayName)
{
    if (const auto* entry = GetNamingDefaults().FindByDisplayName(displayName))
        return *entry;
    // Turns the null result into the same exception that ByKey throws, so callers handle one kind
    // of failure for both lookups.
    throw std::out_of_range("Invalid object type");
}

bool IsNamingDefaultDisplayName(std::wstring_view displayName)
{
    // An empty text gives true, since it matches entry 0.
    return GetNamingDefaults().FindByDisplayName(displayName) != nullptr;
}

}  // namespace Orvalin::KelObjectType
