#pragma once
// The work behind the "procedure" commands. In the repository a procedure is
// an object row (type key 1), a header row keyed by the object and its code
// lines, one row per line numbered from 1. Every import ends with an
// automatic version of what it wrote.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "KelCli/Commands/Routines/RoutineOperations.h"

namespace Orvalin::KelCli {

struct RoutineFile;

// The name text of a stored code letter (upper case only), else "Unknown".
std::wstring ProcedureTypeNameFromCode(wchar_t code);

class ProcedureOperations : public RoutineOperations {
public:
    using RoutineOperations::RoutineOperations;

    // (name, stored type text) in the order the repository gives them.
    std::vector<std::pair<std::wstring, std::wstring>> ListAll();
    // The lines joined in line-number order, each with its stored line end.
    std::wstring Show(const std::wstring& name);
    void Export(const std::wstring& name, const std::wstring& path, bool force);
    // The number of line rows written.
    std::int32_t ImportFile(const std::wstring& path, bool force, std::optional<ProcedureType> type,
                            const std::optional<std::wstring>& name);
    // The number of files imported. An empty pattern takes ".+\.sql".
    std::int32_t ImportDirectory(const std::wstring& folder, bool force, const std::wstring& pattern,
                                 std::optional<ProcedureType> type);
    // The import both of the above make of one file; all or nothing.
    std::int32_t Import(const std::wstring& path, bool force, std::optional<ProcedureType> type,
                        const std::optional<std::wstring>& name);

private:
    // The import of a file read and checked, under the name it goes by.
    std::int32_t ImportRead(const std::wstring& name, const RoutineFile& file, bool force,
                            std::optional<ProcedureType> type);
    StoredRoutine Stored();
};

}  // namespace Orvalin::KelCli
