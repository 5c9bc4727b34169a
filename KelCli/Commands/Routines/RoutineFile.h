#pragma once
// Procedures, scripts and templates travel as UTF-8 text files, one routine a
// file, with an optional header tag: one comment line that names the
// routine's version, the product versions it suits, its target, model type
// and kind-specific type. The three kinds share this reader; they differ only
// in the header pattern, how it is applied to a line and the labels under
// which its six values are kept.
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Version.h"

namespace Orvalin::KelCli {

class ProgressSequence;

enum class RoutineFileKind { Procedure, Script, Template };

// Label (colon included, spelt as the kind's table spells it, whatever case
// the file used) to the value, white space trimmed from both ends.
using RoutineFileHeader = std::map<std::wstring, std::wstring>;

struct RoutineFile {
    // Set only by a header whose minimum version was exactly four characters.
    std::optional<Version> MinVersion;
    // Empty when no line of the file is a header line; with several header
    // lines, the values of the last one.
    RoutineFileHeader Header;
    // Every line in file order, header lines included, each with its line end
    // as the file had it ("\r\n" stays); a last line without one gets "\n".
    std::vector<std::wstring> Lines;

    // Takes a line trimmed at both ends; a header line of the kind replaces
    // the header values and, when its minimum version allows, MinVersion.
    void ParseHeaderLine(RoutineFileKind kind, const std::wstring& line);
};

// The label of the kind's type value: "ProcedureType:", "ScriptType:" or
// "TemplateType:".
const std::wstring& RoutineTypeLabel(RoutineFileKind kind);

// Reads the whole file. A file that cannot be opened fails with "Unable to
// open the file <path> for reading"; a line that is not UTF-8 fails with the
// conversion's error, one that holds a NUL with "The value of line <n> of
// the file <path> holds a NUL character"; a set
// cancel flag fails with "Operation has been cancelled" (looked at no more
// than every 200 ms). Progress may be null.
RoutineFile ReadRoutineFile(RoutineFileKind kind, const std::wstring& path, const std::atomic<bool>& cancelFlag,
                            ProgressSequence* progress);

}  // namespace Orvalin::KelCli
