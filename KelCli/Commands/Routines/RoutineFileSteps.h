#pragma once
// The steps that the procedure, script and template operations share around
// their routine files (the checks of an import file or an export target are
// the file module's, CommonLib/FileAccess.h): the check of a folder, a
// routine's name from its file, the product version a file may
// demand, the folder walk and the automatic version every import ends with.
// Every failure is a runtime error whose text names the path as given.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CommonLib/RetentionDate.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ColumnTypes.h"
#include "KelCli/Commands/Routines/RoutineFile.h"

namespace Orvalin::KelCli {

class IDataAccessLayer;
class IMetadataRepository;
class ProgressSequence;

// Signs what the imports create.
inline constexpr const wchar_t* RoutineCreatorText = L"Orvalin KEL CLI";
// The newest product version a routine file may demand.
inline constexpr const wchar_t* SupportedRoutineVersionText = L"8.6.1.0";

// Ends a routine operation with the text as its failure.
[[noreturn]] void FailRoutine(const std::wstring& text);

// The last path component without its last extension; a name whose only dot
// is its first character stays whole.
std::wstring RoutineNameFromPath(const std::wstring& path);

// Fails with "Incompatible versions. ..." naming "The <kind> file" when the
// file demands a product version newer than the supported one.
void CheckRoutineVersion(const RoutineFile& file, const std::wstring& kind, const std::wstring& path);

// Refuses, before anything is written, a routine whose name or one of whose
// lines is longer than the column that takes it (the object's name too):
// "The procedure name is too long (taken from the name of the file
// "x.sql")", "Line 3 of the file "x.sql" is longer than the 4000 characters
// the repository takes in a line". `nameGiven`: the name is the user's, not
// the file's.
void RequireRoutineFits(const std::wstring& kind, const std::wstring& name, bool nameGiven, const RoutineFile& file,
                        const std::wstring& path, std::size_t nameWidth, std::size_t lineWidth);

// What a kind's import file must fit.
struct RoutineLimits {
    RoutineFileKind File;
    // "procedure", "script" or "template".
    std::wstring Kind;
    std::size_t NameWidth;
    std::size_t LineWidth;
    // The table and column of the lines, whose checks of the repository's
    // RDBMS (Dao::RequireFitsColumn) each line also passes; none: unchecked.
    const wchar_t* LineTable = nullptr;
    const wchar_t* LineColumn = nullptr;
};

// An import file read (ReadRoutineFile) and checked before anything is
// written: RequireRoutineFits, each line against its column as the
// repository's RDBMS takes it (an Oracle repository's bytes), then
// CheckRoutineVersion.
RoutineFile ReadImportFile(const RoutineLimits& limits, const std::wstring& path, const std::wstring& name,
                           bool nameGiven, const std::atomic<bool>& cancelFlag, ProgressSequence* progress);

// Imports the regular files directly inside the folder whose whole name
// matches the pattern (ECMAScript, case sensitive; empty: `defaultPattern`),
// in the order the listing gives them, after reporting `report`. Every entry
// whose name matches is looked at (ListFolderEntries; a folder is passed
// over), and every file read and checked as ReadImportFile does under the
// kind's limits (the routine named after the file), before the first is
// imported: an entry that cannot be taken (a link in a loop, a name that is
// not UTF-8, a pipe, a file that cannot be read) or a file refused fails the
// whole import, naming it, with nothing imported. `importOne` then gets each
// file's full path with what the check read. Returns how many were imported;
// the first failing import ends the walk with its error.
std::int32_t ImportMatchingFiles(const std::wstring& folder, const std::wstring& pattern,
                                 const std::wstring& defaultPattern, const std::wstring& report,
                                 const RoutineLimits& limits, const std::atomic<bool>& cancelFlag,
                                 ProgressSequence* progress,
                                 const std::function<void(const std::wstring&, const RoutineFile&)>& importOne);

// The stored lines of one routine, in line-number order.
template <typename Row>
RoutineLineSource LinesOf(std::shared_ptr<Dao::IRowSet<Row>> rows, Dao::TextColumn Row::*line)
{
    return [rows = std::move(rows), line]() -> std::optional<std::wstring> {
        if (rows->AtEnd()) {
            return std::nullopt;
        }
        std::wstring text = Rdbms::ToWString(rows->Current().*line);
        rows->MoveNext();
        return text;
    };
}

// The routine's whole text, each line with its stored line end; reports
// "Discovered <n> <kind> lines".
std::wstring JoinRoutineLines(const RoutineLineSource& lines, const std::wstring& kind,
                              const std::atomic<bool>& cancelFlag, ProgressSequence* progress);

// Writes the lines into the file as UTF-8 bytes, nothing between them and no
// byte-order mark, so that the file receives exactly the stored text.
// "Unable to open the file <path> for writing." when it cannot be created,
// "Unable to write the file <path>" when it cannot be written whole, the old
// file then left as it was; without `force` the file must be new, and one
// made at its name meanwhile fails the export as an existing file does;
// reports "Exporting <kind> data (Currently <n> lines)".
void ExportRoutineLines(const RoutineLineSource& lines, const std::wstring& kind, const std::wstring& path, bool force,
                        const std::atomic<bool>& cancelFlag, ProgressSequence* progress);

// What the automatic version of one import copies and records.
struct AutoVersion {
    std::int32_t ObjectKey;
    // The name the import used.
    std::wstring Name;
    std::int32_t ObjectTypeKey;
    // "Auto version on Import of procedure " and its like.
    std::wstring Description;
    // Reported before the rows are copied.
    std::wstring VersioningReport;
    // Copies the routine's own rows (header, then lines) under the number.
    std::function<void(std::int32_t version)> CopyRoutine;
};

// Draws a new version number, copies the routine's rows and its table
// attributes under it and adds the vq_obj_versions row, kept ten years.
void TakeAutoVersion(IDataAccessLayer& layer, const AutoVersion& version, ProgressSequence* progress);

// The writing half of a procedure or script import, once every check has
// passed: the routine's rows as the kind's tables take them.
struct RoutineWrite {
    // "procedure" or "script": names the progress texts, the failures and
    // the version's description.
    std::wstring Kind;
    std::int32_t ObjectTypeKey;
    // The name the import uses.
    std::wstring Name;
    // Set when the routine exists: its header is touched and its lines go.
    std::optional<std::int32_t> ExistingKey;
    std::function<void(std::int32_t key)> RefreshExisting;
    // False when no header row was added.
    std::function<bool(std::int32_t key)> InsertHeader;
    std::function<void(std::int32_t key, std::int32_t number, const std::wstring& line)> InsertLine;
    std::function<void(std::int32_t version, std::int32_t key)> CopyRoutine;
    // Reported before the version copies; empty: "versioning the <kind>
    // header table".
    std::wstring VersioningReport;
};

// Sets how the write inserts a line and versions the routine: through the
// kind's line table and its header and line tables' version copies.
template <typename HeaderTable, typename LineTable>
void WriteThroughTables(RoutineWrite& write, std::shared_ptr<HeaderTable> headers, std::shared_ptr<LineTable> lines)
{
    write.InsertLine = [lines](std::int32_t key, std::int32_t number, const std::wstring& line) {
        lines->Insert(key, number, line);
    };
    write.CopyRoutine = [headers, lines](std::int32_t version, std::int32_t key) {
        headers->InsertVersion(version, key);
        lines->InsertVersion(version, key);
    };
}

// Writes the object (for a new routine), header, lines and automatic version
// in one transaction, so that a failure part-way (a line the database
// refuses, a cancellation) leaves the repository as it was: no object
// without its header, no routine whose old lines are gone and new ones half
// written. A file without lines is stored as one empty line. Returns the
// number of line rows written.
std::int32_t WriteImportedRoutine(IMetadataRepository& repository, const RoutineWrite& write, const RoutineFile& file,
                                  const std::atomic<bool>& cancelFlag, ProgressSequence* progress);

}  // namespace Orvalin::KelCli
