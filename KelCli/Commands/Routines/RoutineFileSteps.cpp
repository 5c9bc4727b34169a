/*
 * Moves routines between text files and the repository. An import reads and checks its file
 * completely, then writes object, header, lines and an automatic version in one transaction; a
 * folder import reads and checks all matching files before it hands on the first. An export, like
 * the joining of a routine into one text, draws lines one at a time from a source and need not
 * know where they are stored. Failures leave as exceptions, so a step that returns has succeeded.
 */
#include "KelCli/Commands/Routines/RoutineFileSteps.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CommonLib/Cancellation.h"
#include "CommonLib/FileAccess.h"
#include "CommonLib/TextConversion.h"
#include "CommonLib/Version.h"
#include "DaoLib/Attributes/TableAttributesTable.h"
#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Rows/ObjectRows.h"
#include "DaoLib/Versions/ObjVersionsTable.h"
#include "DaoLib/Versions/VersionSequenceTable.h"
#include "KelCli/Commands/Routines/RoutineFile.h"
#include "KelCli/Files/FileValues.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

namespace {

namespace fs = std::filesystem;

}  // namespace

// The wide text is converted because a runtime error carries narrow characters; the message is
// UTF-8.
void FailRoutine(const std::wstring& text)
{
    throw std::runtime_error(Utf16ToUtf8(text));
}

// The folder part is cut off first, so a dot in a folder's name is never taken for the
// extension's. "in/v1.2/load.new.sql" gives "load.new", "in/v1.2/load" gives "load", and ".sql"
// stays whole because its dot is at position 0.
std::wstring RoutineNameFromPath(const std::wstring& path)
{
    const auto slash = path.find_last_of(L"/\\");
    const std::wstring leaf = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const auto dot = leaf.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0) {
        return leaf;
    }
    return leaf.substr(0, dot);
}

void RequireRoutineFits(const std::wstring& kind, const std::wstring& name, bool nameGiven, const RoutineFile& file,
                        const std::wstring& path, std::size_t nameWidth, std::size_t lineWidth)
{
    const std::string label = "The " + Utf16ToUtf8(kind) + " name";
    // The name is stored with the object as well as with the routine, so the narrower of the two
    // columns sets the limit.
    const std::size_t width = std::min(nameWidth, Dao::ObjObjectTableRow::Width::oo_name);
    if (nameGiven) {
        RequireFitsColumn(name, width, label);
    } else {
        // The user did not type this name, so the failure also says which file it was taken from.
        CheckingAt("taken from the name of the file " + QuotedForMessage(path),
                   [&] { RequireFitsColumn(name, width, label); });
    }
    std::size_t number = 0;
    const RoutineLineSource lines = file.Lines();
    while (const std::optional<std::wstring> line = lines()) {
        ++number;
        // The source hands out each line with its line end, and that counts: at a width of 4000 a
        // line may hold 3999 characters before "\n", or 3998 before "\r\n".
        if (Utf16Length(*line) > lineWidth) {
            throw std::runtime_error("Line " + std::to_string(number) + " of the file " + QuotedForMessage(path) +
                                     " is longer than the " + std::to_string(lineWidth) +
                                     " characters the repository takes in a line");
        }
    }
}

void CheckRoutineVersion(const RoutineFile& file, const std::wstring& kind, const std::wstring& path)
{
    const Version supported = ParseFourPartVersion(SupportedRoutineVersionText);
    if (file.MinVersion && *file.MinVersion > supported) {
        FailRoutine(L"Incompatible versions. This build of " + std::wstring(RoutineCreatorText) + L" expects version " +
                    supported.ToString() + L" or older. The " + kind + L" file \"" + path + L"\" is version " +
                    file.MinVersion->ToString());
    }
}

RoutineFile ReadImportFile(const RoutineLimits& limits, const std::wstring& path, const std::wstring& name,
                           bool nameGiven, const std::atomic<bool>& cancelFlag, ProgressSequence* progress)
{
    RoutineFile file = ReadRoutineFile(limits.File, path, cancelFlag, progress);
    RequireRoutineFits(limits.Kind, name, nameGiven, file, path, limits.NameWidth, limits.LineWidth);
    // Both names are needed to find the column; if either is null, only the width check above
    // applies.
    if (limits.LineTable && limits.LineColumn) {
        std::size_t number = 0;
        // A new source starts again at the first line, so the numbers here agree with those of the
        // width check. It reads from the text inside the file object, which must stay in place
        // while the source is in use.
        const RoutineLineSource lines = file.Lines();
        while (const std::optional<std::wstring> line = lines()) {
            ++number;
            CheckingAt("line " + std::to_string(number) + " of the file " + QuotedForMessage(path),
                       [&] { Dao::RequireFitsColumn(limits.LineTable, limits.LineColumn, *line); });
        }
    }
    CheckRoutineVersion(file, limits.Kind, path);
    return file;
}

std::int32_t ImportMatchingFiles(const std::wstring& folder, const std::wstring& pattern,
                                 const std::wstring& defaultPattern, const std::wstring& report,
                                 const RoutineLimits& limits, const std::atomic<bool>& cancelFlag,
                                 ProgressSequence* progress,
                                 const std::function<void(const std::wstring&, const RoutineFile&)>& importOne)
{
    const fs::path folderPath = PathFromText(folder);
    const fs::file_status status = StatusAllowingAbsent(folderPath);
    if (!fs::exists(status)) {
        FailRoutine(L"The directory " + folder + L" does not exist");
    }
    if (!fs::is_directory(status)) {
        FailRoutine(L"The file system item " + folder + L" is not a directory");
    }
    // The expression is compiled before any file is read, so a malformed pattern throws with
    // nothing imported.
    const boost::wregex names(pattern.empty() ? defaultPattern : pattern, boost::regex::ECMAScript);
    ReportIfDue(progress, report);

    // Every file is read and checked before the first is imported, so that
    // one that cannot be taken stops the import with nothing imported
    // rather than half-way. Each is read once: the import takes what was
    // checked.
    std::vector<std::pair<std::wstring, RoutineFile>> files;
    for (const FolderEntry& entry : ListFolderEntries(folderPath, cancelFlag)) {
        // The name is tested before a refusal is looked at, so an entry that cannot be taken stops
        // the import only if its name matches. The whole name must match: ".*\.sql" takes
        // "load.sql", "sql" alone does not.
        if (entry.What == FolderEntry::Kind::Folder || !boost::regex_match(entry.Name, names)) {
            continue;
        }
        if (entry.What == FolderEntry::Kind::Refused) {
            throw std::runtime_error(entry.Refusal);
        }
        const std::wstring path = Utf8ToUtf16(entry.Path.string());
        // The texts of all matching files are held in memory together until the imports are done.
        files.emplace_back(path, ReadImportFile(limits, path, RoutineNameFromPath(path), false, cancelFlag, progress));
    }
    std::int32_t count = 0;
    for (const auto& [path, file] : files) {
        // The flag is looked at between files too, so a cancelled run does not start another
        // import.
        ThrowIfCancelled(cancelFlag);
        importOne(path, file);
        ++count;
    }
    return count;
}

std::wstring JoinRoutineLines(const RoutineLineSource& lines, const std::wstring& kind,
                              const std::atomic<bool>& cancelFlag, ProgressSequence* progress)
{
    CancellationCheck cancellation(cancelFlag);
    std::wstring text;
    std::int32_t count = 0;
    while (const auto line = lines()) {
        ++count;
        ReportIfDue(progress, L"Discovered " + std::to_wstring(count) + L" " + kind + L" lines");
        cancellation.Check();
        // Each line brings its own line end, so nothing is put between them.
        text += *line;
    }
    return text;
}

void ExportRoutineLines(const RoutineLineSource& lines, const std::wstring& kind, const std::wstring& path, bool force,
                        const std::atomic<bool>& cancelFlag, ProgressSequence* progress)
{
    FileWriteOptions options = ExportWriteOptions(force);
    // The writer gets the address of the caller's flag, not a copy, so a cancellation set during
    // the export is seen through it.
    options.Cancel = &cancelFlag;
    AtomicFileWriter file(PathFromText(path), options);
    if (!file.IsOpen()) {
        FailRoutine(ExportWriteFailureText(path, file.Error(), false));
    }
    CancellationCheck cancellation(cancelFlag);
    std::int32_t count = 0;
    // Remembers a failed write until the loop is over. The commit is tried only while this is
    // still true, so a partly written text never replaces an existing file.
    bool written = true;
    while (const auto line = lines()) {
        ++count;
        ReportIfDue(progress, L"Exporting " + kind + L" data (Currently " + std::to_wstring(count) + L" lines)");
        cancellation.Check();
        written = written && file.Write(Utf16ToUtf8(*line));
    }
    // A full disk must not pass for a complete export.
    if (!written || !file.Commit()) {
        FailRoutine(ExportWriteFailureText(path, file.Error(), true));
    }
}

void TakeAutoVersion(IDataAccessLayer& layer, const AutoVersion& version, ProgressSequence* progress)
{
    ReportIfDue(progress, L"Getting a new version number");
    // The number is drawn first because the copied rows, the copied attributes and the version row
    // all carry it.
    const std::int32_t number = layer.GetVersionSequenceTable()->GetNextVersionNumber();
    const RetentionDate keep = AutoVersionRetention(std::time(nullptr));
    ReportIfDue(progress, version.VersioningReport);
    // This function opens no transaction of its own; WriteImportedRoutine calls it inside the one
    // it holds, so the copies stand or fall with the import.
    version.CopyRoutine(number);
    layer.GetTableAttributesTable()->CopyToVersion(number, version.ObjectKey);
    ReportIfDue(progress, L"Adding the new version");
    layer.GetObjVersionsTable()->Insert(number, version.ObjectKey, version.Name, version.ObjectTypeKey,
                                        version.Description, L"Auto Version Detail", keep.Year, keep.Month, keep.Day,
                                        0);
}

std::int32_t WriteImportedRoutine(IMetadataRepository& repository, const RoutineWrite& write, const RoutineFile& file,
                                  const std::atomic<bool>& cancelFlag, ProgressSequence* progress)
{
    CancellationCheck cancellation(cancelFlag);
    IDataAccessLayer& layer = repository.GetDataAccessLayer();
    // Must be opened before the first write: whatever throws before the commit at the end then
    // undoes the object, header, lines and version together.
    Rdbms::Transaction transaction(repository.GetConnection());
    std::int32_t key = 0;
    // An existing routine keeps its key and has its old lines removed by the refresh, so the new
    // lines can be numbered from 1 again. A new one needs its object first, since the header and
    // lines are stored under the object's key.
    if (write.ExistingKey) {
        key = *write.ExistingKey;
        write.RefreshExisting(key);
    } else {
        key = layer.GetObjObjectTable()->Insert(write.Name, write.ObjectTypeKey, 0, 0, L"", L"Y", 0);
        // Keys start at 1, so a smaller value means that no object was added.
        if (key < 1) {
            FailRoutine(L"Unable to add a new object named \"" + write.Name + L"\"");
        }
        if (!write.InsertHeader(key)) {
            FailRoutine(L"Unable to add a new " + write.Kind + L" named \"" + write.Name + L"\"");
        }
    }

    const std::wstring saving = L"Saving " + write.Kind + L" file data (Currently ";
    const std::wstring total = L"/" + std::to_wstring(file.LineCount) + L" lines)";
    std::int32_t written = 0;
    const RoutineLineSource lines = file.Lines();
    while (const auto line = lines()) {
        cancellation.Check();
        // Raised before the insert, so the first line gets number 1 and the final value is the
        // number of rows written.
        ++written;
        write.InsertLine(key, written, *line);
        ReportIfDue(progress, saving + std::to_wstring(written) + total);
    }
    // Only an empty text has no lines, and then the loop above has inserted nothing; the empty
    // line stored here makes the result 1.
    if (file.LineCount == 0) {
        cancellation.Check();
        write.InsertLine(key, 1, L"");
        written = 1;
        ReportIfDue(progress, saving + L"1" + total);
    }

    // Comes after the last line insert because the version is copied from the routine's stored
    // rows; any earlier and it would lack lines.
    TakeAutoVersion(
        layer,
        {key, write.Name, write.ObjectTypeKey, L"Auto version on Import of " + write.Kind + L" ",
         write.VersioningReport.empty() ? L"versioning the " + write.Kind + L" header table" : write.VersioningReport,
         [&](std::int32_t version) { write.CopyRoutine(version, key); }},
        progress);
    transaction.Commit();
    return written;
}

}  // namespace Orvalin::KelCli
