// The application's smaller files, read before its data: the check of every
// file of a file set before the run writes anything, the pre-SQL file run on
// the repository, the template file, the delete file (with the delete-only
// run that ends there), the drops of replaced procedures and the connection
// file.
#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/TextConversion.h"
#include "CommonLib/TextEncoding.h"
#include "CommonLib/TextHelpers.h"
#include "Deployment/ApplicationDataReader.h"
#include "Deployment/ApplicationLines.h"
#include "Deployment/ApplicationTextFile.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/ObjectNameSnapshot.h"
#include "MetaAccess/VqlProcedureRecords.h"

namespace Orvalin::Deployment {
namespace {

// Handles the files of a set in two stages: a check reads a file to its end and keeps its bytes in
// m_setFiles, and the run's methods then work from those bytes, so what was checked is what gets
// used. A null entry in that map records a file that could not be opened, and CheckedSetFile runs
// a check on demand when there is no entry. In the run, the pre-SQL and template files come before
// the delete file, which can end the run; the drops of replaced procedures and the connection file
// follow it.
std::int64_t SmallFilesLoopMilliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Block procedures and BTEQ scripts have nothing to drop on a target.
bool DroppableProcedureType(const CString& procedureType)
{
    // An empty type counts as droppable, and testing for it first guards the access to the first
    // character. That character alone decides, and the comparison is case-sensitive.
    return procedureType.empty() || (procedureType[0] != L'B' && procedureType[0] != L'T');
}

// The leading decimal integer of a template line's key text (blanks and a
// sign allowed before it); 0 when there is none or it is out of range.
int TemplateLineKey(const CString& text)
{
    try {
        // Conversion stops at the first character that is not a digit, so "12ab" gives 12. Text
        // without a number and a number too large for an int both throw exceptions derived from
        // std::exception, which become 0.
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// Works the path out afresh from the object file's name, so the files of a set are found by their
// relation to that one file.
CString DeployerController::SetFilePath(const wchar_t* kind) const
{
    return SiblingApplicationFile(m_model->GetObjectFileName(), kind);
}

// Opens a file from disk and attaches the store that collects its bytes as they are read. The
// store is returned, not yet recorded: the caller reads to the end first and then puts it in
// m_setFiles, so a check that throws halfway leaves no partial entry behind.
std::shared_ptr<KeptFileBytes> DeployerController::OpenSetFileToCheck(const wchar_t* kind, bool required,
                                                                      ApplicationTextFile& file)
{
    CheckCancelled();
    const CString path = SetFilePath(kind);
    if (!file.Open(path)) {
        // Remembers that the file is missing. Later requests find this entry and do not try the
        // disk again, so the run keeps to one answer even if the file appears meanwhile.
        m_setFiles[kind] = nullptr;
        if (required)
            Fatal(DeploymentError::FileIoError, L"Unable to open the file " + InDoubleQuotes(path));
        return nullptr;
    }
    // The data may be of any size: its bytes are kept out of memory.
    auto kept = std::make_shared<KeptFileBytes>(path, std::wstring_view(kind) == ApplicationFileKind::Data);
    file.KeepBytesIn(kept);
    return kept;
}

// A null result means the file could not be opened, which differs from having no entry: without
// one, the check is run now. That happens for a file CheckFileSetFiles passed over, or for one
// whose entry has been erased.
std::shared_ptr<const KeptFileBytes> DeployerController::CheckedSetFile(const wchar_t* kind)
{
    auto found = m_setFiles.find(kind);
    if (found == m_setFiles.end()) {
        CheckSetFile(kind);
        found = m_setFiles.find(kind);
        if (found == m_setFiles.end())
            throw std::logic_error("The check of a file of the set kept nothing");
    }
    return found->second;
}

// Opens the file over the bytes kept by its check rather than reading the disk again. False comes
// back for a missing optional file; a missing required one goes to Fatal.
bool DeployerController::OpenSetFile(const wchar_t* kind, bool required, ApplicationTextFile& file)
{
    std::shared_ptr<const KeptFileBytes> bytes = CheckedSetFile(kind);
    if (bytes == nullptr) {
        if (required)
            Fatal(DeploymentError::FileIoError, L"Unable to open the file " + InDoubleQuotes(SetFilePath(kind)));
        return false;
    }
    file.Open(SetFilePath(kind), std::move(bytes));
    return true;
}

// Checks the files in the order of need. The pre-SQL, post-SQL and template files come before the
// early return because a delete-only run uses all three: two in phases ahead of the delete file,
// and the post-SQL file inside ProcessDeleteFile.
void DeployerController::CheckFileSetFiles()
{
    Progress(L"Checking the application's files");
    // The identification, delete, object and extension files were read
    // whole by the load.
    for (const wchar_t* kind :
         {ApplicationFileKind::PreSql, ApplicationFileKind::PostSql, ApplicationFileKind::Template})
        CheckSetFile(kind);
    // A set that only deletes ends with its delete file, before the rest.
    if (m_model->HasDeleteFile() && !m_model->HasApplicationObjects())
        return;
    // From here on the files matter to sets that bring objects. The connection and data files are
    // required, so checking them for a delete-only set would refuse one that rightly lacks them.
    CheckSetFile(ApplicationFileKind::Connection);
    // The run reads the group and project file only when it is to import
    // what it says.
    if (m_options.ImportGroupProjectRelationships.Value)
        CheckSetFile(ApplicationFileKind::GroupMap);
    CheckSetFile(ApplicationFileKind::Data);
}

void DeployerController::CheckSetFile(const wchar_t* kind)
{
    // The view makes the comparisons below go by the characters of the kind, not by the address of
    // the pointer.
    const std::wstring_view which(kind);
    if (which == ApplicationFileKind::PreSql || which == ApplicationFileKind::PostSql) {
        ApplicationTextFile file(m_cancelFlag);
        std::shared_ptr<KeptFileBytes> kept = OpenSetFileToCheck(kind, false, file);
        // Read to its end, which keeps its bytes; the run takes the text
        // whole.
        std::vector<char> block(1 << 16);
        // A missing file leaves kept null, so the loop is skipped and null is stored as its entry.
        bool more = kept != nullptr;
        while (more)
            more = file.Read(block.data(), block.size()) > 0;
        // Has to be stored before ReadSqlFile is called: that method asks CheckedSetFile for the
        // entry, and finding none would call this check again without end. The decoded text is
        // thrown away; the call is there for the errors it raises on text that cannot be
        // converted.
        m_setFiles[kind] = std::move(kept);
        // Its text as the run takes it.
        ReadSqlFile(kind, false);
    } else if (which == ApplicationFileKind::Template) {
        CheckFileSetLines(kind, false, ApplicationLineLength, {});
    } else if (which == ApplicationFileKind::Connection) {
        CheckFileSetLines(kind, true, ConnectionLineLength, &ConnectionFileLineFault);
    } else if (which == ApplicationFileKind::GroupMap) {
        // One GroupProjectCheck is handed in with each line of the file, so what it gathers
        // carries over from line to line. The lambda holds it by reference, which is fine because
        // CheckFileSetLines finishes before it goes out of scope.
        GroupProjectCheck check;
        CheckFileSetLines(kind, false, ApplicationLineLength,
                          [&](const CString& line) { return GroupProjectFileFault(line, check); });
    } else if (which == ApplicationFileKind::Data) {
        CheckDataFile();
    } else {
        throw std::logic_error("The run reads no file of the set of that kind");
    }
}

void DeployerController::CheckFileSetLines(const wchar_t* kind, bool required, std::size_t most,
                                           const std::function<CString(const CString&)>& lineFault)
{
    ApplicationTextFile file(m_cancelFlag);
    std::shared_ptr<KeptFileBytes> kept = OpenSetFileToCheck(kind, required, file);
    CString line;
    for (std::size_t number = 1; kept != nullptr && file.ReadString(line, most); ++number) {
        if (!lineFault)
            continue;
        if (const CString fault = lineFault(line); !fault.empty())
            Fatal(DeploymentError::InvalidImportData,
                  fault + L" (line " + std::to_wstring(number) + L" of the file " + InDoubleQuotes(file.Path()) + L")");
    }
    m_setFiles[kind] = std::move(kept);
}

void DeployerController::CheckDataFile()
{
    ApplicationTextFile file(m_cancelFlag);
    std::shared_ptr<KeptFileBytes> kept = OpenSetFileToCheck(ApplicationFileKind::Data, true, file);
    // The passes' own reader, block by block: only a block is decoded at a
    // time, however large the file.
    FileApplicationData data(file);
    CString block;
    // The encoding is judged from the start of the file, before the remaining blocks are decoded.
    data.Start(block);
    if (!data.StartsAsUnicode())
        Fatal(DeploymentError::ImportCancelled, NotUnicodeDataText(file.Path()));
    do
        block.clear();
    while (data.More(block));
    // Reached when the last block has been read, so the entry stands for the whole file.
    m_setFiles[ApplicationFileKind::Data] = std::move(kept);
}

// Cuts after each semicolon that lies outside a single-quoted literal and leaves the semicolon on
// its statement. For a;b';';c the statements are a; and b';'; while rest receives c, because the
// semicolon between the quotes does not cut.
std::vector<CString> DeployerController::SplitSqlStatements(const CString& text, CString& rest)
{
    std::vector<CString> statements;
    std::size_t begin = 0;
    bool inLiteral = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A doubled quote inside a literal flips the state twice and so leaves it inside the
        // literal, as SQL reads it.
        if (text[i] == L'\'')
            inLiteral = !inLiteral;
        else if (text[i] == L';' && !inLiteral) {
            statements.push_back(text.substr(begin, i + 1 - begin));
            begin = i + 1;
        }
    }
    // When the text ends with a cutting semicolon, begin equals its length; substr allows that and
    // gives an empty rest.
    rest = text.substr(begin);
    return statements;
}

// Returns nullopt for a missing file and an empty string for an empty one, so callers can tell the
// two apart. Decoding faults are thrown, and because CheckSetFile calls this too, they come up
// before the run writes.
std::optional<CString> DeployerController::ReadSqlFile(const wchar_t* kind, bool removeByteOrderMark)
{
    CheckCancelled();
    const std::shared_ptr<const KeptFileBytes> kept = CheckedSetFile(kind);
    if (kept == nullptr)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(kept->Size()), '\0');
    // Cuts the buffer to the number of bytes actually delivered, so no padding zeros are decoded
    // as text.
    bytes.resize(kept->ReadAt(0, bytes.data(), bytes.size()));
    const CString path = SetFilePath(kind);
    const FileOpenMode mode = IsUnicodeText(bytes) ? FileOpenMode::Unicode : FileOpenMode::Text;
    CString text = DecodeFileText(bytes, mode);
    RequireConvertibleText(text, path);
    RefuseNulInFileText(text, path);
    // A lone byte at the very end is half a character: the file is cut
    // short.
    if (mode == FileOpenMode::Unicode && bytes.size() % 2 != 0)
        throw TextConversionError(path, 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')));
    // A byte order mark left in place would become the first character of the first statement sent
    // to the database.
    if (removeByteOrderMark && !text.empty() && text[0] == L'\xFEFF')
        text.erase(0, 1);
    return text;
}

void DeployerController::ExecutePreSqlFile()
{
    Progress(L"Opening '" + SetFilePath(ApplicationFileKind::PreSql) + L"'");
    const std::optional<CString> text = ReadSqlFile(ApplicationFileKind::PreSql, true);
    if (!text) {
        Trace(L"No application PreSQL file found.");
        return;
    }
    Trace(L"Application PreSQL file found, opened and executed.");
    CString rest;
    std::vector<CString> statements = SplitSqlStatements(*text, rest);
    // Text with no semicolon outside a literal gives no statements, so the whole of it is run as
    // one.
    if (statements.empty())
        statements.push_back(*text);
    for (const CString& statement : statements) {
        CheckCancelled();
        m_view->DeploymentInformation({L"Executing PreSQL", statement});
        ExecuteSqlOnRdbms(statement, *m_context);
        Progress(L"Executing pre-SQL statements");
    }
}

void DeployerController::CollectTemplateFile()
{
    CheckCancelled();
    const CString path = SetFilePath(ApplicationFileKind::Template);
    Progress(L"Opening '" + path + L"'");
    ApplicationTextFile file(m_cancelFlag);
    if (!OpenSetFile(ApplicationFileKind::Template, false, file)) {
        Trace(L"No application Template file found.");
        return;
    }
    Trace(L"Application Template file found, opened and collected.");
    // Names from an earlier collection go just before the new ones are read; when the file is
    // missing, the method has returned already and the model's names stay as they were.
    m_model->ClearTemplateNames();
    CString line;
    for (int lines = 1; file.ReadString(line, ApplicationLineLength); ++lines) {
        CheckCancelled();
        // The first semicolon divides key from name, and later ones belong to the name: 12;ab;c
        // gives key 12 and name ab;c. A line without one adds nothing but still counts in the
        // progress text.
        const std::size_t semicolon = line.find(L';');
        if (semicolon != CString::npos)
            m_model->AddTemplateName(TemplateLineKey(line.substr(0, semicolon)), line.substr(semicolon + 1));
        Progress(L"Read " + std::to_wstring(lines) + L" lines from '" + path + L"'");
    }
}

// Works through the delete list twice, tasks first and then the objects themselves, and answers
// whether the run goes on. For a delete-only set it also does the closing work, since no later
// phase will run.
bool DeployerController::ProcessDeleteFile()
{
    CheckCancelled();
    const std::vector<ApplicationObject>& deletes = m_model->GetDeleteObjects();
    for (const ApplicationObject& item : deletes) {
        CheckCancelled();
        // An object that the application also brings, under the same name and type, keeps its
        // tasks, because it is being replaced and not removed for good. Types 11, 50 and 53 are
        // passed over here as well.
        if (m_model->HasApplicationObject(item.Name, item.TypeKey) || item.TypeKey == 11 || item.TypeKey == 50 ||
            item.TypeKey == 53)
            continue;
        DeleteObjectTasks(item.Name);
        Progress(L"Deleting tasks '" + item.Name + L"'");
    }

    const bool applyChanges = m_options.ApplyChanges.Value;
    const CString versionedAndDeleted = L"Has been versioned and deleted.";
    const CString notDropped = L"Has been versioned and deleted ( object not dropped ).";
    const CString dropped = L"Has been versioned, deleted and dropped.";
    for (const ApplicationObject& item : deletes) {
        CheckCancelled();
        std::int32_t key = m_dataAccess->GetObjectKey(item.Name);
        // Type 50 is a job, whose key comes from its own lookup and replaces the one fetched
        // above; 0 marks a job that does not exist and is skipped below.
        if (item.TypeKey == 50)
            key = m_dataAccess->JobExists(item.Name) ? m_dataAccess->GetJobKey(item.Name) : 0;
        // A job or parameter the repository does not hold has nothing to
        // delete: its key would name no rows, or another object's. The
        // summary said so already; it gets no second outcome.
        if (item.TypeKey == 53 ? !m_dataAccess->ParameterExists(item.Name) : key <= 0)
            continue;
        CString outcome;
        switch (item.TypeKey) {
            case 1: {
                structVqlProcedure procedure;
                procedure.procKey = key;
                // This continue belongs to the for loop, not the switch: a procedure whose details
                // cannot be read is neither versioned nor deleted, and gets no outcome.
                if (!m_dataAccess->GetProcedureInfo(procedure))
                    continue;
                if (!DroppableProcedureType(procedure.procType)) {
                    outcome = versionedAndDeleted;
                } else if (applyChanges) {
                    m_dataAccess->DropProcedureOnTarget(procedure, true);
                    outcome = dropped;
                } else {
                    outcome = notDropped;
                }
                break;
            }
            case 3:
                outcome = versionedAndDeleted;
                break;
            case 15:
            case 23:
            case 24:
                // For these types no drop is attempted, whatever ApplyChanges says, so the outcome
                // states that the object stays on the target.
                outcome = notDropped;
                break;
            case 50:
            case 53:
                outcome = L"Has been deleted.";
                break;
            default: {
                structVqlObject object;
                object.objKey = key;
                if (m_dataAccess->GetObject(object, true, false) != 0)
                    continue;
                // The drop methods are called with ApplyChanges on or off and receive the options
                // themselves; here the setting chooses just the wording of the outcome.
                if (item.TypeKey == 10) {
                    DropIndex(m_options, m_counters, object);
                    outcome = applyChanges ? L"Has been deleted and dropped." : L"Has been deleted.";
                } else if (item.TypeKey == 12 || item.TypeKey == 18) {
                    DropView(m_options, object);
                    outcome = applyChanges ? dropped : notDropped;
                } else {
                    DropTableOrJoinIndex(m_options, object);
                    outcome = applyChanges ? dropped : notDropped;
                }
                break;
            }
        }
        const CString description = VersionDescription();
        // Versioning has to come before DeleteObjectRows, which removes the rows that the version
        // is meant to preserve.
        AllVersion(key, item.Name, item.TypeKey, description);
        DeleteObjectRows(key, item.Name, item.TypeKey, true);
        m_view->DeploymentInformation({item.Name, outcome});
        Progress(L"Deleting object '" + item.Name + L"'");
        Trace(L"Application delete file: " + description + L" " + outcome);
    }

    if (m_model->HasApplicationObjects())
        return true;

    // A delete-only set ends here.
    Progress(L"Opening '" + SetFilePath(ApplicationFileKind::PostSql) + L"'");
    if (const std::optional<CString> text = ReadSqlFile(ApplicationFileKind::PostSql, false)) {
        Trace(L"Application PostSQL file found, opened and executed.");
        // The text goes to the database in one call, not split into statements as the pre-SQL file
        // is.
        ExecuteSqlOnRdbms(*text, *m_context);
        CheckCancelled();
        Progress(L"Executing post-SQL statements");
    } else {
        Trace(L"No application PostSQL file found.");
    }
    ReportFailedStatements();
    m_view->DeploymentInformation({L"Application import complete"});
    Trace(L"Application import complete");
    // The run ends before its native-load step, which would close the
    // native-load files: they are put in place here with the DDL file.
    m_ddlFile.Close();
    m_procedureLoadFile.Close();
    m_scriptLoadFile.Close();
    m_dataAccess->UpdateAppRecord(m_model->GetApplicationStatus(), m_counters.ItemsAdded, m_counters.ItemsReplaced,
                                  m_counters.ItemsCreated, m_counters.ItemsAltered, m_counters.ItemsCompiled,
                                  m_counters.ItemsDeleted);
    CheckCancelled();
    m_view->DeploymentFinished(m_counters);
    // Makes Deploy return at once, so the Completion phase does not run; that is why the record
    // update and the finished message are done above.
    return false;
}

void DeployerController::DropReplacedProcedures()
{
    Trace(L"Beginning drop replaced procedures loop");
    const auto start = std::chrono::steady_clock::now();
    // Dropping a procedure on its target leaves the repository's objects as
    // they are: one read of the names answers the loop.
    std::optional<ObjectNames> objects;
    // The name snapshot is taken when changes are to be applied. Without it, the loop below passes
    // over each object and drops nothing.
    if (m_options.ApplyChanges.Value)
        objects.emplace(*m_dataAccess, NamesOf(m_model->GetApplicationObjects()));
    for (const ApplicationObject& object : m_model->GetApplicationObjects()) {
        CheckCancelled();
        if (!objects || !objects->Exists(object.Name))
            continue;
        const std::int32_t key = objects->Key(object.Name);
        // Type 1 is a procedure. The type is the one the repository holds for that name, so an
        // existing object of another type is left alone.
        if (objects->TypeKey(key) != 1)
            continue;
        structVqlProcedure procedure;
        procedure.procKey = key;
        if (!m_dataAccess->GetProcedureInfo(procedure) || !DroppableProcedureType(procedure.procType))
            continue;
        m_dataAccess->DropProcedureOnTarget(procedure, true);
        m_view->DeploymentInformation({object.Name, L"Existing procedure has been dropped."});
        Progress(L"Dropped procedure '" + object.Name + L"'");
    }
    Trace(LoopEndedText(L"Drop replaced procedures", SmallFilesLoopMilliseconds(start)));
}

void DeployerController::ReadConnectionFile()
{
    const CString path = SetFilePath(ApplicationFileKind::Connection);
    Progress(L"Opening '" + path + L"'");
    ApplicationTextFile file(m_cancelFlag);
    // The file is required, so a missing one goes to Fatal inside OpenSetFile and the result is
    // not tested.
    OpenSetFile(ApplicationFileKind::Connection, true, file);
    Trace(L"Parsing application connection file");
    m_model->ClearConnectionLines();
    m_model->ClearTargetLines();
    CString line;
    for (int lines = 1; file.ReadString(line, ConnectionLineLength); ++lines) {
        CheckCancelled();
        // Fresh records for each line, so a field that one line leaves unset cannot carry a value
        // over from the line before.
        ConnectionLineRecord connection;
        TargetLineRecord target;
        // A line is tried as a connection first and as a target if that fails; one that fits
        // neither is passed over without an entry in the model.
        if (ParseConnectionLine(line, connection))
            m_model->SetConnectionLine(connection.ConnectionKey, connection);
        else if (ParseTargetLine(*m_model, line, target))
            m_model->SetTargetLine(target.TargetKey, target);
        Progress(L"Read " + std::to_wstring(lines) + L" lines from '" + path + L"'");
    }
}

}  // namespace Orvalin::Deployment
