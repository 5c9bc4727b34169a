#include "Routine/RoutineTemplates.h"

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Connections/DbcDefaultTemplateTable.h"
#include "DaoLib/Connections/DbcTargetTable.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/Templates/TemHeaderTable.h"
#include "Routine/GenerateRoutineTypes.h"
#include "Routine/RoutineLog.h"
#include "Routine/RoutineOperation.h"

namespace Orvalin::Routine {
namespace {

// The template a link or a configuration names ("linked", "default"), which
// must still exist.
Dao::TemHeaderTableRow NamedTemplate(IRoutineDataAccessLayer& layer, std::int32_t key, const std::wstring& kind,
                                     const wchar_t* missing)
{
    LogTrace(L"Getting the " + kind + L" template");
    const auto found = Dao::ZeroOrOneRow(layer.GetTemHeaderTable()->GetByKey(key));
    if (!found)
        throw GenerateRoutineFailureInfo{missing};
    LogInfo(L"Found a " + kind + L" template named [" + Rdbms::ToWString(found->th_name) + L"]");
    return *found;
}

// The connection of the target's target, else the data warehouse's.
std::int32_t TargetConnectionKey(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& target)
{
    const auto row =
        Dao::ZeroOrOneRow(layer.GetDbcTargetTable()->GetByTargetKey(target.oo_target_key.ToOptional().value_or(0)));
    if (row)
        return row->dt_connect_key.Value();
    return Dao::ExactlyOneRow(layer.GetDbcConnectTable()->SelectDataWarehouse()).dc_obj_key.Value();
}

std::wstring TargetSubType(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& target)
{
    const auto [table, prefix] = Dao::GetMetaTabTableNameAndColumnPrefix(target.oo_type_key.ToOptional().value_or(-1));
    const auto row =
        Dao::ExactlyOneRow(layer.GetObjTableTable()->GetByObjKey(target.oo_obj_key.Value(), table, prefix));
    return Rdbms::ToWString(row.type_ind);
}

}  // namespace

Dao::TemHeaderTableRow FindTemplateByName(IRoutineDataAccessLayer& layer, const std::wstring& name)
{
    LogInfo(L"Looking for a template named [" + name + L"]");
    const auto found = Dao::ZeroOrOneRow(layer.GetTemHeaderTable()->GetByName(name));
    if (!found)
        throw GenerateRoutineFailureInfo{L"Could not find the template."};
    LogDebug(L"Found the template");
    return *found;
}

std::optional<Dao::TemHeaderTableRow> FindLinkedTemplate(IRoutineDataAccessLayer& layer,
                                                         const IRoutineOperationDataAccess& operation,
                                                         const RoutineOwner& owner)
{
    LogDebug(L"Looking for a linked template for the operation of the routine owner");
    const auto key = operation.FindLinkedTemplateKey(layer, owner);
    if (!key || *key == 0) {
        LogDebug(L"Could not find a linked template");
        return std::nullopt;
    }
    return NamedTemplate(layer, *key, L"linked",
                         L"Could not find the template which is linked for the operation of the routine owner.");
}

std::optional<Dao::TemHeaderTableRow> FindDefaultTemplate(IRoutineDataAccessLayer& layer,
                                                          const IRoutineOperationDataAccess& operation,
                                                          const Dao::ObjObjectTableRow& target)
{
    LogDebug(
        L"Looking for a default template for the target connection, target object type, target object "
        L"subtype, and operation");
    const OperationType operationType = operation.GetOperationType();
    if (operationType == OperationType::LoadScript) {
        LogDebug(L"Default templates are not configured for load scripts in the target connection");
        return std::nullopt;
    }
    const std::int32_t connectionKey = TargetConnectionKey(layer, target);
    const std::wstring subType = TargetSubType(layer, target);
    const std::wstring code(1, static_cast<wchar_t>(static_cast<std::int32_t>(operationType) & 0xFFFF));
    const auto configured = Dao::ZeroOrOneRow(layer.GetDbcDefaultTemplateTable()->GetByCombination(
        connectionKey, target.oo_type_key.ToOptional().value_or(-1), subType, code, std::nullopt));
    if (!configured) {
        LogDebug(L"Could not find a default template");
        return std::nullopt;
    }
    return NamedTemplate(layer, configured->ddt_template_key.Value(), L"default",
                         L"Could not find the default template which is configured for the target connection, target "
                         L"object type, target object subtype, and operation.");
}

}  // namespace Orvalin::Routine
