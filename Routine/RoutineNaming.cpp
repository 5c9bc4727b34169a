#include "Routine/RoutineNaming.h"

#include <algorithm>

#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "KelObjectType/NamingRows.h"
#include "Routine/GenerateRoutineTypes.h"
#include "Routine/RoutineLog.h"
#include "Routine/RoutineOperation.h"
#include "Routine/RoutineOwner.h"

namespace Orvalin::Routine {
namespace {

RoutineBaseName OwnerName(IRoutineDataAccessLayer& layer, const RoutineOwner& owner, wchar_t nameType)
{
    const auto* object = owner.Object();
    const auto* mapping = owner.SourceMapping();
    switch (nameType) {
        case L'B':
            LogTrace(L"Getting the base name of the routine owner as the routine base name");
            return object ? GetObjectBaseName(layer, *object) : GetSourceMappingBaseName(layer, *mapping);
        case L'F':
            LogTrace(L"Getting the full name of the routine owner as the routine base name");
            return {Rdbms::ToWString(object ? object->oo_name : mapping->smt_table_name), L""};
        case L'S':
            LogTrace(L"Getting the short name of the routine owner as the routine base name");
            return {object ? GetObjectShortName(layer, *object) : Rdbms::ToWString(mapping->smt_short_name), L""};
        default:
            break;
    }
    throw GenerateRoutineFailureInfo{
        L"Invalid name type in global naming conventions for the target object type "
        L"and routine operation."};
}

}  // namespace

std::wstring DetermineRoutineName(IRoutineDataAccessLayer& layer, const IRoutineOperationDataAccess& operation,
                                  const RoutineOwner& owner, std::int32_t targetObjectTypeKey)
{
    LogDebug(L"Determining a routine name for the operation of the routine owner");
    const std::wstring key = KelObjectType::GetMetaNamesObject(targetObjectTypeKey, operation.GetNameKind());
    LogTrace(L"Getting the global naming conventions of routines for the target object type and routine operation");
    const auto rule = Dao::ZeroOrOneRow(layer.GetMetaNamesTable()->GetByObject(key));
    if (!rule)
        throw GenerateRoutineFailureInfo{
            L"Could not find the global naming conventions for the target object type "
            L"and routine operation."};
    const std::wstring nameType = Rdbms::ToWString(rule->mn_name);
    const RoutineBaseName base = OwnerName(layer, owner, nameType.empty() ? L'\0' : nameType.front());
    std::wstring name =
        Rdbms::ToWString(rule->mn_prefix) + base.baseName + Rdbms::ToWString(rule->mn_postfix) + base.suffix;
    std::replace(name.begin(), name.end(), L' ', L'_');
    return name;
}

}  // namespace Orvalin::Routine
