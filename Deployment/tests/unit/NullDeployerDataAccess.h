#pragma once
// A deployer data access that answers every operation with nothing: no
// rows, false, 0, empty texts. Tests derive from it and give the operations
// they script their answers.
#include "DaoLib/Joins/TableJoinsTable.h"
#include "Deployment/IDeployerDataAccess.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlTemplateCom.h"

namespace Orvalin::Deployment::Testing {

// A table of joins that holds none: the run's join repair reads it.
class NoTableJoins : public Dao::ITableJoinsTable {
public:
    Rows GetByJoinKey(std::int32_t) override { return None(); }
    Rows GetByParentObjKey(std::int32_t) override { return None(); }
    Rows GetByParentColKey(std::int32_t) override { return None(); }
    Rows GetByChildObjKey(std::int32_t) override { return None(); }
    Rows GetByChildColKey(std::int32_t) override { return None(); }
    Rows GetWithZeroObjKey() override { return None(); }
    bool IsEmpty() override { return true; }
    void UpdateKeysByJoinKey(std::int32_t, std::optional<std::int32_t>, std::optional<std::int32_t>,
                             std::optional<std::int32_t>, std::optional<std::int32_t>) override
    {}
    void DeleteByObject(std::int32_t, std::int32_t) override {}

private:
    static Rows None() { return std::make_shared<Dao::EmptyRowSet<Dao::TableJoinsTableRow>>(); }
};

class NullDeployerDataAccess : public IDeployerDataAccess {
public:
    int ConnectMetaRepository(const CString& /*dsn*/, const CString& /*userName*/, const CString& /*password*/,
                              int /*architecture*/) override
    {
        return {};
    }
    int ConnectSecondMetaRepository(const CString& /*dsn*/, const CString& /*userName*/, const CString& /*password*/,
                                    int /*architecture*/) override
    {
        return {};
    }
    std::pair<std::wstring, std::wstring> GetStatementAffixes() override { return {}; }
    bool IsDb2() override { return {}; }
    bool IsOracle() override { return {}; }
    bool IsSqlServer() override { return {}; }
    bool IsTeradata() override { return {}; }
    int GetRdbmsType() override { return {}; }
    int GetUserKey() override { return {}; }
    CString GetMetaServerName() override { return {}; }
    CString GetMetaDatabaseName() override { return {}; }
    CString GetDataWarehouseDatabaseId() override { return {}; }
    void OnDeleteFileProcessed() override {}
    void OnCommonInitialisation() override {}
    bool ValidateMetaRepository() override { return {}; }
    void OnRepositoryVersionChecked() override {}
    std::optional<CString> GetMetaVersionText() override { return {}; }
    MetaVersionCheck CheckMetaVersion() override { return {}; }
    bool FindShortNameOwner(const CString& /*shortName*/, int /*objectTypeKey*/, CString* /*tableName*/,
                            int* /*objectKey*/) override
    {
        return {};
    }
    bool JobExists(const CString& /*jobName*/) override { return {}; }
    bool ParameterExists(const CString& /*parameterName*/) override { return {}; }
    bool ObjectExists(const CString& /*objectName*/) override { return {}; }
    bool GetCheckedOutBy(int /*objectTypeKey*/, const CString& /*objectName*/, CString* /*checkedOutBy*/) override
    {
        return {};
    }
    bool IsJobRunning(int /*jobKey*/) override { return {}; }
    int GetObjectKey(const CString& /*objectName*/) override { return {}; }
    int GetObjectTypeKey(int /*objectKey*/) override { return {}; }
    int GetJobKey(const CString& /*jobName*/) override { return {}; }
    std::vector<CString> ListJobsContainingObjectName(const CString& /*objectName*/) override { return {}; }
    void InsertAppRecord(const std::wstring& /*identifier*/, const std::wstring& /*version*/,
                         const std::wstring& /*name*/, const std::wstring& /*description*/) override
    {}
    void UpdateAppRecord(const std::wstring& /*status*/, int /*added*/, int /*replaced*/, int /*created*/,
                         int /*altered*/, int /*compiled*/, int /*deleted*/) override
    {}
    std::shared_ptr<Dao::IDbcConnectTable> GetDbcConnectTable() override { return {}; }
    std::shared_ptr<Dao::ISourceMappingTabTable> GetSourceMappingTabTable() override { return {}; }
    std::shared_ptr<Dao::ISourceMappingEntityJoin> GetSourceMappingEntityJoin() override { return {}; }
    std::shared_ptr<Dao::ISourceMappingParentJoin> GetSourceMappingParentJoin() override { return {}; }
    std::shared_ptr<Dao::ITaskAndJobControlJoin> GetTaskAndJobControlJoin() override { return {}; }
    std::shared_ptr<Dao::IListLoadTablesWithAConnectionJoin> GetListLoadTablesWithAConnectionJoin() override
    {
        return {};
    }
    std::shared_ptr<Dao::IStageTabTable> GetStageTabTable() override { return {}; }
    std::shared_ptr<Dao::IStageColTable> GetStageColTable() override { return {}; }
    std::shared_ptr<Dao::IColumnRelationshipTable> GetColumnRelationshipTable() override { return {}; }
    std::shared_ptr<Dao::IDssParameterTable> GetDssParameterTable() override { return {}; }
    std::shared_ptr<Dao::IExtPropDefScopeJoin> GetExtPropDefScopeJoin() override { return {}; }
    std::shared_ptr<Dao::IExtPropValueTable> GetExtPropValueTable() override { return {}; }
    std::shared_ptr<Dao::IObjColumnsTable> GetObjColumnsTable(bool /*onSecondConnection*/) override { return {}; }
    std::shared_ptr<Dao::IObjTableTable> GetObjTableTable(bool /*onSecondConnection*/) override { return {}; }
    std::shared_ptr<Dao::IObjTemLinkTable> GetObjTableTemLinkTable() override { return {}; }
    std::shared_ptr<Dao::IObjTemLinkTable> GetObjSourceMappingTemLinkTable() override { return {}; }
    std::shared_ptr<Dao::IObjGenSpecTable> GetObjGenSpecTable() override { return {}; }
    std::shared_ptr<Dao::IObjIndexColTable> GetObjIndexColTable() override { return {}; }
    std::shared_ptr<Dao::IObjObjectTable> GetObjObjectTable() override { return {}; }
    std::shared_ptr<Dao::IObjGroupTable> GetObjGroupTable() override { return {}; }
    std::shared_ptr<Dao::IObjProjectTable> GetObjProjectTable() override { return {}; }
    std::shared_ptr<Dao::IObjCheckoutTable> GetObjCheckoutTable() override { return {}; }
    std::shared_ptr<Dao::IObjVersionsTable> GetObjVersionsTable() override { return {}; }
    std::shared_ptr<Dao::IProGroMapTable> GetProGroMapTable() override { return {}; }
    std::shared_ptr<Dao::IObjProMapTable> GetObjProMapTable() override { return {}; }
    std::shared_ptr<Dao::IWrkDependencyTable> GetWrkDependencyTable() override { return {}; }
    std::shared_ptr<Dao::IWrkJobDependencyTable> GetWrkJobDependencyTable() override { return {}; }
    std::shared_ptr<Dao::IWrkJobCtrlTable> GetWrkJobCtrlTable() override { return {}; }
    std::shared_ptr<Dao::IWrkJobRunTable> GetWrkJobRunTable() override { return {}; }
    std::shared_ptr<Dao::IWrkTaskCtrlTable> GetWrkTaskCtrlTable() override { return {}; }
    std::shared_ptr<Dao::IWrkMonJobTable> GetWrkMonJobTable() override { return {}; }
    std::shared_ptr<Dao::IIndexHeaderTable> GetIndexHeaderTable() override { return {}; }
    std::shared_ptr<Dao::IIndexColTable> GetIndexColTable() override { return {}; }
    std::shared_ptr<Dao::IHieHeaderTable> GetHieHeaderTable() override { return {}; }
    std::shared_ptr<Dao::IHieLinkTable> GetHieLinkTable() override { return {}; }
    std::shared_ptr<Dao::ITableJoinsTable> GetTableJoinsTable() override { return std::make_shared<NoTableJoins>(); }
    std::shared_ptr<Dao::IDbcTargetTable> GetDbcTargetTable() override { return {}; }
    std::shared_ptr<Dao::IJoinColTable> GetJoinColTable() override { return {}; }
    std::shared_ptr<Dao::IJoinTabTable> GetJoinTabTable() override { return {}; }
    std::shared_ptr<Dao::IOlapDbTable> GetOlapDbTable() override { return {}; }
    std::shared_ptr<Dao::ICubeDbTable> GetCubeDbTable() override { return {}; }
    std::shared_ptr<Dao::ICubeHieTable> GetCubeHieTable() override { return {}; }
    std::shared_ptr<Dao::ICubeDimTable> GetCubeDimTable() override { return {}; }
    std::shared_ptr<Dao::ICubeTabTable> GetCubeTabTable() override { return {}; }
    std::shared_ptr<Dao::IOlapMgpMeaTable> GetOlapMgpMeaTable() override { return {}; }
    std::shared_ptr<Dao::IOlapCubeDimTable> GetOlapCubeDimTable() override { return {}; }
    std::shared_ptr<Dao::IOlapDimHieTable> GetOlapDimHieTable() override { return {}; }
    std::shared_ptr<Dao::IOlapMgpTable> GetOlapMgpTable() override { return {}; }
    std::shared_ptr<Dao::IOlapCubeActTable> GetOlapCubeActTable() override { return {}; }
    std::shared_ptr<Dao::IOlapDimAttTable> GetOlapDimAttTable() override { return {}; }
    std::shared_ptr<Dao::IProHeaderTable> GetProHeaderTable() override { return {}; }
    std::shared_ptr<Dao::IProLineTable> GetProLineTable() override { return {}; }
    std::shared_ptr<Dao::ILoadTabTable> GetLoadTabTable() override { return {}; }
    std::shared_ptr<Dao::ISysColumnsTable> GetSysColumnsTable() override { return {}; }
    std::shared_ptr<Dao::IVersionSequenceTable> GetVersionSequenceTable() override { return {}; }
    std::shared_ptr<Dao::IScriptLanguageTable> GetScriptLanguageTable() override { return {}; }
    std::shared_ptr<Dao::IDatabaseTypeAttributesTable> GetDatabaseTypeAttributesTable() override { return {}; }
    std::shared_ptr<Dao::IDbcDefaultTemplateTable> GetDbcDefaultTemplateTable() override { return {}; }
    std::shared_ptr<Dao::IGetConnectionDbTypeFromTargetKeyJoin> GetGetConnectionDbTypeFromTargetKeyJoin() override
    {
        return {};
    }
    std::shared_ptr<Dao::IMetaNamesTable> GetMetaNamesTable() override { return {}; }
    std::shared_ptr<Dao::IObjTypeTable> GetObjTypeTable() override { return {}; }
    std::shared_ptr<Dao::IScrHeaderTable> GetScrHeaderTable() override { return {}; }
    std::shared_ptr<Dao::IScrLineTable> GetScrLineTable() override { return {}; }
    std::shared_ptr<Dao::ITableAttributesTable> GetTableAttributesTable() override { return {}; }
    std::shared_ptr<Dao::ITemHeaderTable> GetTemHeaderTable() override { return {}; }
    std::shared_ptr<Dao::IUserAdmTable> GetUserAdmTable() override { return {}; }
    bool HasUserFileGroups() override { return {}; }
    int InsertConnection(const CString& /*connectionName*/,
                         const Dao::IDbcConnectTable::OptionalColumns& /*columns*/) override
    {
        return {};
    }
    int InsertObject(const CString& /*objectName*/, int /*objectTypeKey*/, int /*unused1*/, int /*unused2*/,
                     bool /*active*/) override
    {
        return {};
    }
    MetaSqlResult ExecuteMetaSql(const CString& /*sql*/) override { return {}; }
    int NextJobSequenceDb2() override { return {}; }
    int CurrentJobSequenceSqlServer() override { return {}; }
    int NextJobSequenceTeradata() override { return {}; }
    int CurrentJobSequenceDb2() override { return {}; }
    int CurrentJobSequenceOracle() override { return {}; }
    int CurrentJobSequenceTeradata() override { return {}; }
    std::optional<int> FindTargetKey(const CString& /*targetName*/, int /*databaseType*/,
                                     bool /*includeTabular*/) override
    {
        return {};
    }
    std::optional<int> FindConnectionTargetKey(const CString& /*connectionName*/, const CString& /*targetName*/,
                                               int /*databaseType*/, bool /*includeTabular*/) override
    {
        return {};
    }
    bool CompileProcedure(int /*procedureKey*/, const CString& /*procedureName*/, TargetSql /*procedureText*/,
                          const CString& /*schemaPrefix*/, const structVqlProcedure& /*procedure*/,
                          const structVqlObject& /*object*/, bool /*execute*/, const TextSink& /*ddlRecorder*/,
                          const TextSink& /*traceReporter*/) override
    {
        return {};
    }
    bool CompileProcedureThroughRepository(int /*procedureKey*/, const CString& /*procedureName*/,
                                           const TargetSql& /*procedureText*/, const CString& /*schemaPrefix*/,
                                           const CString& /*userName*/, const structVqlProcedure& /*procedure*/,
                                           const structVqlObject& /*object*/, bool /*execute*/, bool /*acceptNegative*/,
                                           const TextSink& /*ddlRecorder*/, const TextSink& /*traceReporter*/) override
    {
        return {};
    }
    std::shared_ptr<MetaNameContainer> GetMetaNames(int /*kind*/) override { return {}; }
    bool GetProcedureInfo(structVqlProcedure& /*procedure*/) override { return {}; }
    int GetObjectWithOptions(structVqlObject& /*object*/, const structVqlObjectLookup& /*options*/) override
    {
        return {};
    }
    int GetObject(structVqlObject& /*object*/, bool /*quiet*/, bool /*basicOnly*/) override { return {}; }
    bool GetConnection(structVqlConnection& /*connection*/, int /*number*/) override { return {}; }
    bool ListConnectionsAndTargets(std::vector<ConnectionTargetEntry>& /*entries*/) override { return {}; }
    bool GetSchedulerStatus(std::vector<SchedulerStatus>& /*schedulers*/) override { return {}; }
    bool SaveProcedureLines(int /*procedureKey*/, const CString& /*code*/) override { return {}; }
    bool SaveScriptLines(int /*scriptKey*/, const CString& /*code*/) override { return {}; }
    bool GetViewInfo(structVqlObject /*object*/, structVqlViewInfo& /*info*/, bool /*quiet*/) override { return {}; }
    CString GetSqlBlockTerminator() override { return {}; }
    std::unique_ptr<IVqlTemplateCom> OpenLinkedTemplate(int /*objectKey*/, int /*objectType*/,
                                                        int /*linkKind*/) override
    {
        return {};
    }
    bool FindTemplate(const CString& /*namePattern*/, const std::set<int>& /*templateTypes*/,
                      std::vector<std::unique_ptr<IVqlTemplateCom>>& /*templates*/) override
    {
        return {};
    }
    bool GetTarget(structVqlTarget& /*target*/) override { return {}; }
    bool GetTableAttributes(int /*objectKey*/, int /*requestType*/, CString& /*text*/, int& /*found*/) override
    {
        return {};
    }
    bool GetColumnInformation(const structVqlObject& /*object*/, structVqlColumns& /*columns*/) override { return {}; }
    void StringSubstitutions(const structVqlObject& /*object*/, TargetSql& /*sql*/, bool /*tableAndIndexOnly*/) override
    {}
    bool UpdateMetaTimestamps(structVqlObject /*object*/) override { return {}; }
    bool ListConnectionsAndTargetsOfType(std::vector<ConnectionTargetEntry>& /*entries*/, bool /*includeTabular*/,
                                         bool /*keepConnectionsWithoutTargets*/) override
    {
        return {};
    }
    bool MoveTable(structVqlObject /*current*/, structVqlObject /*moved*/, bool /*execute*/,
                   CString& /*refusal*/) override
    {
        return {};
    }
    CString GetObjectSchema(const structVqlObject& /*object*/) override { return {}; }
    std::vector<ObjectTypeSpaces> GetObjectTypeSpaces() override { return {}; }
    bool TableExists(structVqlObject& /*object*/) override { return {}; }
    bool GetConnectionInfo(structVqlConnection& /*connection*/, const structVqlObject& /*object*/) override
    {
        return {};
    }
    std::int32_t CountRows(const structVqlObject& /*object*/) override { return {}; }
    bool DropView(structVqlObject& /*object*/, bool /*execute*/) override { return {}; }
    bool DropViewReplications(structVqlObject& /*object*/, int /*execute*/) override { return {}; }
    void NextMessage(bool& /*more*/, CString& /*text*/) override {}
    const CString& GetLastErrorText() override { return m_emptyText; }
    bool DropIndex(structVqlObject& /*object*/, int /*indexKey*/, int /*execute*/) override { return {}; }
    bool DropTable(structVqlObject& /*object*/, bool /*check*/) override { return {}; }
    bool CreateIndex(structVqlObject& /*object*/, int /*indexKey*/, int /*execute*/, bool /*tableRead*/,
                     bool /*headerHeld*/) override
    {
        return {};
    }
    bool HoldIndexHeader(std::int32_t /*indexKey*/, std::int32_t& /*tableKey*/) override { return false; }
    bool CreateOrRecreateTable(structVqlObject& /*object*/, int /*execute*/, int /*keepTokens*/,
                               int /*leaveUnsubstituted*/, int /*defaultPrimaryIndex*/, int /*unused1*/,
                               int /*unused2*/) override
    {
        return {};
    }
    bool ApplyComments(structVqlObject /*object*/, int /*execute*/, bool* /*objectCommentApplied*/,
                       int* /*columnCommentsApplied*/, const CString* /*description*/) override
    {
        return {};
    }
    bool CreateSequence(structVqlObject /*object*/, bool /*execute*/, bool& /*found*/) override { return {}; }
    bool DropSequence(structVqlObject /*object*/, bool /*execute*/, bool& /*found*/) override { return {}; }
    TableInformationCompareResult ValidateTable(const structVqlObject& /*object*/, bool /*allowNoncompliantDdl*/,
                                                const ValidationNotice& /*notify*/) override
    {
        return {};
    }
    TargetSql GenerateAlterDdl(const CString& /*objectName*/, int /*objectKey*/, int /*objectType*/,
                               const TableInformationCompareResult& /*comparison*/) override
    {
        return {};
    }
    bool ExecuteSqlBlock(int /*connectionKey*/, structVqlObject /*object*/, TargetSql /*sql*/,
                         TargetAccess::TaskRunContext& /*result*/, bool /*quiet*/) override
    {
        return {};
    }
    bool ExecuteSqlBlockOnObjectConnection(structVqlObject /*object*/, TargetSql /*sql*/,
                                           TargetAccess::TaskRunContext& /*result*/, bool /*quiet*/) override
    {
        return {};
    }
    bool ExecuteProcedureOnTarget(structVqlObject /*object*/, structVqlProcedure /*procedure*/,
                                  TargetAccess::TaskRunContext& /*result*/) override
    {
        return {};
    }
    std::vector<TargetSql> SplitStatements(const structVqlObject& /*object*/, TargetSql /*script*/,
                                           bool /*expandTokens*/) override
    {
        return {};
    }
    TargetAttributes ParseTargetAttributes(const CString& /*attributeText*/) override { return {}; }
    bool AlterTable(structVqlObject /*object*/, structTableChangeList& /*changes*/, int /*leaveUnsubstituted*/) override
    {
        return {};
    }
    bool IsReorgPending(structVqlObject /*object*/) override { return {}; }
    bool ReorgTable(structVqlObject /*object*/) override { return {}; }
    bool DropStatistics(structVqlObject& /*object*/, CString /*columnText*/, int /*execute*/) override { return {}; }
    bool CreateView(structVqlObject& /*object*/, structVqlViewInfo& /*info*/, int /*execute*/, int /*regenerate*/,
                    int /*scriptForm*/) override
    {
        return {};
    }
    bool CreateViewReplications(structVqlObject& /*object*/, int /*execute*/, int /*scriptForm*/) override
    {
        return {};
    }
    bool ExecuteAlterTableDdl(structVqlObject /*object*/, const CString& /*label*/, const TargetSql& /*ddl*/,
                              bool /*execute*/, bool /*reorganise*/, const AlterReport& /*report*/,
                              const AlterStatement& /*statement*/) override
    {
        return {};
    }
    bool CollectStatistics(structVqlObject& /*object*/, int /*execute*/, CString& /*log*/, int /*unused*/) override
    {
        return {};
    }
    bool HasTargetLocationChanged(const structVqlObject& /*previous*/, const structVqlObject& /*current*/) override
    {
        return {};
    }
    bool DropProcedureOnTarget(structVqlProcedure& /*procedure*/, bool /*execute*/) override { return {}; }
    bool ListTargetStorage(int /*connectionKey*/, int /*databaseType*/, bool /*partitioned*/,
                           const CString& /*partitionText*/, int& /*count*/, std::vector<CString>& /*areas*/) override
    {
        return {};
    }
    bool ExecuteObjectStatement(const structVqlObject& /*object*/, const TargetSql& /*sql*/) override { return {}; }
    std::optional<CString> TakeTargetField(TargetField /*field*/, RdbmsType /*rdbms*/, const CString& /*objectName*/,
                                           const CString& /*subject*/, const CString& /*label*/,
                                           CString& /*value*/) override
    {
        return {};
    }

private:
    CString m_emptyText;
};

}  // namespace Orvalin::Deployment::Testing
