#pragma once
// What differs between the four operations a routine is generated for (an
// owner's update routine, its custom routine, a load table's load script
// and its post-load routine): where the routine may be generated, the
// template links and routine links the operation reads and writes, and the
// naming group of its routines.
#include <cstdint>
#include <memory>
#include <optional>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "Routine/GenerateRoutineContext.h"
#include "Routine/GenerateRoutineTypes.h"

namespace Orvalin::Routine {

class RoutineOwner;

class IRoutineOperationDataAccess {
public:
    virtual ~IRoutineOperationDataAccess() = default;
    // Whether a routine of this type may be generated for the target object
    // on its target database type.
    virtual bool IsAllowed(RoutineType routineType, const Dao::ObjObjectTableRow& target,
                           std::int32_t targetDatabaseType) const = 0;
    virtual OperationType GetOperationType() const = 0;
    // The naming group of the operation's routines (KelObjectType::NamingGroup).
    virtual std::int32_t GetNameKind() const = 0;
    virtual std::optional<std::int32_t> FindLinkedTemplateKey(IRoutineDataAccessLayer& layer,
                                                              const RoutineOwner& owner) const = 0;
    virtual void LinkTemplate(IRoutineDataAccessLayer& layer, const RoutineOwner& owner,
                              std::int32_t templateKey) const = 0;
    // 0 when the owner links none.
    virtual std::int32_t FindLinkedRoutineKey(IRoutineDataAccessLayer& layer, const RoutineOwner& owner) const = 0;
    virtual void LinkRoutine(IRoutineDataAccessLayer& layer, const RoutineOwner& owner,
                             std::int32_t routineKey) const = 0;
};

// std::logic_error "invalid routine operation" for another value.
std::unique_ptr<IRoutineOperationDataAccess> CreateRoutineOperationDataAccess(RoutineOperation operation);

}  // namespace Orvalin::Routine
