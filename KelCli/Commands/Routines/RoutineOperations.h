#pragma once
// What the procedure, script and template operations hold for one run, and
// the show and export of a stored routine, which differ between the kinds
// only in the tables that hold the routine.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "KelCli/Commands/Routines/RoutineFileSteps.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

class IMetadataRepository;
class ProgressSequence;

class RoutineOperations {
public:
    // Holds the three for one operation; owns none. Progress may be null.
    RoutineOperations(IMetadataRepository& repository, const std::atomic<bool>& cancelFlag, ProgressSequence* progress)
        : m_repository(repository), m_cancelFlag(cancelFlag), m_progress(progress)
    {}

protected:
    // Where a kind keeps its routines.
    struct StoredRoutine {
        // "procedure", "script" or "template".
        std::wstring Kind;
        // The key of the routine of that name in any letter case; none when
        // no routine has it.
        std::function<std::optional<std::int32_t>(const std::wstring& name)> FindKey;
        // The routine's lines in line-number order.
        std::function<RoutineLineSource(std::int32_t key)> Lines;
    };

    // The routine's whole text; "No <kind> exists named ..." when none has
    // the name.
    std::wstring ShowStored(const StoredRoutine& stored, const std::wstring& name);
    // Writes the routine's text into the file, after the target's checks.
    void ExportStored(const StoredRoutine& stored, const std::wstring& name, const std::wstring& path, bool force);
    void Report(const std::wstring& text) { ReportIfDue(m_progress, text); }

    IMetadataRepository& m_repository;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence* m_progress;

private:
    std::int32_t RequireKey(const StoredRoutine& stored, const std::wstring& name);
};

}  // namespace Orvalin::KelCli
