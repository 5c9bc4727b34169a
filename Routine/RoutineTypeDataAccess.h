#pragma once
// What differs between storing a generated routine as a procedure
// (vq_pro_header, vq_pro_line) and as a script (vq_scr_header, vq_scr_line):
// its target and connection, its header, versions, deletion, type and text.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Rows/ScriptRows.h"
#include "Routine/GenerateRoutineContext.h"
#include "Routine/GenerateRoutineTypes.h"
#include "TemplateTypes/TemplateTypes.h"

namespace Orvalin::Routine {

// The header row of an existing routine: a procedure's or a script's.
using RoutineHeader = std::variant<Dao::ProHeaderTableRow, Dao::ScrHeaderTableRow>;

class IRoutineTypeDataAccess {
public:
    virtual ~IRoutineTypeDataAccess() = default;
    // The object type of the routine's object: 1 (procedure) or 3 (script).
    virtual std::int32_t GetObjectType() const = 0;
    virtual RoutineType GetRoutineType() const = 0;
    // The routine's target key, 0 for none.
    virtual std::int32_t DetermineTarget(const Dao::ObjObjectTableRow& target,
                                         std::int32_t targetDatabaseType) const = 0;
    // The routine's connection key, 0 for none.
    virtual std::int32_t DetermineConnection(IRoutineDataAccessLayer& layer, const Dao::ObjObjectTableRow& target,
                                             std::int32_t targetDatabaseType) const = 0;
    // Exactly one header row must exist.
    virtual RoutineHeader GetHeader(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const = 0;
    // Copies header, lines and attributes under a new version number and
    // records the version, kept ten years.
    virtual void AddVersion(IRoutineDataAccessLayer& layer, std::int32_t routineKey, const std::wstring& routineName,
                            std::int32_t routineTargetKey, const std::optional<std::wstring>& userName) const = 0;
    // Header, lines, attributes, object and project memberships, in this order.
    virtual void Delete(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const = 0;
    // Missing purpose, author and status default to the routine name, "auto
    // created" and "new procedure" / "new script".
    virtual void AddHeader(IRoutineDataAccessLayer& layer, std::int32_t routineKey, const std::wstring& routineName,
                           std::int32_t connectionKey, const TemplateType& templateType,
                           const std::optional<std::wstring>& purpose, const std::optional<std::wstring>& author,
                           const std::optional<std::wstring>& status) const = 0;
    virtual void UpdateType(IRoutineDataAccessLayer& layer, std::int32_t routineKey,
                            const TemplateType& templateType) const = 0;
    virtual void EraseText(IRoutineDataAccessLayer& layer, std::int32_t routineKey) const = 0;
    // The UTF-8 text, one line per line feed (ForEachRoutineLine), numbered
    // from 1 and made wide one line at a time, so that a long text is held
    // once. A cancel (the flag, looked at between lines) removes the lines
    // written so far and ends it as a cancel: a routine's text is whole or
    // absent, never cut.
    virtual void StoreText(IRoutineDataAccessLayer& layer, std::int32_t routineKey, std::string_view text,
                           const std::atomic<bool>& cancelFlag) const = 0;
};

// std::logic_error "invalid routine type" for another value.
std::unique_ptr<IRoutineTypeDataAccess> CreateRoutineTypeDataAccess(RoutineType type);

// The lines a routine's text is stored as, each handed on in turn: each piece
// up to and with its line feed; a last piece without one gets one; no empty
// last line after a final line feed; none for an empty text. Carriage returns
// stay in their line.
void ForEachRoutineLine(std::string_view text, const std::function<void(std::wstring line)>& take);

// "Auto version on regeneration", with " by " and the user when given.
std::wstring RegenerationVersionDescription(const std::optional<std::wstring>& userName);

// The delete lock and the editing user of a routine header.
std::wstring RoutineHeaderLockIndicator(const RoutineHeader& header);
std::optional<std::int32_t> RoutineHeaderUserKey(const RoutineHeader& header);

}  // namespace Orvalin::Routine
