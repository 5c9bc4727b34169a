#include "Routine/RoutineLookups.h"
#include "Routine/RoutineKeys.h"

#include <stdexcept>
#include <utility>

#include "CommonLib/Cancellation.h"
#include "CommonLib/CaseCompare.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/UserAdmTable.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "DaoLib/Load/LoadTabTable.h"
#include "DaoLib/Objects/ObjCheckoutTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Procedures/ProHeaderTable.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "Routine/RoutineLog.h"
#include "Routine/RoutineTextGenerator.h"
#include "TemplateTypes/VqlTemplateCom_Helpers.h"

namespace Orvalin::Routine {
namespace {

constexpr std::int32_t ProcedureObjectType = 1;
constexpr std::int32_t ScriptObjectType = 3;

class ProcedureStorageLocationDataAccess final : public IRoutineStorageLocationDataAccess {
public:
    void UpdateTarget(IRoutineDataAccessLayer& layer, std::int32_t routineKey, std::int32_t targetKey) const override
    {
        layer.GetObjObjectTable()->UpdateTargetKeyByObjKey(routineKey, targetKey);
    }
    void UpdateConnection(IRoutineDataAccessLayer& layer, std::int32_t routineKey,
                          std::int32_t connectionKey) const override
    {
        layer.GetProHeaderTable()->UpdateConnectKey(routineKey, connectionKey);
    }
};

}  // namespace

bool IsCheckedOutByAnotherUser(IRoutineDataAccessLayer& layer, std::int32_t objectKey,
                               const std::optional<std::wstring>& userName)
{
    LogTrace(L"Looking for a checkout record for the object");
    const auto checkout = Dao::ZeroOrOneRow(layer.GetObjCheckoutTable()->GetByObjKey(objectKey));
    if (!checkout)
        return false;
    if (!userName)
        return true;
    LogTrace(L"Getting the name of the user that the object is checked out by");
    const auto user = Dao::FirstRow(layer.GetUserAdmTable()->SelectByKey(checkout->oc_user_key.Value()));
    return !EqualsIgnoreUpperCase(Rdbms::ToWString(user.ua_name), *userName);
}

RoutineType DetermineRoutineType(const TemplateType& templateType)
{
    LogDebug(L"Determining the routine type for the template type");
    if (CVqlTemplateCom_Helpers::GetProcedureTypeOfTemplateType(templateType))
        return RoutineType::Procedure;
    if (!(CVqlTemplateCom_Helpers::GetScriptLanguageOfTemplateType(templateType) == ScriptLanguage()))
        return RoutineType::Script;
    throw GenerateRoutineFailureInfo{L"Could not determine the routine type for the template type."};
}

std::wstring GetScriptLanguageName(IRoutineDataAccessLayer& layer, wchar_t templateTypeCode,
                                   std::int32_t scriptLanguageKey)
{
    if (templateTypeCode != TemplateTypeCode::UserDefinedScript)
        return {};
    LogTrace(L"Getting the script language name");
    const auto language = layer.GetScriptLanguageTable()->GetByKey(scriptLanguageKey);
    if (!language) {
        LogTrace(L"The script language does not exist");
        return {};
    }
    return Rdbms::ToWString(language->sl_name);
}

std::int32_t GetDefaultLoadScriptConnection(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& target)
{
    LogTrace(L"Getting the default load script connection");
    const auto load = Dao::ExactlyOneRow(layer.GetLoadTabTable()->GetByKey(target.oo_obj_key.Value()));
    // The column is nullable and 0 already means "not set"; NULL means the
    // same rather than failing the generation.
    const std::int32_t connectionKey = load.lt_script_connect_key.ToOptional().value_or(0);
    if (connectionKey != 0) {
        const auto connection = Dao::ZeroOrOneRow(layer.GetDbcConnectTable()->SelectByKey(connectionKey));
        if (connection) {
            LogTrace(L"The default script connection is [" + Rdbms::ToWString(connection->dc_name) + L"]");
            return connectionKey;
        }
        LogTrace(L"Could not find the connection object");
    }
    LogTrace(L"Determined the script connection to be not set");
    return 0;
}

std::optional<RoutineType> GetRoutineTypeOfObject(const Dao::ObjObjectTableRow& object)
{
    const auto typeKey = object.oo_type_key.ToOptional();
    if (typeKey == ProcedureObjectType)
        return RoutineType::Procedure;
    if (typeKey == ScriptObjectType)
        return RoutineType::Script;
    return std::nullopt;
}

std::wstring GetObjectName(const Dao::ObjObjectTableRow& object)
{
    return Rdbms::ToWString(object.oo_name);
}

std::int32_t GetObjectTargetKey(const Dao::ObjObjectTableRow& object)
{
    return object.oo_target_key.ToOptional().value_or(0);
}

bool ShouldDeleteExistingRoutine(const Dao::ObjObjectTableRow& existing, ExistingRoutineMode mode,
                                 std::int32_t routineObjectType)
{
    switch (mode) {
        case ExistingRoutineMode::VersionAndDelete:
            return true;
        case ExistingRoutineMode::VersionAndModify:
            return existing.oo_type_key.ToOptional() != routineObjectType;
        case ExistingRoutineMode::Refuse:
            break;
    }
    return false;
}

std::unique_ptr<IRoutineStorageLocationDataAccess> GetStorageLocationDataAccess(const Dao::ObjObjectTableRow& existing,
                                                                                IRoutineDataAccessLayer& layer,
                                                                                std::int32_t targetDatabaseType)
{
    LogDebug(L"Determining if the storage location of the existing routine should be updated");
    if (existing.oo_type_key.ToOptional() != ProcedureObjectType) {
        LogDebug(L"The existing routine is not a procedure, so its storage location will not be updated");
        return nullptr;
    }
    if (targetDatabaseType != SqlServerDatabaseType) {
        LogDebug(
            L"The existing procedure is not in a SQL Server database, so its storage location will not be "
            L"updated");
        return nullptr;
    }
    if (IsStorageLocationLocked(layer, existing.oo_obj_key.Value())) {
        LogDebug(
            L"The storage of the existing SQL Server procedure is locked, so its storage location will not be "
            L"updated");
        return nullptr;
    }
    LogDebug(L"The storage location of the SQL Server procedure will be updated");
    return std::make_unique<ProcedureStorageLocationDataAccess>();
}

bool IsStorageLocationLocked(IRoutineDataAccessLayer& layer, std::int32_t procedureKey)
{
    LogTrace(L"Determining if the storage location of a procedure is locked");
    const auto row = Dao::ZeroOrOneRow(layer.GetTableAttributesTable()->GetByObjKeyAndType(procedureKey, L"U"));
    if (!row)
        return false;
    const std::wstring indicator = Rdbms::ToWString(row->ta_ind_1);
    return !indicator.empty() && (indicator.front() == L'Y' || indicator.front() == L'y');
}

std::string GenerateRoutineText(const std::wstring& routineName, OperationType operationType,
                                std::int32_t ownerObjectTypeKey, std::int32_t ownerKey,
                                const std::wstring& templateName, const std::optional<std::wstring>& userName,
                                std::int32_t templateEngineLogLevel)
{
    const auto generator = CreateRoutineTextGenerator(templateEngineLogLevel, userName.value_or(L""));
    if (!generator)
        throw GenerateRoutineFailureInfo{TemplateEngineNotAvailableText};
    return GenerateRoutineText(*generator, routineName, operationType, ownerObjectTypeKey, ownerKey, templateName);
}

namespace {

// The engine could not start or render. A cancel that reached the wait for
// it ends the generation as a cancel, before anything more is written.
[[noreturn]] void FailGeneration(const std::wstring& reason)
{
    if (reason == WideFromExceptionText(OperationCancelledText))
        throw std::runtime_error(OperationCancelledText);
    LogError(reason);
    throw GenerateRoutineFailureInfo{FailedToGenerateText};
}

}  // namespace

std::string GenerateRoutineText(IRoutineTextGenerator& generator, const std::wstring& routineName,
                                OperationType operationType, std::int32_t ownerObjectTypeKey, std::int32_t ownerKey,
                                const std::wstring& templateName)
{
    LogDebug(L"Generating text for the routine using the template");
    RoutineTextResult result =
        generator.Evaluate({templateName, operationType, ownerKey, ownerObjectTypeKey, routineName});
    for (const auto& message : result.messages)
        LogDebug(message);
    if (!result.succeeded)
        FailGeneration(result.errorText);
    return std::move(result.text);
}

std::unique_ptr<IRoutineTextGenerator> OpenRoutineTextGenerator(const std::optional<std::wstring>& userName,
                                                                std::int32_t templateEngineLogLevel)
{
    auto generator = CreateRoutineTextGenerator(templateEngineLogLevel, userName.value_or(L""));
    if (!generator)
        throw GenerateRoutineFailureInfo{TemplateEngineNotAvailableText};
    std::wstring reason;
    if (!generator->Prepare(reason))
        FailGeneration(reason);
    return generator;
}

}  // namespace Orvalin::Routine
