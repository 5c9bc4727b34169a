#pragma once
// How the groups that hold one entry per object type build their section
// maps: from the repository an entry for each configuration's key in key
// order, from an options file one for each of the keys 1 to
// 32; a key a map already holds keeps its first entry.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/ObjectTypes.h"
#include "KelObjectType/ObjectTypeConfig.h"
#include "KelOptions/Option.h"
#include "KelOptions/OptionGroupHelpers.h"
#include "KelOptions/OptionsXml.h"

namespace Orvalin::KelOptions::ObjectTypeEntries {

// Where an entry's current values come from: the configuration of its key
// (from the repository) or the map's element (from a file).
struct EntrySource {
    std::int32_t key = 0;
    const KelObjectType::ObjectTypeConfig* config = nullptr;
    XmlElement map = nullptr;

    bool FromRepository() const { return config != nullptr; }
};

// The configurations' keys in ascending order (of two configurations of a
// key, the first stays first), or, without configurations, the keys 1 to
// 32. Key order, not the configurations' position order: rows of equal
// positions (every unavailable type is at 0) come in an order the database
// chooses, which depends on the table's history, and what is built in entry
// order (the running index of FillMap) must depend on the rows alone.
inline std::vector<EntrySource> EntrySources(const std::vector<KelObjectType::ObjectTypeConfig>* configs)
{
    std::vector<EntrySource> sources;
    if (configs != nullptr) {
        for (const KelObjectType::ObjectTypeConfig& config : *configs)
            sources.push_back({config.TypeKey, &config, nullptr});
        std::stable_sort(sources.begin(), sources.end(),
                         [](const EntrySource& a, const EntrySource& b) { return a.key < b.key; });
    } else {
        for (std::int32_t key = 1; key <= 32; ++key)
            sources.push_back({key, nullptr, nullptr});
    }
    return sources;
}

// The display name of keys 1 to 33; std::out_of_range "Invalid object type"
// for any other key a map accepts.
inline std::wstring DisplayNameOf(std::int32_t key)
{
    if (key < 1 || key > 33)
        throw std::out_of_range("Invalid object type");
    return ObjectTypeDisplayName(key);
}

// An option of an entry: from the repository with the stored value (none:
// the default), from a file with the option's element under `parent`.
template <typename Option, typename T, typename... Rest>
Option MakeOption(const EntrySource& source, XmlElement parent, const std::wstring& name, std::wstring description,
                  T defaultValue, std::optional<T> stored, Rest&&... rest)
{
    if (source.FromRepository())
        return Option(name, std::move(description), std::move(defaultValue), std::move(stored),
                      std::forward<Rest>(rest)...);
    return Option(name, std::move(description), std::move(defaultValue), FromElement{SelectChildElement(parent, name)},
                  std::forward<Rest>(rest)...);
}

// One entry per accepted key of 0 to 33, made by make(source, running
// index); the index counts every entry made, one for a key already present
// included.
template <typename Map, typename Accepts, typename Make>
void FillMap(Map& map, XmlElement mapElement, const std::vector<EntrySource>& sources, const Accepts& accepts,
             const Make& make)
{
    std::uint32_t runningIndex = 0;
    for (EntrySource source : sources) {
        if (source.key < 0 || source.key > 33 || !accepts(source.key))
            continue;
        source.map = mapElement;
        auto entry = make(source, runningIndex++);
        map.try_emplace(static_cast<ObjectType>(source.key), std::move(entry));
    }
}

// The configuration of the key in the list, appended when it has none.
inline KelObjectType::ObjectTypeConfig& ConfigOf(std::vector<KelObjectType::ObjectTypeConfig>& configs, ObjectType key)
{
    const auto typeKey = static_cast<std::int32_t>(key);
    for (KelObjectType::ObjectTypeConfig& config : configs) {
        if (config.TypeKey == typeKey)
            return config;
    }
    KelObjectType::ObjectTypeConfig& added = configs.emplace_back();
    added.TypeKey = typeKey;
    return added;
}

// The configuration of one of the repository's own object types (a row of
// class 'U'); null for a key without one, whose row of another class, if
// any, is no option's to change.
inline KelObjectType::ObjectTypeConfig* OwnConfigOf(std::vector<KelObjectType::ObjectTypeConfig>& configs,
                                                    ObjectType key)
{
    for (KelObjectType::ObjectTypeConfig& config : configs) {
        if (config.TypeKey == static_cast<std::int32_t>(key))
            return &config;
    }
    return nullptr;
}

// Hands an accessible option's value (converted to the field's type) to the
// configuration's field unless the field already reads as that value: its
// stored value, or, when the row holds none, the option's default, which is
// what an option built from that row shows. A value the row does not hold
// is then not written as though it had been given.
template <typename T, typename Option, typename Convert>
void SetWhenChanged(std::optional<T>& field, const Option& option, const Convert& convert)
{
    if (!option.IsAccessible())
        return;
    const T value = convert(*option.GetCurrentValue());
    if (value != (field ? *field : T(convert(option.GetDefaultValue()))))
        field = value;
}

template <typename T, typename Option>
void SetWhenChanged(std::optional<T>& field, const Option& option)
{
    SetWhenChanged(field, option, [](const T& value) { return value; });
}

// Writes back the configurations that differ from those read: a row that
// nothing changed keeps its stored texts as they are, not rewritten in the
// form this program composes. A changed one keeps every value it was read
// with that nothing set (SaveObjectTypeConfig).
inline void SaveChangedConfigs(IDataAccessLayer& dataAccess, std::int32_t rdbmsType,
                               const std::vector<KelObjectType::ObjectTypeConfig>& read,
                               const std::vector<KelObjectType::ObjectTypeConfig>& configs)
{
    for (std::size_t i = 0; i < configs.size(); ++i) {
        if (i >= read.size() || configs[i] != read[i])
            SaveObjectTypeConfig(dataAccess, rdbmsType, configs[i]);
    }
}

}  // namespace Orvalin::KelOptions::ObjectTypeEntries
