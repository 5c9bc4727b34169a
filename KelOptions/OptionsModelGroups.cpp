// The top-level groups of the options model, one row per group class, in
// model order. A group not listed yet is neither loaded, saved, written nor
// listed; its place keeps its position so the document order stays fixed.
#include "KelOptions/Groups/AvailableLoadTypesOptions.h"
#include "KelOptions/Groups/CheckInCheckOutOptions.h"
#include "KelOptions/Groups/CodeGenerationOptions.h"
#include "KelOptions/Groups/DataVaultOptions.h"
#include "KelOptions/Groups/DocumentationOptions.h"
#include "KelOptions/Groups/DssTablesAndColumnsOptions.h"
#include "KelOptions/Groups/GlobalNamingConventionsOptions.h"
#include "KelOptions/Groups/MetadataVersioningOptions.h"
#include "KelOptions/Groups/ObjectTypesOptions.h"
#include "KelOptions/Groups/OtherOptions.h"
#include "KelOptions/Groups/RepositoryIdentificationOptions.h"
#include "KelOptions/Groups/RepositoryPrivacyOptions.h"
#include "KelOptions/Groups/SchedulerOptions.h"
#include "KelOptions/Groups/StorageOptions.h"
#include "KelOptions/OptionsModel.h"

namespace Orvalin::KelOptions {
namespace {

// clang-format off
const TopLevelGroupRegistration Registrations[] = {
    {0, &RepositoryIdentificationOptions::FromRepository, &RepositoryIdentificationOptions::FromXml},
    {1, &RepositoryPrivacyOptions::FromRepository, &RepositoryPrivacyOptions::FromXml},
    {2, &ObjectTypesOptions::FromRepository, &ObjectTypesOptions::FromXml},
    {3, &GlobalNamingConventionsOptions::FromRepository, &GlobalNamingConventionsOptions::FromXml},
    {4, &DssTablesAndColumnsOptions::FromRepository, &DssTablesAndColumnsOptions::FromXml},
    {5, &CheckInCheckOutOptions::FromRepository, &CheckInCheckOutOptions::FromXml},
    {6, &CodeGenerationOptions::FromRepository, &CodeGenerationOptions::FromXml},
    {7, &SchedulerOptions::FromRepository, &SchedulerOptions::FromXml},
    {8, &StorageOptions::FromRepository, &StorageOptions::FromXml, true},
    {9, &MetadataVersioningOptions::FromRepository, &MetadataVersioningOptions::FromXml},
    {10, &DocumentationOptions::FromRepository, &DocumentationOptions::FromXml},
    {11, &DataVaultOptions::FromRepository, &DataVaultOptions::FromXml},
    {12, &AvailableLoadTypesOptions::FromRepository, &AvailableLoadTypesOptions::FromXml},
    {13, &OtherOptions::FromRepository, &OtherOptions::FromXml},
};
// clang-format on

}  // namespace

std::span<const TopLevelGroupRegistration> RegisteredTopLevelGroups()
{
    return Registrations;
}

}  // namespace Orvalin::KelOptions
