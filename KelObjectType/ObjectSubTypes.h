#pragma once
// Repository sub type codes: one character beside an object type whose
// meaning depends on the object type and, for a few codes, on the database
// that holds the repository. The sub type table and the code lists are
// constant; the default codes change once more when the options context of a
// connected repository is set up (ApplyRepositoryDefaultObjectSubTypeCodes),
// on the Command thread, without a lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KelObjectType/ObjectTypeCatalogue.h"

namespace Orvalin {

// The RDBMS of the metadata repository, numbered as the RDBMS type codes.
enum class MetadataRepositoryType : std::int32_t {
    SqlServer = 2,
    Db2 = 3,
    Teradata = 4,
    Oracle = 5,
};

// The code that stands for no sub type.
inline constexpr wchar_t NoObjectSubTypeCode = L'\0';

struct ObjectSubTypeEntry {
    ObjectType objectType = ObjectType::None;
    std::wstring displayName;
    ObjectSubType subType = ObjectSubType::Aggregate;

    friend bool operator==(const ObjectSubTypeEntry&, const ObjectSubTypeEntry&) = default;
};

// The entry of the object type for the code: the repository type's own
// meaning first, else the common one; a code the table does not hold reads
// as no sub type. std::out_of_range "Invalid object type" outside 1..33.
std::optional<ObjectSubTypeEntry> LookupObjectSubType(wchar_t code, MetadataRepositoryType repositoryType,
                                                      ObjectType objectType);

// The codes objects of the type may carry on that repository, in the order
// they are offered. std::out_of_range "Invalid object type" outside 1..33,
// "Invalid metadata repository type" for a type other than 2..5.
const std::vector<wchar_t>& GetObjectSubTypesForRepositoryType(MetadataRepositoryType repositoryType,
                                                               ObjectType objectType);

// std::runtime_error "Combination of meta repo type, object type and sub
// object type is invalid" when the code has no entry for the object type.
ObjectSubType GetObjectSubType(MetadataRepositoryType repositoryType, ObjectType objectType, wchar_t code);

// The one code of the type's code list that stands for the sub type; none is
// "... is invalid", two or more "... is ambiguous" (std::runtime_error).
wchar_t GetObjectSubTypeCode(MetadataRepositoryType repositoryType, ObjectType objectType, ObjectSubType subType);

// The lowest code (never the no-sub-type code) whose entry for the object
// type has the display name, ASCII letters in any case; the code lists are
// not consulted. std::out_of_range "Invalid object type" outside 1..33.
std::optional<wchar_t> FindObjectSubTypeCodeByName(MetadataRepositoryType repositoryType, ObjectType objectType,
                                                   std::wstring_view displayName);

// The default sub type code of an object type (0..33); std::out_of_range
// "Invalid object type" outside.
wchar_t DefaultObjectSubTypeCode(ObjectType objectType);
// What the options context of a connected repository decides: Dim 'M' on
// Teradata and 'D' elsewhere, Agg 'S' on Teradata and 'A' elsewhere, Stage
// 'D' everywhere. Lasts until the process ends or the next call.
void ApplyRepositoryDefaultObjectSubTypeCodes(std::int32_t repositoryRdbmsType);
// Back to the codes the program starts with.
void ResetDefaultObjectSubTypeCodes();

}  // namespace Orvalin
