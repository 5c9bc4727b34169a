#pragma once
// The per-object-type part of the deployment options as the deployment steps
// read it: under which options type an object is looked up, and the eight
// lookups of its record. Each answers nothing when the options hold no record
// for the type or the record lacks the entry; none changes the options.
#include <optional>

#include "CommonLib/CString.h"
#include "Deployment/DeploymentOptions.h"

namespace Orvalin::Deployment {

// The record of one object type.
using ObjectTypeDeploymentOptions = DeploymentObjectKindOptions;

// The options type of the permanent stage tables.
inline constexpr int PermanentStageOptionsType = 99;

// A stage table (7) whose stage-table type text is "p" in either case is
// looked up as a permanent stage table (99); a KPI fact table (2) as a fact
// table (5); in the two versioning loops (`versioning`) a retro copy (22) as
// a retro (21); every other object under its own type. Views are looked up
// under their own type: callers pass them as they are.
int OptionsObjectType(int objectType, const CString& stageTypeText, bool versioning = false);

std::optional<int> NewObjectOption(const DeploymentOptions& options, int optionsType);
std::optional<bool> VersionNewOption(const DeploymentOptions& options, int optionsType);
std::optional<int> NewIndexOption(const DeploymentOptions& options, int optionsType);
std::optional<int> ExistingObjectOption(const DeploymentOptions& options, int optionsType);
std::optional<bool> VersionExistingOption(const DeploymentOptions& options, int optionsType);
std::optional<int> ExistingIndexOption(const DeploymentOptions& options, int optionsType);
std::optional<bool> ColumnDropOption(const DeploymentOptions& options, int optionsType);
std::optional<bool> AllowSuspectDdlOption(const DeploymentOptions& options, int optionsType);

}  // namespace Orvalin::Deployment
