/*
 * Declares the object a deployment uses for its reads and writes, standing between the engine's
 * interface and the repository and target layers. It is built over a connected repository, then
 * ConnectMetaRepository makes the linked pair that target work needs; plain repository reads go
 * straight to the data access layer and do not need that pair. ValidateMetaRepository sets the
 * user key, and InsertAppRecord and UpdateAppRecord open and close one application record between
 * them. Some state lasts across calls, namely the two keys, the held column lists and the inserted
 * connection names, so one object serves one deployment at a time.
 */
#pragma once
// The command line's deployer data access: the deployment engine's one way to
// the repository and the target databases. It works over the repository the
// command is connected to, over a CVqlMetaCom and a TargetOperations of its
// own (made by ConnectMetaRepository and linked to each other), and is itself
// the view the target operations report through: every report goes to the
// program log after "TargetOperations: ", and every question is answered at
// once, since no person is present during a deployment.
//
// One source file per area: DeployerDataAccess.cpp (the object, repository
// facts, look-ups, the user login and the application record, the getters),
// DeployerDataAccessStatements.cpp (statements of its own, job keys, the
// target choice), DeployerDataAccessForwarders.cpp (the forwarders, the
// alteration of a table, the view).
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/MetaBatchRequest.h"
#include "Deployment/IDeployerDataAccess.h"
#include "TargetAccess/EmptyViewBase.h"

namespace Orvalin {

// Forward declarations are enough for the shared pointers below, because a shared pointer fixes
// how its object is deleted when it is created, in the source file that knows the full type.
class CVqlMetaCom;

namespace TargetAccess {
// Code that includes this header and calls members of the target operations has to include their
// own header as well.
class TargetOperations;
}

namespace Rdbms {
class IStatement;
}

namespace KelCli {

// Declared in this namespace, so the constructor and the Repository member refer to the command
// line's repository interface.
class IMetadataRepository;

// The two bases serve opposite directions: the engine calls in through the first, and the target
// operations call back through the second. ConnectMetaRepository hands them this object as a raw
// view pointer, so it must outlive them.
class DeployerDataAccess : public Deployment::IDeployerDataAccess, public TargetAccess::EmptyViewBase {
public:
    // What ValidateMetaRepository registers as the user's product version.
    static constexpr const wchar_t* LoginVersion = L"8.6.1.0";
    // The oldest meta version a deployment accepts.
    static constexpr std::int32_t MinimumMetaVersion = 8006;

    // repository: the command's connected repository; cancelFlag: the
    // command's cancel flag, which the repository access object looks at
    // while it waits for an adapter job (none: never cancelled). Neither is
    // owned.
    explicit DeployerDataAccess(IMetadataRepository* repository, const std::atomic<bool>* cancelFlag = nullptr);
    // Releases the inserted names, the target operations, then the
    // repository access object.
    ~DeployerDataAccess() override;
    // A copy would share the linked pair, while the target operations would still report to the
    // object that made them. It would also carry the same open application record and could close
    // it a second time.
    DeployerDataAccess(const DeployerDataAccess&) = delete;
    DeployerDataAccess& operator=(const DeployerDataAccess&) = delete;

    // The arguments are ignored, since the repository is connected already. Calling it again
    // replaces the linked pair, so pointers and references taken from the old pair must not be
    // kept. The result is 0; a failure arrives as an exception.
    int ConnectMetaRepository(const CString& dsn, const CString& userName, const CString& password,
                              int architecture) override;
    // Does nothing and returns 0.
    int ConnectSecondMetaRepository(const CString& dsn, const CString& userName, const CString& password,
                                    int architecture) override;
    // The table prefix first, then the statement terminator, both from the repository settings.
    std::pair<std::wstring, std::wstring> GetStatementAffixes() override;
    bool IsDb2() override;
    bool IsOracle() override;
    bool IsSqlServer() override;
    bool IsTeradata() override;
    int GetRdbmsType() override;
    // Gives 0 until ValidateMetaRepository has found or inserted the user row, so that call has to
    // come first.
    int GetUserKey() override { return UserKey; }
    // This and the database name describe the repository connection, not a deployment target.
    CString GetMetaServerName() override;
    CString GetMetaDatabaseName() override;
    // Throws when no connection, or more than one, is marked as the data warehouse, and also when
    // the marked one has no database ID. It never returns a guess.
    CString GetDataWarehouseDatabaseId() override;
    // This hook, the initialisation one and the one for the version check are points where the
    // engine announces progress; nothing has to happen here.
    void OnDeleteFileProcessed() override {}
    void OnCommonInitialisation() override {}
    // More than a check: when it returns true it has also written the user's row and set the key
    // GetUserKey hands out. False means the meta table is empty.
    bool ValidateMetaRepository() override;
    void OnRepositoryVersionChecked() override {}
    // Always holds a text here: when the version cannot be read, the text says so. Use
    // CheckMetaVersion for decisions and this one for display.
    std::optional<CString> GetMetaVersionText() override;
    // A repository without a version row does not pass, and its version is reported as 0.
    Deployment::MetaVersionCheck CheckMetaVersion() override;

    // Both pointers may be null. A non-null tableName must be set before the call, as its text is
    // read as the table to leave out of the search.
    bool FindShortNameOwner(const CString& shortName, int objectTypeKey, CString* tableName, int* objectKey) override;
    // This and the next two only test whether a row of that name is there; none of them reads the
    // row.
    bool JobExists(const CString& jobName) override;
    bool ParameterExists(const CString& parameterName) override;
    bool ObjectExists(const CString& objectName) override;
    // The result tells whether a checkout row exists; checkedOutBy may be null when only that
    // matters, and is left as it was when the result is false.
    bool GetCheckedOutBy(int objectTypeKey, const CString& objectName, CString* checkedOutBy) override;
    bool IsJobRunning(int jobKey) override;
    // Gives -1 for an unknown name. Compare with GetJobKey, which throws.
    int GetObjectKey(const CString& objectName) override;
    // Gives -1 for an unknown key and for an object whose type is null.
    int GetObjectTypeKey(int objectKey) override;
    // Throws std::runtime_error when there is no such job, so the result can be used without a
    // test.
    int GetJobKey(const CString& jobName) override;
    std::vector<CString> ListJobsContainingObjectName(const CString& objectName) override;
    // The optional is always filled here, with an empty vector when nothing matched. Repeated
    // names are read once, and the entries are not in any promised order.
    std::optional<std::vector<Deployment::NamedObject>> FindObjectsNamed(const std::vector<CString>& names) override;
    // Passed on to the repository access object. Both snapshot calls are harmless before
    // ConnectMetaRepository, where there is nothing to hold or drop.
    void SnapshotObjects(const std::vector<int>& keys, bool tableReads) override;
    void DropObjectSnapshot() override;

    // Opens the application record. A second insert before the update replaces the remembered key,
    // and the first row then keeps its partial status.
    void InsertAppRecord(const std::wstring& identifier, const std::wstring& version, const std::wstring& name,
                         const std::wstring& description) override;
    // Closes the record InsertAppRecord opened, writing the final status and the six counts. The
    // counts are plain integers side by side, so their order matters: added, replaced, created,
    // altered, compiled, deleted. Without an open record the call does nothing.
    void UpdateAppRecord(const std::wstring& status, int added, int replaced, int created, int altered, int compiled,
                         int deleted) override;

    std::shared_ptr<Dao::IDbcConnectTable> GetDbcConnectTable() override;
    std::shared_ptr<Dao::ISourceMappingTabTable> GetSourceMappingTabTable() override;
    std::shared_ptr<Dao::ISourceMappingEntityJoin> GetSourceMappingEntityJoin() override;
    std::shared_ptr<Dao::ISourceMappingParentJoin> GetSourceMappingParentJoin() override;
    std::shared_ptr<Dao::ITaskAndJobControlJoin> GetTaskAndJobControlJoin() override;
    std::shared_ptr<Dao::IListLoadTablesWithAConnectionJoin> GetListLoadTablesWithAConnectionJoin() override;
    std::shared_ptr<Dao::IStageTabTable> GetStageTabTable() override;
    std::shared_ptr<Dao::IStageColTable> GetStageColTable() override;
    std::shared_ptr<Dao::IColumnRelationshipTable> GetColumnRelationshipTable() override;
    std::shared_ptr<Dao::IDssParameterTable> GetDssParameterTable() override;
    std::shared_ptr<Dao::IExtPropDefScopeJoin> GetExtPropDefScopeJoin() override;
    std::shared_ptr<Dao::IExtPropValueTable> GetExtPropValueTable() override;
    // Pass true when a row set on the first connection is still being read, for instance when
    // columns are looked up inside a loop over objects. The same holds for GetObjTableTable.
    std::shared_ptr<Dao::IObjColumnsTable> GetObjColumnsTable(bool onSecondConnection) override;
    std::shared_ptr<Dao::IObjTableTable> GetObjTableTable(bool onSecondConnection) override;
    // This getter and the next return the same interface over different links, so the compiler
    // will not notice if one is used for the other.
    std::shared_ptr<Dao::IObjTemLinkTable> GetObjTableTemLinkTable() override;
    std::shared_ptr<Dao::IObjTemLinkTable> GetObjSourceMappingTemLinkTable() override;
    std::shared_ptr<Dao::IObjGenSpecTable> GetObjGenSpecTable() override;
    std::shared_ptr<Dao::IObjIndexColTable> GetObjIndexColTable() override;
    std::shared_ptr<Dao::IObjObjectTable> GetObjObjectTable() override;
    std::shared_ptr<Dao::IObjGroupTable> GetObjGroupTable() override;
    std::shared_ptr<Dao::IObjProjectTable> GetObjProjectTable() override;
    std::shared_ptr<Dao::IObjCheckoutTable> GetObjCheckoutTable() override;
    std::shared_ptr<Dao::IObjVersionsTable> GetObjVersionsTable() override;
    std::shared_ptr<Dao::IProGroMapTable> GetProGroMapTable() override;
    std::shared_ptr<Dao::IObjProMapTable> GetObjProMapTable() override;
    std::shared_ptr<Dao::IWrkDependencyTable> GetWrkDependencyTable() override;
    std::shared_ptr<Dao::IWrkJobDependencyTable> GetWrkJobDependencyTable() override;
    std::shared_ptr<Dao::IWrkJobCtrlTable> GetWrkJobCtrlTable() override;
    std::shared_ptr<Dao::IWrkJobRunTable> GetWrkJobRunTable() override;
    std::shared_ptr<Dao::IWrkTaskCtrlTable> GetWrkTaskCtrlTable() override;
    std::shared_ptr<Dao::IWrkMonJobTable> GetWrkMonJobTable() override;
    std::shared_ptr<Dao::IIndexHeaderTable> GetIndexHeaderTable() override;
    std::shared_ptr<Dao::IIndexColTable> GetIndexColTable() override;
    std::shared_ptr<Dao::IHieHeaderTable> GetHieHeaderTable() override;
    std::shared_ptr<Dao::IHieLinkTable> GetHieLinkTable() override;
    std::shared_ptr<Dao::ITableJoinsTable> GetTableJoinsTable() override;
    std::shared_ptr<Dao::IDbcTargetTable> GetDbcTargetTable() override;
    std::shared_ptr<Dao::IJoinColTable> GetJoinColTable() override;
    std::shared_ptr<Dao::IJoinTabTable> GetJoinTabTable() override;
    std::shared_ptr<Dao::IOlapDbTable> GetOlapDbTable() override;
    std::shared_ptr<Dao::ICubeDbTable> GetCubeDbTable() override;
    std::shared_ptr<Dao::ICubeHieTable> GetCubeHieTable() override;
    std::shared_ptr<Dao::ICubeDimTable> GetCubeDimTable() override;
    std::shared_ptr<Dao::ICubeTabTable> GetCubeTabTable() override;
    std::shared_ptr<Dao::IOlapMgpMeaTable> GetOlapMgpMeaTable() override;
    std::shared_ptr<Dao::IOlapCubeDimTable> GetOlapCubeDimTable() override;
    std::shared_ptr<Dao::IOlapDimHieTable> GetOlapDimHieTable() override;
    std::shared_ptr<Dao::IOlapMgpTable> GetOlapMgpTable() override;
    std::shared_ptr<Dao::IOlapCubeActTable> GetOlapCubeActTable() override;
    std::shared_ptr<Dao::IOlapDimAttTable> GetOlapDimAttTable() override;
    std::shared_ptr<Dao::IProHeaderTable> GetProHeaderTable() override;
    std::shared_ptr<Dao::IProLineTable> GetProLineTable() override;
    std::shared_ptr<Dao::ILoadTabTable> GetLoadTabTable() override;
    // Returns a shared, remembering object while HoldCatalogColumns is on, and a new one on each
    // call otherwise.
    std::shared_ptr<Dao::ISysColumnsTable> GetSysColumnsTable() override;
    // Hold only over a stretch in which no table's columns change, since held lists are not read
    // again. Calling it with false releases them; calling it with true a second time starts
    // afresh. The data access layer is asked for the catalogue table once per hold.
    void HoldCatalogColumns(bool hold) override;
    std::shared_ptr<Dao::IVersionSequenceTable> GetVersionSequenceTable() override;
    std::shared_ptr<Dao::IScriptLanguageTable> GetScriptLanguageTable() override;
    std::shared_ptr<Dao::IDatabaseTypeAttributesTable> GetDatabaseTypeAttributesTable() override;
    std::shared_ptr<Dao::IDbcDefaultTemplateTable> GetDbcDefaultTemplateTable() override;
    // The doubled Get is right: the kind's own name begins with Get and the macro puts another in
    // front.
    std::shared_ptr<Dao::IGetConnectionDbTypeFromTargetKeyJoin> GetGetConnectionDbTypeFromTargetKeyJoin() override;
    std::shared_ptr<Dao::IMetaNamesTable> GetMetaNamesTable() override;
    std::shared_ptr<Dao::IObjTypeTable> GetObjTypeTable() override;
    std::shared_ptr<Dao::IScrHeaderTable> GetScrHeaderTable() override;
    std::shared_ptr<Dao::IScrLineTable> GetScrLineTable() override;
    std::shared_ptr<Dao::ITableAttributesTable> GetTableAttributesTable() override;
    std::shared_ptr<Dao::ITemHeaderTable> GetTemHeaderTable() override;
    std::shared_ptr<Dao::IUserAdmTable> GetUserAdmTable() override;

    bool HasUserFileGroups() override;
    int InsertConnection(const CString& connectionName, const Dao::IDbcConnectTable::OptionalColumns& columns) override;
    // The two integers named unused1 and unused2 are there to match the interface's signature.
    int InsertObject(const CString& objectName, int objectTypeKey, int unused1, int unused2, bool active) override;
    Deployment::MetaSqlResult ExecuteMetaSql(const CString& sql) override;
    bool MetaBatchSupported() override;
    // error may be left out; it then defaults to null.
    bool ExecuteMetaBatch(const std::vector<CString>& statements, CString* error = nullptr) override;
    std::optional<std::int32_t> UnitMarkerKey() override;
    std::vector<Deployment::UnitMarker> ListUnitMarkers() override;

    // The deployment holds the repository to itself from now on
    // (DeploymentTurn.h): it keeps the markers of the units it sends part of.
    void BeginTurn();
    int NextJobSequenceDb2() override;
    int CurrentJobSequenceSqlServer() override;
    int NextJobSequenceTeradata() override;
    int CurrentJobSequenceDb2() override;
    int CurrentJobSequenceOracle() override;
    int CurrentJobSequenceTeradata() override;
    // The optional keeps the absence of a target apart from any key value, so test it before using
    // the number.
    std::optional<int> FindTargetKey(const CString& targetName, int databaseType, bool includeTabular) override;
    std::optional<int> FindConnectionTargetKey(const CString& connectionName, const CString& targetName,
                                               int databaseType, bool includeTabular) override;

    // Takes the procedure text by value, while CompileProcedureThroughRepository takes it by
    // reference and wants a user name and acceptNegative besides.
    bool CompileProcedure(int procedureKey, const CString& procedureName, TargetSql procedureText,
                          const CString& schemaPrefix, const structVqlProcedure& procedure,
                          const structVqlObject& object, bool execute, const Deployment::TextSink& ddlRecorder,
                          const Deployment::TextSink& traceReporter) override;
    bool CompileProcedureThroughRepository(int procedureKey, const CString& procedureName,
                                           const TargetSql& procedureText, const CString& schemaPrefix,
                                           const CString& userName, const structVqlProcedure& procedure,
                                           const structVqlObject& object, bool execute, bool acceptNegative,
                                           const Deployment::TextSink& ddlRecorder,
                                           const Deployment::TextSink& traceReporter) override;

    std::shared_ptr<MetaNameContainer> GetMetaNames(int kind) override;
    bool GetProcedureInfo(structVqlProcedure& procedure) override;
    int GetObjectWithOptions(structVqlObject& object, const structVqlObjectLookup& options) override;
    int GetObject(structVqlObject& object, bool quiet, bool basicOnly) override;
    bool GetConnection(structVqlConnection& connection, int number) override;
    bool ListConnectionsAndTargets(std::vector<ConnectionTargetEntry>& entries) override;
    bool GetSchedulerStatus(std::vector<SchedulerStatus>& schedulers) override;
    bool SaveProcedureLines(int procedureKey, const CString& code) override;
    bool SaveScriptLines(int scriptKey, const CString& code) override;
    // Where a structVqlObject is passed by value, as here, the caller's record stays as it was.
    // Where it is passed by non-const reference, as in TableExists or DropTable, it may come back
    // changed, so do not assume its earlier contents afterwards.
    bool GetViewInfo(structVqlObject object, structVqlViewInfo& info, bool quiet) override;

    CString GetSqlBlockTerminator() override;
    void HoldSqlBlockTerminator(bool hold) override;
    void HoldMetaStamps(bool hold) override;
    std::vector<Deployment::MetaStatementFailure> TakeFailedMetaStamps() override;
    std::vector<Deployment::RefusedTargetName> TakeRefusedTargetNames() override;
    void HoldTargetTableCatalog(bool hold) override;
    std::unique_ptr<IVqlTemplateCom> OpenLinkedTemplate(int objectKey, int objectType, int linkKind) override;
    bool FindTemplate(const CString& namePattern, const std::set<int>& templateTypes,
                      std::vector<std::unique_ptr<IVqlTemplateCom>>& templates) override;
    bool GetTarget(structVqlTarget& target) override;
    bool GetTableAttributes(int objectKey, int requestType, CString& text, int& found) override;
    bool GetColumnInformation(const structVqlObject& object, structVqlColumns& columns) override;
    void StringSubstitutions(const structVqlObject& object, TargetSql& sql, bool tableAndIndexOnly) override;
    bool UpdateMetaTimestamps(structVqlObject object) override;
    // The result is a map by object key, so look entries up by key rather than by their place in
    // the keys passed in. RestoreMetaTimestamps takes one such entry at a time.
    std::map<std::int32_t, VqlMetaTimestamps> ReadMetaTimestamps(int objectType,
                                                                 const std::vector<std::int32_t>& keys) override;
    void RestoreMetaTimestamps(int objectType, std::int32_t key, const VqlMetaTimestamps& stamps) override;
    bool ListConnectionsAndTargetsOfType(std::vector<ConnectionTargetEntry>& entries, bool includeTabular,
                                         bool keepConnectionsWithoutTargets) override;
    // refusal is a plain output text beside the success flag; current and moved are copies of the
    // caller's records.
    bool MoveTable(structVqlObject current, structVqlObject moved, bool execute, CString& refusal) override;
    CString GetObjectSchema(const structVqlObject& object) override;
    std::vector<ObjectTypeSpaces> GetObjectTypeSpaces() override;
    bool TableExists(structVqlObject& object) override;
    bool GetConnectionInfo(structVqlConnection& connection, const structVqlObject& object) override;
    std::int32_t CountRows(const structVqlObject& object) override;
    bool DropView(structVqlObject& object, bool execute) override;
    // execute is an int here but a bool in DropView. The two convert silently into each other, so
    // the compiler does not catch arguments given in the wrong order; compare calls with the
    // declaration.
    bool DropViewReplications(structVqlObject& object, int execute) override;
    void NextMessage(bool& more, CString& text) override;
    // Returns a reference, not a copy. A caller that wants to keep the text past further calls
    // should copy it.
    const CString& GetLastErrorText() override;
    bool DropIndex(structVqlObject& object, int indexKey, int execute) override;
    bool DropTable(structVqlObject& object, bool check) override;
    // indexKey, execute, tableRead and headerHeld all convert into one another silently, so their
    // order has to be checked at each call.
    bool CreateIndex(structVqlObject& object, int indexKey, int execute, bool tableRead, bool headerHeld) override;
    bool HoldIndexHeader(std::int32_t indexKey, std::int32_t& tableKey) override;
    // The last six parameters are all int, with the two unused ones at the end; a swapped pair
    // would compile without a word.
    bool CreateOrRecreateTable(structVqlObject& object, int execute, int keepTokens, int leaveUnsubstituted,
                               int defaultPrimaryIndex, int unused1, int unused2) override;
    // The two pointers report separately on the object's comment and on the columns' comments,
    // apart from the overall result.
    bool ApplyComments(structVqlObject object, int execute, bool* objectCommentApplied, int* columnCommentsApplied,
                       const CString* description) override;
    bool CreateSequence(structVqlObject object, bool execute, bool& found) override;
    bool DropSequence(structVqlObject object, bool execute, bool& found) override;
    TableInformationCompareResult ValidateTable(const structVqlObject& object, bool allowNoncompliantDdl,
                                                const Deployment::ValidationNotice& notify) override;
    // Works from the comparison that ValidateTable returns, so the two calls belong together and
    // should concern the same table.
    TargetSql GenerateAlterDdl(const CString& objectName, int objectKey, int objectType,
                               const TableInformationCompareResult& comparison) override;
    // The connection is given by key here, while ExecuteSqlBlockOnObjectConnection takes none.
    // Both fill the caller's result, and both take their own copy of the SQL.
    bool ExecuteSqlBlock(int connectionKey, structVqlObject object, TargetSql sql, TargetAccess::TaskRunContext& result,
                         bool quiet) override;
    bool ExecuteSqlBlockOnObjectConnection(structVqlObject object, TargetSql sql, TargetAccess::TaskRunContext& result,
                                           bool quiet) override;
    bool ExecuteProcedureOnTarget(structVqlObject object, structVqlProcedure procedure,
                                  TargetAccess::TaskRunContext& result) override;
    std::vector<TargetSql> SplitStatements(const structVqlObject& object, TargetSql script, bool expandTokens) override;
    Deployment::TargetAttributes ParseTargetAttributes(const CString& attributeText) override;
    bool AlterTable(structVqlObject object, structTableChangeList& changes, int leaveUnsubstituted) override;
    bool IsReorgPending(structVqlObject object) override;
    bool ReorgTable(structVqlObject object) override;
    bool DropStatistics(structVqlObject& object, CString columnText, int execute) override;
    bool CreateView(structVqlObject& object, structVqlViewInfo& info, int execute, int regenerate,
                    int scriptForm) override;
    bool CreateViewReplications(structVqlObject& object, int execute, int scriptForm) override;
    // report and statement are callbacks taken by reference, so whatever they capture has to live
    // at least as long as the call.
    bool ExecuteAlterTableDdl(structVqlObject object, const CString& label, const TargetSql& ddl, bool execute,
                              bool reorganise, const Deployment::AlterReport& report,
                              const Deployment::AlterStatement& statement) override;
    bool CollectStatistics(structVqlObject& object, int execute, CString& log, int unused) override;

    bool HasTargetLocationChanged(const structVqlObject& previous, const structVqlObject& current) override;
    bool DropProcedureOnTarget(structVqlProcedure& procedure, bool execute) override;
    bool ListTargetStorage(int connectionKey, int databaseType, bool partitioned, const CString& partitionText,
                           int& count, std::vector<CString>& areas) override;
    bool ExecuteObjectStatement(const structVqlObject& object, const TargetSql& sql) override;
    // value is a non-const reference and may be changed by the call, apart from the optional text
    // that is returned.
    std::optional<CString> TakeTargetField(TargetField field, RdbmsType rdbms, const CString& objectName,
                                           const CString& subject, const CString& label, CString& value) override;
    // One transaction of the repository connection.
    void RunInTransaction(const std::function<void()>& work) override;

    // The view the target operations report through (TargetAccess::IView):
    // log lines at the levels 0 fatal, 1 error, 2 warning, 3 info, 4 debug.
    void ShowInformation(const CString& text) override;
    // The same parameters as ReportStatusWithType except for the message type at its end; a change
    // to one list should be made to the other.
    void ReportStatus(const CString& statusCode, const CString& jobName, const CString& taskName, std::int32_t sequence,
                      const CString& message, const CString& databaseCode, const CString& databaseMessage,
                      std::int32_t taskKey, std::int32_t jobKey) override;
    void ShowWarning(const CString& text) override;
    void ShowError(const CString& text) override;
    void ReportStatusWithType(const CString& statusCode, const CString& jobName, const CString& taskName,
                              std::int32_t sequence, const CString& message, const CString& databaseCode,
                              const CString& databaseMessage, std::int32_t taskKey, std::int32_t jobKey,
                              const CString& messageType) override;
    void ShowLastSql(const CString& text) override;
    void ReportObjectStatus(std::int32_t status, std::int32_t objectKey, const CString& objectName,
                            const CString& action, const CString& message, const CString& summary,
                            std::int32_t sequence) override;
    // Comes with EndLongTask as its counterpart; neither returns a value, so the caller learns
    // nothing from them.
    void BeginLongTask(const CString& text, bool connecting) override;
    void EndLongTask() override;

    // The two objects ConnectMetaRepository made; empty before it.
    const std::shared_ptr<CVqlMetaCom>& MetaComObject() const { return MetaCom; }
    // Both accessors return a reference to the member itself, so it shows the new object after
    // another ConnectMetaRepository. A copy of the pointer keeps the old object alive, but not the
    // partner it points at.
    const std::shared_ptr<TargetAccess::TargetOperations>& TargetOperationsObject() const { return TargetOps; }

private:
    // The repository access object and the target operations; throw
    // std::logic_error before ConnectMetaRepository.
    CVqlMetaCom& Meta();
    // Use ClearedTargets instead when messages are read after the operation; this one leaves
    // earlier messages in the buffer.
    TargetAccess::TargetOperations& Targets();
    // Empties the target operations' message buffer and hands them out.
    TargetAccess::TargetOperations& ClearedTargets();
    // The target choice of FindTargetKey and FindConnectionTargetKey over the
    // list of the connections of that type with their targets.
    std::optional<int> ChooseTarget(const std::vector<ConnectionTargetEntry>& listed, const CString& targetName,
                                    int databaseType);
    // One integer read on a new repository statement: 0 without a row.
    int ReadSingleInteger(const std::wstring& sql);
    // Runs a statement on a new repository statement without reading it.
    void RunRepositoryStatement(const std::wstring& sql);

    // Must not be null, as it is used without a test, and must outlive this object.
    IMetadataRepository* Repository;
    // Given to each access object ConnectMetaRepository makes. It is atomic so that another thread
    // can set it while a deployment runs, and it must stay valid as long as that access object
    // does.
    const std::atomic<bool>* CancelFlag;
    // 0 means that ValidateMetaRepository has not set it yet.
    std::int32_t UserKey = 0;
    // Declared before TargetOps on purpose of order: members are destroyed in reverse, so even
    // without the destructor's explicit resets the target operations would go before the object
    // they point at.
    std::shared_ptr<CVqlMetaCom> MetaCom;
    // Holds raw pointers to MetaCom and to this object. Never replace one of the pair alone.
    std::shared_ptr<TargetAccess::TargetOperations> TargetOps;
    // -1 means that no application record is open, which is what makes UpdateAppRecord do nothing.
    std::int32_t AppKey = -1;
    // Names, not keys. ChooseDeploymentTarget takes such a list to leave out connections that the
    // deployment itself added.
    std::vector<CString> InsertedConnections;
    // While HoldCatalogColumns holds them, the column lists read so far.
    std::shared_ptr<Dao::ISysColumnsTable> HeldColumns;
    // Set by BeginTurn.
    bool InTurn = false;
};

// The target a deployment maps an application target onto: among the
// database, ODBC and analysis-services connections of `all` whose database
// type is the wanted one (0, in the argument and in a row, standing for the
// repository's type), the first row of each connection name in any case,
// leaving out the connections the deployment inserted (names compared
// exactly), exactly one must have a target of the name (in any case) in
// `listed`: that target's key. None when no candidate or several have one.
std::optional<int> ChooseDeploymentTarget(const std::vector<ConnectionTargetEntry>& all,
                                          const std::vector<ConnectionTargetEntry>& listed,
                                          const std::vector<CString>& insertedConnections, int repositoryType,
                                          const CString& targetName, int databaseType);

}  // namespace KelCli
}  // namespace Orvalin
