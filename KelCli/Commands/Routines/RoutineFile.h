#pragma once
// Procedures, scripts and templates travel as UTF-8 text files, one routine a
// file, with an optional header tag: one comment line that names the
// routine's version, the product versions it suits, its target, model type
// and kind-specific type. The three kinds share this reader; they differ only
// in the header pattern, how it is applied to a line and the labels under
// which its six values are kept.
#include <atomic>
#include <cstddef>
#include <functional>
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

// A routine's lines one at a time in line order, each with its line end;
// none at the end.
using RoutineLineSource = std::function<std::optional<std::wstring>()>;

struct RoutineFile {
    // Set only by a header whose minimum version was exactly four characters.
    std::optional<Version> MinVersion;
    // Empty when no line of the file is a header line; with several header
    // lines, the values of the last one.
    RoutineFileHeader Header;
    // The file's bytes as read, all of them UTF-8 without a NUL: the routine
    // is kept as the file holds it and made wide a line at a time, so that
    // a large file takes about its own size in memory.
    std::string Text;
    // The lines of the text; a last line without its line end counts.
    std::size_t LineCount = 0;

    // Every line of the text in file order, header lines included, each with
    // its line end as the file had it ("\r\n" stays); a last line without one
    // gets "\n". The file must outlive the source.
    RoutineLineSource Lines() const;

    // Takes a line trimmed at both ends; a header line of the kind replaces
    // the header values and, when its minimum version allows, MinVersion.
    void ParseHeaderLine(RoutineFileKind kind, const std::wstring& line);
};

// The label of the kind's type value: "ProcedureType:", "ScriptType:" or
// "TemplateType:".
const std::wstring& RoutineTypeLabel(RoutineFileKind kind);

// Reads the whole file through the file module's one checked read
// (CommonLib/FileAccess.h): only a regular file, refused as
// PlainFileReadTexts says. A line that is not UTF-8 fails as
// NotUtf8FileText says, one that holds a NUL with "The value of line <n> of
// the file <path> holds a NUL character"; a set cancel flag fails with
// "Operation has been cancelled". Progress may be null.
RoutineFile ReadRoutineFile(RoutineFileKind kind, const std::wstring& path, const std::atomic<bool>& cancelFlag,
                            ProgressSequence* progress);

}  // namespace Orvalin::KelCli
