#pragma once
// The naming defaults of every object type: its display name, the base name
// used inside derived names, and the prefixes, postfixes and name types from
// which table, index, key column and source mapping names are built. One
// table for the process, built on first use; the user's overrides in the
// settings store (HKEY_CURRENT_USER, "<product key>\Name_Defaults") change
// it when the options context is set up. Only the Command thread uses it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CommonLib/ObjectTypes.h"
#include "KelObjectType/Enumerations.h"

namespace Orvalin::KelObjectType {

struct NamingDefault {
    std::int32_t objectType = 0;
    std::wstring displayName;
    std::wstring baseName;
    std::wstring prefix;
    std::wstring postfix;
    std::wstring indexPrefix;
    std::wstring indexPostfix;
    NameType indexNameType = NameType::ShortName;
    std::wstring keyPrefix;
    std::wstring keyPostfix;
    NameType keyNameType = NameType::ShortName;
    std::wstring sourcePrefix;
    std::wstring sourcePostfix;
    NameType sourceNameType = NameType::ShortName;

    friend bool operator==(const NamingDefault&, const NamingDefault&) = default;
};

// The settings-store value names of the overridable fields of one object
// type, in this order; an empty name cannot be overridden.
struct NamingDefaultValueNames {
    std::wstring prefix;
    std::wstring postfix;
    std::wstring indexPrefix;
    std::wstring indexPostfix;
    std::wstring indexNameType;
    std::wstring keyPrefix;
    std::wstring keyPostfix;
    std::wstring keyNameType;
    std::wstring sourcePrefix;
    std::wstring sourcePostfix;
    std::wstring sourceNameType;
};

class NamingDefaults {
public:
    NamingDefaults();

    // Entries 0 to 33, indexed by object type key (entry 0 is all empty).
    const std::vector<NamingDefault>& Entries() const { return m_entries; }
    // Value names of keys 0 to 32.
    const std::vector<NamingDefaultValueNames>& ValueNames() const { return m_valueNames; }

    // Applies the user's overrides below HKEY_CURRENT_USER, in the key
    // "Name_Defaults" under the product key path, when its value
    // "Local_Name_Settings" is "TRUE" in any case. A value replaces its text
    // field (an empty value too); a name type value is decided by its first
    // letter, "B", "S" or "F" (an empty one changes nothing, another letter
    // fails with "Invalid name type"). A value that is not text fails with
    // the settings store's "Value is not a string". Overrides applied before
    // a failure stay.
    void LoadRegistryOverrides(std::wstring_view productRegistryKeyPath);

    // The built-in values again, without any override.
    void Reset();

    const NamingDefault& ByKey(std::int32_t key) const;
    const NamingDefault* FindByDisplayName(std::wstring_view displayName) const;

private:
    std::vector<NamingDefault> m_entries;
    std::vector<NamingDefaultValueNames> m_valueNames;
};

// Object types whose tables are loaded through source mappings: 5, 6, 7, 9
// and 26 to 32.
bool HasSourceMappings(std::int32_t key);
// Hub, Satellite and Link (28 to 30), whose artificial key is a hash key.
bool IsHashKeyObjectType(std::int32_t key);

// The process's table, built on the first call.
NamingDefaults& GetNamingDefaults();
// The display names of the process's table (building it), as the common
// utilities ask them: what a program registers at start with
// RegisterNamingDefaultsSource.
const INamingDefaultsLookup& GetNamingDefaultsLookup();

// The entry of key 1..33; std::out_of_range "Invalid object type" otherwise.
const NamingDefault& GetNamingDefaultByKey(std::int32_t key);
// The first entry from key 0 whose display name equals the text, ASCII
// letters in any case (an empty text finds entry 0); std::out_of_range
// "Invalid object type" when none does.
const NamingDefault& GetNamingDefaultByDisplayName(std::wstring_view displayName);
bool IsNamingDefaultDisplayName(std::wstring_view displayName);

}  // namespace Orvalin::KelObjectType
