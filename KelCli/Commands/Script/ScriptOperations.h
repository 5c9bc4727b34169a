#pragma once
// The work behind the "script" commands. In the repository a script is an
// object row (type key 3), a header row keyed by the object with its type
// (a code letter, and for a host script language the language's key) and
// its lines, one row per line numbered from 1. Every import ends with an
// automatic version of what it wrote.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KelCli/Commands/Routines/RoutineOperations.h"
#include "KelCli/Commands/Script/ScriptTypes.h"

namespace Orvalin::KelCli {

struct RoutineFile;

struct ScriptListEntry {
    std::wstring Name;
    // The display name of the stored type.
    std::wstring TypeName;
};

class ScriptOperations : public RoutineOperations {
public:
    using RoutineOperations::RoutineOperations;

    std::vector<ScriptListEntry> ListAll();
    // The display names of every script type: the accepted type texts.
    std::vector<std::wstring> ListTypes();
    std::wstring Show(const std::wstring& name);
    void Export(const std::wstring& name, const std::wstring& path, bool force);
    std::int32_t ImportFile(const std::wstring& path, bool force, const std::optional<std::wstring>& type,
                            const std::optional<std::wstring>& name);
    // An empty pattern takes ".+\.ps1".
    std::int32_t ImportDirectory(const std::wstring& folder, bool force, const std::wstring& pattern,
                                 const std::optional<std::wstring>& type);
    std::int32_t Import(const std::wstring& path, bool force, const std::optional<std::wstring>& type,
                        const std::optional<std::wstring>& name);
    // The type whose display name is the text in any letter case; the
    // built-in types come first.
    ScriptLanguage FindScriptType(const std::wstring& type);

private:
    // The import of a file read and checked, under the name it goes by.
    std::int32_t ImportRead(const std::wstring& name, const RoutineFile& file, bool force,
                            const std::optional<std::wstring>& type);
    StoredRoutine Stored();
};

}  // namespace Orvalin::KelCli
