#pragma once
// The deployment engine: one object that loads one deployment application,
// an XML application file or a file set of text files, into the deployment
// model against a metadata repository, and then deploys it at most once.
// Everything it needs from its surroundings comes through the model, the
// data access, the logger and the object-type lookup given at construction
// and the view set afterwards; it owns none of them.
//
// Files: DeployerController.cpp (the object, its errors and small members,
// the public operations, the application file set), DeployerControllerLoad.cpp
// (loading an application), DeployerControllerRun.cpp (the deployment run),
// DeployerControllerVersioning.cpp (versions of objects),
// DeployerControllerFiles.cpp (the DDL recording file and batch files),
// DeployerControllerOptions.cpp (the option lookups, DeploymentOptionLookups.h),
// DeployerControllerData.cpp (the two passes over the application data),
// DeployerControllerExecute.cpp (the execution of one statement).
#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/Cancellation.h"
#include "CommonLib/PrivateTemporaryFolder.h"
#include "Deployment/DeploymentOptions.h"
#include "Deployment/IDeployerController.h"
#include "Deployment/IDeployerDataAccess.h"
#include "Deployment/IDeployerView.h"
#include "Deployment/ImportedInsertRekeyer.h"
#include "Deployment/NativeLoadTexts.h"
#include "Deployment/ObjectNameSnapshot.h"
#include "Deployment/StdioFile.h"
#include "OdbcClientLib/HeldWrites.h"
#include "Routine/GenerateRoutine.h"
#include "Routine/GenerateRoutineContext.h"
#include "Routine/GenerateRoutineTypes.h"

namespace Orvalin::Dao {
struct JoinTabTableRow;
class ISourceMappingTabTable;
class ISourceMappingParentJoin;
class IStageColTable;
}  // namespace Orvalin::Dao

namespace Orvalin::TargetAccess {
class ObjectSql;
}

namespace Orvalin::Deployment {

struct ApplicationObject;
class ApplicationTextFile;
class KeptFileBytes;
class CXapFile;
class DeployerModel;
class IDeployerView;
struct DeploymentOptions;
struct DeploymentSummary;
class ApplicationDataReader;
class StatementCutter;
struct ApplicationObject;
struct ApplicationJob;
struct XapHashKeyTable;

// The failure of a load or a deployment: a code and a text made of the
// code's text, ": " and the detail.
class DeploymentError : public std::exception {
public:
    static constexpr int ImportCompleted = 0;
    static constexpr int ImportCancelled = 1;
    static constexpr int OdbcError = 2;
    static constexpr int UnsupportedDataWarehouse = 3;
    static constexpr int MetadataMissing = 4;
    static constexpr int AccessDenied = 5;
    static constexpr int FileIoError = 6;
    static constexpr int InvalidImportFile = 7;
    static constexpr int InvalidImportData = 8;
    static constexpr int InvalidMetadata = 9;
    static constexpr int ItemsCheckedOut = 10;

    DeploymentError(int code, const std::string& detail);
    // The detail in UTF-8.
    DeploymentError(int code, const std::wstring& detail);

    // "Deployment error: <what the code means>"; "Deployment error" for a code
    // outside 0 to 10.
    static std::string CodeText(int code);

    int Code() const noexcept { return m_code; }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    int m_code;
    std::string m_text;
};

// The name an application file of a file set has in its folder:
// "app_" + kind + "_" + number + "_" + version + ".vqt".
std::wstring ApplicationFileName(const std::wstring& kind, const std::wstring& number, const std::wstring& version);

// The kinds of file of a file set.
namespace ApplicationFileKind {
inline constexpr const wchar_t* Identification = L"id";
inline constexpr const wchar_t* Delete = L"del";
inline constexpr const wchar_t* Object = L"obj";
inline constexpr const wchar_t* Extension = L"ext";
inline constexpr const wchar_t* Connection = L"con";
inline constexpr const wchar_t* PreSql = L"pre";
inline constexpr const wchar_t* Template = L"tem";
inline constexpr const wchar_t* PostSql = L"post";
inline constexpr const wchar_t* Data = L"data";
inline constexpr const wchar_t* GroupMap = L"map";
}  // namespace ApplicationFileKind

// The path of another file of the set, from the object file's path: its
// last "app_obj_" becomes "app_" + kind + "_".
std::wstring SiblingApplicationFile(const std::wstring& objectFilePath, const std::wstring& kind);

// The application folder as the engine keeps it: trailing white space taken
// away and a separator appended unless the last character is one ("\" and
// "/" both count); an empty text stays empty.
std::wstring NormaliseApplicationDirectory(const std::wstring& directory);

// The metadata version text "major.minor" of its integer text: values above
// 9999 are first divided by 1000; an empty text, one without a number or one
// out of range gives "0.0".
CString FormatMetaVersionText(const CString& version);

// "a Db2 Data Warehouse", "an Oracle Data Warehouse", "a SQL Server Data
// Warehouse", "a Teradata Data Warehouse" for the letters D, O, S and T; "an
// unknown type of meta-repository" for any other.
const wchar_t* RepositoryKindName(wchar_t kindLetter);

// The login name of the user the program runs as (the name version records
// carry); empty when the system has none for the user.
std::wstring EffectiveUserLoginName();

class DeployerController : public IDeployerController, public SourceMapping::IDuplicateNamesResolver {
public:
    // None of the pointers is owned; all must outlive the controller. A null
    // cancel flag is never set.
    DeployerController(DeployerModel* model, IDeployerDataAccess* dataAccess, ILogger* logger,
                       IObjTypeInfo* objectTypeInfo, const std::wstring& applicationDirectory,
                       const std::atomic<bool>* cancelFlag, const std::wstring& versionUserName);
    ~DeployerController() override;
    DeployerController(const DeployerController&) = delete;
    DeployerController& operator=(const DeployerController&) = delete;

    void SetView(IDeployerView* view);

    // Each throws std::runtime_error "A view has not been set yet" without a view.
    void LoadXmlApplication(const CString& xmlPath) override;
    void LoadFileSetApplication(const CString& number, const CString& version) override;
    void DeployXmlApplication(const DeploymentOptionsSource& source) override;
    void DeployFileSetApplication(const CString& number, const CString& version,
                                  const DeploymentOptionsSource& source) override;

    // Source-mapping name conflicts of the run.
    SourceMapping::DuplicateNamesAnswer ResolveDuplicateNames(const SourceMapping::NameInUse& name,
                                                              const SourceMapping::NameInUse& shortName) override;

    // The small members every step uses --------------------------------------

    // To the logger while the model's trace flag is on.
    void Trace(const CString& text);
    // A statement of a unit's marker, and whether it is the insert.
    struct UnitMarkerWrite {
        CString Sql;
        bool Insert = false;
    };
    // Runs a statement on the repository; traces it while the trace flag is
    // on; never throws for a failed statement. A statement of rows of the
    // unit open carries the marker that goes with it (MarkerOfUnitPart), any
    // other the marker given.
    MetaSqlResult ExecuteMetaStatement(const CString& sql, std::optional<UnitMarkerWrite> marker = std::nullopt);
    // Whether the statement drops the registry's names read before it.
    bool ResetsRegistryNames(const CString& sql) const;
    // "Establishing meta connections"; both repository connections with the
    // model's login; code 2 when either reports 1.
    void EstablishMetaConnections();
    // True when the texts are equal; otherwise the view decides.
    bool ConfirmMetaVersion(const CString& repositoryVersion, const CString& applicationVersion);
    // One information entry of the two texts, traced as their concatenation.
    void ReportInformation(const CString& title, const CString& message);
    // The first 50 characters of a statement, each line break one blank.
    static CString StatementExcerpt(const CString& statement);

    // Loading an application ------------------------------------------------

    // The common load: XML when xmlPath is not empty, else the file set named
    // by the four paths (identification, delete, object, extension).
    void InstallApplication(const CString& xmlPath, const std::array<CString, 4>& fileSet);
    // 0 loaded, 1 version refused, 2 meta names unavailable, 3 invalid file.
    int LoadXmlFile(const CString& repositoryVersion, const CString& xmlPath, DeploymentSummary& summary);
    bool LoadXmlObjectList(DeploymentSummary& summary);
    // The XML application's connection and target lines into the model.
    void LoadXmlConnectionsAndTargets();
    // The XML application's statements, appended to `text` in blocks of at
    // least XmlDataBlockLength characters; false on a reader error.
    bool ReadFirstXmlDataBlock(CString& text, bool& hasText, std::size_t& appended);
    bool ReadNextXmlDataBlock(CString& text, bool& hasText, std::size_t& appended);
    static constexpr std::size_t XmlDataBlockLength = 118'001;

    // The block reading over any source of lines with GetFirstLine,
    // GetNextLine (empty after the last) and ErrorText: restart takes the
    // lines from the first, otherwise from the next. Lines are appended until
    // at least XmlDataBlockLength UTF-16 units were appended in this call or
    // the lines end; false when they end while the source holds an error
    // text, or when it throws std::logic_error.
    template <class LineSource>
    static bool AppendDataBlock(LineSource& source, bool restart, CancellationCheck& cancellation, CString& text,
                                bool& hasText, std::size_t& appended);

    // Versions, DDL recording and batch files (DeployerControllerVersioning.cpp,
    // DeployerControllerFiles.cpp) -------------------------------------------

    // Copies the object's repository rows into the versioned tables under one
    // new version number and records the version.
    void AllVersion(std::int32_t objectKey, const CString& objectName, int objectType, const CString& description);
    // One table's rows of the object into its versioned twin; false (the
    // reason shown) when no single key column is found.
    bool VersionObjectRows(std::int32_t objectKey, const CString& table, const CString& versionedTable,
                           const CString& versionColumn, int versionNumber, const CString& keyColumn);
    // "<SET IDENTITY_INSERT table> OFF", whatever else fails.
    MetaSqlResult EndIdentityInsert(const CString& identityInsert);
    // One statement into the DDL recording file while Log_DDL is on.
    void WriteDdl(const DeploymentOptions& options, const CString& statement);
    // The text's bytes (UTF-8), nothing added.
    static void WriteNativeLoadLine(const CString& text, CStdioFile& file);
    // Runs a batch file through the command interpreter and reports how it ended.
    void RunBatchFile(const CString& batchFile, const CString& logFolder);
    // The DDL recording file, opened by the run.
    CStdioFile& DdlFile() noexcept { return m_ddlFile; }
    static constexpr std::uint32_t BatchFileTimeoutMs = 300'000;
    // Seams: how long a batch file may run, and the clock of version records.
    void SetBatchFileTimeout(std::uint32_t milliseconds) noexcept { m_batchFileTimeoutMs = milliseconds; }
    void SetVersionClock(std::function<std::time_t()> clock) { m_versionClock = std::move(clock); }
    // The deployment run -----------------------------------------------------

    // The phases of a run, in the order they run.
    enum class DeployPhase {
        Rekeyer = 1,
        Options,
        ApplicationStatus,
        CheckedOutObjects,
        StorageOptionAndUser,
        VersionOldObjects,
        DdlRecordingFile,
        NoChangesNote,
        ExecutionContext,
        NativeLoadSetUp,
        PreSqlFile,
        TemplateFile,
        DeleteFile,
        DropReplacedProcedures,
        ConnectionFile,
        DataFirstPass,
        DataSecondPass,
        DataVaultRelationships,
        NativeLoad,
        RestoreProcedureKeys,
        RestoreCubeKeys,
        RestoreJobKeys,
        RestoreMonitorKeys,
        LoadTables,
        VirtualCubeDimensions,
        GroupProjectFile,
        OlapAttributeKeys,
        TablesAndViews,
        Indexes,
        ProcedureLineFixes,
        RoutineGeneration,
        VersionNewObjects,
        ProcedureCompilation,
        GroupsAndProjects,
        Statistics,
        PostSqlStatements,
        PostSqlFile,
        JoinsAndZeroKeys,
        EndOfStatementCheck,
        Completion
    };
    static constexpr int DeployPhaseCount = 40;
    // The phase's name in trace lines.
    static const wchar_t* DeployPhaseName(DeployPhase phase);

    // The state one run's statement execution carries from one statement to
    // the next.
    struct ExecuteContext {
        DeploymentOptions* Options = nullptr;
        CString ObjectName;
        DeploymentCounts* Counters = nullptr;
        bool DropJobStatements = false;
        bool ReuseJobKey = false;
        std::int32_t JobSequenceKey = -1;
        std::int32_t ExistingJobKey = -1;
        std::int32_t RenamedJobValue = -1;
        CString JobName;
        bool ObjectKeyReused = false;
        std::int32_t ReusedObjectKey = -1;
        CString NewObjectKeyText;
        std::int64_t ConnectionCount = 0;
        bool UnresolvedConnectionsShown = false;
        CString PendingLoadText;
        std::int32_t PendingLoadLength = 0;
        // Repository statements that failed in this run.
        std::int32_t FailedStatementCount = 0;
        // The number the last first-class object insert was given in the
        // run (0 before the first): its rows are known by it.
        std::uint64_t ObjectNumber = 0;
        // The key the rows of that object read by its name (Teradata, Db2),
        // once read for it.
        std::uint64_t KeyReadForObject = 0;
        CString KeyReadText;
    };

    // The token passes of a statement, in the order they run.
    enum class StatementPass {
        ScriptLanguage = 1,
        ExtendedPropertyDefinitionKey,
        ConnectionObjectKey,
        TargetPlaceholderAndJoins,
        DatabaseAndSchema,
        SubTableKey,
        SubKeys,
        Cube,
        Olap,
        Connection,
        TableSpace,
        TablePartition,
        Parameter,
        Hierarchy,
        JobName,
        SchedulerName,
        JobKeys,
        UiConfiguration,
        ColumnKeyMarkers,
        Tasks,
        Targets,
        HierarchyKey,
        Trim,
        ObjectKey,
        LeftOverKeys,
        JobDependency,
        LoadType,
        DefaultLoadScript,
        DefaultDdlTemplates,
        DefaultPreLoadAction
    };
    static constexpr int StatementPassCount = 30;
    enum class PassOutcome { Continue, DropStatement };
    // What the passes found out about the statement that the execution needs.
    struct StatementFacts {
        // The statement inserts a first-class object (its next-key expression
        // was found) of this type.
        bool ObjectInsert = false;
        std::int32_t ObjectType = 0;
        // The insert creates a new object (rather than reusing a key).
        bool NewObjectInserted = false;
        // The statement refers to the key of the object inserted last (a row
        // of that object: a column, a line, a source mapping).
        bool RowOfObject = false;
    };

    // Resolves the statement's tokens and executes it on the repository, or
    // diverts it; never throws for a failed statement. In the execution pass
    // of the application data a statement whose execution needs nothing
    // afterwards waits in the pending batch instead (see FlushMetaBatch).
    void ExecuteSqlOnRdbms(const CString& statement, ExecuteContext& context);
    // Sends the pending batch: as one atomic request, or, when that fails,
    // one statement at a time, each failure said and counted as a statement
    // executed alone says it; then, with `takeKeys`, reads the keys of the
    // new objects inserted. Whatever reads the repository, acts on it or
    // says anything while statements wait calls this first.
    void FlushMetaBatch(bool takeKeys = true);
    // Whether repository writes may wait and go several in one request: the
    // repository takes such requests, and no trace that shows each statement
    // as it runs is kept.
    bool MetaBatchingAllowed() const;
    // What follows a new object's insert: its key read by its name and given
    // to the routine waiting for it, the model and the rekeyer.
    // `key`: the key already read for the name, else it is read now.
    void TakeNewObjectKey(const CString& name, std::int32_t objectType, ExecuteContext& context,
                          std::optional<int> key = std::nullopt);
    // The keys of the new objects whose inserts have gone, read together by
    // their names, each taken as TakeNewObjectKey takes it, in their order.
    void TakePendingNewObjectKeys();
    // Whether a new object's insert may lead a request of statements sent
    // later, its key read once that request has gone: nothing in between
    // needs the key (no routine lines, no objects to rekey).
    bool NewObjectKeyMayWait(const StatementFacts& facts) const;
    // Whether the pending batch begins with a new object's insert: every key
    // its statements read is then drawn in the request itself, so that a
    // further object's insert may join it and the request, run again one
    // statement at a time after a failure, keys each row as before.
    bool MetaBatchLedByNewObject() const { return !m_metaBatch.empty() && m_metaBatch.front().DrawsObjectKey; }
    // Says a failed repository statement of the application data and counts it.
    void ReportFailedMetaStatement(const CString& sql, const CString& error, const CString& objectName,
                                   ExecuteContext& context);
    // Whether the statement is a row of an object whose own row the
    // repository refused: such a row is not written, and counts as a failed
    // statement that names the object (ReportUnwrittenRow).
    bool IsRowOfRefusedObject(std::uint64_t objectNumber, bool rowOfObject) const
    {
        return rowOfObject && objectNumber != 0 && objectNumber == m_refusedObject;
    }
    void ReportUnwrittenRow(const CString& sql, const CString& objectName, ExecuteContext& context);
    // A write of the deployment's own that belongs with the statement being
    // executed (the parameter it replaces, deleted or renamed): while
    // statements wait, its text waits with them, so that both go in one
    // request; otherwise `makeAlone` makes it at once. A failure ends the run
    // either way.
    void WriteWithStatement(const CString& text, const std::function<void()>& makeAlone, ExecuteContext& context);

    // The units of the application data's execution pass: the statements a
    // cancel must find whole or not begun. A first-class object's insert
    // opens one, which its rows and the statements after it belong to up to
    // the next unit; so do a parameter and a job. A session setting before an
    // object's insert, and the job key drawn before its job, open the unit of
    // the statement after them. A statement before the first unit is one of
    // its own.
    enum class UnitPlace { Opens, OpensForNext, Within };
    UnitPlace StatementUnitPlace(const CString& statement) const;
    // Between units: when the command was cancelled, what waits of the unit
    // before goes (its routine's lines saved) and the run ends with "Operation
    // has been cancelled"; otherwise what waits goes when it has waited as
    // long as held writes wait, and the next unit begins with nothing of it
    // sent.
    void EndUnit();
    // Some statements of the unit open have gone to the repository: the calls
    // of the rest of it are kept from the cancel of statements waited on, so
    // that a cancel never ends it half written (a request that holds a whole
    // unit is atomic, and its cancel leaves nothing of it).
    void NoteUnitPartlySent();
    // The same keeping, from just before a part of the unit open with more
    // of it behind goes: what the server has written of it by the time it
    // stops answering cannot be told, so the part is taken to have gone.
    void KeepUnitFromCancel();
    // The unit open as the statement that opened it names it (an object's
    // insert, a parameter, a job), for the cancel's notice and the unit's
    // marker; empty until that statement's passes name it.
    struct UnitLabel {
        CString Kind;
        CString Name;
    };
    void NameUnit(const wchar_t* kind, const CString& name);
    // The markers of units sent in part (DeployerControllerUnitMarkers.cpp).
    // While the data access keeps them (UnitMarkerKey), a part of the unit
    // open that goes while rows of the unit are still to come carries the
    // marker's insert in its request, and the part after which none are to
    // come carries the marker's delete (of this run's marker, or of one a run
    // before it left): a request that lands after its program has ended
    // lands with the marker that says what it leaves. A deployment that ends
    // in between leaves the marker, which the deployments after it report
    // until one sends that unit whole; deleting the object deletes it too.
    void ReadUnitMarkers();
    CString UnitMarkerStatement(bool insert) const;
    // The delete of the markers of an object of the kind ("object", "job",
    // "parameter") and name, whichever run left them.
    CString ObjectMarkerDelete(const wchar_t* kind, const CString& name) const;
    // Whether rows of the unit open are still to go after what goes now:
    // the statement being executed (unless it has joined the batch or
    // gone), or one ahead of it in the data before the next unit opens.
    bool UnitRowsAhead();
    // The marker a part of the unit open that goes now carries, if any:
    // taken as written.
    std::optional<UnitMarkerWrite> MarkerOfUnitPart();
    // The same for a statement going alone that is a part of the unit open
    // (one that writes rows).
    std::optional<UnitMarkerWrite> MarkerOfStatementAlone(const CString& sql);
    // The delete of the unit open's marker, if one stands: taken as written.
    std::optional<UnitMarkerWrite> TakeUnitMarkerDelete();
    // The statement, which goes alone, and the marker in one request where
    // the statement can go in one with another; otherwise the marker's insert
    // goes just before it and its delete just after.
    MetaSqlResult ExecuteWithMarker(const CString& sql, const UnitMarkerWrite& marker);
    // Whether the statement is one that writes no rows (a session setting):
    // any other may.
    static bool WritesNoRows(const CString& sql);
    void QueueUnitMarkerDelete();
    // What the cancel says while it waits for the unit open to finish.
    CString HeldCancelNotice() const;
    // The form's expression of a new first-class object's key.
    std::wstring_view ObjectNextKeyExpression() const;
    // The information entry, or, while statements wait, its place after them.
    void InformationAfterPending(const CString& title, const CString& message);

    // A repeating pass's common mechanics: while the token is in the text,
    // check for cancellation, trace and show progress, and let `resolve` work
    // on the occurrence at the position given; the pass ends when the token
    // is found at the same position again or `resolve` answers false (an
    // argument without its delimiter). Answers DropStatement when `resolve`
    // drops the statement.
    PassOutcome RepeatTokenPass(
        CString& sql, const CString& token,
        const std::function<std::optional<PassOutcome>(CString& sql, std::size_t position)>& resolve);

    // The two passes over the application data: the first settles the
    // mappings, the second executes the statements.
    void ParseApplicationData(ApplicationDataReader& data);
    // Whether the database of the data warehouse connection has file groups
    // beyond PRIMARY (a SQL Server repository's storage look-up); the
    // outcome is traced, a failure as none.
    bool DataWarehouseHasFileGroups();
    void ExecuteApplicationData(ApplicationDataReader& data, ExecuteContext& context);
    // The handling of one statement in the first pass.
    void ParseApplicationStatement(const CString& statement, bool storageAvailable);

    // The elapsed-time line of a timed loop: "<name> loop ended. Elapsed time
    // <s>.<mmm> seconds."
    static CString LoopEndedText(const CString& name, std::int64_t elapsedMilliseconds);

    // Run preparation, object rows and the application's smaller files
    // (DeployerControllerPreparation.cpp, DeployerControllerObjectRows.cpp,
    // DeployerControllerSmallFiles.cpp) --------------------------------------

    // Removes the object's rows from the repository tables of its kind (1 to
    // 32, 50 a scheduler job, 53 a parameter; any other kind is passed over),
    // then, for object kinds 1 to 32, its extended property values, column
    // relationships and source mappings. Failures are shown and passed over.
    // `withMarkers`: the object is deleted for good (an application's
    // delete file), and the markers a run that ended part-way left of it go
    // in the request of its last rows, where its run keeps markers.
    void DeleteObjectRows(std::int32_t objectKey, const CString& objectName, int kind, bool withMarkers = false);
    // Puts the table and its indexes into the project, each unless it is
    // there already; nothing for a name the repository does not hold.
    void AddTableToProject(std::int32_t projectKey, const CString& tableName);
    // The statements of a pre- or post-SQL text: each up to and including a
    // ";" that stands outside a single-quoted literal; what follows the last
    // such ";" goes to `rest`.
    static std::vector<CString> SplitSqlStatements(const CString& text, CString& rest);
    // "Auto Version on Application Deploy by " and the version user name, or
    // the system user name when that is empty.
    CString VersionDescription() const;
    // The object's stage-table type text ("P" for a permanent stage table);
    // empty when it is no stage table.
    virtual CString StageTypeIndicator(std::int32_t objectKey);

    // Procedures, scripts and the native load (DeployerControllerRoutines.cpp,
    // NativeLoadTexts.h) -----------------------------------------------------

    // With the compile flag: a procedure with a type that is neither a block
    // ("B") nor a Teradata script ("T"); without it: a block. False without a
    // header or type.
    bool IsCompilableProcedure(const ApplicationObject& entry, bool compile);
    // Compiles (or only records) one procedure from its lines; a failure is
    // queued for the retry pass.
    void CompileProcedureStep(const DeploymentOptions& options, DeploymentCounts& counters,
                              const ApplicationObject& entry);
    // True when the procedure compiled (or was recorded). The code is taken:
    // the target's text is made from it, which a long procedure cannot
    // afford to hold beside it.
    bool ProcedureCompile(const DeploymentOptions& options, std::int32_t key, const CString& name, CString code,
                          const CString& typeLetter);
    // The same without the procedure's own file and DDL, tracing always.
    bool ProcedureReCompile(const DeploymentOptions& options, std::int32_t key, const CString& name, CString code,
                            const CString& typeLetter);
    // Compiles once more each queued procedure not yet compiled.
    void RetryProcedureCompile(const DeploymentOptions& options, DeploymentCounts& counters);
    // Puts back the routine keys the replaced object's row had, where the new
    // row has none.
    void RestoreProcedureKeys(const ApplicationObject& entry);
    // A script object with its lines, through the statement execution.
    void InsertScriptWithLines(const CString& name, const std::vector<CString>& lines);
    // Phase 10: the load folder and data files, or the way back to ODBC.
    void SetUpNativeLoad();
    // Phase 19: the batch files, their runs and result, or the pending
    // routine text saved.
    void RunNativeLoad();
    // The procedure or script lines waiting for their routine (native load
    // off) saved under its key.
    void SavePendingRoutineLines();
    // The files of the load folder; empty paths before the set-up.
    const NativeLoadPaths& NativeLoadFiles() const noexcept { return m_nativeLoadPaths; }

    // Connections, schedulers, targets, references to application objects
    // and name clashes (DeployerControllerConnections.cpp,
    // DeployerControllerReferences.cpp) ---------------------------------------

    // Moves an existing job of the name (any letter case) to the first free
    // "<name>_<n>", its dependency rows with it in one transaction, and
    // answers that name; the name itself when no job has it.
    CString RenameExistingJob(const CString& name);
    // The same for a parameter; given the statement's context, the rename
    // goes with the statement being executed (WriteWithStatement).
    CString RenameExistingParameter(const CString& name, ExecuteContext* statement = nullptr);
    // The token passes of references to application objects.
    PassOutcome ResolveConnectionObjectKey(CString& sql);
    PassOutcome ResolveTemplateKeys(CString& sql, const ExecuteContext& context);
    PassOutcome ResolveSubKeys(CString& sql, ExecuteContext& context);
    PassOutcome ResolveHierarchyColumns(CString& sql);
    PassOutcome ResolveTargetKeys(CString& sql);

    // Keys of replaced objects: keeping them, restoring them, and the key
    // look-ups of the other steps (DeployerControllerKeys.cpp) ---------------

    // Kept before a replaced object's rows are deleted: its routine keys, a
    // cube's connection, database and source keys, its source mappings and
    // the default-template links of a template.
    void SaveReplacedObjectKeys(std::int32_t objectKey, int objectType);
    void SaveReplacedCubeKeys(std::int32_t objectKey);
    void SaveReplacedSourceMappings(std::int32_t objectKey);
    void SaveReplacedDefaultTemplates(std::int32_t templateKey);
    // The kept default-template links inserted again (for connections that
    // still exist); called after a template's statement.
    virtual void RestoreDefaultTemplates();
    // The restore phases' steps, one application object or job each.
    void ResetProcedureKeys(const ApplicationObject& entry);
    // The routine keys kept for the entry (DeployerModel::GetSavedProcedureKeys).
    SavedKeys SavedRoutineKeys(const ApplicationObject& entry);
    void RestoreCubeKeys(const ApplicationObject& entry);
    void RestoreCubeDbKeys(const ApplicationObject& entry);
    void RestoreJobUserIds(const ApplicationJob& job);
    void RestoreMonitorJobKeys(const ApplicationJob& job, ExecuteContext& context);
    // The restore phases: routine keys, cube keys, job user keys and (on an
    // Oracle repository) monitoring job keys.
    void RestoreRoutineKeysPhase();
    void RestoreCubeKeysPhase();
    void RestoreJobKeysPhase();
    void RestoreMonitorKeysPhase();

    // Look-ups; each gives its value for none as noted.
    std::int32_t JobKeyByName(const CString& jobName);  // -2
    std::int32_t CurrentJobKey(ExecuteContext& context);
    std::int32_t NextJobKey(ExecuteContext& context);
    std::int32_t TaskKeyByName(const CString& taskName, int actionType, ExecuteContext& context);          // 0
    std::int32_t TaskKeyByOrder(int order, ExecuteContext& context);                                       // 0
    std::int32_t ColumnKeyByName(int objectType, std::int32_t objectKey, const CString& columnName);       // 0
    std::int32_t FirstColumnKeyByName(int objectType, std::int32_t objectKey, const CString& columnName);  // -1
    CString FirstColumnName(std::int32_t objectKey, int objectType);
    std::int32_t MaxHierarchyKey();
    virtual std::int32_t IndexTableKey(std::int32_t indexKey);  // -2
    // Whether the index of that key is a primary index (type "P").
    virtual bool IsPrimaryIndex(std::int32_t indexKey);
    CString PrimaryIndexName(std::int32_t objectKey);
    CString PrimaryIndexColumnList(std::int32_t objectKey, int objectType);
    // The project of that name, in the group of that name when one is given
    // (which must exist); an ungrouped project missing is created.
    std::int32_t ProjectKeyByName(const CString& projectName, const CString& groupName);
    // Creates the project under the first free project key; that key.
    std::int32_t FindFreeProjectKey(const CString& projectName);
    // The first free key of keys read in ascending order: the first gap after
    // 0, else the last key + 1.
    static std::int32_t FirstFreeKey(const std::vector<std::int32_t>& ascendingKeys);
    static constexpr std::int32_t MaximumProjectKey = 1000;
    static std::int32_t StageColumnKeyByName(Dao::IStageColTable& table, std::int32_t objectKey,
                                             const CString& columnName);  // 0

    // The object-key passes of a statement: the hierarchy key, the object
    // INSERT with the replacement of an existing object under its key, and
    // the left-over key tokens.
    PassOutcome ResolveHierarchyKeyToken(CString& sql);
    PassOutcome ResolveObjectKey(CString& sql, ExecuteContext& context, StatementFacts& facts);
    PassOutcome RemoveLeftOverKeyTokens(CString& sql);

    // Repairs and job deletion (DeployerControllerRepairs.cpp) ---------------
    void DeleteTableJoins(std::int32_t objectKey, int objectType);
    // False (nothing deleted) while the job runs.
    bool DeleteJob(std::int32_t jobKey, const CString& jobName);
    void CreateDataVaultRelationships();
    // The column relationships of the hash key definitions given.
    void CreateDataVaultRelationships(const std::vector<XapHashKeyTable>& definitions);
    void FixTableJoins();
    void FixZeroKeyValues();

    // Load table reconnection and cube and OLAP references
    // (DeployerControllerLoadTables.cpp, DeployerControllerCubes.cpp) ---------

    // Builds the load table's view table and FROM lists again from its source
    // schema and tables and from its connection; nothing for a load table (or
    // connection) that is not of type "D".
    void ReconnectLoadTable(const ApplicationObject& object);
    // The "_VQ&CUBE_" and "_VQ&OLAP_" passes over every occurrence.
    PassOutcome ResolveCubeTokens(CString& sql);
    PassOutcome ResolveOlapTokens(CString& sql, const ExecuteContext& context);
    // The cube look-ups: 0 when nothing matches (names compared with LIKE).
    // The dimension's source dimension key goes to `sourceDimensionKey` when
    // one is found.
    std::int32_t FindCubeDimensionKey(std::int32_t cubeKey, const CString& name, std::int32_t* sourceDimensionKey);
    std::int32_t FindCubeHierarchyKey(std::int32_t cubeKey, std::int32_t dimensionKey, const CString& name);
    std::int32_t FindOrCreateCubeDatabase(const CString& name);
    // The OLAP look-ups: the decimal key, or "null" with a trace line when
    // nothing matches.
    CString ResolveOlapColumnKey(const CString& objectName, const CString& columnName);
    CString ResolveOlapAttributeKey(const CString& dimensionName, const CString& sourceTable,
                                    const CString& attributeName);
    CString ResolveHierarchyKey(const CString& objectName, const CString& hierarchyName);
    CString ResolveOlapCubeActionKey(const CString& cubeName, const CString& actionName);
    CString ResolveOlapMeasureGroupKey(const CString& cubeName, const CString& groupName);
    CString ResolveOlapDimensionHierarchyKey(const CString& dimensionName, const CString& sourceTable,
                                             const CString& hierarchyName);
    CString ResolveOlapCubeDimensionKey(const CString& cubeName, const CString& dimensionName,
                                        const CString& cubeDimensionName);
    CString ResolveOlapMeasureKey(const CString& cubeName, const CString& groupName, const CString& measureName);
    CString FindOrCreateOlapDatabase(const CString& name);
    // The steps the run takes after the application data: attribute column
    // and order-by keys from the collected "_VQ&OLAP_SCR_" and
    // "_VQ&OLAP_ODR_" arguments, and a virtual cube's source dimensions.
    void ApplyOlapAttributeSource(const CString& argument);
    void ApplyOlapAttributeOrder(const CString& argument);
    void ResolveVirtCubeDimKeys(const ApplicationObject& object);
    // The three phases that call them for the whole application.
    void ReconnectLoadTables();
    void ResolveVirtualCubeDimensions();
    void ApplyOlapAttributeKeys();

    const std::wstring& ApplicationDirectory() const noexcept { return m_applicationDirectory; }
    const std::wstring& VersionUserName() const noexcept { return m_versionUserName; }
    CXapFile* ApplicationReader() noexcept { return m_reader.get(); }

    // Destination defaults: the default configured connection, UI
    // configurations, column keys, load types and default templates
    // (DeployerControllerDefaults.cpp) ----------------------------------------

    // The repository's UI configurations and scripts by name.
    class IUiConfigAccess {
    public:
        virtual ~IUiConfigAccess() = default;
        virtual bool CountUiConfigs(const CString& name) = 0;
        // -1 when there is none.
        virtual int FindUiConfigKey(const CString& name) = 0;
        virtual bool InsertUiConfig(const CString& name, const CString& type, const CString& description,
                                    const CString& configuration) = 0;
        // The key is left as it is when there is no such script.
        virtual bool FindScriptKey(const CString& name, int& key) = 0;
        // The valueColumn of the row of table whose nameColumn is the name and
        // whose ownerColumn is the owner key; -1 without one.
        virtual int LookupKeyByName(const CString& table, const CString& nameColumn, const CString& valueColumn,
                                    const CString& name, const CString& ownerColumn, int ownerKey) = 0;
    };
    // A repository access object of its own over the session's login.
    virtual std::unique_ptr<IUiConfigAccess> OpenUiConfigAccess();
    // Creates the connection "DefaultConfigConnection" and what it needs.
    void InsertDefaultConfigConnection();
    void InsertDefaultUiConfigs();
    // Makes the script "DefaultBrowseScript" with the lines given.
    virtual void CreateDefaultBrowseScript(const std::vector<CString>& lines);
    // Replaces the token's first occurrence by the key of the template that
    // the destination target's connection links for the link kind, or by
    // "NULL, NULL" with its quoted name; empties the statement when the
    // quoted name is missing.
    void ResolveDefaultDdlTemplateToken(CString& sql, const CString& token, int linkKind);
    PassOutcome ResolveUiConfigurationTokens(CString& sql);
    PassOutcome ResolveColumnKeyMarkers(CString& sql);
    PassOutcome ResolveLoadTypeTokens(CString& sql);
    PassOutcome ResolveDefaultLoadScriptTokens(CString& sql);
    PassOutcome ResolveDefaultDdlTemplates(CString& sql);
    PassOutcome ResolveDefaultPreLoadAction(CString& sql);

    // The finishing phases: line fixes, routine generation, versions of new
    // objects, compilation and retries, groups, statistics, post statements,
    // the end-of-statement check and the completion
    // (DeployerControllerFinish.cpp) -----------------------------------------

    // A routine to generate: kind 0 update, 1 custom, 2 load script, 3
    // post-load; owner type 0 the object, 1 one of its source mappings.
    struct RoutineRequest {
        int Kind = 0;
        CString OwnerName;
        int OwnerType = 0;
    };
    // "update routine", "custom routine", "load script", "post-load routine".
    static CString RoutineOperationText(int kind);
    // The requests of the application objects, in list order.
    std::vector<RoutineRequest> CollectRoutineRequests();
    // The generator's options for one request.
    Routine::GenerateRoutineOptions RoutineGenerationOptions(const RoutineRequest& request) const;
    // Reports a generation's result; a generated routine joins the
    // application objects.
    void ReportRoutineGenerationOutcome(const RoutineRequest& request, const CString& operation,
                                        const Routine::GenerateRoutineResult& result);
    // The routine generator itself.
    virtual Routine::GenerateRoutineResult GenerateRoutine(const Routine::GenerateRoutineContext& context,
                                                           const Routine::GenerateRoutineOptions& options);
    void ApplyProcedureLineFixes();
    void GenerateRoutines();
    void VersionNewObjects();
    void CompileProceduresAndRetry();
    void CreateGroupsAndProjects();
    void InitialiseStatistics();
    void ExecutePostStatements();
    void ExecutePostSqlFile();
    void CheckEndOfStatementIndicator();
    void CompleteDeployment();
    // When statements failed on the repository or objects on their targets:
    // the information lines that say how many, the counts in the summary
    // counters, and the application's status "Partial Install".
    void ReportFailedStatements();
    // The stamps the repository refused, each said and counted as a failed
    // repository statement of the run.
    void ReportFailedMetaStamps();
    // A run that stops on an error other than a cancel ends as one that ran
    // to its end with failures does: what failed is said and counted, and
    // the view gets the counts so far. Never throws: the error that stopped
    // the run is the one to report.
    void ReportStoppedRun() noexcept;
    // The outcome of the latest create, alter, drop or compile of an object
    // on its target; an object counts as failed when its latest one failed
    // (a view created on its retry has not failed).
    void NoteTargetOutcome(std::int32_t objectKey, bool succeeded);

    // Tables, views and indexes on the targets (DeployerControllerTargets.cpp,
    // DeployerControllerAlter.cpp, DeployerControllerTableLoops.cpp) ---------

    // Brings an existing table in line with its metadata: the custom path for
    // a Custom (13) target, the built-in path for the others. Object types
    // outside 2, 5-7, 9, 26-32 are passed over.
    void AppAlterTable(const DeploymentOptions& options, std::int32_t objectKey, const CString& objectName,
                       int objectType, bool reorganise, bool columnDropAllowed, bool suspectDdlAllowed);
    void AppAlterTableCustom(const DeploymentOptions& options, const structVqlObject& object,
                             const structVqlColumns& columns, bool columnDropAllowed, bool suspectDdlAllowed);
    void AppAlterTableNonCustom(const DeploymentOptions& options, structVqlObject& object, bool reorganise,
                                bool columnDropAllowed);
    // A change of a table validation as the custom alteration judges it.
    struct DescribedChange {
        CString DisplayName;
        CString Description;
        std::uint32_t Code = 0;
    };
    static DescribedChange DescribeTableChange(const structVqlObject& object, const structVqlColumns& columns,
                                               const TableChange& change);
    void CreateTableWithComments(const DeploymentOptions& options, DeploymentCounts& counters, structVqlObject& object);
    // Whether the table's artificial key draws from a sequence of its own on
    // its target: made with the table, dropped with it.
    bool HasKeySequence(const structVqlObject& object);
    void MoveTableSchema(const DeploymentOptions& options, DeploymentCounts& counters, std::int32_t objectKey,
                         const CString& objectName, int objectType, bool reorganise, bool columnDropAllowed,
                         bool suspectDdlAllowed, structVqlObject& moved, structVqlObject& previous);
    void CreateTeradataJoinIndex(const DeploymentOptions& options, std::int32_t objectKey, const CString& objectName);
    // The join index's CREATE statement from its rows, each value taken as
    // its target takes it; a refused one raises TargetValueRefused.
    TargetSql JoinIndexStatement(const structVqlObject& object, const Dao::JoinTabTableRow& join);
    // A source table of a join index by its full name.
    TargetSql JoinSourceName(const TargetAccess::ObjectSql& take, const CString& table);
    void CreateView(const DeploymentOptions& options, structVqlObject& object, structVqlViewInfo& definition);
    // Creates each queued view that failed before; an entry is done once one
    // retry succeeds. A view that fails is said to have failed on the last
    // retry only, so that each view has one outcome.
    void RetryViewCreation(const DeploymentOptions& options, bool lastRetry = true);
    // The index record is spent: the target operations leave its table in
    // it, and the index loop reads the next index afresh. A table record
    // given (the index's table, read completely) is used in its place.
    void CreateIndex(const DeploymentOptions& options, DeploymentCounts& counters, structVqlObject& index,
                     structVqlObject* table = nullptr, bool headerHeld = false);
    void CollectTableStatistics(const DeploymentOptions& options, std::int32_t tableKey);
    void DropTableStatistics(const DeploymentOptions& options, structVqlObject& object, const CString& displayName);
    // Phases 28 and 29: the table and view loops with the view retry, and the
    // index loop, each after its DDL decision.
    void DeployTablesAndViews();
    void DeployIndexes();
    // The stamps of the application's tables, views and indexes that the
    // repository holds, read before the run replaces their rows, whose new
    // rows come unstamped: the data pass writes them back into the new rows
    // once it has written them (however it ends: a row not written yet
    // takes nothing), as the target objects stand as they stood. The loops
    // then settle each: one that stands on keeps its stamp; one made again,
    // moved, missing from its target or dropped with its table loses it
    // before its step, which stamps anew what it makes. A table or view that
    // stands where the repository places it without a stamp (a run killed
    // outright after making it lost its stamp) is stamped, in a run that
    // applies its changes; an index, which the loop does not look for on
    // its target, is left as it is.
    void KeepReplacedStamps();
    void RestoreKeptStamps();
    void SettleKeptStamp(std::int32_t objectKey, bool standing);
    void SettleKeptStamp(const structVqlObject& object, bool standing);
    // The object's name and the message to the view, the message alone traced.
    void ReportTargetMessage(const CString& objectName, const CString& message);
    // While Log_DDL is on, the target operations' generated statements into
    // the DDL recording file.
    void DrainTargetDdl(const DeploymentOptions& options);

    // Names, storage, parameters, jobs and scheduling, groups and projects
    // (DeployerControllerNames.cpp, DeployerControllerJobs.cpp,
    // DeployerControllerProjects.cpp) ----------------------------------------

    // A quoted name after a token: the name with each "''" made one quote,
    // and the position just after its closing quote.
    struct QuotedName {
        CString Name;
        std::size_t End = 0;
    };
    // The script language name quoted at `at`; none when no quote stands
    // there, the closing quote is missing, the name is empty or longer than
    // 64 UTF-16 units.
    static std::optional<QuotedName> ParseScriptLanguageName(const CString& sql, std::size_t at);
    // The argument of an extended-property definition key: scope "_" name;
    // scope 11 has a connection type letter (H, U, W) or another letter and a
    // database type before the name. The name loses all white space.
    struct ExtPropDefReference {
        std::int32_t Scope = 0;
        wchar_t Letter = 0;
        std::optional<std::int32_t> DatabaseType;
        CString VariableName;
    };
    static std::optional<ExtPropDefReference> ParseExtPropDefArgument(const CString& argument);
    // The statement passes of this area, each on the working text.
    PassOutcome ResolveScriptLanguage(CString& sql, ExecuteContext& context);
    PassOutcome ResolveExtPropDefKey(CString& sql, ExecuteContext& context);
    void ResolveRepositoryQualifiers(CString& sql);
    PassOutcome EraseConnectionRecord(CString& sql);
    // Tablespace names, or table partitions (closed by "#") when asked.
    PassOutcome ResolveStorageNames(CString& sql, ExecuteContext& context, bool partitions);
    PassOutcome ResolveParameters(CString& sql, ExecuteContext& context);
    PassOutcome ResolveJobName(CString& sql, ExecuteContext& context);
    PassOutcome ResolveSchedulerName(CString& sql);
    PassOutcome ResolveJobKeys(CString& sql, ExecuteContext& context);
    PassOutcome ResolveTasks(CString& sql, ExecuteContext& context);

    // One line of the group and project file.
    void ApplyGroupProjectLine(const CString& line, ExecuteContext& context);
    // Why the run would refuse the line of the group and project file, before
    // it looks at the repository; null for a line it takes.
    static const char* GroupProjectLineFault(const CString& line);
    // What the check of the group and project file has learnt from the lines
    // before the one it looks at, and the repository's answers so far.
    struct GroupProjectCheck {
        // The group and project pairs the group lines create.
        std::vector<std::pair<CString, CString>> Created;
        // Whether the repository holds a pair, by group and project.
        std::map<std::pair<CString, CString>, bool> InRepository;
    };
    // Why the run would refuse the line, the repository as it is before the
    // run and the application's objects considered: a line GroupProjectLineFault
    // refuses, a name longer than its column, or a project in a group that no
    // line before it creates and the repository lacks, for a member the run
    // puts into it. Empty for a line the run takes.
    CString GroupProjectFileFault(const CString& line, GroupProjectCheck& check);
    // The key of the first project of that name (exact); -1 when none.
    int FindProjectKey(const CString& name);
    static constexpr std::int32_t MaximumGroups = 250;
    // The run's phase over the group and project file of a file set.
    void ApplyGroupProjectFile(ExecuteContext& context);
    // The comments and the replicas of a view just created.
    // False when a replica failed: the view is counted as failed.
    bool CommentAndReplicateView(const DeploymentOptions& options, structVqlObject& object);
    // The creation or the drop of an index on its table's target; after a
    // drop the index's record is read again for the step that follows.
    void IndexStep(const DeploymentOptions& options, DeploymentCounts& counters, structVqlObject& index, bool create,
                   structVqlObject* table = nullptr, bool headerHeld = false);

protected:
    // The deployment run: the phases after the application record was
    // inserted.
    virtual void Deploy(const DeploymentOptionsSource& source);

    // One phase of the run; false ends the run after it (the delete-only
    // run). The phases of other steps of the run pass over their work with
    // a trace line until those steps are present.
    virtual bool RunDeployPhase(DeployPhase phase, const DeploymentOptionsSource& source);
    // The application data of the run: the data file of a file set (open
    // from the first pass to the end of the second) or the XML reader's
    // lines.
    std::unique_ptr<ApplicationDataReader> OpenApplicationData();
    // One token pass; the passes this class does not resolve leave the text
    // as it is.
    virtual PassOutcome RunStatementPass(StatementPass pass, CString& sql, ExecuteContext& context,
                                         StatementFacts& facts);
    // A procedure or script line goes into the native-load files or the
    // pending routine text instead of the repository: true when diverted.
    virtual bool DivertRoutineLine(const CString& sql, ExecuteContext& context);

    // The phases of the run's preparation and of the application's smaller
    // files. ProcessDeleteFile answers false when the run ended with it.
    void LoadRunOptions(const DeploymentOptionsSource& source);
    void CheckCheckedOutObjects();
    void VersionOldObjects();
    void OpenDdlRecordingFile();
    void ShowNoChangesNote();
    void ExecutePreSqlFile();
    void CollectTemplateFile();
    bool ProcessDeleteFile();
    void DropReplacedProcedures();
    void ReadConnectionFile();
    // A whole SQL file of the set (ApplicationFileKind::PreSql or PostSql),
    // or nothing when it is not there; a leading byte-order mark is taken
    // away when asked. Its text is refused, naming the file and the line,
    // when it holds a lone surrogate, a NUL or half a UTF-16 character.
    std::optional<CString> ReadSqlFile(const wchar_t* kind, bool removeByteOrderMark);
    // The path of the set's file of the kind (ApplicationFileKind).
    CString SetFilePath(const wchar_t* kind) const;
    // The bytes of the set's file of the kind, one the run reads, as its
    // check read them: the check reads each file once, before the first
    // write (or when a step first asks for the file), keeping its bytes;
    // every read after reads those, so that a file changed or replaced since
    // is never read unchecked. Null when the file is not there.
    std::shared_ptr<const KeptFileBytes> CheckedSetFile(const wchar_t* kind);
    // Opens the file over those bytes; false when it is not there ("Unable to
    // open the file "<path>"", FileIoError, when it is required).
    bool OpenSetFile(const wchar_t* kind, bool required, ApplicationTextFile& file);
    // The steps on the targets that the delete file calls (the table, view
    // and index steps, DeployerControllerTargets.cpp).
    virtual void DeleteObjectTasks(const CString& objectName);
    virtual void DropIndex(DeploymentOptions& options, DeploymentCounts& counters, structVqlObject& object);
    virtual void DropView(DeploymentOptions& options, structVqlObject& object);
    virtual void DropTableOrJoinIndex(DeploymentOptions& options, structVqlObject& object);

    // The first pass's mapping steps of connections, schedulers and targets.
    virtual void ResolveApplicationConnection(const CString& statement, std::size_t tokenPosition);
    virtual void AppResolveConnection(int connectionKey);
    virtual void ChooseScheduler(const CString& jobName, const CString& schedulerName);
    virtual void ResolveTarget(int targetKey, int objectKey);
    // Makes the default configured connection the connection steps fall
    // back on when the repository has none.
    virtual void CreateDefaultConfigConnection();

    // The state of the run in progress.
    DeploymentOptions m_options;
    DeploymentCounts m_counters;
    // Whether the latest step on its target failed, by object key.
    std::map<std::int32_t, bool> m_targetFailures;
    // The stamps KeepReplacedStamps read, with their object types, by key;
    // and the tables the table loop left standing as they were, whose
    // indexes stand with them.
    std::map<std::int32_t, std::pair<int, VqlMetaTimestamps>> m_keptStamps;
    std::set<std::int32_t> m_tablesStanding;
    std::unique_ptr<ExecuteContext> m_context;
    // The registry's objects of the application's names as one read found
    // them, for the execution pass's check of each new object's name: kept
    // while the only changes to the registry are those it is told of.
    std::optional<ObjectNames> m_registryNames;
    // Set while the registry changes as m_registryNames was told.
    bool m_registryChangeForeseen = false;
    // Whether statements of the application data may wait to be sent in one
    // request with others: in its execution pass, the trace off, on a
    // repository form that has such requests.
    bool m_metaBatching = false;
    // A statement waiting, or an information entry to give after those
    // before it.
    struct PendingMetaEntry {
        CString Sql{};
        CString ObjectName{};
        ExecuteContext* Context = nullptr;
        bool IsInformation = false;
        CString Title{};
        CString Message{};
        // The object the statement belongs to (ExecuteContext::ObjectNumber),
        // and whether it is that object's own row or one of its rows.
        std::uint64_t ObjectNumber = 0;
        bool ObjectRow = false;
        bool RowOfObject = false;
        // For a write of the deployment's own, how it is made alone (when the
        // statements run one at a time): through its table, whose failure
        // ends the run as when it went at once.
        std::function<void()> MakeAlone{};
        // A unit's marker: alone, its failure is traced, not counted.
        bool Bookkeeping = false;
        // A new object's insert that draws its key (NewObjectKeyMayWait).
        bool DrawsObjectKey = false;
    };
    // ExecuteSqlOnRdbms calls under way: one a pass makes runs at once.
    int m_executeDepth = 0;
    // The text of the statement the outermost of them executes.
    CString m_statementText;
    std::vector<PendingMetaEntry> m_metaBatch;
    // The new objects whose inserts lead a batch, pending or sent: their
    // keys are read once their batches have gone and anything needs them.
    struct PendingNewObject {
        CString Name;
        std::int32_t Type = 0;
        ExecuteContext* Context = nullptr;
    };
    std::vector<PendingNewObject> m_pendingNewObjects;
    std::size_t m_metaBatchStatements = 0;
    std::size_t m_metaBatchLength = 0;
    // The numbers given to first-class object inserts so far, and the
    // number of the last one whose own row the repository refused (0 for
    // none): the rows of that object are not written.
    std::uint64_t m_objectNumbers = 0;
    std::uint64_t m_refusedObject = 0;
    // While the application data's statements execute: the cancel is looked
    // at between units only, and whether a unit is open (the statements of
    // one wait to go in one request).
    bool m_unitsHoldCancel = false;
    bool m_unitOpen = false;
    // Whether the unit open has sent part of its statements: the rest of it
    // is then kept from the cancel of statements waited on.
    bool m_unitPartlySent = false;
    // Whether the batch holds statements of the unit open.
    bool m_unitInBatch = false;
    // The unit open, whether its marker has gone, and whether EndUnit sends
    // the rest of it (which needs no marker).
    UnitLabel m_unitLabel;
    bool m_unitMarked = false;
    bool m_unitEnding = false;
    // The key the markers carry (none: no markers kept), and the units the
    // markers left by deployments before this one name.
    std::optional<std::int32_t> m_unitMarkerKey;
    std::set<UnitMarker> m_unitsLeftIncomplete;
    // The cutter of the execution pass, which UnitRowsAhead looks ahead
    // through, and whether the statement being executed may write rows and
    // has not yet gone or joined the batch.
    StatementCutter* m_cutter = nullptr;
    bool m_statementAhead = false;
    // The batch goes once its first statement has waited as long as held
    // writes wait: outside the units of the application data at once, within
    // them at the next unit.
    VqOdbc::HeldSince m_metaBatchSince;
    // Sets m_registryChangeForeseen for its lifetime.
    class ForeseenRegistryChange {
    public:
        ForeseenRegistryChange(DeployerController& controller, bool foreseen)
            : m_flag(controller.m_registryChangeForeseen), m_was(m_flag)
        {
            m_flag = m_flag || foreseen;
        }
        ~ForeseenRegistryChange() { m_flag = m_was; }
        ForeseenRegistryChange(const ForeseenRegistryChange&) = delete;
        ForeseenRegistryChange& operator=(const ForeseenRegistryChange&) = delete;

    private:
        bool& m_flag;
        bool m_was;
    };
    std::wstring m_systemUserName;
    std::unique_ptr<ApplicationTextFile> m_dataFile;
    // The bytes of the set's files the run reads, by kind, as their checks
    // read them (CheckedSetFile); null for a file that is not there.
    std::map<std::wstring, std::shared_ptr<const KeptFileBytes>> m_setFiles;
    // Whether the run's options were read before its first write.
    bool m_runOptionsLoaded = false;
    std::unique_ptr<ApplicationDataReader> m_data;

    void RequireView() const;
    // The shared cancellation check with the command's cancel flag, with no
    // look while the statements of one unit of the application data run; the
    // repository writes held back that have waited their longest go too
    // (VqOdbc::SendOverdueHeldWrites), so that a run that works on without
    // statements still sends them.
    void CheckCancelled();
    // A fatal message to the view, then the error that carries it.
    [[noreturn]] void Fatal(int code, const CString& text);
    void Progress(const CString& text);
    void Information(const CString& title, const CString& message);

    DeployerModel* m_model;
    IDeployerDataAccess* m_dataAccess;
    IDeployerView* m_view = nullptr;
    ILogger* m_logger;
    IObjTypeInfo* m_objectTypeInfo;
    std::wstring m_applicationDirectory;
    const std::atomic<bool>* m_cancelFlag;
    std::wstring m_versionUserName;
    std::unique_ptr<CXapFile> m_reader;
    // Set whenever a line goes into one of the native-load files.
    bool m_nativeLoadWritten = false;
    // The native load's folder and its two data files (procedure lines,
    // script lines), open from phase 10 to phase 19. The folder goes after
    // the files, when the controller goes.
    TemporaryRunFolder m_nativeLoadFolder;
    NativeLoadPaths m_nativeLoadPaths;
    CStdioFile m_procedureLoadFile;
    CStdioFile m_scriptLoadFile;
    // The values of the line last written into a data file, kept for its
    // room: the next line's are written over them.
    CString m_loadValues;
    // The compile of ProcedureCompile and ProcedureReCompile.
    bool CompileProcedureText(const DeploymentOptions& options, std::int32_t key, const CString& name, CString code,
                              bool recompile);
    // The code of a procedure as its lines in the repository make it.
    CString ReadProcedureCode(std::int32_t key);
    // The procedure's own file beside the DDL recording file.
    bool WriteProcedureFile(const DeploymentOptions& options, const CString& name, const CString& text);
    // ph_compiled stamped, its statement recorded while Log_DDL is on.
    void StampProcedureCompiled(const DeploymentOptions& options, std::int32_t key);
    // The batch text of the repository's RDBMS for the procedure lines (with
    // the SQL Server format files written) or for the script lines.
    CString NativeLoadBatchText(bool script);
    void WriteNativeLoadBatch(const CString& path, const CString& text);
    void ReadNativeLoadResult();
    void RevertToOdbcLoad(const CString& reason);
    NativeLoadRdbms LoadRdbms();
    // A run's re-keyer of imported inserts and the two data-access objects it
    // reads through.
    std::unique_ptr<SourceMapping::ImportedInsertRekeyer> m_rekeyer;
    std::shared_ptr<Dao::ISourceMappingTabTable> m_sourceMappingTables;
    std::shared_ptr<Dao::ISourceMappingParentJoin> m_sourceMappingParentJoin;

private:
    void DeploySteps(const CString& identifier, const CString& version, const DeploymentOptionsSource& source);
    // The files of a file set that the run reads after the application's
    // record is written (pre-SQL, template, connection, data, group and
    // project, post-SQL), each read whole once (CheckedSetFile) and checked as
    // the run would take it: any the run would refuse part-way is refused
    // here, before anything is written, naming the file and the line. The
    // run then reads the bytes checked. The data file is checked in one
    // streaming pass over its bytes.
    void CheckFileSetFiles();
    // The check of one such file, as the run takes it, its bytes kept for the
    // run.
    void CheckSetFile(const wchar_t* kind);
    // Opens the file itself for its check, keeping the bytes read (out of
    // memory for the data file); null when it is not there, refused ("Unable
    // to open the file "<path>"", FileIoError) when it is required.
    std::shared_ptr<KeptFileBytes> OpenSetFileToCheck(const wchar_t* kind, bool required, ApplicationTextFile& file);
    // The lines of one such file, none longer than `most` characters; a
    // missing file is refused when required, passed over otherwise.
    // `lineFault` gives why the run would refuse a line (empty: it takes
    // it).
    void CheckFileSetLines(const wchar_t* kind, bool required, std::size_t most,
                           const std::function<CString(const CString&)>& lineFault);
    void CheckDataFile();
    // The XML application's statements, made once as the run makes them,
    // before its first write: an application the run would refuse part-way
    // (a required attribute missing, say) is refused here, naming the file.
    void CheckXmlApplicationData();
    void LoginAndCheckRepository(bool xml);
    void ReadIdentification(ApplicationTextFile& file, const CString& path, const CString& repositoryVersion,
                            DeploymentSummary& summary);
    void ReadDeleteFile(const CString& path);
    void ReadObjectFile(const CString& path);
    void ReadExtensionFile(const CString& path);
    // The short name of the object on the line of the file, which only an
    // object of a type with a table family has.
    void TestShortName(const CString& name, const CString& shortName, int objectType, std::size_t lineNumber,
                       const CString& path);
    // The refusals of values of a line of a file that the repository could
    // not take, naming the file and the line: a text longer than its column
    // (the identification file's name and description), a meta version that
    // is no number, an object type no application holds or an object name
    // empty or longer than its column.
    void RequireFits(const CString& value, std::size_t width, const wchar_t* what, std::size_t lineNumber,
                     const CString& path);
    void RequireMetaVersionNumber(const CString& line, const CString& path);
    void RequireObjectLine(int type, const CString& name, std::size_t lineNumber, const CString& path);
    void DecideDeletes(DeploymentSummary& summary);
    void DecideObjects(DeploymentSummary& summary);
    void CollectAffectedJobs(DeploymentSummary& summary);
    CString TypeName(int objectType);

    CancellationCheck m_cancellation;
    bool m_runningJobSeen = false;
    CStdioFile m_ddlFile;
    std::uint32_t m_batchFileTimeoutMs = BatchFileTimeoutMs;
    std::function<std::time_t()> m_versionClock;
};

template <class LineSource>
bool DeployerController::AppendDataBlock(LineSource& source, bool restart, CancellationCheck& cancellation,
                                         CString& text, bool& hasText, std::size_t& appended)
{
    appended = 0;
    try {
        if (restart)
            source.ErrorText().clear();
        CString line = restart ? source.GetFirstLine() : source.GetNextLine();
        if (line.empty() && (restart || source.ErrorText().empty())) {
            hasText = !text.empty();
            return true;
        }
        while (!line.empty()) {
            cancellation.Check();
            text += line;
            for (const wchar_t c : line)
                appended += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
            if (appended >= XmlDataBlockLength)
                break;
            line = source.GetNextLine();
        }
        if (line.empty() && !source.ErrorText().empty())
            return false;
    } catch (const std::logic_error&) {
        return false;
    }
    hasText = !text.empty();
    return true;
}

}  // namespace Orvalin::Deployment
