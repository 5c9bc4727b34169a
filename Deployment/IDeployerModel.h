#pragma once
// The state of one deployment as the deployment engine and the deploy and
// show operations see it. The order of the operations is part of the
// contract with the engine: add new ones at the end.
//
// Names compare ignoring letter case (each UTF-16 unit in its Unicode upper
// case) unless an operation says otherwise; look-ups take the first entry in
// insertion order. References and pointers returned stay valid until the
// member they point into changes.
#include <optional>
#include <vector>

#include "CommonLib/CString.h"
#include "Deployment/DeployerRecords.h"
#include "Deployment/DeploymentSummary.h"

namespace Orvalin::Deployment {

struct IDeployerModel {
    virtual ~IDeployerModel() = default;

    // applicationKind: 0 an XML application file, 1 a file-set application.
    virtual void Reset(bool traceEnabled, int applicationKind) = 0;
    virtual DeploymentSummary& GetSummary() = 0;
    virtual void SetSummary(DeploymentSummary summary) = 0;
    virtual bool IsXmlApplication() const = 0;
    virtual bool IsFileSetApplication() const = 0;
    virtual bool IsTraceEnabled() const = 0;

    // The repository login and names.
    virtual void SetMetaLogin(const CString& dsn, const CString& user, const CString& password,
                              int dsnArchitecture) = 0;
    virtual const CString& GetMetaDsn() const = 0;
    virtual const CString& GetMetaUser() const = 0;
    virtual const CString& GetMetaPassword() const = 0;
    virtual int GetMetaDsnArchitecture() const = 0;
    virtual const CString& GetTnsServiceName() const = 0;
    virtual void SetTnsServiceName(const CString& value) = 0;
    virtual const CString& GetTdpid() const = 0;
    virtual void SetTdpid(const CString& value) = 0;
    virtual const CString& GetMetaDatabase() const = 0;
    virtual void SetMetaDatabase(const CString& value) = 0;
    virtual const CString& GetMetaSchema() const = 0;
    virtual void SetMetaSchema(const CString& value) = 0;
    virtual const CString& GetMetaSchemaPrefix() const = 0;
    virtual void SetMetaSchemaPrefix(const CString& value) = 0;
    virtual const CString& GetPromptedSchema() const = 0;
    virtual void SetPromptedSchema(const CString& value) = 0;
    virtual const CString& GetDdlFileName() const = 0;
    virtual void SetDdlFileName(const CString& value) = 0;
    virtual const CString& GetProcedureLineInsertPrefix() const = 0;
    virtual void SetProcedureLineInsertPrefix(const CString& value) = 0;
    virtual const CString& GetScriptLineInsertPrefix() const = 0;
    virtual void SetScriptLineInsertPrefix(const CString& value) = 0;
    virtual void SetInitialisationSettings(const InitialisationSettings& settings) = 0;
    virtual const InitialisationSettings& GetInitialisationSettings() const = 0;
    virtual double GetApplicationProductVersion() const = 0;
    virtual void SetApplicationProductVersion(double value) = 0;
    virtual const CString& GetApplicationStatus() const = 0;
    virtual void SetApplicationStatus(const CString& value) = 0;

    // Flags.
    virtual bool HasDeleteFile() const = 0;
    virtual void SetHasDeleteFile(bool value) = 0;
    virtual bool HasDuplicateObjects() const = 0;
    virtual void SetHasDuplicateObjects(bool value) = 0;
    virtual bool HasFactObjects() const = 0;
    virtual void SetHasFactObjects(bool value) = 0;
    virtual bool HasOdsObjects() const = 0;
    virtual void SetHasOdsObjects(bool value) = 0;
    virtual bool HasNormalObjects() const = 0;
    virtual void SetHasNormalObjects(bool value) = 0;
    virtual bool HasCheckedOutObjects() const = 0;
    virtual void SetHasCheckedOutObjects(bool value) = 0;

    // The object list and the delete list.
    virtual ApplicationObject& AddDeleteObject(int typeKey, const CString& name) = 0;
    // Sets the duplicate flag when a procedure (1) or script (3) of the same
    // name and type is listed already, and the fact (5), ODS (26) and normal
    // (27) flags by the type key.
    virtual ApplicationObject& AddApplicationObject(int key, int typeKey, const CString& name) = 0;
    virtual void SetExistingTableState(const CString& name, int databaseType, int tableExists) = 0;
    // Only an entry of type key 11 (connection) is changed.
    virtual void SetConnectionNewKey(const CString& name, int newKey) = 0;
    virtual void SetExistingObject(const CString& name, const structVqlObject& object) = 0;
    virtual void SetNewKeyByName(const CString& name, int newKey) = 0;
    virtual void SetNewKeyByKey(int key, int newKey) = 0;
    virtual bool IsInDeleteObjects(const CString& name) const = 0;
    virtual bool HasApplicationObjectKey(int key) const = 0;
    virtual bool HasApplicationObject(const CString& name, int typeKey) const = 0;
    // False without an entry of that key. Otherwise writes the entry's new
    // key when newKey is given and is true unless the new key is 0: an unset
    // key (-1) gives true as well.
    virtual bool FindNewKey(int key, int* newKey) const = 0;
    virtual const std::vector<ApplicationObject>& GetApplicationObjects() const = 0;
    virtual const std::vector<ApplicationObject>& GetDeleteObjects() const = 0;
    virtual std::optional<ApplicationObject> FindApplicationObject(int key) const = 0;
    // False unless typeKey is 1 (procedure) or 3 (script).
    virtual bool HasProcedureOrScript(int typeKey, const CString& name) const = 0;
    virtual bool HasApplicationObjects() const = 0;
    virtual const CString& GetObjectFileName() const = 0;
    virtual void SetObjectFileName(const CString& value) = 0;

    // Conflict actions.
    virtual void AddIgnoreAction(const CString& name) = 0;
    virtual void AddCreateAction(const CString& name) = 0;
    virtual void AddUpdateAction(const CString& name) = 0;
    virtual void AddRenameAction(const CString& name) = 0;
    virtual void AddDeleteAction(const CString& name) = 0;

    // Template names, connection lines and target lines.
    virtual void ClearTemplateNames() = 0;
    // The first name given for a key stays.
    virtual void AddTemplateName(int key, const CString& name) = 0;
    // An absent key is inserted with an empty name first.
    virtual CString GetTemplateName(int key) = 0;
    virtual void ClearConnectionLines() = 0;
    virtual void ClearTargetLines() = 0;
    virtual void SetConnectionLine(int key, const ConnectionLineRecord& record) = 0;
    virtual void SetTargetLine(int key, const TargetLineRecord& record) = 0;
    // Null when absent; never inserts.
    virtual ConnectionLineRecord* FindConnectionLine(int key) = 0;
    virtual TargetLineRecord* FindTargetLine(int key) = 0;

    // Jobs.
    virtual void ClearJobs() = 0;
    virtual void AddJob(int key, const CString& name) = 0;
    virtual void SetJobResolution(const CString& name, const CString& resolvedName,
                                  std::optional<int> existingJobKey) = 0;
    virtual const std::vector<ApplicationJob>& GetJobs() const = 0;

    // Tablespace mappings, new connections, scheduler mappings (letter case
    // counts) and target and table key mappings.
    virtual bool HasTableSpaceMapping(const CString& from) const = 0;
    virtual void AddTableSpaceMapping(const CString& from, const CString& to) = 0;
    virtual std::optional<CString> FindTableSpaceMapping(const CString& from) const = 0;
    virtual bool IsNewConnectionKey(int key) const = 0;
    virtual void AddNewConnection(int key, const CString& name) = 0;
    // -1 unless this deployment created a connection of that name; then the
    // new key of the first object of that name (any type), or -1.
    virtual int GetNewConnectionKey(const CString& name) const = 0;
    virtual bool HasSchedulerMapping(const CString& from) const = 0;
    virtual void AddSchedulerMapping(const CString& from, const CString& to) = 0;
    virtual const CString* FindSchedulerMapping(const CString& from) const = 0;
    virtual bool HasTargetKeyMapping(int oldKey) const = 0;
    virtual void AddTargetKeyMapping(int oldKey, int newKey) = 0;
    virtual std::optional<int> FindTargetKeyMapping(int oldKey) const = 0;
    virtual bool HasTableKeyMapping(int oldKey) const = 0;
    virtual void AddTableKeyMapping(int oldKey, int newKey) = 0;
    virtual std::optional<int> FindTableKeyMapping(int oldKey) const = 0;

    // Statements run after the main statement loop.
    virtual void AddPostStatement(const CString& statement) = 0;
    virtual const std::vector<CString>& GetPostStatements() const = 0;
    virtual void AddOlapSourceKeyStatement(const CString& statement) = 0;
    virtual const std::vector<CString>& GetOlapSourceKeyStatements() const = 0;
    virtual void AddOlapOrderKeyStatement(const CString& statement) = 0;
    virtual const std::vector<CString>& GetOlapOrderKeyStatements() const = 0;

    // The procedure or script collected for a native load.
    virtual void SetPendingLoad(PendingLoadItem item) = 0;
    virtual void AppendPendingLoadText(const CString& text) = 0;
    virtual const PendingLoadItem& GetPendingLoad() const = 0;
    // Key 0, kind -1, empty text; the text's storage goes with it (a
    // procedure's may be large).
    virtual void ClearPendingLoad() = 0;
    // The record, taken out; the model's is then as ClearPendingLoad leaves it.
    virtual PendingLoadItem TakePendingLoad() = 0;

    // The accumulated message text.
    virtual void SetMessages(const CString& text) = 0;
    virtual void AppendMessage(const CString& text) = 0;
    virtual void ClearMessages() = 0;
    virtual const CString& GetMessages() const = 0;

    virtual void SetScriptPresent() = 0;
    virtual bool IsScriptPresent() const = 0;
    virtual void MarkTableExisted(const CString& name) = 0;
    // The mark of the first object whose new key is newKey; false without one.
    virtual bool TableExisted(int newKey) const = 0;

    // Retries and statistics.
    virtual void AddViewRetry(int key, const CString& text, bool flag) = 0;
    virtual const std::vector<ViewRetryItem>& GetViewRetries() const = 0;
    // The entry at that position of the view retry list succeeded.
    virtual void MarkViewRetryDone(std::size_t index) = 0;
    virtual void AddProcedureRetry(int key, const CString& name, CString text, bool flag) = 0;
    virtual const std::vector<ProcedureRetryItem>& GetProcedureRetries() const = 0;
    virtual void AddStatisticsTable(int tableKey) = 0;
    virtual const std::vector<int>& GetStatisticsTables() const = 0;

    // Copies of deploy options.
    virtual void SetDefaultLoadTypeName(const CString& value) = 0;
    virtual const CString& GetDefaultLoadTypeName() const = 0;
    virtual void SetDefaultLoadScriptConnection(const CString& value) = 0;
    virtual const CString& GetDefaultLoadScriptConnection() const = 0;
    virtual void SetDefaultLoadScriptTemplate(const CString& value) = 0;
    virtual const CString& GetDefaultLoadScriptTemplate() const = 0;

    // Database and schema mappings.
    virtual bool HasDatabaseMapping(const CString& from) const = 0;
    virtual void AddDatabaseMapping(const CString& from, const CString& to) = 0;
    virtual std::optional<CString> FindDatabaseMapping(const CString& from) const = 0;
    virtual bool HasSchemaMapping(const CString& from) const = 0;
    virtual void AddSchemaMapping(const CString& from, const CString& to) = 0;
    virtual std::optional<CString> FindSchemaMapping(const CString& from) const = 0;

    // Keys kept from replaced objects. Procedure keys are stored on the entry
    // whose new key is newKey and read from the entry whose application key
    // is key; cube keys are stored and read by the application key. A read
    // without a matching entry leaves its outputs untouched.
    virtual void SetSavedProcedureKeys(int newKey, std::optional<int> a, std::optional<int> b,
                                       std::optional<int> c) = 0;
    virtual void GetSavedProcedureKeys(int key, std::optional<int>& a, std::optional<int>& b,
                                       std::optional<int>& c) const = 0;
    virtual void SetSavedCubeKeys(int key, std::optional<int> a, std::optional<int> b, std::optional<int> c) = 0;
    virtual void GetSavedCubeKeys(int key, std::optional<int>& a, std::optional<int>& b,
                                  std::optional<int>& c) const = 0;

    virtual void SetUseOracleProcs(bool value) = 0;
    virtual bool GetUseOracleProcs() const = 0;
    virtual void SetKelUserName(const CString& value) = 0;
    virtual const CString& GetKelUserName() const = 0;
    virtual void AddSourceMappingKey(const CString& name, int key) = 0;
    virtual std::optional<int> FindSourceMappingKey(const CString& name) const = 0;
    virtual void AddSavedDefaultTemplate(const SavedDefaultTemplate& row) = 0;
    virtual const std::vector<SavedDefaultTemplate>& GetSavedDefaultTemplates() const = 0;
    virtual void ClearSavedDefaultTemplates() = 0;
};

}  // namespace Orvalin::Deployment
