// The top-level groups of the options model, one row per group class, in
// model order. A group not listed yet is neither loaded, saved, written nor
// listed; its place keeps its position so the document order stays fixed.
#include "KelOptions/Groups/AvailableLoadTypesOptions.h"
#include "KelOptions/Groups/CodeGenerationOptions.h"
#include "KelOptions/Groups/RepositoryIdentificationOptions.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {
namespace {

// clang-format off
const TopLevelGroupRegistration Registrations[] = {
    {0, &RepositoryIdentificationOptions::FromRepository, &RepositoryIdentificationOptions::FromXml},
    {6, &CodeGenerationOptions::FromRepository, &CodeGenerationOptions::FromXml},
    {12, &AvailableLoadTypesOptions::FromRepository, &AvailableLoadTypesOptions::FromXml},
};
// clang-format on

}  // namespace

std::span<const TopLevelGroupRegistration> RegisteredTopLevelGroups()
{
    return Registrations;
}

}  // namespace Orvalin::KelOptions
