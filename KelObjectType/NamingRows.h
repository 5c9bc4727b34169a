#pragma once
// The key of a global naming convention row (`mn_object` of vq_meta_names):
// one row per object type and naming group, named after the object type and
// ending in the group's word. The naming options and routine generation find
// the same rows by it.
#include <cstdint>
#include <string>

namespace Orvalin::KelObjectType {

enum class NamingGroup : std::int32_t {
    SourceMapping = 0,
    Index = 1,
    KeyColumn = 2,
    PostProcedure = 3,
    UpdateScript = 4,
    CustomProcedure = 5,
    GetProcedure = 6,
    UpdateProcedure = 7,
};

// "Source Mapping", "Index", ...; std::runtime_error "Invalid naming group
// value" for any other value.
std::wstring NamingGroupToString(NamingGroup group);

// The object type's base name (for the procedure groups 5 to 7: "normal" for
// key 27, the display name for keys 29 and 30), "_" and the group's word
// ("source", "index", "key", "load", "script", "build", "get", "update");
// another group adds no word. std::out_of_range "Invalid object type" for a
// key outside 1 to 33.
std::wstring GetMetaNamesObject(std::int32_t objectTypeKey, std::int32_t group);

}  // namespace Orvalin::KelObjectType
