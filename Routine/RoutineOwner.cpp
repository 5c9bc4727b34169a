#include "Routine/RoutineOwner.h"
#include "Routine/RoutineKeys.h"

#include <optional>
#include <utility>

#include "CommonLib/ObjectTypes.h"
#include "DaoLib/Admin/MetaNamesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Connections/GetConnectionDbTypeFromTargetKeyJoin.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/Objects/ObjTypeTable.h"
#include "DaoLib/Rows/CoreRows.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "KelObjectType/NamingRows.h"
#include "Routine/RoutineLog.h"

namespace Orvalin::Routine {
namespace {

// The object's row in its type's own table, as the two kinds of routine
// link keep it there.
struct LinkColumns {
    std::wstring table;
    std::wstring prefix;
    bool load = false;
};

LinkColumns LinkColumnsOf(const Dao::ObjObjectTableRow& object)
{
    const std::int32_t typeKey = object.oo_type_key.ToOptional().value_or(-1);
    auto [table, prefix] = Dao::GetMetaTabTableNameAndColumnPrefix(typeKey);
    return {std::move(table), std::move(prefix), typeKey == LoadObjectTypeKey};
}

// (update-kind key, build-kind key) of an object.
std::pair<std::int32_t, std::int32_t> ObjectRoutineKeys(IRoutineDataAccessLayer& layer,
                                                        const Dao::ObjObjectTableRow& object)
{
    const LinkColumns columns = LinkColumnsOf(object);
    const std::int32_t key = object.oo_obj_key.Value();
    const auto table = layer.GetObjTableTable();
    if (columns.load) {
        const auto row =
            Dao::ExactlyOneRow(table->GetScriptKeyProcedureKeyByObjKey(key, columns.table, columns.prefix));
        return {KeyOrZero(row.script_key), KeyOrZero(row.procedure_key)};
    }
    const auto row = Dao::ExactlyOneRow(table->GetBuildKeyUpdateKeyByObjKey(key, columns.table, columns.prefix));
    return {KeyOrZero(row.update_key), KeyOrZero(row.build_key)};
}

void SetObjectRoutineKey(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& object,
                         std::optional<std::int32_t> updateKind, std::optional<std::int32_t> buildKind)
{
    const LinkColumns columns = LinkColumnsOf(object);
    const std::int32_t key = object.oo_obj_key.Value();
    const auto table = layer.GetObjTableTable();
    if (columns.load)
        table->UpdateScriptKeyProcedureKeyByObjKey(key, columns.table, columns.prefix, updateKind, buildKind);
    else
        table->UpdateBuildKeyUpdateKeyByObjKey(key, columns.table, columns.prefix, buildKind, updateKind);
}

Dao::ObjObjectTableRow ObjectByKey(IRoutineDataAccessLayer& layer, std::int32_t key)
{
    return Dao::FirstRow(layer.GetObjObjectTable()->GetByObjKey(key));
}

}  // namespace

std::int32_t RoutineOwner::GetKey() const
{
    if (const auto* object = Object())
        return object->oo_obj_key.Value();
    return SourceMapping()->smt_source_mapping_key.Value();
}

std::int32_t RoutineOwner::GetObjectTypeKey() const
{
    if (const auto* object = Object())
        return object->oo_type_key.ToOptional().value_or(-1);
    return SourceMappingObjectTypeKey;
}

std::int32_t RoutineOwner::GetLinkedUpdateRoutineKey(IRoutineDataAccessLayer& layer) const
{
    if (const auto* object = Object())
        return ObjectRoutineKeys(layer, *object).first;
    return KeyOrZero(SourceMapping()->smt_update_key);
}

std::int32_t RoutineOwner::GetLinkedBuildRoutineKey(IRoutineDataAccessLayer& layer) const
{
    if (const auto* object = Object())
        return ObjectRoutineKeys(layer, *object).second;
    return KeyOrZero(SourceMapping()->smt_build_key);
}

void RoutineOwner::SetLinkedUpdateRoutineKey(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const
{
    if (const auto* object = Object())
        SetObjectRoutineKey(layer, *object, routineKey, std::nullopt);
    else
        layer.GetSourceMappingTabTable()->UpdateRoutineKeys(GetKey(), std::nullopt, routineKey);
}

void RoutineOwner::SetLinkedBuildRoutineKey(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const
{
    if (const auto* object = Object())
        SetObjectRoutineKey(layer, *object, std::nullopt, routineKey);
    else
        layer.GetSourceMappingTabTable()->UpdateRoutineKeys(GetKey(), routineKey, std::nullopt);
}

RoutineOwner FindRoutineOwner(IRoutineDataAccessLayer& layer, const GenerateRoutineOptions& options,
                              const std::wstring& ownerName)
{
    LogInfo(L"Looking for a routine owner named [" + ownerName + L"]");
    const auto ownerType = options.routineOwnerType;
    if (ownerType)
        LogInfo(L"The routine owner type is specified as [" + RoutineOwnerTypeToText(*ownerType).value_or(L"") + L"]");
    else
        LogInfo(L"The routine owner type is not specified");

    if (!ownerType || *ownerType == RoutineOwnerType::Object) {
        LogDebug(L"Looking for an object with the name of the routine owner");
        if (auto object = Dao::ZeroOrOneRow(layer.GetObjObjectTable()->GetByName(ownerName))) {
            LogDebug(L"Found an object with the name of the routine owner");
            return RoutineOwner(*object);
        }
    }
    if (!ownerType || *ownerType == RoutineOwnerType::SourceMapping) {
        LogDebug(L"Looking for a source mapping with the name of the routine owner");
        if (auto mapping = Dao::ZeroOrOneRow(layer.GetSourceMappingTabTable()->ListByName(ownerName))) {
            LogDebug(L"Found a source mapping with the name of the routine owner");
            return RoutineOwner(*mapping);
        }
    }
    throw GenerateRoutineFailureInfo{L"Could not find the routine owner."};
}

Dao::ObjObjectTableRow GetSourceMappingTargetObject(IRoutineDataAccessLayer& layer,
                                                    const Dao::SourceMappingTabTableRow& sourceMapping)
{
    LogTrace(L"Getting the source mapping target object");
    return ObjectByKey(layer, sourceMapping.smt_parent_obj_key.Value());
}

std::int32_t GetTargetDatabaseType(const Dao::ObjObjectTableRow& target, IRoutineDataAccessLayer& layer,
                                   std::int32_t repositoryRdbmsType)
{
    LogTrace(L"Getting the target database type");
    const auto connection = Dao::ZeroOrOneRow(
        layer.GetGetConnectionDbTypeFromTargetKeyJoin()->GetByTargetKey(KeyOrZero(target.oo_target_key)));
    // The column is nullable; NULL means the same as 0, the repository's own
    // type, rather than a failure of the whole generation.
    if (connection) {
        const std::int32_t databaseType = KeyOrZero(connection->dc_db_type_ind);
        if (databaseType != 0)
            return databaseType;
    }
    LogTrace(L"The target object is in a local target");
    return repositoryRdbmsType;
}

std::wstring GetObjectShortName(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& object)
{
    const auto [table, prefix] = Dao::GetMetaTabTableNameAndColumnPrefix(object.oo_type_key.ToOptional().value_or(-1));
    const auto row =
        Dao::FirstRow(layer.GetObjTableTable()->GetByTableName(Rdbms::ToWString(object.oo_name), table, prefix));
    return Rdbms::ToWString(row.short_name);
}

RoutineBaseName GetObjectBaseName(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& object)
{
    LogTrace(L"Getting the global naming conventions of objects for the target object type");
    const std::wstring name = Rdbms::ToWString(object.oo_name);
    const auto type =
        Dao::ZeroOrOneRow(layer.GetObjTypeTable()->GetByTypeKey(object.oo_type_key.ToOptional().value_or(-1)));
    if (type) {
        LogTrace(L"Getting the base name of the target object");
        return {StripPrefixAndPostfix(name, Rdbms::ToWString(type->ot_pre_fix), Rdbms::ToWString(type->ot_post_fix)),
                L""};
    }
    LogTrace(L"Could not find the global naming conventions");
    return {name, L""};
}

RoutineBaseName GetSourceMappingBaseName(IRoutineDataAccessLayer& layer,
                                         const Dao::SourceMappingTabTableRow& sourceMapping)
{
    RoutineBaseName split = SplitNumericSuffix(Rdbms::ToWString(sourceMapping.smt_table_name));
    LogTrace(L"Getting the target object of the source mapping");
    const auto target = ObjectByKey(layer, sourceMapping.smt_parent_obj_key.Value());
    std::int32_t typeKey = target.oo_type_key.ToOptional().value_or(-1);
    if (typeKey < -1 || typeKey > 33)
        typeKey = -1;
    const std::wstring object = KelObjectType::GetMetaNamesObject(
        typeKey, static_cast<std::int32_t>(KelObjectType::NamingGroup::SourceMapping));
    LogTrace(L"Getting the global naming conventions of source mappings for the target object type");
    const auto naming = Dao::ZeroOrOneRow(layer.GetMetaNamesTable()->GetByObject(object));
    if (naming) {
        LogTrace(L"Getting the base name of the source mapping");
        split.baseName = StripPrefixAndPostfix(split.baseName, Rdbms::ToWString(naming->mn_prefix),
                                               Rdbms::ToWString(naming->mn_postfix));
        return split;
    }
    LogTrace(L"Could not find the global naming conventions");
    return split;
}

std::wstring StripPrefixAndPostfix(const std::wstring& name, const std::wstring& prefix, const std::wstring& postfix)
{
    std::wstring text = name;
    if (!prefix.empty() && text.starts_with(prefix))
        text.erase(0, prefix.size());
    if (!postfix.empty() && text.ends_with(postfix))
        text.erase(text.size() - postfix.size());
    return text.empty() ? name : text;
}

RoutineBaseName SplitNumericSuffix(const std::wstring& name)
{
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= L'0' && name[digits - 1] <= L'9')
        --digits;
    if (digits == name.size() || digits == 0 || name[digits - 1] != L'_')
        return {name, L""};
    return {name.substr(0, digits - 1), name.substr(digits - 1)};
}

}  // namespace Orvalin::Routine
