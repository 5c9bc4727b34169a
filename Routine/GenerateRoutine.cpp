#include "Routine/GenerateRoutine.h"
#include "Routine/RoutineKeys.h"

#include <cwctype>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Projects/ObjProMapTable.h"
#include "DaoLib/Repository/NameTurn.h"
#include "DaoLib/Scripts/ScriptLanguageTable.h"
#include "DaoLib/SourceMapping/ObjGenSpecTable.h"
#include "KelObjectType/GenSpec.h"
#include "Routine/RoutineLog.h"
#include "Routine/RoutineLookups.h"
#include "Routine/RoutineNaming.h"
#include "Routine/RoutineOperation.h"
#include "Routine/RoutineOwner.h"
#include "Routine/RoutineTemplates.h"
#include "Routine/RoutineTextGenerator.h"
#include "Routine/RoutineTypeDataAccess.h"
#include "TemplateTypes/VqlTemplateCom_Helpers.h"

namespace Orvalin::Routine {
namespace {

[[noreturn]] void Fail(const std::wstring& text)
{
    throw GenerateRoutineFailureInfo{text};
}

std::wstring Decided(bool given)
{
    return given ? L"specified" : L"determined";
}

class Generation {
public:
    Generation(const GenerateRoutineContext& context, const GenerateRoutineOptions& options)
        : m_layer(context.dataAccessLayer), m_context(context), m_options(options)
    {}

    GenerateRoutineSuccessInfo Run()
    {
        // 1-3: owner, target object and its database type.
        const RoutineOwner owner = FindRoutineOwner(m_layer, m_options, m_options.routineOwnerName);
        const Dao::ObjObjectTableRow target =
            owner.Object() ? *owner.Object() : GetSourceMappingTargetObject(m_layer, *owner.SourceMapping());
        const std::optional<std::int32_t> targetType = target.oo_type_key.ToOptional();
        LogInfo(L"The target object is of type [" + ObjectTypeName(targetType.value_or(-1)) + L"]");
        const std::int32_t databaseType = GetTargetDatabaseType(target, m_layer, m_context.rdbmsType);
        LogInfo(L"The target database is of type [" + TargetTypeDisplayName(databaseType) + L"]");

        // 4: operation.
        const RoutineOperation operation = m_options.routineOperation.value_or(
            targetType == LoadObjectTypeKey ? RoutineOperation::Load : RoutineOperation::Update);
        LogInfo(std::wstring(L"The routine operation is ") + (m_options.routineOperation ? L"" : L"implicitly ") +
                L"specified as [" + RoutineOperationToText(operation).value_or(L"") + L"]");
        const auto operationAccess = CreateRoutineOperationDataAccess(operation);
        const OperationType operationType = operationAccess->GetOperationType();
        const bool loadOperation = operationType == OperationType::LoadScript;

        // 5: no displacing.
        if (m_options.noDisplaceExistingLinkedRoutine) {
            LogDebug(L"Checking that there is no existing linked routine for the operation of the routine owner");
            if (operationAccess->FindLinkedRoutineKey(m_layer, owner) != 0)
                Fail(L"A linked routine already exists for the operation of the routine owner.");
        }

        // 6: template.
        std::optional<Dao::TemHeaderTableRow> found;
        if (m_options.templateName)
            found = FindTemplateByName(m_layer, *m_options.templateName);
        else {
            found = FindLinkedTemplate(m_layer, *operationAccess, owner);
            if (!found)
                found = FindDefaultTemplate(m_layer, *operationAccess, target);
        }
        if (!found)
            Fail(L"Could not find a linked template or a default template.");
        const Dao::TemHeaderTableRow& templateRow = *found;

        // 7: the target's check-out.
        LogDebug(L"Checking that the routine target object is not checked out by another user");
        if (IsCheckedOutByAnotherUser(m_layer, target.oo_obj_key.Value(), m_options.userName))
            Fail(L"The routine target object is checked out by another user.");

        // 8: routine name.
        const std::wstring routineName =
            m_options.routineName ? *m_options.routineName
                                  : DetermineRoutineName(m_layer, *operationAccess, owner, targetType.value_or(-1));
        LogInfo(L"The routine name is " + Decided(m_options.routineName.has_value()) + L" as [" + routineName + L"]");

        // 9: an existing object of that name.
        std::optional<Dao::ObjObjectTableRow> existing = ExistingObject(routineName);

        // 10-11: template type and routine type.
        const std::wstring typeText = Rdbms::ToWString(templateRow.th_type);
        const wchar_t typeCode = typeText.empty() ? L'\0' : typeText.front();
        const std::int32_t languageKey = templateRow.th_script_language_key.ToOptional().value_or(0);
        const TemplateType templateType = TemplateType::FromStoredColumns(
            typeCode, languageKey, false, GetScriptLanguageName(m_layer, typeCode, languageKey));
        LogInfo(L"The template type is [" + templateType.DisplayName() + L"]");
        const RoutineType routineType = m_options.routineType.value_or(DetermineRoutineType(templateType));
        LogInfo(L"The routine type is " + Decided(m_options.routineType.has_value()) + L" as [" +
                RoutineTypeToText(routineType).value_or(L"") + L"]");
        const auto typeAccess = CreateRoutineTypeDataAccess(routineType);

        // 12-13: allowed combination and template.
        LogDebug(L"Checking that the combination of routine operation, routine type, and target object is allowed");
        if (!operationAccess->IsAllowed(routineType, target, databaseType))
            Fail(L"The combination of routine operation, routine type, and target object is not allowed.");
        LogDebug(
            L"Checking that the template is allowed for the combination of routine operation, routine type, and "
            L"target object");
        LogTrace(
            L"Getting valid template types for the combination of routine operation, routine type, and target "
            L"database type");
        const auto languages = CVqlTemplateCom_Helpers::GetAllTemplateTypes(m_layer.GetScriptLanguageTable()->GetAll());
        const auto valid = CVqlTemplateCom_Helpers::GetValidTemplateTypes(
            databaseType, operationType, languages, static_cast<int>(typeAccess->GetRoutineType()), 0);
        if (valid.count(templateType) == 0)
            Fail(
                L"The template is not allowed for the combination of routine operation, routine type, and target "
                L"object.");

        // 14: routine target and connection.
        std::int32_t routineTarget = 0;
        std::int32_t routineConnection = 0;
        if (loadOperation) {
            routineConnection = GetDefaultLoadScriptConnection(m_layer, target);
        } else {
            routineTarget = typeAccess->DetermineTarget(target, databaseType);
            routineConnection = typeAccess->DetermineConnection(m_layer, target, databaseType);
        }

        // 15: the owner's generation specification.
        LogDebug(L"Determining if the routine owner has any gen-spec configuration for the operation type");
        const bool hasGenSpec =
            loadOperation ||
            !m_layer.GetObjGenSpecTable()->GetGenSpec(owner.GetObjectTypeKey(), owner.GetKey(), operationType).empty();

        // Everything so far only read. Without a template engine no text can
        // be made: stop before the first write rather than leave a routine
        // without its text.
        const std::unique_ptr<IRoutineTextGenerator> generator =
            OpenRoutineTextGenerator(m_options.userName, m_context.templateEngineLogLevel);

        // 16-23 write the routine's names and rows: in the turn of the
        // routines' names, where the name is looked up again, as another
        // command may have written or removed it since.
        std::int32_t routineKey = 0;
        InNamesTurn([&] {
            const auto now = Dao::ZeroOrOneRow(m_layer.GetObjObjectTable()->GetByName(routineName));
            if (KeyOf(now) != KeyOf(existing))
                existing = ExistingObject(routineName);
            routineKey =
                WriteRoutine(existing, owner, *operationAccess, *typeAccess, templateRow, routineName, routineTarget,
                             routineConnection, templateType, targetType, databaseType, hasGenSpec, operationType);
        });

        // 24-25: text. An existing routine's old text goes only once the new
        // one exists, so that a failed evaluation leaves it whole. The engine
        // reads what was written above, which is committed by now.
        const std::string text = GenerateRoutineText(*generator, routineName, operationType, owner.GetObjectTypeKey(),
                                                     owner.GetKey(), Rdbms::ToWString(templateRow.th_name));
        static const std::atomic<bool> neverCancelled{false};
        const std::atomic<bool>& cancelFlag = m_context.cancelFlag != nullptr ? *m_context.cancelFlag : neverCancelled;
        ThrowIfCancelled(cancelFlag);
        InNamesTurn([&] {
            // Deleted meanwhile, the routine takes no lines.
            if (Dao::ZeroOrOneRow(m_layer.GetObjObjectTable()->GetByObjKey(routineKey)) == std::nullopt)
                Fail(L"The routine " + routineName + L" was deleted while its text was generated.");
            if (existing) {
                LogDebug(L"Erasing the text of the existing routine");
                typeAccess->EraseText(m_layer, routineKey);
            }
            LogDebug(L"Storing the generated text for the routine");
            typeAccess->StoreText(m_layer, routineKey, text, cancelFlag);
        });

        return {typeAccess->GetObjectType(), routineKey, routineName};
    }

private:
    static std::int32_t KeyOf(const std::optional<Dao::ObjObjectTableRow>& row)
    {
        return row ? row->oo_obj_key.Value() : 0;
    }

    // The work in the turn of the routines' names, procedures' and scripts'
    // (a routine of one kind may replace one of the other), as the caller
    // takes it.
    void InNamesTurn(const std::function<void()>& work)
    {
        if (m_context.inNamesTurn)
            m_context.inNamesTurn({KelCli::ProcedureNamesTable, KelCli::ScriptNamesTable}, work);
        else
            work();
    }

    // 16-23; the routine's key.
    std::int32_t WriteRoutine(std::optional<Dao::ObjObjectTableRow>& existing, const RoutineOwner& owner,
                              const IRoutineOperationDataAccess& operationAccess,
                              const IRoutineTypeDataAccess& typeAccess, const Dao::TemHeaderTableRow& templateRow,
                              const std::wstring& routineName, std::int32_t routineTarget,
                              std::int32_t routineConnection, const TemplateType& templateType,
                              const std::optional<std::int32_t>& targetType, std::int32_t databaseType, bool hasGenSpec,
                              OperationType operationType)
    {
        // 16: version, and perhaps delete, the existing routine.
        if (existing) {
            const std::int32_t existingKey = existing->oo_obj_key.Value();
            const auto existingAccess = CreateRoutineTypeDataAccess(*GetRoutineTypeOfObject(*existing));
            if (m_options.existingRoutineMode != ExistingRoutineMode::Refuse) {
                LogDebug(L"Versioning the existing routine object");
                existingAccess->AddVersion(m_layer, existingKey, GetObjectName(*existing),
                                           GetObjectTargetKey(*existing), m_options.userName);
            }
            if (ShouldDeleteExistingRoutine(*existing, m_options.existingRoutineMode, typeAccess.GetObjectType())) {
                LogDebug(L"Deleting the existing routine object");
                existingAccess->Delete(m_layer, existingKey);
                existing.reset();
            }
        }

        // 17: the default generation specification.
        if (!hasGenSpec) {
            LogDebug(L"Setting the default gen-spec for the operation of the routine owner");
            LogTrace(L"Determining the default gen-spec for the target object type");
            const KelObjectType::GenSpec genSpec = KelObjectType::LoadDefaultGenSpec(
                targetType.value_or(-1), m_context.rdbmsType, *m_layer.GetTableAttributesTable());
            LogTrace(L"Writing the default gen-spec for the operation of the routine owner");
            m_layer.GetObjGenSpecTable()->SetGenSpec(owner.GetObjectTypeKey(), owner.GetKey(), operationType,
                                                     genSpec.Format());
        }

        // 18: template link.
        LogDebug(L"Linking to the template for the operation of the routine owner");
        operationAccess.LinkTemplate(m_layer, owner, templateRow.th_obj_key.Value());

        // 19-20: the routine object, and the target of one that stays.
        std::int32_t routineKey = 0;
        std::unique_ptr<IRoutineStorageLocationDataAccess> storage;
        if (existing) {
            routineKey = existing->oo_obj_key.Value();
            storage = GetStorageLocationDataAccess(*existing, m_layer, databaseType);
            if (storage) {
                LogDebug(L"Updating the target of the existing routine");
                storage->UpdateTarget(m_layer, routineKey, routineTarget);
            }
        } else {
            LogDebug(L"Creating a new routine object");
            routineKey = m_layer.GetObjObjectTable()->Insert(routineName, typeAccess.GetObjectType(), 0, 0, L"", L"Y",
                                                             routineTarget);
            if (routineKey < 0)
                Fail(L"Failed to create a new routine object.");
            AddToOwnersProjects(owner, routineKey);
            LogDebug(L"Creating the header for the new routine object");
            typeAccess.AddHeader(m_layer, routineKey, routineName, routineConnection, templateType,
                                 m_options.routinePurpose, m_options.routineAuthor, m_options.routineStatus);
        }

        // 22: an existing routine that stays takes the new type and connection.
        if (existing) {
            LogDebug(L"Updating the routine sub-type of the existing routine object");
            typeAccess.UpdateType(m_layer, routineKey, templateType);
            if (storage) {
                LogDebug(L"Updating the connection of the existing routine");
                storage->UpdateConnection(m_layer, routineKey, routineConnection);
            }
        }

        // 23: routine link.
        LogDebug(L"Linking to the routine for the operation of the routine owner");
        operationAccess.LinkRoutine(m_layer, owner, routineKey);
        return routineKey;
    }

    std::optional<Dao::ObjObjectTableRow> ExistingObject(const std::wstring& routineName)
    {
        LogDebug(L"Determining if any object exists with the name of the routine to be generated");
        auto existing = Dao::ZeroOrOneRow(m_layer.GetObjObjectTable()->GetByName(routineName));
        if (!existing)
            return std::nullopt;
        LogInfo(L"Found an existing object with the name of the routine to be generated");
        if (m_options.existingRoutineMode == ExistingRoutineMode::Refuse)
            Fail(L"An object " + routineName + L" already exists with the name of the routine to be generated.");
        const auto existingType = GetRoutineTypeOfObject(*existing);
        if (!existingType)
            Fail(L"An existing object " + routineName +
                 L" which is neither a procedure nor a script cannot be "
                 L"replaced.");
        LogDebug(L"Checking that the existing routine object is not checked out by another user");
        if (IsCheckedOutByAnotherUser(m_layer, existing->oo_obj_key.Value(), m_options.userName))
            Fail(L"An existing routine object " + routineName +
                 L" with the name of the routine to be generated is checked out by another user.");
        LogTrace(L"Getting the routine header for the existing routine object");
        const RoutineHeader header =
            CreateRoutineTypeDataAccess(*existingType)->GetHeader(m_layer, existing->oo_obj_key.Value());
        LogDebug(L"Checking that the existing routine object does not have its delete lock enabled");
        const std::wstring lock = RoutineHeaderLockIndicator(header);
        if (!lock.empty() && std::towupper(lock.front()) == L'Y')
            Fail(L"An existing routine object " + routineName +
                 L" with the name of the routine to be generated has its delete lock enabled.");
        LogDebug(L"Checking that the existing routine object is not locked for edit");
        if (RoutineHeaderUserKey(header).value_or(0) != 0)
            Fail(L"An existing routine object " + routineName +
                 L" with the name of the routine to be generated is locked for edit.");
        return existing;
    }

    void AddToOwnersProjects(const RoutineOwner& owner, std::int32_t routineKey)
    {
        LogDebug(L"Determining the projects of the new routine object as those of the routine owner");
        const auto projectMap = m_layer.GetObjProMapTable();
        std::vector<std::int32_t> projects;
        for (auto rows = projectMap->GetByObjKey(owner.GetKey()); !rows->AtEnd(); rows->MoveNext())
            projects.push_back(rows->Current().opm_project_key.Value());
        if (projects.empty()) {
            LogDebug(L"No projects found");
            return;
        }
        LogDebug(L"Adding the new routine object to its projects");
        for (const std::int32_t project : projects)
            projectMap->Insert(project, routineKey, std::nullopt, std::nullopt);
    }

    IRoutineDataAccessLayer& m_layer;
    const GenerateRoutineContext& m_context;
    const GenerateRoutineOptions& m_options;
};

}  // namespace

GenerateRoutineResult GenerateRoutine(const GenerateRoutineContext& context, const GenerateRoutineOptions& options)
{
    GenerateRoutineFailureInfo failure;
    try {
        return Generation(context, options).Run();
    } catch (const GenerateRoutineFailureInfo& info) {
        failure = info;
    } catch (const std::exception& e) {
        if (IsCancellation(e))
            throw;
        failure.message = L"Suffered an error while generating a routine: " + WideFromExceptionText(e.what());
    }
    LogFatal(failure.message);
    return failure;
}

}  // namespace Orvalin::Routine
