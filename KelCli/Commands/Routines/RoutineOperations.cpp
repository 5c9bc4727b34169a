/*
 * Looks up a stored routine's key by name, then passes its lines to be joined for display or
 * written to a file, through lookups the caller supplies for each kind.
 */
#include "KelCli/Commands/Routines/RoutineOperations.h"

#include "CommonLib/FileAccess.h"

namespace Orvalin::KelCli {

std::int32_t RoutineOperations::RequireKey(const StoredRoutine& stored, const std::wstring& name)
{
    const auto key = stored.FindKey(name);
    if (!key) {
        // FailRoutine must not return: dereferencing the empty key below would be undefined.
        FailRoutine(L"No " + stored.Kind + L" exists named \"" + name + L"\"");
    }
    return *key;
}

std::wstring RoutineOperations::ShowStored(const StoredRoutine& stored, const std::wstring& name)
{
    return JoinRoutineLines(stored.Lines(RequireKey(stored, name)), stored.Kind, m_cancelFlag, m_progress);
}

void RoutineOperations::ExportStored(const StoredRoutine& stored, const std::wstring& name, const std::wstring& path,
                                     bool force)
{
    // Comes before the key lookup, so a refused target is reported ahead of an unknown name.
    CheckExportTarget(path, force);
    const std::int32_t key = RequireKey(stored, name);
    Report(L"Exporting " + stored.Kind + L" '" + name + L"' to file '" + path + L"'");
    ExportRoutineLines(stored.Lines(key), stored.Kind, path, force, m_cancelFlag, m_progress);
}

}  // namespace Orvalin::KelCli
