#pragma once
// Everything the deployment engine asks of the metadata repository and of the
// target databases: repository facts and look-ups, the user login and the
// application record, one getter per repository table or query, statements of
// its own (connections, objects, application statements, job keys), the
// choice of a target, procedure compilation, and the forwarders to the
// text-based repository access object and to the target operations.
//
// The engine holds one implementation for a whole deployment and calls its
// virtual operations in the order declared here, which is part of the
// contract with it: slots 0 (the destructor) to 162, then the three slots
// appended after them. Texts are wide texts.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "CommonLib/CString.h"
#include "CommonLib/Enumerations.h"
#include "CommonLib/TargetFields.h"
#include "CommonLib/TargetSql.h"
#include "DaoLib/Connections/DbcConnectTable.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlObjectTypeSpaces.h"
#include "MetaAccess/VqlRecords.h"
#include "MetaAccess/VqlSchedulerStatus.h"
#include "MetadataModelLib/TableInformation.h"
#include "TargetAccess/TaskRunContext.h"

namespace Orvalin {

class MetaNameContainer;
class IVqlTemplateCom;
struct structVqlProcedure;
// The change list the target operations' table comparison fills.
namespace TargetAccess {
struct structTableChangeList;
}
using TargetAccess::structTableChangeList;

namespace Dao {
class ISourceMappingTabTable;
class ISourceMappingEntityJoin;
class ISourceMappingParentJoin;
class ITaskAndJobControlJoin;
class IListLoadTablesWithAConnectionJoin;
class IStageTabTable;
class IStageColTable;
class IColumnRelationshipTable;
class IDssParameterTable;
class IExtPropDefScopeJoin;
class IExtPropValueTable;
class IObjColumnsTable;
class IObjTableTable;
class IObjTemLinkTable;
class IObjGenSpecTable;
class IObjIndexColTable;
class IObjObjectTable;
class IObjGroupTable;
class IObjProjectTable;
class IObjCheckoutTable;
class IObjVersionsTable;
class IProGroMapTable;
class IObjProMapTable;
class IWrkDependencyTable;
class IWrkJobDependencyTable;
class IWrkJobCtrlTable;
class IWrkJobRunTable;
class IWrkTaskCtrlTable;
class IWrkMonJobTable;
class IIndexHeaderTable;
class IIndexColTable;
class IHieHeaderTable;
class IHieLinkTable;
class ITableJoinsTable;
class IDbcTargetTable;
class IJoinColTable;
class IJoinTabTable;
class IOlapDbTable;
class ICubeDbTable;
class ICubeHieTable;
class ICubeDimTable;
class ICubeTabTable;
class IOlapMgpMeaTable;
class IOlapCubeDimTable;
class IOlapDimHieTable;
class IOlapMgpTable;
class IOlapCubeActTable;
class IOlapDimAttTable;
class IProHeaderTable;
class IProLineTable;
class ILoadTabTable;
class ISysColumnsTable;
class IVersionSequenceTable;
class IScriptLanguageTable;
class IDatabaseTypeAttributesTable;
class IDbcDefaultTemplateTable;
class IGetConnectionDbTypeFromTargetKeyJoin;
class IMetaNamesTable;
class IObjTypeTable;
class IScrHeaderTable;
class IScrLineTable;
class ITableAttributesTable;
class ITemHeaderTable;
class IUserAdmTable;
}  // namespace Dao

namespace Deployment {

// One repository object as a look-up by name sees it; -1 stands for a NULL
// type key.
struct NamedObject {
    CString Name;
    int Key = -1;
    int TypeKey = -1;
};

// Whether the repository's meta version is one this deployment supports.
struct MetaVersionCheck {
    bool Supported = false;
    std::int32_t MinimumVersion = 0;
    std::int32_t ActualVersion = 0;
    // False when the repository holds no version row at all (vq_meta_tables
    // has none for vq_meta): a repository that cannot be read, not an old one.
    bool VersionFound = true;

    bool operator==(const MetaVersionCheck&) const = default;
};

// A unit of the application's rows that a deployment sent part of and did
// not finish, as its marker in vq_app_obj names it: what it is ("object",
// "job", "parameter") and its name. The marker's ao_action is
// UnitMarkerAction and the kind, its ao_object the name.
inline constexpr const wchar_t* UnitMarkerAction = L"Incomplete ";
struct UnitMarker {
    CString Kind;
    CString Name;

    bool operator==(const UnitMarker&) const = default;
    auto operator<=>(const UnitMarker&) const = default;
};

// The outcome of one application statement run on the repository.
struct MetaSqlResult {
    bool Succeeded = false;
    CString Error;  // empty on success

    bool operator==(const MetaSqlResult&) const = default;
};

// A repository statement that failed and why.
struct MetaStatementFailure {
    CString Sql;
    CString Error;
};

// An object none of whose statements went to its target: one of its names
// is not one name there.
struct RefusedTargetName {
    std::int32_t ObjectKey = 0;
    CString Name;
    CString Refusal;
};

// A target's attribute text with the four values read from it.
using TargetAttributes = structVqlTargetAttributes;

// How the engine reports the alteration of a table: (label, message), and
// each statement as it is taken.
using AlterReport = std::function<void(const CString& label, const CString& message)>;
using AlterStatement = std::function<void(const CString& statement)>;
// Receives one text: a DDL note or a failure text of a compilation.
using TextSink = std::function<void(const CString& text)>;
// Receives the object's name and a message of a table validation.
using ValidationNotice = std::function<void(const std::vector<CString>& texts)>;

class IDeployerDataAccess {
public:
    // 0
    virtual ~IDeployerDataAccess() = default;

    // Connecting and repository facts (1-18) ------------------------------
    virtual int ConnectMetaRepository(const CString& dsn, const CString& userName, const CString& password,
                                      int architecture) = 0;
    virtual int ConnectSecondMetaRepository(const CString& dsn, const CString& userName, const CString& password,
                                            int architecture) = 0;
    // (table prefix, statement terminator)
    virtual std::pair<std::wstring, std::wstring> GetStatementAffixes() = 0;
    virtual bool IsDb2() = 0;
    virtual bool IsOracle() = 0;
    virtual bool IsSqlServer() = 0;
    virtual bool IsTeradata() = 0;
    // 2 SQL Server, 3 Db2, 4 Teradata, 5 Oracle
    virtual int GetRdbmsType() = 0;
    virtual int GetUserKey() = 0;
    virtual CString GetMetaServerName() = 0;
    virtual CString GetMetaDatabaseName() = 0;
    virtual CString GetDataWarehouseDatabaseId() = 0;
    virtual void OnDeleteFileProcessed() = 0;
    virtual void OnCommonInitialisation() = 0;
    // Registers the user login; false when the database holds no repository.
    virtual bool ValidateMetaRepository() = 0;
    virtual void OnRepositoryVersionChecked() = 0;
    virtual std::optional<CString> GetMetaVersionText() = 0;
    virtual MetaVersionCheck CheckMetaVersion() = 0;

    // Look-ups (19-28) ---------------------------------------------------
    // Another object of the type's table family with the short name; the
    // table name given (may be null) is left out and receives the owner's.
    virtual bool FindShortNameOwner(const CString& shortName, int objectTypeKey, CString* tableName,
                                    int* objectKey) = 0;
    virtual bool JobExists(const CString& jobName) = 0;
    virtual bool ParameterExists(const CString& parameterName) = 0;
    virtual bool ObjectExists(const CString& objectName) = 0;
    // checkedOutBy may be null.
    virtual bool GetCheckedOutBy(int objectTypeKey, const CString& objectName, CString* checkedOutBy) = 0;
    virtual bool IsJobRunning(int jobKey) = 0;
    virtual int GetObjectKey(const CString& objectName) = 0;
    virtual int GetObjectTypeKey(int objectKey) = 0;
    virtual int GetJobKey(const CString& jobName) = 0;
    virtual std::vector<CString> ListJobsContainingObjectName(const CString& objectName) = 0;

    // Application record (29-30) ------------------------------------------
    virtual void InsertAppRecord(const std::wstring& identifier, const std::wstring& version, const std::wstring& name,
                                 const std::wstring& description) = 0;
    virtual void UpdateAppRecord(const std::wstring& status, int added, int replaced, int created, int altered,
                                 int compiled, int deleted) = 0;

    // Table getters (31-96) -----------------------------------------------
    virtual std::shared_ptr<Dao::IDbcConnectTable> GetDbcConnectTable() = 0;
    virtual std::shared_ptr<Dao::ISourceMappingTabTable> GetSourceMappingTabTable() = 0;
    virtual std::shared_ptr<Dao::ISourceMappingEntityJoin> GetSourceMappingEntityJoin() = 0;
    virtual std::shared_ptr<Dao::ISourceMappingParentJoin> GetSourceMappingParentJoin() = 0;
    virtual std::shared_ptr<Dao::ITaskAndJobControlJoin> GetTaskAndJobControlJoin() = 0;
    virtual std::shared_ptr<Dao::IListLoadTablesWithAConnectionJoin> GetListLoadTablesWithAConnectionJoin() = 0;
    virtual std::shared_ptr<Dao::IStageTabTable> GetStageTabTable() = 0;
    virtual std::shared_ptr<Dao::IStageColTable> GetStageColTable() = 0;
    virtual std::shared_ptr<Dao::IColumnRelationshipTable> GetColumnRelationshipTable() = 0;
    virtual std::shared_ptr<Dao::IDssParameterTable> GetDssParameterTable() = 0;
    virtual std::shared_ptr<Dao::IExtPropDefScopeJoin> GetExtPropDefScopeJoin() = 0;
    virtual std::shared_ptr<Dao::IExtPropValueTable> GetExtPropValueTable() = 0;
    // On the second repository connection when the flag is set.
    virtual std::shared_ptr<Dao::IObjColumnsTable> GetObjColumnsTable(bool onSecondConnection) = 0;
    virtual std::shared_ptr<Dao::IObjTableTable> GetObjTableTable(bool onSecondConnection) = 0;
    virtual std::shared_ptr<Dao::IObjTemLinkTable> GetObjTableTemLinkTable() = 0;
    virtual std::shared_ptr<Dao::IObjTemLinkTable> GetObjSourceMappingTemLinkTable() = 0;
    virtual std::shared_ptr<Dao::IObjGenSpecTable> GetObjGenSpecTable() = 0;
    virtual std::shared_ptr<Dao::IObjIndexColTable> GetObjIndexColTable() = 0;
    virtual std::shared_ptr<Dao::IObjObjectTable> GetObjObjectTable() = 0;
    virtual std::shared_ptr<Dao::IObjGroupTable> GetObjGroupTable() = 0;
    virtual std::shared_ptr<Dao::IObjProjectTable> GetObjProjectTable() = 0;
    virtual std::shared_ptr<Dao::IObjCheckoutTable> GetObjCheckoutTable() = 0;
    virtual std::shared_ptr<Dao::IObjVersionsTable> GetObjVersionsTable() = 0;
    virtual std::shared_ptr<Dao::IProGroMapTable> GetProGroMapTable() = 0;
    virtual std::shared_ptr<Dao::IObjProMapTable> GetObjProMapTable() = 0;
    virtual std::shared_ptr<Dao::IWrkDependencyTable> GetWrkDependencyTable() = 0;
    virtual std::shared_ptr<Dao::IWrkJobDependencyTable> GetWrkJobDependencyTable() = 0;
    virtual std::shared_ptr<Dao::IWrkJobCtrlTable> GetWrkJobCtrlTable() = 0;
    virtual std::shared_ptr<Dao::IWrkJobRunTable> GetWrkJobRunTable() = 0;
    virtual std::shared_ptr<Dao::IWrkTaskCtrlTable> GetWrkTaskCtrlTable() = 0;
    virtual std::shared_ptr<Dao::IWrkMonJobTable> GetWrkMonJobTable() = 0;
    virtual std::shared_ptr<Dao::IIndexHeaderTable> GetIndexHeaderTable() = 0;
    virtual std::shared_ptr<Dao::IIndexColTable> GetIndexColTable() = 0;
    virtual std::shared_ptr<Dao::IHieHeaderTable> GetHieHeaderTable() = 0;
    virtual std::shared_ptr<Dao::IHieLinkTable> GetHieLinkTable() = 0;
    virtual std::shared_ptr<Dao::ITableJoinsTable> GetTableJoinsTable() = 0;
    virtual std::shared_ptr<Dao::IDbcTargetTable> GetDbcTargetTable() = 0;
    virtual std::shared_ptr<Dao::IJoinColTable> GetJoinColTable() = 0;
    virtual std::shared_ptr<Dao::IJoinTabTable> GetJoinTabTable() = 0;
    virtual std::shared_ptr<Dao::IOlapDbTable> GetOlapDbTable() = 0;
    virtual std::shared_ptr<Dao::ICubeDbTable> GetCubeDbTable() = 0;
    virtual std::shared_ptr<Dao::ICubeHieTable> GetCubeHieTable() = 0;
    virtual std::shared_ptr<Dao::ICubeDimTable> GetCubeDimTable() = 0;
    virtual std::shared_ptr<Dao::ICubeTabTable> GetCubeTabTable() = 0;
    virtual std::shared_ptr<Dao::IOlapMgpMeaTable> GetOlapMgpMeaTable() = 0;
    virtual std::shared_ptr<Dao::IOlapCubeDimTable> GetOlapCubeDimTable() = 0;
    virtual std::shared_ptr<Dao::IOlapDimHieTable> GetOlapDimHieTable() = 0;
    virtual std::shared_ptr<Dao::IOlapMgpTable> GetOlapMgpTable() = 0;
    virtual std::shared_ptr<Dao::IOlapCubeActTable> GetOlapCubeActTable() = 0;
    virtual std::shared_ptr<Dao::IOlapDimAttTable> GetOlapDimAttTable() = 0;
    virtual std::shared_ptr<Dao::IProHeaderTable> GetProHeaderTable() = 0;
    virtual std::shared_ptr<Dao::IProLineTable> GetProLineTable() = 0;
    virtual std::shared_ptr<Dao::ILoadTabTable> GetLoadTabTable() = 0;
    virtual std::shared_ptr<Dao::ISysColumnsTable> GetSysColumnsTable() = 0;
    virtual std::shared_ptr<Dao::IVersionSequenceTable> GetVersionSequenceTable() = 0;
    virtual std::shared_ptr<Dao::IScriptLanguageTable> GetScriptLanguageTable() = 0;
    virtual std::shared_ptr<Dao::IDatabaseTypeAttributesTable> GetDatabaseTypeAttributesTable() = 0;
    virtual std::shared_ptr<Dao::IDbcDefaultTemplateTable> GetDbcDefaultTemplateTable() = 0;
    virtual std::shared_ptr<Dao::IGetConnectionDbTypeFromTargetKeyJoin> GetGetConnectionDbTypeFromTargetKeyJoin() = 0;
    virtual std::shared_ptr<Dao::IMetaNamesTable> GetMetaNamesTable() = 0;
    virtual std::shared_ptr<Dao::IObjTypeTable> GetObjTypeTable() = 0;
    virtual std::shared_ptr<Dao::IScrHeaderTable> GetScrHeaderTable() = 0;
    virtual std::shared_ptr<Dao::IScrLineTable> GetScrLineTable() = 0;
    virtual std::shared_ptr<Dao::ITableAttributesTable> GetTableAttributesTable() = 0;
    virtual std::shared_ptr<Dao::ITemHeaderTable> GetTemHeaderTable() = 0;
    virtual std::shared_ptr<Dao::IUserAdmTable> GetUserAdmTable() = 0;

    // Statements of its own and the target choice (97-108) -----------------
    virtual bool HasUserFileGroups() = 0;
    virtual int InsertConnection(const CString& connectionName,
                                 const Dao::IDbcConnectTable::OptionalColumns& columns) = 0;
    // The two integers after the type key are not read.
    virtual int InsertObject(const CString& objectName, int objectTypeKey, int unused1, int unused2, bool active) = 0;
    virtual MetaSqlResult ExecuteMetaSql(const CString& sql) = 0;
    // Whether the repository takes several statements in one atomic request.
    virtual bool MetaBatchSupported() { return false; }
    // The statements in one atomic request: true when each succeeded; false
    // when the request failed and left none of their effects (the statements
    // then run one at a time, to find the failing ones), with the
    // repository's error in `error` when given and the request was sent.
    virtual bool ExecuteMetaBatch(const std::vector<CString>& /*statements*/, CString* /*error*/ = nullptr)
    {
        return false;
    }
    // The key of the application record that the markers of units sent in
    // part carry; nothing while the deployment keeps no markers (only one
    // that holds the repository to itself does: another's would otherwise
    // pass for those of a deployment that ended part-way).
    virtual std::optional<std::int32_t> UnitMarkerKey() { return std::nullopt; }
    // The markers in the repository, in the order of their names; none while
    // the deployment keeps none.
    virtual std::vector<UnitMarker> ListUnitMarkers() { return {}; }
    virtual int NextJobSequenceDb2() = 0;
    virtual int CurrentJobSequenceSqlServer() = 0;
    virtual int NextJobSequenceTeradata() = 0;
    virtual int CurrentJobSequenceDb2() = 0;
    virtual int CurrentJobSequenceOracle() = 0;
    virtual int CurrentJobSequenceTeradata() = 0;
    // Database type 0 stands for the repository's RDBMS type; -1 finds none.
    virtual std::optional<int> FindTargetKey(const CString& targetName, int databaseType, bool includeTabular) = 0;
    virtual std::optional<int> FindConnectionTargetKey(const CString& connectionName, const CString& targetName,
                                                       int databaseType, bool includeTabular) = 0;

    // Procedure compilation (109-110) -------------------------------------
    // The text is taken: the target's text is made from it, and it goes.
    virtual bool CompileProcedure(int procedureKey, const CString& procedureName, TargetSql procedureText,
                                  const CString& schemaPrefix, const structVqlProcedure& procedure,
                                  const structVqlObject& object, bool execute, const TextSink& ddlRecorder,
                                  const TextSink& traceReporter) = 0;
    virtual bool CompileProcedureThroughRepository(int procedureKey, const CString& procedureName,
                                                   const TargetSql& procedureText, const CString& schemaPrefix,
                                                   const CString& userName, const structVqlProcedure& procedure,
                                                   const structVqlObject& object, bool execute, bool acceptNegative,
                                                   const TextSink& ddlRecorder, const TextSink& traceReporter) = 0;

    // Forwarders to the repository access object (111-120) -----------------
    virtual std::shared_ptr<MetaNameContainer> GetMetaNames(int kind) = 0;
    virtual bool GetProcedureInfo(structVqlProcedure& procedure) = 0;
    virtual int GetObjectWithOptions(structVqlObject& object, const structVqlObjectLookup& options) = 0;
    virtual int GetObject(structVqlObject& object, bool quiet, bool basicOnly) = 0;
    virtual bool GetConnection(structVqlConnection& connection, int number) = 0;
    virtual bool ListConnectionsAndTargets(std::vector<ConnectionTargetEntry>& entries) = 0;
    virtual bool GetSchedulerStatus(std::vector<SchedulerStatus>& schedulers) = 0;
    virtual bool SaveProcedureLines(int procedureKey, const CString& code) = 0;
    // A host script's pending text, stored as the script's lines.
    virtual bool SaveScriptLines(int scriptKey, const CString& code) = 0;
    virtual bool GetViewInfo(structVqlObject object, structVqlViewInfo& info, bool quiet) = 0;

    // Forwarders to the repository access object and the target operations
    // (121-162) ------------------------------------------------------------
    virtual CString GetSqlBlockTerminator() = 0;
    // While held, the target operations read the block terminator once and
    // reuse it; a data access without target operations ignores this.
    virtual void HoldSqlBlockTerminator(bool /*hold*/) {}
    // While held, the stamps of the objects made and altered wait and go
    // several in one atomic request (CVqlMetaCom::HoldMetaStamps); ending
    // the holding sends what waits.
    virtual void HoldMetaStamps(bool /*hold*/) {}
    // The stamps the repository refused since the last call, each as its
    // statement and the error (CVqlMetaCom::TakeFailedMetaStamps): a stamp
    // sent at once and one held alike.
    virtual std::vector<MetaStatementFailure> TakeFailedMetaStamps() { return {}; }
    // The objects whose reads were refused since the last call for a name
    // their targets would not take (CVqlMetaCom::TakeRefusedTargetNames),
    // each once: the key, the name and the refusal.
    virtual std::vector<RefusedTargetName> TakeRefusedTargetNames() { return {}; }
    // While held, the target operations answer whether tables exist from one
    // read of each target schema's tables (TargetOperations::
    // HoldTableCatalog); a data access without target operations ignores
    // this.
    virtual void HoldTargetTableCatalog(bool /*hold*/) {}
    // Owned by the caller; empty when nothing is linked.
    virtual std::unique_ptr<IVqlTemplateCom> OpenLinkedTemplate(int objectKey, int objectType, int linkKind) = 0;
    virtual bool FindTemplate(const CString& namePattern, const std::set<int>& templateTypes,
                              std::vector<std::unique_ptr<IVqlTemplateCom>>& templates) = 0;
    virtual bool GetTarget(structVqlTarget& target) = 0;
    virtual bool GetTableAttributes(int objectKey, int requestType, CString& text, int& found) = 0;
    virtual bool GetColumnInformation(const structVqlObject& object, structVqlColumns& columns) = 0;
    virtual void StringSubstitutions(const structVqlObject& object, TargetSql& sql, bool tableAndIndexOnly) = 0;
    virtual bool UpdateMetaTimestamps(structVqlObject object) = 0;
    virtual bool ListConnectionsAndTargetsOfType(std::vector<ConnectionTargetEntry>& entries, bool includeTabular,
                                                 bool keepConnectionsWithoutTargets) = 0;
    virtual bool MoveTable(structVqlObject current, structVqlObject moved, bool execute, CString& refusal) = 0;
    virtual CString GetObjectSchema(const structVqlObject& object) = 0;
    virtual std::vector<ObjectTypeSpaces> GetObjectTypeSpaces() = 0;
    virtual bool TableExists(structVqlObject& object) = 0;
    virtual bool GetConnectionInfo(structVqlConnection& connection, const structVqlObject& object) = 0;
    virtual std::int32_t CountRows(const structVqlObject& object) = 0;
    virtual bool DropView(structVqlObject& object, bool execute) = 0;
    virtual bool DropViewReplications(structVqlObject& object, int execute) = 0;
    virtual void NextMessage(bool& more, CString& text) = 0;
    virtual const CString& GetLastErrorText() = 0;
    virtual bool DropIndex(structVqlObject& object, int indexKey, int execute) = 0;
    virtual bool DropTable(structVqlObject& object, bool check) = 0;
    // `tableRead`: the record is the index's table, already read completely;
    // `headerHeld`: the header HoldIndexHeader read for the index is used.
    virtual bool CreateIndex(structVqlObject& object, int indexKey, int execute, bool tableRead, bool headerHeld) = 0;
    // Reads the index's header as its creation does and holds it for the
    // creation: `tableKey` is its table's key, -2 without a header. False
    // when that read cannot answer for the table key.
    virtual bool HoldIndexHeader(std::int32_t indexKey, std::int32_t& tableKey) = 0;
    virtual bool CreateOrRecreateTable(structVqlObject& object, int execute, int keepTokens, int leaveUnsubstituted,
                                       int defaultPrimaryIndex, int unused1, int unused2) = 0;
    // `description`: the object's description as a complete read of the
    // record holds it; nullptr reads it.
    virtual bool ApplyComments(structVqlObject object, int execute, bool* objectCommentApplied,
                               int* columnCommentsApplied, const CString* description) = 0;
    // `found`: the target had the table's sequence already (it is used), or
    // had it to drop.
    virtual bool CreateSequence(structVqlObject object, bool execute, bool& found) = 0;
    virtual bool DropSequence(structVqlObject object, bool execute, bool& found) = 0;
    // Failures are exceptions.
    virtual TableInformationCompareResult ValidateTable(const structVqlObject& object, bool allowNoncompliantDdl,
                                                        const ValidationNotice& notify) = 0;
    // Throws std::runtime_error when no Alter DDL can be had.
    virtual TargetSql GenerateAlterDdl(const CString& objectName, int objectKey, int objectType,
                                       const TableInformationCompareResult& comparison) = 0;
    virtual bool ExecuteSqlBlock(int connectionKey, structVqlObject object, TargetSql sql,
                                 TargetAccess::TaskRunContext& result, bool quiet) = 0;
    virtual bool ExecuteSqlBlockOnObjectConnection(structVqlObject object, TargetSql sql,
                                                   TargetAccess::TaskRunContext& result, bool quiet) = 0;
    virtual bool ExecuteProcedureOnTarget(structVqlObject object, structVqlProcedure procedure,
                                          TargetAccess::TaskRunContext& result) = 0;
    virtual std::vector<TargetSql> SplitStatements(const structVqlObject& object, TargetSql script,
                                                   bool expandTokens) = 0;
    virtual TargetAttributes ParseTargetAttributes(const CString& attributeText) = 0;
    virtual bool AlterTable(structVqlObject object, structTableChangeList& changes, int leaveUnsubstituted) = 0;
    virtual bool IsReorgPending(structVqlObject object) = 0;
    virtual bool ReorgTable(structVqlObject object) = 0;
    virtual bool DropStatistics(structVqlObject& object, CString columnText, int execute) = 0;
    virtual bool CreateView(structVqlObject& object, structVqlViewInfo& info, int execute, int regenerate,
                            int scriptForm) = 0;
    virtual bool CreateViewReplications(structVqlObject& object, int execute, int scriptForm) = 0;
    // Reports through its callbacks; false when the target could not be
    // reached or a statement failed (after its retry, where one is made).
    virtual bool ExecuteAlterTableDdl(structVqlObject object, const CString& label, const TargetSql& ddl, bool execute,
                                      bool reorganise, const AlterReport& report, const AlterStatement& statement) = 0;
    virtual bool CollectStatistics(structVqlObject& object, int execute, CString& log, int unused) = 0;

    // Appended after slot 162 ----------------------------------------------
    virtual bool HasTargetLocationChanged(const structVqlObject& previous, const structVqlObject& current) = 0;
    // The message buffer is emptied first.
    virtual bool DropProcedureOnTarget(structVqlProcedure& procedure, bool execute) = 0;
    virtual bool ListTargetStorage(int connectionKey, int databaseType, bool partitioned, const CString& partitionText,
                                   int& count, std::vector<CString>& areas) = 0;
    // Runs one statement for the object on its own target's connection
    // (never the repository's): false, with the reason as the last error
    // text, when the connection cannot be had or the target refuses it.
    virtual bool ExecuteObjectStatement(const structVqlObject& object, const TargetSql& sql) = 0;
    // A row value for the object's target statements, taken as every one is
    // (CVqlMetaCom::TakeTargetField: its tokens replaced, then checked by its
    // field): the refusal, in the words of the row, or none with `value` the
    // text the target receives.
    virtual std::optional<CString> TakeTargetField(TargetField field, RdbmsType rdbms, const CString& objectName,
                                                   const CString& subject, const CString& label, CString& value) = 0;

    // Renames that touch several tables -----------------------------------
    // Runs the work as one transaction of the repository connection: every
    // statement of it takes effect, or none when it throws (the exception
    // passes through). This default runs the work as it is.
    virtual void RunInTransaction(const std::function<void()>& work) { work(); }

    // Many names at once -------------------------------------------------
    // The repository objects named like any of the names, compared as
    // ObjectExists compares one, in the order the repository gives them;
    // nothing when this access answers each name on its own alone.
    virtual std::optional<std::vector<NamedObject>> FindObjectsNamed(const std::vector<CString>& /*names*/)
    {
        return std::nullopt;
    }
    // Reads the objects of the keys at once for the object reads of a phase
    // to answer from, with `tableReads` the tables' columns, storage and
    // stored DDL too (CVqlMetaCom::TakeObjectSnapshot); every later read is
    // still the repository's answer. The snapshot lasts until the next or
    // DropObjectSnapshot.
    virtual void SnapshotObjects(const std::vector<int>& /*keys*/, bool /*tableReads*/) {}
    virtual void DropObjectSnapshot() {}

    // While held, GetSysColumnsTable reads each table's column list once and
    // answers from it after: for a phase that only copies rows between the
    // repository's tables, whose columns nothing changes meanwhile.
    virtual void HoldCatalogColumns(bool /*hold*/) {}

    // Stamps kept across a replacement -----------------------------------
    // The stamps of objects of one type as their rows hold them, by key
    // (CVqlMetaCom::ReadMetaTimestamps); none from a data access without
    // its repository access.
    virtual std::map<std::int32_t, VqlMetaTimestamps> ReadMetaTimestamps(int /*objectType*/,
                                                                         const std::vector<std::int32_t>& /*keys*/)
    {
        return {};
    }
    // Writes a stamp read before back, held or sent as the stamps of the
    // objects made (CVqlMetaCom::RestoreMetaTimestamps).
    virtual void RestoreMetaTimestamps(int /*objectType*/, std::int32_t /*key*/, const VqlMetaTimestamps& /*stamps*/) {}
};

}  // namespace Deployment
}  // namespace Orvalin
