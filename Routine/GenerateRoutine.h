#pragma once
// Generates one routine (a procedure or a script) for an object or a source
// mapping from a template, and records it in the repository: the routine
// object, header, projects, links, the owner's default generation
// specification and the text. Used by the object commands and deployment.
#include <variant>

#include "Routine/GenerateRoutineContext.h"
#include "Routine/GenerateRoutineTypes.h"

namespace Orvalin::Routine {

using GenerateRoutineResult = std::variant<GenerateRoutineSuccessInfo, GenerateRoutineFailureInfo>;

// Never throws: every failure is the failure alternative, with its text
// logged at the fatal level. Writes are not grouped; a failure undoes none.
GenerateRoutineResult GenerateRoutine(const GenerateRoutineContext& context, const GenerateRoutineOptions& options);

}  // namespace Orvalin::Routine
