#pragma once
// Small helpers the option groups build their sections with.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvalin::KelOptions {

// The database type objects of a type are created in: the type's entry of
// the default target database types (one per object type key, -1 when the
// type has no default target), or, for an entry of 0 or -1, the
// repository's RDBMS type. std::out_of_range for an index beyond the list;
// std::runtime_error "Invalid metadata repository type" when the repository
// type is needed and is not 0, 2, 3, 4 or 5.
std::int32_t GetTypeOrRepositoryDefault(std::size_t objectTypeIndex, std::int32_t repositoryType,
                                        const std::vector<std::int32_t>& defaultTargetTypes);

}  // namespace Orvalin::KelOptions
