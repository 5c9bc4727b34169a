// Phases 28 and 29 of a deployment run: for every table of the application
// the decision to create, alter, recreate or move it on its target, then the
// same for the views with one retry of the views that failed, then for the
// indexes. The steps themselves build, run and record the DDL.
#include <chrono>
#include <cwctype>
#include <optional>
#include <string>

#include "CommonLib/TextConversion.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/DeploymentOptionLookups.h"

namespace Orvalin::Deployment {
namespace {

// Picks the types the table loop handles: 2, 5 to 9, 20 to 22 and 26 to 32. Type 10 and the view
// types 12 and 18 fall outside, because later loops take them. Type 23, for example, misses every
// range and is passed over.
bool IsLoopTableType(int type)
{
    return type == 2 || (type >= 5 && type <= 9) || (type >= 20 && type <= 22) || (type >= 26 && type <= 32);
}

// Elapsed time is taken from the steady clock, so a change of the system time during a long loop
// cannot make it negative.
std::int64_t TableLoopMilliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The trace of an object passed over: the option holds another action, or
// none at all.
CString IgnoringText(const wchar_t* kind, const CString& name, int optionsType, bool hasOption)
{
    // For tables and indexes the number printed is the options type, which for type 7 depends on
    // the stage indicator and so need not equal the object's own type key.
    return CString(L"Ignoring the ") + kind + L" " + name + L" because " +
           (hasOption ? L"the object type " + std::to_wstring(optionsType) + L" is disabled via options"
                      : L"there is no option for object type " + std::to_wstring(optionsType));
}

CString LoopLowerText(CString text)
{
    // The text was taken by value, so the caller's string keeps its case.
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The objects of a loop read at once before it, dropped after it however it
// ends.
class LoopObjectSnapshot {
public:
    // Builds the key list from the entries whose type the filter accepts and reads them in one
    // call. The list is fixed here: an object that a step adds to the model later is not among its
    // keys.
    LoopObjectSnapshot(IDeployerDataAccess& access, const std::vector<ApplicationObject>& objects,
                       bool (*inLoop)(int type), bool tableReads)
        : m_access(access)
    {
        std::vector<int> keys;
        for (const ApplicationObject& object : objects)
            if (inLoop(object.TypeKey))
                keys.push_back(object.NewKey);
        m_access.SnapshotObjects(keys, tableReads);
    }
    ~LoopObjectSnapshot() { m_access.DropObjectSnapshot(); }
    // A copy would drop the same snapshot a second time, perhaps while the loop still reads from
    // it.
    LoopObjectSnapshot(const LoopObjectSnapshot&) = delete;
    LoopObjectSnapshot& operator=(const LoopObjectSnapshot&) = delete;

private:
    IDeployerDataAccess& m_access;
};

bool IsViewType(int type)
{
    // The same two types that the view loop tests for. An entry the loop visits is therefore one
    // the snapshot asked for.
    return type == 12 || type == 18;
}

// An index and the tables an index can be on.
bool IsIndexLoopType(int type)
{
    // Tables belong to it because the index loop reads each index's table as well. Together with
    // IsViewType it also covers the types of all three loops for KeepReplacedStamps.
    return type == 10 || IsLoopTableType(type);
}

// The values an option is compared with. Options for new objects are only tested for create,
// options for existing ones for alter, alter with reorganise, and recreate. A value that matches
// no branch, such as create for a table that already stands, ends in an ignoring trace.
constexpr int AlterAction = 2;
constexpr int RecreateAction = 3;
constexpr int AlterReorganiseAction = 4;
constexpr int CreateAction = 1;

}  // namespace

// Both loops sort each entry into one of three cases: standing at a changed location, standing
// where it belongs, or new. The options of its type then choose the step. The tables go first, so
// that views can select from tables made in the same run. The marks left here for existing and
// standing tables are what DeployIndexes later decides by, so this must run before it.
void DeployerController::DeployTablesAndViews()
{
    const DeploymentOptions& options = m_options;
    const bool apply = options.ApplyChanges.Value;
    const bool logDdl = options.LogDdl.Value;
    if (apply)
        Trace(L"Deployment is marked as APPLY. About to execute DDL statements on targets for tables + views.");
    if (logDdl)
        Trace(L"Generate DDL is marked as true. DDL statements will be saved for tables + views.");
    // With both switches off neither loop runs, yet the method does not return: the view retries
    // below are still looked at.
    if (!apply && !logDdl) {
        Trace(
            L"Neither apply DDL nor generate DDL is enabled - no DDL statements for tables + views on targets "
            L"were generated.");
    } else {
        Trace(L"Beginning CREATE TABLE loop");
        auto start = std::chrono::steady_clock::now();
        int tables = 0;
        // Held in an optional so that the table snapshot can be exchanged for the view snapshot
        // halfway, while an exception in either loop still drops the current one.
        std::optional<LoopObjectSnapshot> snapshot;
        snapshot.emplace(*m_dataAccess, m_model->GetApplicationObjects(), IsLoopTableType, true);
        // The list is read by position: the steps may add to the model.
        for (std::size_t i = 0; i < m_model->GetApplicationObjects().size(); ++i) {
            // The entry is copied, since a step that adds to the model could move the list's
            // storage and leave a reference dangling.
            const ApplicationObject entry = m_model->GetApplicationObjects()[i];
            if (!IsLoopTableType(entry.TypeKey))
                continue;
            CheckCancelled();
            // Type 7 alone needs its stage indicator to find its options. The other types pass an
            // empty text and spare the look-up.
            const int optionsType =
                OptionsObjectType(entry.TypeKey, entry.TypeKey == 7 ? StageTypeIndicator(entry.NewKey) : CString());
            structVqlObject object;
            object.objKey = entry.NewKey;
            // An object that cannot be read is skipped entirely: no step runs and it is not
            // counted in the progress.
            if (m_dataAccess->GetObject(object, true, false) != 0)
                continue;
            // The return value is not used. The branches below go by object.existsInTarget.
            m_dataAccess->TableExists(object);
            const CString& name = object.name;
            // A missing option stays an empty optional. Compared with any action it gives false,
            // so it falls through to the ignoring trace, which then says that there is no option.
            const std::optional<int> existing = ExistingObjectOption(options, optionsType);
            // Without an option for the type, dropping columns counts as not allowed, and so does
            // suspect DDL.
            const bool columnDrop = ColumnDropOption(options, optionsType).value_or(false);
            const bool suspectDdl = AllowSuspectDdlOption(options, optionsType).value_or(false);
            const auto ignore = [&](const std::optional<int>& option) {
                Trace(IgnoringText(L"table", name, optionsType, option.has_value()));
            };
            structVqlObject previous = entry.ExistingObject ? *entry.ExistingObject : structVqlObject{};
            // The move is tested before the existence test. A table whose location changed is
            // therefore moved even when existsInTarget is 1 for the new location.
            if (entry.TableExists == 1 && m_dataAccess->HasTargetLocationChanged(previous, object)) {
                // The table will not stand where it stood, so its kept stamp is given up before
                // any step runs.
                SettleKeptStamp(entry.NewKey, false);
                const std::int32_t rows = m_dataAccess->CountRows(previous);
                // A count of -1 means there is no number to report, and the message is left out.
                if (rows != -1)
                    Information(previous.name, L"The table " + previous.qualifiedName +
                                                   L" already exists and contains " + std::to_wstring(rows) +
                                                   L" rows of data and REQUIRES MOVING.");
                // DeployIndexes asks the model for this mark to choose between the options for new
                // and for existing indexes.
                m_model->MarkTableExisted(entry.Name);
                if (existing == AlterAction || existing == AlterReorganiseAction) {
                    const bool reorganise = existing == AlterReorganiseAction;
                    Trace((reorganise ? L"Attempting to move (reorg) table " : L"Attempting to move table ") + name);
                    MoveTableSchema(options, m_counters, entry.NewKey, name, entry.TypeKey, reorganise, columnDrop,
                                    suspectDdl, object, previous);
                } else if (existing == RecreateAction) {
                    Trace(L"Attempting to drop table " + name);
                    // The drop goes to the previous location and the creation to the new one. The
                    // drop returns no result, so the creation is attempted even when the drop
                    // failed.
                    DropTableOrJoinIndex(m_options, previous);
                    Trace(L"Attempting to create table " + name);
                    CreateTableWithComments(options, m_counters, object);
                } else {
                    ignore(existing);
                }
            } else if (object.existsInTarget == 1) {
                CString text = L"The table " + object.qualifiedName + L" already exists";
                bool show = true;
                if (options.RowCountsOnLoad.Value) {
                    const std::int32_t rows = m_dataAccess->CountRows(object);
                    // When counts are wanted but the count is -1, the whole message is held back,
                    // so a text with "-1 rows" is never shown.
                    show = rows != -1;
                    text += L" and contains " + std::to_wstring(rows) + L" rows of data.";
                } else {
                    text += L".";
                }
                if (show)
                    Information(name, text);
                m_model->MarkTableExisted(entry.Name);
                // An alteration stamps the table anew after this.
                const bool standing = existing != RecreateAction || !apply;
                // Only a recreation that is applied ends the table's standing. With the option at
                // 3 and changes applied, standing is false. With the option at 3 in a run that
                // only logs DDL it is true, because the target is not touched.
                SettleKeptStamp(object, standing);
                // Altered and ignored tables count as standing too. DeployIndexes reads this set
                // to decide whether the stamp of an index may stay.
                if (standing)
                    m_tablesStanding.insert(entry.NewKey);
                if (existing == AlterAction || existing == AlterReorganiseAction) {
                    Trace(L"Attempting to alter table " + name);
                    AppAlterTable(options, entry.NewKey, name, entry.TypeKey, existing == AlterReorganiseAction,
                                  columnDrop, suspectDdl);
                } else if (existing == RecreateAction) {
                    Trace(L"Attempting to drop table " + name);
                    DropTableOrJoinIndex(m_options, object);
                    Trace(L"Attempting to create table " + name);
                    CreateTableWithComments(options, m_counters, object);
                } else {
                    ignore(existing);
                }
            } else {
                // A new table has nothing standing on the target that an older stamp could
                // describe.
                SettleKeptStamp(entry.NewKey, false);
                Trace(name + L"-" +
                      (entry.TypeKey == 7 ? LoopLowerText(StageTypeIndicator(entry.NewKey))
                                          : L"new " + CString(m_objectTypeInfo->GetObjectTypeName(entry.TypeKey))));
                // From here the options for new objects apply, not those for existing ones, and
                // create is the only action that does anything.
                const std::optional<int> create = NewObjectOption(options, optionsType);
                if (create == CreateAction) {
                    Trace(L"Attempting to create table " + name);
                    CreateTableWithComments(options, m_counters, object);
                } else {
                    ignore(create);
                }
            }
            CheckCancelled();
            // The count rises for each entry that reaches this point, also for one that was
            // ignored or whose creation failed.
            Progress(L"Created " + std::to_wstring(++tables) + L" tables");
        }
        Trace(LoopEndedText(L"CREATE TABLE", TableLoopMilliseconds(start)));

        Trace(L"Beginning CREATE VIEW loop");
        start = std::chrono::steady_clock::now();
        int views = 0;
        // The table snapshot is dropped before the view snapshot is taken, so dropping the old one
        // cannot discard the new one.
        snapshot.reset();
        snapshot.emplace(*m_dataAccess, m_model->GetApplicationObjects(), IsViewType, true);
        for (std::size_t i = 0; i < m_model->GetApplicationObjects().size(); ++i) {
            const ApplicationObject entry = m_model->GetApplicationObjects()[i];
            if (entry.TypeKey != 12 && entry.TypeKey != 18)
                continue;
            CheckCancelled();
            structVqlObject object;
            object.objKey = entry.NewKey;
            if (m_dataAccess->GetObject(object, true, false) != 0)
                continue;
            structVqlViewInfo definition;
            // The type tested is that of the record just read, not of the entry. For another type
            // the definition keeps its default values.
            if (object.objType == 12 || object.objType == 18)
                m_dataAccess->GetViewInfo(object, definition, false);
            m_dataAccess->TableExists(object);
            const CString& name = object.name;
            const std::optional<int> existing = ExistingObjectOption(options, entry.TypeKey);
            structVqlObject previous = entry.ExistingObject ? *entry.ExistingObject : structVqlObject{};
            if (entry.TableExists == 1 && m_dataAccess->HasTargetLocationChanged(previous, object)) {
                SettleKeptStamp(entry.NewKey, false);
                const CString text = L"The view " + previous.qualifiedName + L" already exists and REQUIRES MOVING.";
                Information(previous.name, text);
                Trace(previous.name + L"-" + text);
                m_model->MarkTableExisted(entry.Name);
                // A view has no alteration. Unless its option is recreate, a view that requires
                // moving is only reported and stays at its old location.
                if (existing == RecreateAction) {
                    Trace(L"Attempting to drop view " + name);
                    DropView(m_options, previous);
                    // CreateView receives a record saying that no view stands on the target,
                    // whatever TableExists found.
                    object.existsInTarget = 0;
                    Trace(L"Attempting to create view " + name);
                    CreateView(options, object, definition);
                } else {
                    Trace(IgnoringText(L"view", previous.name, entry.TypeKey, existing.has_value()));
                }
            } else if (object.existsInTarget == 1) {
                Information(name, L"The view " + object.qualifiedName + L" already exists.");
                m_model->MarkTableExisted(entry.Name);
                SettleKeptStamp(object, existing != RecreateAction || !apply);
                if (existing == RecreateAction) {
                    // A view that can be replaced is created over the standing one. Only when
                    // canReplace is 0 must it be dropped first.
                    if (definition.canReplace == 0) {
                        Trace(L"Attempting to drop view " + name);
                        DropView(m_options, object);
                    }
                    Trace(L"Attempting to create view " + name);
                    CreateView(options, object, definition);
                } else {
                    Trace(IgnoringText(L"view", name, entry.TypeKey, existing.has_value()));
                }
            } else {
                SettleKeptStamp(entry.NewKey, false);
                const std::optional<int> create = NewObjectOption(options, entry.TypeKey);
                if (create == CreateAction) {
                    Trace(L"Attempting to create view " + name);
                    CreateView(options, object, definition);
                } else {
                    Trace(IgnoringText(L"view", name, entry.TypeKey, create.has_value()));
                }
            }
            Progress(L"Created " + std::to_wstring(++views) + L" views");
        }
        Trace(LoopEndedText(L"CREATE VIEW", TableLoopMilliseconds(start)));
    }

    CheckCancelled();
    // CreateView fills this list with the views that failed. A view that selects from another view
    // further down the list, for example, fails in the loop and can succeed here, once the other
    // one exists.
    if (!m_model->GetViewRetries().empty()) {
        Trace(L"Retrying CREATE VIEW statements");
        // The views are retried once more after the procedures are compiled.
        RetryViewCreation(options, false);
    }
    CheckCancelled();
}

// The options are chosen by the type of the index's table, and by whether that table existed
// before the run. It relies on the marks and the standing set that DeployTablesAndViews leaves, so
// it has to run after it.
void DeployerController::DeployIndexes()
{
    const DeploymentOptions& options = m_options;
    const bool apply = options.ApplyChanges.Value;
    const bool logDdl = options.LogDdl.Value;
    if (apply)
        Trace(L"Deployment is marked as APPLY. About to execute DDL statements on targets for indexes.");
    if (logDdl)
        Trace(L"Generate DDL is marked as true. DDL statements will be saved for indexes.");
    if (!apply && !logDdl) {
        Trace(
            L"Neither apply DDL nor generate DDL is enabled - no DDL statements for indexes on targets were "
            L"generated.");
        return;
    }
    Trace(L"Beginning CREATE INDEX loop");
    const auto start = std::chrono::steady_clock::now();
    int indexes = 0;
    // The index's creation reads the objects of its table and index, and the
    // index's header and column rows, which the snapshot holds with them.
    const LoopObjectSnapshot snapshot(*m_dataAccess, m_model->GetApplicationObjects(), IsIndexLoopType, false);
    for (std::size_t i = 0; i < m_model->GetApplicationObjects().size(); ++i) {
        const ApplicationObject entry = m_model->GetApplicationObjects()[i];
        if (entry.TypeKey != 10)
            continue;
        // The header read as the index's creation reads it answers for its
        // table and is held for the creation.
        std::int32_t tableKey = -2;
        const bool headerHeld = m_dataAccess->HoldIndexHeader(entry.NewKey, tableKey);
        // Without a held header the row is read here. IndexTableKey gives -2 when there is none,
        // and the test below passes over such an index together with every key that is not
        // positive.
        if (!headerHeld)
            tableKey = IndexTableKey(entry.NewKey);
        if (tableKey <= 0)
            continue;
        // The table as the index's creation reads it: read once here, its
        // type decides; when it cannot be read completely only its type is
        // read, and the creation reads it again and reports why.
        structVqlObject table;
        table.objKey = tableKey;
        structVqlObjectLookup lookup;
        lookup.quiet = true;
        // Only a complete read lets the table record be handed to CreateIndex further down.
        // Otherwise a null pointer goes there.
        const bool tableRead = m_dataAccess->GetObjectWithOptions(table, lookup) == 0;
        const int tableType = tableRead ? table.objType : m_dataAccess->GetObjectTypeKey(tableKey);
        // A table type outside 1 to 33 has no options to look up, and the index is passed over
        // without a trace.
        if (tableType < 1 || tableType > 33)
            continue;
        CheckCancelled();
        const int optionsType = OptionsObjectType(tableType, tableType == 7 ? StageTypeIndicator(tableKey) : CString());
        // The index's table key is a repository key: the application object
        // of the table is the one the deployment gave that key.
        bool tableInApplication = false;
        for (const ApplicationObject& other : m_model->GetApplicationObjects())
            tableInApplication = tableInApplication || (other.NewKey == tableKey && other.NewKey > 0);
        structVqlObject index;
        index.objKey = entry.NewKey;
        if (m_dataAccess->GetObject(index, true, false) != 0)
            continue;
        // Copied because DropIndex resets and reads the index record again, while the traces below
        // still need the name.
        const CString name = index.name;
        // An index counts as new only when its table belongs to the application and did not exist
        // before. An index on a table outside the application is treated as existing.
        if (tableInApplication && !m_model->TableExisted(tableKey)) {
            SettleKeptStamp(entry.NewKey, false);
            const std::optional<int> create = NewIndexOption(options, optionsType);
            if (create == CreateAction) {
                Trace(L"Attempting to create index " + name);
                CreateIndex(options, m_counters, index, tableRead ? &table : nullptr, headerHeld);
            } else {
                Trace(IgnoringText(L"index", name, optionsType, create.has_value()));
            }
        } else {
            const std::optional<int> existing = ExistingIndexOption(options, optionsType);
            // An index stands as it was where its table does and it is not
            // made again.
            SettleKeptStamp(entry.NewKey, (existing != RecreateAction || !apply) &&
                                              (!tableInApplication || m_tablesStanding.count(tableKey) != 0));
            if (existing == RecreateAction) {
                const std::optional<int> tableOption = ExistingObjectOption(options, optionsType);
                // A table that is recreated loses its indexes when it is dropped, so no separate
                // drop is made. With index option 3 and table option 2 the index is dropped and
                // then created. With both at 3 it is only created.
                if (tableOption.has_value() && *tableOption != RecreateAction) {
                    Trace(L"Attempting to drop index " + name);
                    DropIndex(m_options, m_counters, index);
                }
                Trace(L"Attempting to create index " + name);
                CreateIndex(options, m_counters, index, tableRead ? &table : nullptr, headerHeld);
            } else {
                Trace(IgnoringText(L"index", name, optionsType, existing.has_value()));
            }
        }
        Progress(L"Created " + std::to_wstring(++indexes) + L" indexes");
    }
    Trace(LoopEndedText(L"CREATE INDEX", TableLoopMilliseconds(start)));
}

// Collects the stamps that the application's objects already have in the repository, found by
// name, for RestoreKeptStamps to write back and SettleKeptStamp to take out one by one. It also
// empties the set of standing tables, so it must run before the table loop fills that set.
void DeployerController::KeepReplacedStamps()
{
    m_keptStamps.clear();
    m_tablesStanding.clear();
    const std::vector<ApplicationObject>& entries = m_model->GetApplicationObjects();
    ObjectNames objects(*m_dataAccess, NamesOf(entries));
    std::map<int, std::vector<std::int32_t>> keysByType;
    for (const ApplicationObject& entry : entries) {
        if (!IsIndexLoopType(entry.TypeKey) && !IsViewType(entry.TypeKey))
            continue;
        // An object of another type under the name keeps its stamp in
        // another table, where the new object's row is not.
        const int key = objects.Exists(entry.Name) ? objects.Key(entry.Name) : 0;
        if (key > 0 && objects.TypeKey(key) == entry.TypeKey)
            keysByType[entry.TypeKey].push_back(key);
    }
    // Keys are grouped by type because the stamps are read for one type at a time. The type is
    // kept beside the stamps, since writing them back needs it again.
    for (const auto& [type, keys] : keysByType)
        for (auto& [key, stamps] : m_dataAccess->ReadMetaTimestamps(type, keys))
            m_keptStamps[key] = {type, std::move(stamps)};
}

// Writes the kept stamps back to their objects. The entries stay in the map, so that the loops can
// still settle each one when its object's fate is known.
void DeployerController::RestoreKeptStamps()
{
    if (m_keptStamps.empty())
        return;
    // Where batching is allowed the stamps are held while the loop runs. The hold must be released
    // on both ways out, or later stamps would be held as well.
    const bool held = MetaBatchingAllowed();
    if (held)
        m_dataAccess->HoldMetaStamps(true);
    try {
        for (const auto& [key, kept] : m_keptStamps)
            m_dataAccess->RestoreMetaTimestamps(kept.first, key, kept.second);
    } catch (...) {
        // The hold is lifted before the exception goes on to the caller.
        if (held)
            m_dataAccess->HoldMetaStamps(false);
        throw;
    }
    if (held)
        m_dataAccess->HoldMetaStamps(false);
}

void DeployerController::SettleKeptStamp(const structVqlObject& object, bool standing)
{
    // Asked before the call below, because that call removes the entry and the answer would then
    // be no in every case.
    const bool kept = m_keptStamps.count(object.objKey) != 0;
    SettleKeptStamp(object.objKey, standing);
    // A standing object without a kept stamp gets its stamps updated from the record instead, but
    // only in a run that applies its changes.
    if (standing && !kept && m_options.ApplyChanges.Value)
        m_dataAccess->UpdateMetaTimestamps(object);
}

// Ends the waiting of one kept stamp. A standing object keeps what RestoreKeptStamps wrote, while
// for any other an empty set of stamps is written in its place. A key without an entry is left
// alone, so a second call for the same key does nothing.
void DeployerController::SettleKeptStamp(std::int32_t objectKey, bool standing)
{
    const auto kept = m_keptStamps.find(objectKey);
    if (kept == m_keptStamps.end())
        return;
    // Before the step: what it makes is stamped after.
    if (!standing)
        m_dataAccess->RestoreMetaTimestamps(kept->second.first, objectKey, {});
    m_keptStamps.erase(kept);
}

}  // namespace Orvalin::Deployment
