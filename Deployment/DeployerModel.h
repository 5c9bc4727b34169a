/*
 * Keeps what one deployment gathers: login and naming settings, file lines, objects with old and
 * new keys, mappings, and work held back for later. Connection and target lines sit in maps by
 * key, while objects, mappings and statements sit in vectors that keep the order of adding. Much
 * of what the methods return is a reference or pointer into these containers, so it must be used
 * before the container is next changed or cleared. The finders differ in how they report a miss,
 * by an empty optional, a pointer or a bool, so look at the return type before using a result. The
 * private name index holds positions in ApplicationObjects, which ties it to the order of that
 * vector.
 */
#pragma once
// The whole state of one deployment of one application. It stores, finds and
// clears; every decision is the deployment engine's. The deploy and show
// operations make one per run; the engine works on it through IDeployerModel.
//
// The members are public so that the operations that build a model and the
// tests can see all of it; the engine reaches it only through the interface.
// MetaPassword is the repository password: nothing here writes it anywhere.
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CommonLib/CString.h"
#include "Deployment/IDeployerModel.h"

namespace Orvalin::Deployment {

class DeployerModel : public IDeployerModel {
public:
    // Everything empty, then Reset(true, 1).
    DeployerModel();
    // A target line points into ConnectionLines, so a model is never copied.
    DeployerModel(const DeployerModel&) = delete;
    // Declaring the copy operations, even as deleted, also keeps the compiler from supplying move
    // operations. A model therefore stays where it was built and is passed by reference or
    // pointer.
    DeployerModel& operator=(const DeployerModel&) = delete;

    DeploymentSummary Summary;
    std::map<int, CString> TemplateNames;
    // The mapping lists are plain vectors of From and To pairs. A vector does not itself refuse a
    // second pair with the same From; the Has... methods let a caller ask before adding.
    std::vector<NameMapping> DatabaseMappings;
    std::vector<NameMapping> SchemaMappings;
    std::vector<NameMapping> SchedulerMappings;  // names compare exactly
    std::vector<NameMapping> TableSpaceMappings;
    // A std::map entry keeps its address while others are inserted or erased.
    // TargetLineRecord::Connection relies on this; in a vector, growth would move the records and
    // leave those pointers dangling.
    std::map<int, ConnectionLineRecord> ConnectionLines;
    std::map<int, TargetLineRecord> TargetLines;
    int ApplicationKind = 0;
    InitialisationSettings Initialisation;
    // Entries here have Key -1, so they are told apart by name and type, not by application key.
    std::vector<ApplicationObject> DeleteObjects;
    // Add at the end only: the name index stores positions. An object at position 3 is still at 3
    // after the vector grows, though its address may change; erasing, sorting or inserting in the
    // middle would make the stored positions name other objects. An object pushed here directly
    // gets no index entry by that act.
    std::vector<ApplicationObject> ApplicationObjects;
    CString MetaDsn;
    CString MetaUser;
    CString MetaPassword;
    int MetaDsnArchitecture = 0;
    CString MetaDatabase;
    CString MetaSchemaPrefix;
    CString MetaSchema;
    CString PromptedSchema;
    CString DdlFileName;
    CString ProcedureLineInsertPrefix;
    CString ScriptLineInsertPrefix;
    CString KelUserName;
    CString TnsServiceName;
    CString Tdpid;
    CString ObjectFileName;
    std::vector<CString> PostStatements;
    std::vector<CString> OlapSourceKeyStatements;
    std::vector<CString> OlapOrderKeyStatements;
    bool TraceEnabled = false;
    bool DeleteFileFound = false;
    bool DuplicateObjectsFound = false;
    bool FactObjectsFound = false;
    bool OdsObjectsFound = false;
    bool NormalObjectsFound = false;
    bool CheckedOutObjectsFound = false;
    bool ScriptPresent = false;
    bool UseOracleProcs = false;
    double ApplicationProductVersion = 0;
    CString ApplicationStatus;
    // The action is a view, not a copy, so it must refer to one of the ConflictAction...
    // constants. A view of a temporary string would dangle as soon as that string is gone.
    std::vector<ConflictAction> ConflictActions;
    std::vector<ApplicationJob> Jobs;
    std::vector<NewConnection> NewConnections;
    // Target and table keys have separate lists because they are separate number ranges: old key 7
    // can map to one new key as a target and to another as a table.
    std::vector<KeyMapping> TargetKeyMappings;
    std::vector<KeyMapping> TableKeyMappings;
    // There is one slot, not a list, so one procedure or script can be collected at a time. Kind
    // -1 marks the slot as empty.
    PendingLoadItem PendingLoad;
    CString MessageText;
    CString DefaultLoadTypeName;
    CString DefaultLoadScriptConnection;
    CString DefaultLoadScriptTemplate;
    std::vector<ViewRetryItem> ViewRetries;
    std::vector<ProcedureRetryItem> ProcedureRetries;
    std::vector<int> StatisticsTables;
    std::vector<std::pair<CString, int>> SourceMappingKeys;
    std::vector<SavedDefaultTemplate> SavedDefaultTemplates;

    // The constructor runs this too. A virtual call made during construction reaches this class's
    // version, so an override in a derived class would not take part in building the model.
    void Reset(bool traceEnabled, int applicationKind) override;
    // The reference is not const, so callers can change the summary in place without going through
    // SetSummary.
    DeploymentSummary& GetSummary() override;
    void SetSummary(DeploymentSummary summary) override;
    bool IsXmlApplication() const override;
    bool IsFileSetApplication() const override;
    bool IsTraceEnabled() const override;
    // The interface has no separate setters for these four values, so a login changes as a whole
    // and a user is not paired with the DSN of an earlier login.
    void SetMetaLogin(const CString& dsn, const CString& user, const CString& password, int dsnArchitecture) override;
    const CString& GetMetaDsn() const override;
    const CString& GetMetaUser() const override;
    const CString& GetMetaPassword() const override;
    int GetMetaDsnArchitecture() const override;
    const CString& GetTnsServiceName() const override;
    void SetTnsServiceName(const CString& value) override;
    const CString& GetTdpid() const override;
    void SetTdpid(const CString& value) override;
    const CString& GetMetaDatabase() const override;
    void SetMetaDatabase(const CString& value) override;
    const CString& GetMetaSchema() const override;
    void SetMetaSchema(const CString& value) override;
    const CString& GetMetaSchemaPrefix() const override;
    void SetMetaSchemaPrefix(const CString& value) override;
    const CString& GetPromptedSchema() const override;
    void SetPromptedSchema(const CString& value) override;
    const CString& GetDdlFileName() const override;
    void SetDdlFileName(const CString& value) override;
    const CString& GetProcedureLineInsertPrefix() const override;
    void SetProcedureLineInsertPrefix(const CString& value) override;
    const CString& GetScriptLineInsertPrefix() const override;
    void SetScriptLineInsertPrefix(const CString& value) override;
    void SetInitialisationSettings(const InitialisationSettings& settings) override;
    const InitialisationSettings& GetInitialisationSettings() const override;
    double GetApplicationProductVersion() const override;
    void SetApplicationProductVersion(double value) override;
    const CString& GetApplicationStatus() const override;
    void SetApplicationStatus(const CString& value) override;
    bool HasDeleteFile() const override;
    void SetHasDeleteFile(bool value) override;
    bool HasDuplicateObjects() const override;
    void SetHasDuplicateObjects(bool value) override;
    bool HasFactObjects() const override;
    void SetHasFactObjects(bool value) override;
    bool HasOdsObjects() const override;
    void SetHasOdsObjects(bool value) override;
    bool HasNormalObjects() const override;
    void SetHasNormalObjects(bool value) override;
    bool HasCheckedOutObjects() const override;
    void SetHasCheckedOutObjects(bool value) override;
    // Returns the new entry so that the caller can fill in the rest. It is an element of a vector:
    // finish with the reference before adding another object, because growth may move the entries.
    // No key is passed, as delete entries keep -1.
    ApplicationObject& AddDeleteObject(int typeKey, const CString& name) override;
    ApplicationObject& AddApplicationObject(int key, int typeKey, const CString& name) override;
    // tableExists is a number, not a bool, because the record knows three states: 1 exists, 0 does
    // not, -1 not yet set.
    void SetExistingTableState(const CString& name, int databaseType, int tableExists) override;
    void SetConnectionNewKey(const CString& name, int newKey) override;
    void SetExistingObject(const CString& name, const structVqlObject& object) override;
    void SetNewKeyByName(const CString& name, int newKey) override;
    void SetNewKeyByKey(int key, int newKey) override;
    bool IsInDeleteObjects(const CString& name) const override;
    bool HasApplicationObjectKey(int key) const override;
    bool HasApplicationObject(const CString& name, int typeKey) const override;
    // Read newKey only when the result is true.
    bool FindNewKey(int key, int* newKey) const override;
    // This is the live list. Adding an object while looping over it can invalidate the loop's
    // iterators.
    const std::vector<ApplicationObject>& GetApplicationObjects() const override;
    const std::vector<ApplicationObject>& GetDeleteObjects() const override;
    // Gives a copy, which outlives growth of the list but does not follow later changes, and
    // changing it leaves the model as it was. The copy shares ExistingObject through its
    // shared_ptr, so the large record is not duplicated.
    std::optional<ApplicationObject> FindApplicationObject(int key) const override;
    bool HasProcedureOrScript(int typeKey, const CString& name) const override;
    bool HasApplicationObjects() const override;
    const CString& GetObjectFileName() const override;
    void SetObjectFileName(const CString& value) override;
    // Each action has its own method and takes no action text, so no caller's buffer can end up
    // behind the stored view.
    void AddIgnoreAction(const CString& name) override;
    void AddCreateAction(const CString& name) override;
    void AddUpdateAction(const CString& name) override;
    void AddRenameAction(const CString& name) override;
    void AddDeleteAction(const CString& name) override;
    void ClearTemplateNames() override;
    void AddTemplateName(int key, const CString& name) override;
    CString GetTemplateName(int key) override;
    // Target lines hold pointers into these entries. Any target line that remains after this call
    // must not have its Connection followed.
    void ClearConnectionLines() override;
    void ClearTargetLines() override;
    void SetConnectionLine(int key, const ConnectionLineRecord& record) override;
    void SetTargetLine(int key, const TargetLineRecord& record) override;
    // The pointer leads to the stored record, so edits through it change the model. It survives
    // the adding of other lines, but not the clearing of the lines.
    ConnectionLineRecord* FindConnectionLine(int key) override;
    TargetLineRecord* FindTargetLine(int key) override;
    void ClearJobs() override;
    void AddJob(int key, const CString& name) override;
    void SetJobResolution(const CString& name, const CString& resolvedName, std::optional<int> existingJobKey) override;
    const std::vector<ApplicationJob>& GetJobs() const override;
    bool HasTableSpaceMapping(const CString& from) const override;
    void AddTableSpaceMapping(const CString& from, const CString& to) override;
    std::optional<CString> FindTableSpaceMapping(const CString& from) const override;
    bool IsNewConnectionKey(int key) const override;
    void AddNewConnection(int key, const CString& name) override;
    int GetNewConnectionKey(const CString& name) const override;
    bool HasSchedulerMapping(const CString& from) const override;
    void AddSchedulerMapping(const CString& from, const CString& to) override;
    // Unlike the other name mappings, which return a copy, this points into a vector. Use the text
    // before the next AddSchedulerMapping, which may move it.
    const CString* FindSchedulerMapping(const CString& from) const override;
    bool HasTargetKeyMapping(int oldKey) const override;
    void AddTargetKeyMapping(int oldKey, int newKey) override;
    std::optional<int> FindTargetKeyMapping(int oldKey) const override;
    bool HasTableKeyMapping(int oldKey) const override;
    void AddTableKeyMapping(int oldKey, int newKey) override;
    std::optional<int> FindTableKeyMapping(int oldKey) const override;
    void AddPostStatement(const CString& statement) override;
    const std::vector<CString>& GetPostStatements() const override;
    void AddOlapSourceKeyStatement(const CString& statement) override;
    const std::vector<CString>& GetOlapSourceKeyStatements() const override;
    void AddOlapOrderKeyStatement(const CString& statement) override;
    const std::vector<CString>& GetOlapOrderKeyStatements() const override;
    void SetPendingLoad(PendingLoadItem item) override;
    void AppendPendingLoadText(const CString& text) override;
    const PendingLoadItem& GetPendingLoad() const override;
    void ClearPendingLoad() override;
    // Returned by value, so the caller's item is independent of the slot and outlives a later
    // SetPendingLoad or ClearPendingLoad.
    PendingLoadItem TakePendingLoad() override;
    void SetMessages(const CString& text) override;
    void AppendMessage(const CString& text) override;
    void ClearMessages() override;
    const CString& GetMessages() const override;
    void SetScriptPresent() override;
    bool IsScriptPresent() const override;
    void MarkTableExisted(const CString& name) override;
    // Marking goes by name but this question goes by destination key, so the object's NewKey must
    // have been set; until then it is -1.
    bool TableExisted(int newKey) const override;
    void AddViewRetry(int key, const CString& text, bool flag) override;
    const std::vector<ViewRetryItem>& GetViewRetries() const override;
    // The index is a position in GetViewRetries, so walk that list by index and do not reorder it
    // between reading an entry and marking it.
    void MarkViewRetryDone(std::size_t index) override;
    void AddProcedureRetry(int key, const CString& name, CString text, bool flag) override;
    const std::vector<ProcedureRetryItem>& GetProcedureRetries() const override;
    void AddStatisticsTable(int tableKey) override;
    const std::vector<int>& GetStatisticsTables() const override;
    void SetDefaultLoadTypeName(const CString& value) override;
    const CString& GetDefaultLoadTypeName() const override;
    void SetDefaultLoadScriptConnection(const CString& value) override;
    const CString& GetDefaultLoadScriptConnection() const override;
    void SetDefaultLoadScriptTemplate(const CString& value) override;
    const CString& GetDefaultLoadScriptTemplate() const override;
    bool HasDatabaseMapping(const CString& from) const override;
    void AddDatabaseMapping(const CString& from, const CString& to) override;
    std::optional<CString> FindDatabaseMapping(const CString& from) const override;
    bool HasSchemaMapping(const CString& from) const override;
    void AddSchemaMapping(const CString& from, const CString& to) override;
    std::optional<CString> FindSchemaMapping(const CString& from) const override;
    void SetSavedProcedureKeys(int newKey, std::optional<int> a, std::optional<int> b, std::optional<int> c) override;
    void GetSavedProcedureKeys(int key, std::optional<int>& a, std::optional<int>& b,
                               std::optional<int>& c) const override;
    void SetSavedCubeKeys(int key, std::optional<int> a, std::optional<int> b, std::optional<int> c) override;
    // The three keys are, in order, connection, cube database and source. An empty optional means
    // the object had no such key.
    void GetSavedCubeKeys(int key, std::optional<int>& a, std::optional<int>& b, std::optional<int>& c) const override;
    void SetUseOracleProcs(bool value) override;
    bool GetUseOracleProcs() const override;
    void SetKelUserName(const CString& value) override;
    const CString& GetKelUserName() const override;
    void AddSourceMappingKey(const CString& name, int key) override;
    std::optional<int> FindSourceMappingKey(const CString& name) const override;
    void AddSavedDefaultTemplate(const SavedDefaultTemplate& row) override;
    const std::vector<SavedDefaultTemplate>& GetSavedDefaultTemplates() const override;
    void ClearSavedDefaultTemplates() override;

private:
    // The first application object of each name, found by the hash of the
    // name in its Unicode upper case: a deployment looks up each of its
    // thousands of objects by name several times. Only positions are kept,
    // never a second copy of every name.
    ApplicationObject* FirstObjectNamed(const CString& name);
    const ApplicationObject* FirstObjectNamed(const CString& name) const;
    // Names that differ only in case must give the same hash, so "Load" and "LOAD" land on the
    // same entries. Change the folding here and the name comparison together, or lookups will
    // miss.
    static std::size_t NameHash(const CString& name);
    // The key is the hash, not the name, and two different names can share one hash; hence a
    // multimap. If names at positions 0 and 4 both hash to h, the entries are (h, 0) and (h, 4),
    // and a lookup must compare the name at each position before accepting it.
    std::unordered_multimap<std::size_t, std::size_t> m_firstObjectByName;
};

}  // namespace Orvalin::Deployment
