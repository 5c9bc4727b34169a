#pragma once
// Types that listings across the repository tables share.
#include <cstdint>
#include <string>

namespace Orvalin::Dao {

// The order of a listing by key.
enum class SortOrder { Ascending = 0, Descending = 1 };

// One entry of a listing of objects: an object, or a job (type key 50) or a
// parameter (key 0, type key 53) where a listing names those too.
struct ObjectKeyTypeName {
    std::int32_t objKey = 0;
    std::int32_t typeKey = 0;
    std::wstring name;

    friend bool operator==(const ObjectKeyTypeName&, const ObjectKeyTypeName&) = default;
};

}  // namespace Orvalin::Dao
