#pragma once
// The name of a routine that the request does not name, by the global
// naming convention of routines for the target's object type and the
// operation.
#include <cstdint>
#include <string>

#include "Routine/GenerateRoutineContext.h"

namespace Orvalin::Routine {

class IRoutineOperationDataAccess;
class RoutineOwner;

// The rule's prefix, the owner's base, full or short name, the rule's
// postfix and the owner's numeric suffix, with blanks made underscores.
std::wstring DetermineRoutineName(IRoutineDataAccessLayer& layer, const IRoutineOperationDataAccess& operation,
                                  const RoutineOwner& owner, std::int32_t targetObjectTypeKey);

}  // namespace Orvalin::Routine
