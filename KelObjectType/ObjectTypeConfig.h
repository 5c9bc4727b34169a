#pragma once
// One object type's row of vq_obj_type with its two configuration strings
// (the index options and the options, items of "NAME=value;") taken apart
// into typed fields, and the reading and writing of those rows.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "KelObjectType/ObjectTypeCatalogue.h"

namespace Orvalin::Dao {
class IObjTypeTable;
struct ObjTypeTableRow;
}  // namespace Orvalin::Dao

namespace Orvalin::KelObjectType {

// The refusal of an object type's settings that together come to more than
// their column takes: a fault of the settings given, not of the repository.
class SettingsTooLongError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ObjectTypeConfig {
    std::int32_t TypeKey = 0;
    std::optional<std::int32_t> LikeObject;
    std::optional<std::int32_t> Position;
    std::optional<bool> EndUserVisible;
    std::optional<std::wstring> ShortCode;
    std::optional<std::wstring> Description;
    std::optional<std::wstring> PreFix;
    std::optional<std::wstring> PostFix;
    std::optional<std::wstring> Tablespace;
    std::optional<std::wstring> IndexTablespace;
    std::optional<std::wstring> Flags;
    // The index options.
    std::optional<std::int32_t> TeradataPiType;
    std::optional<bool> ForeignKeyIndex;
    std::optional<std::wstring> ForeignKeyIndexType;
    // The options.
    std::optional<std::int32_t> ObjColor;
    std::optional<std::int32_t> ObjColorTxt;
    // A one-character sub type code (ObjectSubTypes.h).
    std::optional<std::wstring> ObjSubType;
    // The key of the default target.
    std::optional<std::int32_t> ObjTgtKey;
    // A TargetAction: 0 "Same as Source" or 1 "Set Target".
    std::optional<std::int32_t> ObjTgtSet;
    std::optional<bool> AutoAddKey;
    std::optional<std::wstring> AutoAddType;
    std::optional<std::wstring> AutoAddTransform;
    std::optional<std::wstring> IconFileName;

    // The row's columns, then its index options and options parsed (those
    // that are not NULL). A NULL type key fails with "Can't access null
    // object", an integer column of another width with "Data is not valid".
    static ObjectTypeConfig FromRow(const Dao::ObjTypeTableRow& row);

    // Set the fields of the items found; the others keep their values. Items
    // are found anywhere in the text, case counting, the first occurrence
    // winning; an item without its ";" is absent.
    void ParseIndexOptions(std::wstring_view text);
    void ParseOptions(std::wstring_view text);

    // Without a foreign key index type, formatting writes none and sets the
    // type to "(None)" (and the flag false); with one, the flag becomes
    // whether the type is other than "(None)".
    std::wstring FormatIndexOptions();
    // Always holds one AUTOADDKEY item ("N" unless AutoAddKey is true), and
    // the key column's data type and transformation whenever they are not
    // empty, which parsing reads after either AUTOADDKEY item.
    std::wstring FormatOptions() const;

    // Inserts the row of TypeKey (class "U", sub type 0) or, when it exists,
    // updates the columns that have a value.
    void Save(const std::shared_ptr<Dao::IObjTypeTable>& table);

    friend bool operator==(const ObjectTypeConfig&, const ObjectTypeConfig&) = default;
};

// The user object types (class "U"), by position.
std::vector<ObjectTypeConfig> LoadObjectTypeConfigs(const std::shared_ptr<Dao::IObjTypeTable>& table);
// The user object type of the key; empty when there is none, the "more rows
// than we expected" failure when there are two.
std::optional<ObjectTypeConfig> LoadObjectTypeConfig(const std::shared_ptr<Dao::IObjTypeTable>& table, ObjectType type);

}  // namespace Orvalin::KelObjectType
