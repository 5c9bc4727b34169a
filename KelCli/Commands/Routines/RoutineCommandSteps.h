#pragma once
// What the procedure, script and template commands report is the same but
// for the kind's word: the success messages, the "succeeded" lines, the API
// audit rows and the record sets of show and list-all.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KelCli/Framework/VerbCommand.h"

namespace Orvalin::KelCli {

// The kind's word as the texts use it: "procedure" and "Procedure".
struct RoutineKindWords {
    const wchar_t* Lower;
    const wchar_t* Capital;
};

VerbOutcome RoutineExportOutcome(const RoutineKindWords& kind, const std::wstring& name, const std::wstring& file,
                                 const std::wstring& connection);
// One audit row inserted, whatever the number of files.
VerbOutcome RoutineImportDirectoryOutcome(const RoutineKindWords& kind, const std::wstring& folder, std::int32_t count,
                                          const std::wstring& connection);
VerbOutcome RoutineImportFileOutcome(const RoutineKindWords& kind, const std::wstring& file,
                                     const std::optional<std::wstring>& name, const std::wstring& connection);
// Writes the record set "<Kind>" with one "<Kind> Contents" record.
VerbOutcome RoutineShowOutcome(VerbRun& run, const RoutineKindWords& kind, const std::wstring& contents);
// Writes the record set "<Kind>s" with a "<Kind>" record of "Name" and
// "Type" for each pair, looking at the cancel flag before each.
VerbOutcome RoutineListAllOutcome(VerbRun& run, const RoutineKindWords& kind,
                                  const std::vector<std::pair<std::wstring, std::wstring>>& routines);

// Writes the record set with one record of "Name" for each type name.
VerbOutcome RoutineListTypesOutcome(VerbRun& run, const RoutineKindWords& kind, const std::wstring& recordSet,
                                    const std::wstring& record, const std::vector<std::wstring>& types);

}  // namespace Orvalin::KelCli
