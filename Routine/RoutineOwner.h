#pragma once
// The owner of a generated routine, an object or a source mapping, and the
// small look-ups around it: finding it by name, the object a source mapping
// targets and that object's database type, the keys of the routines the
// owner links, and the names routine naming builds on.
#include <cstdint>
#include <string>
#include <variant>

#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/SourceMappingRows.h"
#include "Routine/GenerateRoutineContext.h"
#include "Routine/GenerateRoutineTypes.h"

namespace Orvalin::Routine {

class RoutineOwner {
public:
    explicit RoutineOwner(const Dao::ObjObjectTableRow& object) : m_owner(object) {}
    explicit RoutineOwner(const Dao::SourceMappingTabTableRow& sourceMapping) : m_owner(sourceMapping) {}

    // Null when the owner is of the other kind.
    const Dao::ObjObjectTableRow* Object() const { return std::get_if<0>(&m_owner); }
    const Dao::SourceMappingTabTableRow* SourceMapping() const { return std::get_if<1>(&m_owner); }

    std::int32_t GetKey() const;
    // The object's type (-1 when NULL), or 69 for a source mapping.
    std::int32_t GetObjectTypeKey() const;

    // The key of the routine the owner links (0 for none): the update kind
    // (a load table's script key) and the build kind (its procedure key).
    std::int32_t GetLinkedUpdateRoutineKey(IRoutineDataAccessLayer& layer) const;
    std::int32_t GetLinkedBuildRoutineKey(IRoutineDataAccessLayer& layer) const;
    void SetLinkedUpdateRoutineKey(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const;
    void SetLinkedBuildRoutineKey(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const;

private:
    std::variant<Dao::ObjObjectTableRow, Dao::SourceMappingTabTableRow> m_owner;
};

struct RoutineBaseName {
    std::wstring baseName;
    // A source mapping's numeric tail ("_12"); empty for objects.
    std::wstring suffix;

    friend bool operator==(const RoutineBaseName&, const RoutineBaseName&) = default;
};

// The object, or the source mapping, of the owner name (case-insensitive)
// as `routineOwnerType` of the options allows; GenerateRoutineFailureInfo
// "Could not find the routine owner." when there is none.
RoutineOwner FindRoutineOwner(IRoutineDataAccessLayer& layer, const GenerateRoutineOptions& options,
                              const std::wstring& ownerName);

// The source mapping's parent object, which must exist.
Dao::ObjObjectTableRow GetSourceMappingTargetObject(IRoutineDataAccessLayer& layer,
                                                    const Dao::SourceMappingTabTableRow& sourceMapping);

// The database type of the connection of the target object's target; the
// repository's own type for a local target (no target, no connection, or a
// connection of type 0 or NULL).
std::int32_t GetTargetDatabaseType(const Dao::ObjObjectTableRow& target, IRoutineDataAccessLayer& layer,
                                   std::int32_t repositoryRdbmsType);

// The short name in the object's row of its type's table (empty when NULL).
std::wstring GetObjectShortName(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& object);
// The name without its object type's prefix and postfix.
RoutineBaseName GetObjectBaseName(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& object);
// The name, without its numeric tail and the source mapping naming prefix and
// postfix of its target's object type; the tail becomes the suffix.
RoutineBaseName GetSourceMappingBaseName(IRoutineDataAccessLayer& layer,
                                         const Dao::SourceMappingTabTableRow& sourceMapping);

// Removes a leading prefix and a trailing postfix (exact comparison), unless
// that leaves nothing: then the name stays whole.
std::wstring StripPrefixAndPostfix(const std::wstring& name, const std::wstring& prefix, const std::wstring& postfix);
// A tail "_" + digits splits off as the suffix ("sales_12": "sales", "_12").
RoutineBaseName SplitNumericSuffix(const std::wstring& name);

}  // namespace Orvalin::Routine
