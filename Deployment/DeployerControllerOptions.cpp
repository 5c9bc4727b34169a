// The lookups of the per-object-type deployment options.
#include "CommonLib/CaseCompare.h"
#include "Deployment/DeploymentOptionLookups.h"

namespace Orvalin::Deployment {
namespace {

template <class T>
std::optional<T> ObjectTypeOptionEntry(const DeploymentOptions& options, int optionsType,
                                       std::optional<DeploymentOption<T>> ObjectTypeDeploymentOptions::*entry)
{
    const auto record = options.ObjectKindOptions.find(optionsType);
    if (record == options.ObjectKindOptions.end() || !(record->second.*entry))
        return std::nullopt;
    return (record->second.*entry)->Value;
}

}  // namespace

int OptionsObjectType(int objectType, const CString& stageTypeText, bool versioning)
{
    if (objectType == 7 && EqualsIgnoreAsciiCase(stageTypeText, L"p"))
        return PermanentStageOptionsType;
    if (objectType == 2)
        return 5;
    if (versioning && objectType == 22)
        return 21;
    return objectType;
}

std::optional<int> NewObjectOption(const DeploymentOptions& options, int optionsType)
{
    return ObjectTypeOptionEntry(options, optionsType, &ObjectTypeDeploymentOptions::New);
}

std::optional<bool> VersionNewOption(const DeploymentOptions& options, int optionsType)
{
    return ObjectTypeOptionEntry(options, optionsType, &ObjectTypeDeploymentOptions::VersionNew);
}

std::optional<int> NewIndexOption(const DeploymentOptions& options, int optionsType)
{
    return ObjectTypeOptionEntry(options, optionsType, &ObjectTypeDeploymentOptions::IndexNew);
}

std::optional<int> ExistingObjectOption(const DeploymentOptions& options, int optionsType)
{
    return ObjectTypeOptionEntry(options, optionsType, &ObjectTypeDeploymentOptions::Exists);
}

std::optional<bool> VersionExistingOption(const DeploymentOptions& options, int optionsType)
{
    return ObjectTypeOptionEntry(options, optionsType, &ObjectTypeDeploymentOptions::VersionExisting);
}

std::optional<int> ExistingIndexOption(const DeploymentOptions& options, int optionsType)
{
    return ObjectTypeOptionEntry(options, optionsType, &ObjectTypeDeploymentOptions::IndexExists);
}

std::optional<bool> ColumnDropOption(const DeploymentOptions& options, int optionsType)
{
    return ObjectTypeOptionEntry(options, optionsType, &ObjectTypeDeploymentOptions::ColumnDrop);
}

std::optional<bool> AllowSuspectDdlOption(const DeploymentOptions& options, int optionsType)
{
    return ObjectTypeOptionEntry(options, optionsType, &ObjectTypeDeploymentOptions::AllowSuspectDdl);
}

}  // namespace Orvalin::Deployment
