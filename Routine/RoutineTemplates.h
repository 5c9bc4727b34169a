#pragma once
// The template a routine is generated from: the one the request names, or
// the one the owner links for the operation, or the default template that
// the target connection configures.
#include <optional>
#include <string>

#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "Routine/GenerateRoutineContext.h"

namespace Orvalin::Routine {

class IRoutineOperationDataAccess;
class RoutineOwner;

// The template of that name in any letter case; GenerateRoutineFailureInfo
// when there is none.
Dao::TemHeaderTableRow FindTemplateByName(IRoutineDataAccessLayer& layer, const std::wstring& name);
// Nothing when the owner links none (or key 0); GenerateRoutineFailureInfo
// when the linked template is gone.
std::optional<Dao::TemHeaderTableRow> FindLinkedTemplate(IRoutineDataAccessLayer& layer,
                                                         const IRoutineOperationDataAccess& operation,
                                                         const RoutineOwner& owner);
// Never for load scripts; nothing when the target's connection (or the data
// warehouse connection) configures none; GenerateRoutineFailureInfo when the
// configured template is gone.
std::optional<Dao::TemHeaderTableRow> FindDefaultTemplate(IRoutineDataAccessLayer& layer,
                                                          const IRoutineOperationDataAccess& operation,
                                                          const Dao::ObjObjectTableRow& target);

}  // namespace Orvalin::Routine
