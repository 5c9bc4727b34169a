#pragma once
// The look-ups and decisions of routine generation that depend neither on
// the operation nor on the routine type: check-outs, the routine type of a
// template type, a load script's connection, the handling of an existing
// object of the routine's name, and the routine's text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CommonLib/Enumerations.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "Routine/GenerateRoutineContext.h"
#include "Routine/GenerateRoutineTypes.h"
#include "Routine/RoutineTextGenerator.h"
#include "TemplateTypes/TemplateTypes.h"

namespace Orvalin::Routine {

// Where an existing SQL Server procedure lives: its target and connection.
class IRoutineStorageLocationDataAccess {
public:
    virtual ~IRoutineStorageLocationDataAccess() = default;
    virtual void UpdateTarget(IRoutineDataAccessLayer& layer, std::int32_t routineKey,
                              std::int32_t targetKey) const = 0;
    virtual void UpdateConnection(IRoutineDataAccessLayer& layer, std::int32_t routineKey,
                                  std::int32_t connectionKey) const = 0;
};

// Whether someone other than the user (anybody, when no user is given)
// holds a check-out of the object.
bool IsCheckedOutByAnotherUser(IRoutineDataAccessLayer& layer, std::int32_t objectKey,
                               const std::optional<std::wstring>& userName);
// Procedure for the procedure, function and block templates, script for the
// script templates; GenerateRoutineFailureInfo otherwise.
RoutineType DetermineRoutineType(const TemplateType& templateType);
// The user-defined script language's name for 'x', else empty.
std::wstring GetScriptLanguageName(IRoutineDataAccessLayer& layer, wchar_t templateTypeCode,
                                   std::int32_t scriptLanguageKey);
// The connection object that the load table names for its script; 0 for none.
std::int32_t GetDefaultLoadScriptConnection(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& target);

std::optional<RoutineType> GetRoutineTypeOfObject(const Dao::ObjObjectTableRow& object);
std::wstring GetObjectName(const Dao::ObjObjectTableRow& object);
std::int32_t GetObjectTargetKey(const Dao::ObjObjectTableRow& object);
bool ShouldDeleteExistingRoutine(const Dao::ObjObjectTableRow& existing, ExistingRoutineMode mode,
                                 std::int32_t routineObjectType);
// Only for an existing procedure on a SQL Server target whose storage is not
// locked; null otherwise.
std::unique_ptr<IRoutineStorageLocationDataAccess> GetStorageLocationDataAccess(const Dao::ObjObjectTableRow& existing,
                                                                                IRoutineDataAccessLayer& layer,
                                                                                std::int32_t targetDatabaseType);
bool IsStorageLocationLocked(IRoutineDataAccessLayer& layer, std::int32_t procedureKey);

// The routine's text from the template engine, UTF-8;
// GenerateRoutineFailureInfo when the engine fails or none is registered.
std::string GenerateRoutineText(const std::wstring& routineName, OperationType operationType,
                                std::int32_t ownerObjectTypeKey, std::int32_t ownerKey,
                                const std::wstring& templateName, const std::optional<std::wstring>& userName,
                                std::int32_t templateEngineLogLevel);
// The same through a generator opened (and prepared) before.
std::string GenerateRoutineText(IRoutineTextGenerator& generator, const std::wstring& routineName,
                                OperationType operationType, std::int32_t ownerObjectTypeKey, std::int32_t ownerKey,
                                const std::wstring& templateName);
// A generator for the user, or GenerateRoutineFailureInfo when none is
// registered or the engine cannot be had (its reason goes to the log).
std::unique_ptr<IRoutineTextGenerator> OpenRoutineTextGenerator(const std::optional<std::wstring>& userName,
                                                                std::int32_t templateEngineLogLevel);

}  // namespace Orvalin::Routine
