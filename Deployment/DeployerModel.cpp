/*
 * Holds in memory the state of a deployment run: login and schema names, the application's
 * objects, name and key mappings, pending statements and retries. The central list is
 * ApplicationObjects, whose entries are added first and later completed with new keys, table
 * states and saved keys, found by name, old key or new key. Searches return the first match in
 * insertion order, and adding a duplicate neither fails nor replaces the earlier entry in the
 * lists. Names compare without letter case except for scheduler names. Pointers and references
 * into the lists hold only until the next addition or Reset.
 */
#include "Deployment/DeployerModel.h"

#include <algorithm>
#include <utility>

#include "CommonLib/CaseCompare.h"

namespace Orvalin::Deployment {

namespace {

// These are the same type numbers that choose the copy chain in the controller: 1 leads to the
// vq_pro tables there, 26 to vq_ods_tab.
constexpr int ProcedureTypeKey = 1;
constexpr int ScriptTypeKey = 3;
constexpr int FactTypeKey = 5;
constexpr int ConnectionTypeKey = 11;
constexpr int OdsTypeKey = 26;
constexpr int NormalTypeKey = 27;

// Any other kind passed to Reset makes both IsXmlApplication and IsFileSetApplication answer
// false.
constexpr int XmlApplicationKind = 0;
constexpr int FileSetApplicationKind = 1;

// NameHash has to agree with this comparison. If two names matched here but hashed differently,
// the later one would get an index entry of its own and FirstObjectNamed could return it instead
// of the first.
bool SameName(const CString& a, const CString& b)
{
    return EqualsIgnoreUpperCase(a, b);
}

// The first entry that matches, in insertion order, or null.
template <typename Container, typename Predicate>
auto FirstOf(Container& entries, Predicate matches) -> decltype(&*entries.begin())
{
    // The result points into the container itself, so a caller with a mutable container can change
    // the entry in place. A const container yields a pointer to const.
    const auto found = std::find_if(entries.begin(), entries.end(), matches);
    return found == entries.end() ? nullptr : &*found;
}

// Pairs are appended without a check for duplicates, so the earliest wins: after A to B and then a
// to C, a lookup of "A" finds B.
const NameMapping* FirstMappingOf(const std::vector<NameMapping>& mappings, const CString& from)
{
    return FirstOf(mappings, [&](const NameMapping& m) { return SameName(m.From, from); });
}

// An absent result means that no mapping exists, which differs from a mapping to an empty name.
std::optional<CString> MappedName(const std::vector<NameMapping>& mappings, const CString& from)
{
    if (const NameMapping* mapping = FirstMappingOf(mappings, from))
        return mapping->To;
    return std::nullopt;
}

// The optional keeps "not mapped" apart from every possible new key, 0 and negative values
// included.
std::optional<int> MappedKey(const std::vector<KeyMapping>& mappings, int oldKey)
{
    if (const KeyMapping* mapping = FirstOf(mappings, [&](const KeyMapping& m) { return m.OldKey == oldKey; }))
        return mapping->NewKey;
    return std::nullopt;
}

// All three outputs are overwritten, and a key that was saved as absent clears the caller's value.
void CopyOut(const SavedKeys& keys, std::optional<int>& a, std::optional<int>& b, std::optional<int>& c)
{
    a = keys[0];
    b = keys[1];
    c = keys[2];
}

// Fields not set here keep the defaults of ApplicationObject until one of the setters fills them.
ApplicationObject NewEntry(int key, int typeKey, const CString& name)
{
    ApplicationObject entry;
    entry.Key = key;
    entry.TypeKey = typeKey;
    entry.Name = name;
    return entry;
}

}  // namespace

// Goes through Reset so that a new model and a reset one start alike, here with tracing on and the
// file set kind.
DeployerModel::DeployerModel()
{
    Reset(true, FileSetApplicationKind);
}

void DeployerModel::Reset(bool traceEnabled, int applicationKind)
{
    // The summary, the template names, the database and schema mappings, the
    // table key mappings, the kept source-mapping keys and default-template
    // rows, and the option copies outlive a reset.
    ConnectionLines.clear();
    TargetLines.clear();
    DeleteObjects.clear();
    ApplicationObjects.clear();
    // The index holds positions in ApplicationObjects and has to be emptied along with it. Were
    // position 5 for a name left over and the refilled list held that name at 2 and 5, a lookup
    // could return the later entry.
    m_firstObjectByName.clear();
    PostStatements.clear();
    OlapSourceKeyStatements.clear();
    OlapOrderKeyStatements.clear();
    ConflictActions.clear();
    Jobs.clear();
    TableSpaceMappings.clear();
    NewConnections.clear();
    TargetKeyMappings.clear();
    ViewRetries.clear();
    ProcedureRetries.clear();
    StatisticsTables.clear();
    SchedulerMappings.clear();

    ApplicationKind = applicationKind;
    Initialisation = InitialisationSettings{};

    MetaDsn.clear();
    MetaUser.clear();
    MetaPassword.clear();
    MetaDsnArchitecture = 0;
    MetaDatabase.clear();
    MetaSchemaPrefix.clear();
    MetaSchema.clear();
    PromptedSchema.clear();
    DdlFileName.clear();
    ProcedureLineInsertPrefix.clear();
    ScriptLineInsertPrefix.clear();
    TnsServiceName.clear();
    Tdpid.clear();
    ObjectFileName.clear();
    ApplicationStatus.clear();
    MessageText.clear();
    // The load type name goes back to a visible default, while the load script connection and
    // template keep their values through a reset.
    DefaultLoadTypeName = L"(None)";

    TraceEnabled = traceEnabled;
    DeleteFileFound = false;
    DuplicateObjectsFound = false;
    FactObjectsFound = false;
    OdsObjectsFound = false;
    NormalObjectsFound = false;
    CheckedOutObjectsFound = false;
    ScriptPresent = false;
    UseOracleProcs = false;
    ApplicationProductVersion = 0;

    ClearPendingLoad();
}

// Hands out the stored summary for editing in place; SetSummary replaces it as a whole.
DeploymentSummary& DeployerModel::GetSummary()
{
    return Summary;
}

void DeployerModel::SetSummary(DeploymentSummary summary)
{
    Summary = std::move(summary);
}

bool DeployerModel::IsXmlApplication() const
{
    return ApplicationKind == XmlApplicationKind;
}

bool DeployerModel::IsFileSetApplication() const
{
    return ApplicationKind == FileSetApplicationKind;
}

bool DeployerModel::IsTraceEnabled() const
{
    return TraceEnabled;
}

// Sets the four login values together so that they cannot come from different logins. The user
// name also serves the controller's versioning as the catalog schema on Oracle.
void DeployerModel::SetMetaLogin(const CString& dsn, const CString& user, const CString& password, int dsnArchitecture)
{
    MetaDsn = dsn;
    MetaUser = user;
    MetaPassword = password;
    MetaDsnArchitecture = dsnArchitecture;
}

const CString& DeployerModel::GetMetaDsn() const
{
    return MetaDsn;
}

const CString& DeployerModel::GetMetaUser() const
{
    return MetaUser;
}

const CString& DeployerModel::GetMetaPassword() const
{
    return MetaPassword;
}

int DeployerModel::GetMetaDsnArchitecture() const
{
    return MetaDsnArchitecture;
}

const CString& DeployerModel::GetTnsServiceName() const
{
    return TnsServiceName;
}

void DeployerModel::SetTnsServiceName(const CString& value)
{
    TnsServiceName = value;
}

const CString& DeployerModel::GetTdpid() const
{
    return Tdpid;
}

void DeployerModel::SetTdpid(const CString& value)
{
    Tdpid = value;
}

const CString& DeployerModel::GetMetaDatabase() const
{
    return MetaDatabase;
}

void DeployerModel::SetMetaDatabase(const CString& value)
{
    MetaDatabase = value;
}

const CString& DeployerModel::GetMetaSchema() const
{
    return MetaSchema;
}

// The schema and its prefix are set separately and neither is derived from the other. Versioning
// uses the schema to narrow catalog lookups on DB2 and Teradata.
void DeployerModel::SetMetaSchema(const CString& value)
{
    MetaSchema = value;
}

const CString& DeployerModel::GetMetaSchemaPrefix() const
{
    return MetaSchemaPrefix;
}

void DeployerModel::SetMetaSchemaPrefix(const CString& value)
{
    MetaSchemaPrefix = value;
}

const CString& DeployerModel::GetPromptedSchema() const
{
    return PromptedSchema;
}

void DeployerModel::SetPromptedSchema(const CString& value)
{
    PromptedSchema = value;
}

const CString& DeployerModel::GetDdlFileName() const
{
    return DdlFileName;
}

void DeployerModel::SetDdlFileName(const CString& value)
{
    DdlFileName = value;
}

const CString& DeployerModel::GetProcedureLineInsertPrefix() const
{
    return ProcedureLineInsertPrefix;
}

void DeployerModel::SetProcedureLineInsertPrefix(const CString& value)
{
    ProcedureLineInsertPrefix = value;
}

const CString& DeployerModel::GetScriptLineInsertPrefix() const
{
    return ScriptLineInsertPrefix;
}

void DeployerModel::SetScriptLineInsertPrefix(const CString& value)
{
    ScriptLineInsertPrefix = value;
}

void DeployerModel::SetInitialisationSettings(const InitialisationSettings& settings)
{
    Initialisation = settings;
}

const InitialisationSettings& DeployerModel::GetInitialisationSettings() const
{
    return Initialisation;
}

double DeployerModel::GetApplicationProductVersion() const
{
    return ApplicationProductVersion;
}

void DeployerModel::SetApplicationProductVersion(double value)
{
    ApplicationProductVersion = value;
}

const CString& DeployerModel::GetApplicationStatus() const
{
    return ApplicationStatus;
}

void DeployerModel::SetApplicationStatus(const CString& value)
{
    ApplicationStatus = value;
}

bool DeployerModel::HasDeleteFile() const
{
    return DeleteFileFound;
}

// Set by the caller; adding entries to DeleteObjects does not raise it.
void DeployerModel::SetHasDeleteFile(bool value)
{
    DeleteFileFound = value;
}

bool DeployerModel::HasDuplicateObjects() const
{
    return DuplicateObjectsFound;
}

// AddApplicationObject raises this flag by itself, but only this setter or Reset can lower it.
void DeployerModel::SetHasDuplicateObjects(bool value)
{
    DuplicateObjectsFound = value;
}

bool DeployerModel::HasFactObjects() const
{
    return FactObjectsFound;
}

void DeployerModel::SetHasFactObjects(bool value)
{
    FactObjectsFound = value;
}

bool DeployerModel::HasOdsObjects() const
{
    return OdsObjectsFound;
}

void DeployerModel::SetHasOdsObjects(bool value)
{
    OdsObjectsFound = value;
}

bool DeployerModel::HasNormalObjects() const
{
    return NormalObjectsFound;
}

void DeployerModel::SetHasNormalObjects(bool value)
{
    NormalObjectsFound = value;
}

bool DeployerModel::HasCheckedOutObjects() const
{
    return CheckedOutObjectsFound;
}

void DeployerModel::SetHasCheckedOutObjects(bool value)
{
    CheckedOutObjectsFound = value;
}

// Entries get key -1 and are kept apart from the application objects: they are not indexed, and
// FirstObjectNamed does not find them. The returned reference lasts until the next entry is added.
ApplicationObject& DeployerModel::AddDeleteObject(int typeKey, const CString& name)
{
    return DeleteObjects.emplace_back(NewEntry(-1, typeKey, name));
}

ApplicationObject* DeployerModel::FirstObjectNamed(const CString& name)
{
    // The const overload does the search. Without as_const this call would choose itself and
    // recurse without end; casting const away is allowed because this object is not const.
    return const_cast<ApplicationObject*>(std::as_const(*this).FirstObjectNamed(name));
}

// Tries the hash index first and scans the list only when that fails. The type plays no part, so
// with a type 1 and a type 3 object of one name the earlier added is returned.
const ApplicationObject* DeployerModel::FirstObjectNamed(const CString& name) const
{
    // An entry the index does not know, or no longer holds, is searched for.
    const auto [first, last] = m_firstObjectByName.equal_range(NameHash(name));
    // Different names can share a hash, so the name is compared again, and the position is tested
    // against the list size before it is read.
    for (auto found = first; found != last; ++found) {
        if (found->second < ApplicationObjects.size() && SameName(ApplicationObjects[found->second].Name, name))
            return &ApplicationObjects[found->second];
    }
    // Entries are handed out by mutable reference and may be renamed after they were indexed; the
    // scan finds them under the new name. It also means that a name which is not there costs a
    // pass over the whole list.
    return FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return SameName(o.Name, name); });
}

std::size_t DeployerModel::NameHash(const CString& name)
{
    // Hashing the upper-case form puts "Load" and "LOAD" under one hash, as the comparison without
    // letter case requires.
    return std::hash<CString>{}(ToUpperCase(name));
}

// Appends without rejecting duplicates; a second type 1 or type 3 object of the same name and type
// only raises the flag. "Load" and "LOAD", both of type 1, raise it, while one of type 1 and one
// of type 3 do not.
ApplicationObject& DeployerModel::AddApplicationObject(int key, int typeKey, const CString& name)
{
    // Has to come before the entry is appended, or the entry would find itself and every procedure
    // or script would count as a duplicate.
    if ((typeKey == ProcedureTypeKey || typeKey == ScriptTypeKey) && HasApplicationObject(name, typeKey))
        DuplicateObjectsFound = true;
    const std::size_t hash = NameHash(name);
    const auto [first, last] = m_firstObjectByName.equal_range(hash);
    // Only the first object of a name goes into the index, which keeps the indexed lookup in line
    // with the first match of a scan. With a name at positions 3 and 8, only 3 is indexed.
    const bool known = std::any_of(first, last, [&](const auto& position) {
        return position.second < ApplicationObjects.size() && SameName(ApplicationObjects[position.second].Name, name);
    });
    // Growing the vector can move its entries, so the index stores positions and not pointers. The
    // returned reference is subject to the same limit.
    ApplicationObject& entry = ApplicationObjects.emplace_back(NewEntry(key, typeKey, name));
    if (!known)
        m_firstObjectByName.emplace(hash, ApplicationObjects.size() - 1);
    // These flags are only raised here, and only by the exact keys 5, 26 and 27; an object of type
    // 28 leaves them as they are.
    if (typeKey == FactTypeKey)
        FactObjectsFound = true;
    else if (typeKey == OdsTypeKey)
        OdsObjectsFound = true;
    else if (typeKey == NormalTypeKey)
        NormalObjectsFound = true;
    return entry;
}

// Fills the first object of that name, whatever its type. An unknown name is ignored without a
// sign to the caller, as in the other setters that search for an entry.
void DeployerModel::SetExistingTableState(const CString& name, int databaseType, int tableExists)
{
    if (ApplicationObject* entry = FirstObjectNamed(name)) {
        entry->TargetDatabaseType = databaseType;
        entry->TableExists = tableExists;
    }
}

// Restricted to type 11, since an object of another type may bear the same name and stand earlier
// in the list, where SetNewKeyByName would change that one.
void DeployerModel::SetConnectionNewKey(const CString& name, int newKey)
{
    if (ApplicationObject* entry = FirstOf(ApplicationObjects, [&](const ApplicationObject& o) {
            return o.TypeKey == ConnectionTypeKey && SameName(o.Name, name);
        }))
        entry->NewKey = newKey;
}

// Stores a copy of its own that is shared and constant. Copies of the entry share it, and a later
// call installs a new one without changing what they hold.
void DeployerModel::SetExistingObject(const CString& name, const structVqlObject& object)
{
    if (ApplicationObject* entry = FirstObjectNamed(name))
        entry->ExistingObject = std::make_shared<const structVqlObject>(object);
}

void DeployerModel::SetNewKeyByName(const CString& name, int newKey)
{
    if (ApplicationObject* entry = FirstObjectNamed(name))
        entry->NewKey = newKey;
}

// Searches by the key the object has in the application, not by one assigned during the run.
void DeployerModel::SetNewKeyByKey(int key, int newKey)
{
    if (ApplicationObject* entry =
            FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return o.Key == key; }))
        entry->NewKey = newKey;
}

bool DeployerModel::IsInDeleteObjects(const CString& name) const
{
    return FirstOf(DeleteObjects, [&](const ApplicationObject& o) { return SameName(o.Name, name); }) != nullptr;
}

bool DeployerModel::HasApplicationObjectKey(int key) const
{
    return FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return o.Key == key; }) != nullptr;
}

bool DeployerModel::HasApplicationObject(const CString& name, int typeKey) const
{
    return FirstOf(ApplicationObjects, [&](const ApplicationObject& o) {
               return o.TypeKey == typeKey && SameName(o.Name, name);
           }) != nullptr;
}

// False covers two cases: no such object, where the output is left alone, and an object without a
// new key, where the output becomes 0. A null pointer is accepted when only the answer matters.
bool DeployerModel::FindNewKey(int key, int* newKey) const
{
    const ApplicationObject* entry =
        FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return o.Key == key; });
    if (entry == nullptr)
        return false;
    if (newKey != nullptr)
        *newKey = entry->NewKey;
    return entry->NewKey != 0;
}

const std::vector<ApplicationObject>& DeployerModel::GetApplicationObjects() const
{
    return ApplicationObjects;
}

const std::vector<ApplicationObject>& DeployerModel::GetDeleteObjects() const
{
    return DeleteObjects;
}

// Returns a copy, which stays valid when the list grows; changes made to it do not reach the
// model.
std::optional<ApplicationObject> DeployerModel::FindApplicationObject(int key) const
{
    if (const ApplicationObject* entry =
            FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return o.Key == key; }))
        return *entry;
    return std::nullopt;
}

// False for types other than 1 and 3, even if an object of that name and type is present.
bool DeployerModel::HasProcedureOrScript(int typeKey, const CString& name) const
{
    return (typeKey == ProcedureTypeKey || typeKey == ScriptTypeKey) && HasApplicationObject(name, typeKey);
}

bool DeployerModel::HasApplicationObjects() const
{
    return !ApplicationObjects.empty();
}

const CString& DeployerModel::GetObjectFileName() const
{
    return ObjectFileName;
}

void DeployerModel::SetObjectFileName(const CString& value)
{
    ObjectFileName = value;
}

// Actions are appended, like those of the other four kinds, so a name can have several and they
// stay in the order they were added.
void DeployerModel::AddIgnoreAction(const CString& name)
{
    ConflictActions.push_back({name, ConflictActionIgnore});
}

void DeployerModel::AddCreateAction(const CString& name)
{
    ConflictActions.push_back({name, ConflictActionCreate});
}

void DeployerModel::AddUpdateAction(const CString& name)
{
    ConflictActions.push_back({name, ConflictActionUpdate});
}

void DeployerModel::AddRenameAction(const CString& name)
{
    ConflictActions.push_back({name, ConflictActionRename});
}

void DeployerModel::AddDeleteAction(const CString& name)
{
    ConflictActions.push_back({name, ConflictActionDelete});
}

void DeployerModel::ClearTemplateNames()
{
    TemplateNames.clear();
}

// The first name given for a key stays; a repeated key is ignored until ClearTemplateNames has
// run.
void DeployerModel::AddTemplateName(int key, const CString& name)
{
    TemplateNames.try_emplace(key, name);
}

// An unknown key gives an empty name and is entered with it, which is why the method is not const.
// AddTemplateName no longer changes that key afterwards, so names have to be added before they are
// asked for.
CString DeployerModel::GetTemplateName(int key)
{
    return TemplateNames[key];
}

void DeployerModel::ClearConnectionLines()
{
    ConnectionLines.clear();
}

void DeployerModel::ClearTargetLines()
{
    TargetLines.clear();
}

// Unlike the template names, a second record for the same key replaces the first.
void DeployerModel::SetConnectionLine(int key, const ConnectionLineRecord& record)
{
    ConnectionLines.insert_or_assign(key, record);
}

void DeployerModel::SetTargetLine(int key, const TargetLineRecord& record)
{
    TargetLines.insert_or_assign(key, record);
}

// Gives access to the stored record, so changes through the pointer reach the model. Null means
// the key has no record.
ConnectionLineRecord* DeployerModel::FindConnectionLine(int key)
{
    const auto found = ConnectionLines.find(key);
    return found == ConnectionLines.end() ? nullptr : &found->second;
}

TargetLineRecord* DeployerModel::FindTargetLine(int key)
{
    const auto found = TargetLines.find(key);
    return found == TargetLines.end() ? nullptr : &found->second;
}

void DeployerModel::ClearJobs()
{
    Jobs.clear();
}

// A job starts with an empty resolved name and no existing key; SetJobResolution supplies both
// later.
void DeployerModel::AddJob(int key, const CString& name)
{
    Jobs.push_back({key, name, {}, std::nullopt});
}

// An absent existing key is stored too and replaces one set before. Only the first job of that
// name is changed.
void DeployerModel::SetJobResolution(const CString& name, const CString& resolvedName,
                                     std::optional<int> existingJobKey)
{
    if (ApplicationJob* job = FirstOf(Jobs, [&](const ApplicationJob& j) { return SameName(j.Name, name); })) {
        job->ResolvedName = resolvedName;
        job->ExistingJobKey = existingJobKey;
    }
}

const std::vector<ApplicationJob>& DeployerModel::GetJobs() const
{
    return Jobs;
}

bool DeployerModel::HasTableSpaceMapping(const CString& from) const
{
    return FirstMappingOf(TableSpaceMappings, from) != nullptr;
}

void DeployerModel::AddTableSpaceMapping(const CString& from, const CString& to)
{
    TableSpaceMappings.push_back({from, to});
}

std::optional<CString> DeployerModel::FindTableSpaceMapping(const CString& from) const
{
    return MappedName(TableSpaceMappings, from);
}

bool DeployerModel::IsNewConnectionKey(int key) const
{
    return FirstOf(NewConnections, [&](const NewConnection& c) { return c.Key == key; }) != nullptr;
}

void DeployerModel::AddNewConnection(int key, const CString& name)
{
    NewConnections.push_back({key, name});
}

// Takes two steps: the name must be among the new connections, and the key then comes from the
// application object of that name, not from the connection entry. -1 means that either is missing.
int DeployerModel::GetNewConnectionKey(const CString& name) const
{
    if (FirstOf(NewConnections, [&](const NewConnection& c) { return SameName(c.Name, name); }) == nullptr)
        return -1;
    const ApplicationObject* entry = FirstObjectNamed(name);
    return entry == nullptr ? -1 : entry->NewKey;
}

// Scheduler names are the only names that compare with their letter case.
bool DeployerModel::HasSchedulerMapping(const CString& from) const
{
    return FindSchedulerMapping(from) != nullptr;
}

void DeployerModel::AddSchedulerMapping(const CString& from, const CString& to)
{
    SchedulerMappings.push_back({from, to});
}

const CString* DeployerModel::FindSchedulerMapping(const CString& from) const
{
    // Compared with ==, so "Daily" and "DAILY" are two different schedulers and can have different
    // mappings.
    const NameMapping* mapping = FirstOf(SchedulerMappings, [&](const NameMapping& m) { return m.From == from; });
    return mapping == nullptr ? nullptr : &mapping->To;
}

bool DeployerModel::HasTargetKeyMapping(int oldKey) const
{
    return MappedKey(TargetKeyMappings, oldKey).has_value();
}

void DeployerModel::AddTargetKeyMapping(int oldKey, int newKey)
{
    TargetKeyMappings.push_back({oldKey, newKey});
}

std::optional<int> DeployerModel::FindTargetKeyMapping(int oldKey) const
{
    return MappedKey(TargetKeyMappings, oldKey);
}

bool DeployerModel::HasTableKeyMapping(int oldKey) const
{
    return MappedKey(TableKeyMappings, oldKey).has_value();
}

// Target key mappings are cleared by Reset and these are not. As the first pair wins, one added
// before a reset still answers for its old key afterwards.
void DeployerModel::AddTableKeyMapping(int oldKey, int newKey)
{
    TableKeyMappings.push_back({oldKey, newKey});
}

std::optional<int> DeployerModel::FindTableKeyMapping(int oldKey) const
{
    return MappedKey(TableKeyMappings, oldKey);
}

// Statements are only collected here, in the order in which they were added.
void DeployerModel::AddPostStatement(const CString& statement)
{
    PostStatements.push_back(statement);
}

const std::vector<CString>& DeployerModel::GetPostStatements() const
{
    return PostStatements;
}

void DeployerModel::AddOlapSourceKeyStatement(const CString& statement)
{
    OlapSourceKeyStatements.push_back(statement);
}

const std::vector<CString>& DeployerModel::GetOlapSourceKeyStatements() const
{
    return OlapSourceKeyStatements;
}

void DeployerModel::AddOlapOrderKeyStatement(const CString& statement)
{
    OlapOrderKeyStatements.push_back(statement);
}

const std::vector<CString>& DeployerModel::GetOlapOrderKeyStatements() const
{
    return OlapOrderKeyStatements;
}

// There is one slot: a new item replaces the one before it, text included.
void DeployerModel::SetPendingLoad(PendingLoadItem item)
{
    PendingLoad = std::move(item);
}

// Lets a long text arrive in pieces. The item should be set first, because otherwise the text
// joins a cleared one with key 0 and kind -1.
void DeployerModel::AppendPendingLoadText(const CString& text)
{
    PendingLoad.Text += text;
}

const PendingLoadItem& DeployerModel::GetPendingLoad() const
{
    return PendingLoad;
}

void DeployerModel::ClearPendingLoad()
{
    PendingLoad.Key = 0;
    PendingLoad.Kind = -1;
    // Assigning an empty text would keep the storage of the one it replaces.
    CString().swap(PendingLoad.Text);
}

// Moving leaves the old text in an unspecified state and the key and kind unchanged, so the slot
// is cleared explicitly before the item is handed over.
PendingLoadItem DeployerModel::TakePendingLoad()
{
    PendingLoadItem item = std::move(PendingLoad);
    ClearPendingLoad();
    return item;
}

void DeployerModel::SetMessages(const CString& text)
{
    MessageText = text;
}

// No separator is added; line breaks have to be part of the text.
void DeployerModel::AppendMessage(const CString& text)
{
    MessageText += text;
}

void DeployerModel::ClearMessages()
{
    MessageText.clear();
}

const CString& DeployerModel::GetMessages() const
{
    return MessageText;
}

// Works in one direction only: once set, the flag stays until Reset.
void DeployerModel::SetScriptPresent()
{
    ScriptPresent = true;
}

bool DeployerModel::IsScriptPresent() const
{
    return ScriptPresent;
}

void DeployerModel::MarkTableExisted(const CString& name)
{
    if (ApplicationObject* entry = FirstObjectNamed(name))
        entry->TableExisted = true;
}

// Marking goes by name but this question goes by new key, so the object must have received its new
// key before it is asked. An unknown key answers false.
bool DeployerModel::TableExisted(int newKey) const
{
    const ApplicationObject* entry =
        FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return o.NewKey == newKey; });
    return entry != nullptr && entry->TableExisted;
}

// The parameters are in a different order from the fields of the stored item, which begins with
// the flag.
void DeployerModel::AddViewRetry(int key, const CString& text, bool flag)
{
    ViewRetries.push_back({flag, key, text});
}

const std::vector<ViewRetryItem>& DeployerModel::GetViewRetries() const
{
    return ViewRetries;
}

// The index is a position in GetViewRetries. Finished items stay in the list, so positions do not
// shift while a caller walks it; an index past the end is ignored.
void DeployerModel::MarkViewRetryDone(std::size_t index)
{
    if (index < ViewRetries.size())
        ViewRetries[index].Flag = true;
}

// The text is taken by value and moved into the list, which spares a second copy of a long
// procedure body.
void DeployerModel::AddProcedureRetry(int key, const CString& name, CString text, bool flag)
{
    ProcedureRetries.push_back({key, name, std::move(text), flag});
}

const std::vector<ProcedureRetryItem>& DeployerModel::GetProcedureRetries() const
{
    return ProcedureRetries;
}

// Keys are not checked for repeats, so a table added twice is listed twice.
void DeployerModel::AddStatisticsTable(int tableKey)
{
    StatisticsTables.push_back(tableKey);
}

const std::vector<int>& DeployerModel::GetStatisticsTables() const
{
    return StatisticsTables;
}

void DeployerModel::SetDefaultLoadTypeName(const CString& value)
{
    DefaultLoadTypeName = value;
}

const CString& DeployerModel::GetDefaultLoadTypeName() const
{
    return DefaultLoadTypeName;
}

void DeployerModel::SetDefaultLoadScriptConnection(const CString& value)
{
    DefaultLoadScriptConnection = value;
}

const CString& DeployerModel::GetDefaultLoadScriptConnection() const
{
    return DefaultLoadScriptConnection;
}

void DeployerModel::SetDefaultLoadScriptTemplate(const CString& value)
{
    DefaultLoadScriptTemplate = value;
}

const CString& DeployerModel::GetDefaultLoadScriptTemplate() const
{
    return DefaultLoadScriptTemplate;
}

bool DeployerModel::HasDatabaseMapping(const CString& from) const
{
    return FirstMappingOf(DatabaseMappings, from) != nullptr;
}

void DeployerModel::AddDatabaseMapping(const CString& from, const CString& to)
{
    DatabaseMappings.push_back({from, to});
}

std::optional<CString> DeployerModel::FindDatabaseMapping(const CString& from) const
{
    return MappedName(DatabaseMappings, from);
}

bool DeployerModel::HasSchemaMapping(const CString& from) const
{
    return FirstMappingOf(SchemaMappings, from) != nullptr;
}

void DeployerModel::AddSchemaMapping(const CString& from, const CString& to)
{
    SchemaMappings.push_back({from, to});
}

std::optional<CString> DeployerModel::FindSchemaMapping(const CString& from) const
{
    return MappedName(SchemaMappings, from);
}

// Stored under the new key but read back under the old one: for an object with key 12 and new key
// 90, the setter takes 90 and GetSavedProcedureKeys takes 12. The new key must therefore be
// assigned before this call.
void DeployerModel::SetSavedProcedureKeys(int newKey, std::optional<int> a, std::optional<int> b, std::optional<int> c)
{
    if (ApplicationObject* entry =
            FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return o.NewKey == newKey; }))
        entry->SavedProcedureKeys = {a, b, c};
}

// If no object has the key, the outputs keep what the caller put there, so they need a starting
// value.
void DeployerModel::GetSavedProcedureKeys(int key, std::optional<int>& a, std::optional<int>& b,
                                          std::optional<int>& c) const
{
    if (const ApplicationObject* entry =
            FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return o.Key == key; }))
        CopyOut(entry->SavedProcedureKeys, a, b, c);
}

// Unlike the procedure keys, these are stored and read under the same old key. The three values
// are replaced together.
void DeployerModel::SetSavedCubeKeys(int key, std::optional<int> a, std::optional<int> b, std::optional<int> c)
{
    if (ApplicationObject* entry =
            FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return o.Key == key; }))
        entry->SavedCubeKeys = {a, b, c};
}

void DeployerModel::GetSavedCubeKeys(int key, std::optional<int>& a, std::optional<int>& b, std::optional<int>& c) const
{
    if (const ApplicationObject* entry =
            FirstOf(ApplicationObjects, [&](const ApplicationObject& o) { return o.Key == key; }))
        CopyOut(entry->SavedCubeKeys, a, b, c);
}

void DeployerModel::SetUseOracleProcs(bool value)
{
    UseOracleProcs = value;
}

bool DeployerModel::GetUseOracleProcs() const
{
    return UseOracleProcs;
}

// Reset leaves this value alone, so it lasts until it is set again.
void DeployerModel::SetKelUserName(const CString& value)
{
    KelUserName = value;
}

const CString& DeployerModel::GetKelUserName() const
{
    return KelUserName;
}

// Kept apart from ApplicationObjects so that the keys are still there after Reset has emptied the
// object list.
void DeployerModel::AddSourceMappingKey(const CString& name, int key)
{
    SourceMappingKeys.emplace_back(name, key);
}

// Ignores letter case and returns the first key added under the name, or nothing when there is
// none.
std::optional<int> DeployerModel::FindSourceMappingKey(const CString& name) const
{
    if (const auto* entry =
            FirstOf(SourceMappingKeys, [&](const std::pair<CString, int>& p) { return SameName(p.first, name); }))
        return entry->second;
    return std::nullopt;
}

// Rows stay through Reset, so a caller that wants to start afresh has to call
// ClearSavedDefaultTemplates.
void DeployerModel::AddSavedDefaultTemplate(const SavedDefaultTemplate& row)
{
    SavedDefaultTemplates.push_back(row);
}

const std::vector<SavedDefaultTemplate>& DeployerModel::GetSavedDefaultTemplates() const
{
    return SavedDefaultTemplates;
}

void DeployerModel::ClearSavedDefaultTemplates()
{
    SavedDefaultTemplates.clear();
}

}  // namespace Orvalin::Deployment
