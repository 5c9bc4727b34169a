// Keys of replaced objects: the values an application does not carry, kept
// before a replaced object's rows are deleted and written back afterwards;
// the key look-ups of the other steps; and the object-key passes of a
// statement, which replace an existing object under its own key.
#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CommonLib/NumberText.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextHelpers.h"
#include "DaoLib/Columns/ObjColumnsTable.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Connections/DbcDefaultTemplateTable.h"
#include "DaoLib/Indexes/IndexColTable.h"
#include "DaoLib/Indexes/IndexHeaderTable.h"
#include "DaoLib/Indexes/ObjIndexColTable.h"
#include "DaoLib/Objects/HieHeaderTable.h"
#include "DaoLib/Objects/ObjTableTable.h"
#include "DaoLib/Olap/CubeTabTable.h"
#include "DaoLib/Projects/ObjProjectTable.h"
#include "DaoLib/Projects/ProGroMapTable.h"
#include "DaoLib/Scheduler/WrkJobCtrlTable.h"
#include "DaoLib/Scheduler/WrkMonJobTable.h"
#include "DaoLib/Scheduler/WrkTaskCtrlTable.h"
#include "DaoLib/SourceMapping/SourceMappingTabTable.h"
#include "DaoLib/Stage/StageColTable.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "Deployment/RoutineKeyForm.h"
#include "Deployment/StatementTokens.h"
#include "Deployment/Xml/XapText.h"
#include "RdbmsLib/ExceptionBase.h"

namespace Orvalin::Deployment {
namespace {

// The routine keys of an object's row in the column order of its form (the
// third empty for the two-key forms); no value for a row that is not there.
std::optional<SavedKeys> ReadRoutineKeys(Dao::IObjTableTable& table, RoutineKeyForm form, std::int32_t objectKey,
                                         int objectType)
{
    const std::wstring tableName = MetaTableName(objectType);
    const std::wstring prefix = MetaTableColumnPrefix(objectType);
    switch (form) {
        case RoutineKeyForm::BuildUpdateGet:
            if (const auto row =
                    Dao::ZeroOrOneRow(table.GetBuildKeyUpdateKeyGetKeyByObjKey(objectKey, tableName, prefix)))
                return SavedKeys{row->build_key.ToOptional(), row->update_key.ToOptional(), row->get_key.ToOptional()};
            return std::nullopt;
        case RoutineKeyForm::BuildUpdate:
            if (const auto row = Dao::ZeroOrOneRow(table.GetBuildKeyUpdateKeyByObjKey(objectKey, tableName, prefix)))
                return SavedKeys{row->build_key.ToOptional(), row->update_key.ToOptional(), std::nullopt};
            return std::nullopt;
        case RoutineKeyForm::ScriptProcedure:
            if (const auto row =
                    Dao::ZeroOrOneRow(table.GetScriptKeyProcedureKeyByObjKey(objectKey, tableName, prefix)))
                return SavedKeys{row->script_key.ToOptional(), row->procedure_key.ToOptional(), std::nullopt};
            return std::nullopt;
        case RoutineKeyForm::None:
            break;
    }
    return std::nullopt;
}

void WriteRoutineKeys(Dao::IObjTableTable& table, RoutineKeyForm form, std::int32_t objectKey, int objectType,
                      const SavedKeys& keys)
{
    const std::wstring tableName = MetaTableName(objectType);
    const std::wstring prefix = MetaTableColumnPrefix(objectType);
    switch (form) {
        case RoutineKeyForm::BuildUpdateGet:
            table.UpdateBuildKeyUpdateKeyGetKeyByObjKey(objectKey, tableName, prefix, keys[0], keys[1], keys[2]);
            break;
        case RoutineKeyForm::BuildUpdate:
            table.UpdateBuildKeyUpdateKeyByObjKey(objectKey, tableName, prefix, keys[0], keys[1]);
            break;
        case RoutineKeyForm::ScriptProcedure:
            table.UpdateScriptKeyProcedureKeyByObjKey(objectKey, tableName, prefix, keys[0], keys[1]);
            break;
        case RoutineKeyForm::None:
            break;
    }
}

std::size_t RoutineKeyCount(RoutineKeyForm form)
{
    return form == RoutineKeyForm::BuildUpdateGet ? 3 : form == RoutineKeyForm::None ? 0 : 2;
}

// The routine-key writes of a loop, waiting to go several in one atomic
// request (IDeployerDataAccess::ExecuteMetaBatch), at most MostWaiting
// together and no longer than held writes wait (VqOdbc::HeldSince). A request that fails leaves nothing and goes again
// one write at a time through the header table, which throws at a failing write as the loop did when it wrote it; the
// writes after it are not sent, as the loop ended there. Without batching each write goes at once.
class RoutineKeyWrites {
public:
    static constexpr std::size_t MostWaiting = 100;

    RoutineKeyWrites(IDeployerDataAccess& access, Dao::IObjTableTable& table, bool batching)
        : m_access(access), m_table(table), m_batching(batching)
    {}

    void Write(RoutineKeyForm form, std::int32_t objectKey, int objectType, const SavedKeys& keys)
    {
        if (!m_batching) {
            WriteRoutineKeys(m_table, form, objectKey, objectType, keys);
            return;
        }
        Dao::IObjTableTable::KeyColumnValues columns;
        for (std::size_t i = 0; i < RoutineKeyCount(form); ++i)
            columns.emplace_back(RoutineKeyColumn(form, i), keys[i]);
        const std::optional<std::wstring> text =
            m_table.KeysUpdateText(objectKey, MetaTableName(objectType), MetaTableColumnPrefix(objectType), columns);
        if (!text)
            return;
        m_waiting.push_back({form, objectKey, objectType, keys, *text});
        m_since.Note();
        if (m_waiting.size() >= MostWaiting || m_since.Overdue())
            Send();
    }

    void Send()
    {
        std::vector<Waiting> waiting;
        waiting.swap(m_waiting);
        m_since.Clear();
        std::vector<CString> statements;
        for (const Waiting& write : waiting)
            statements.push_back(write.text);
        if (statements.size() > 1 && m_access.ExecuteMetaBatch(statements))
            return;
        for (const Waiting& write : waiting)
            WriteRoutineKeys(m_table, write.form, write.objectKey, write.objectType, write.keys);
    }

private:
    // The key columns of each form, in the order of its keys.
    static const wchar_t* RoutineKeyColumn(RoutineKeyForm form, std::size_t at)
    {
        static const wchar_t* const buildUpdateGet[] = {L"_build_key", L"_update_key", L"_get_key"};
        static const wchar_t* const scriptProcedure[] = {L"_script_key", L"_procedure_key"};
        return form == RoutineKeyForm::ScriptProcedure ? scriptProcedure[at] : buildUpdateGet[at];
    }

    struct Waiting {
        RoutineKeyForm form;
        std::int32_t objectKey;
        int objectType;
        SavedKeys keys;
        CString text;
    };
    IDeployerDataAccess& m_access;
    Dao::IObjTableTable& m_table;
    bool m_batching;
    std::vector<Waiting> m_waiting;
    VqOdbc::HeldSince m_since;
};

// What the row's empty keys (NULL, 0 or below) take: the saved keys (a saved
// key without a value leaves its column alone), or 0 without saved keys;
// none when the row has all the keys of its form.
std::optional<SavedKeys> KeysForEmpty(RoutineKeyForm form, const SavedKeys& row, const std::optional<SavedKeys>& saved)
{
    SavedKeys keys;
    bool anyEmpty = false;
    for (std::size_t i = 0; i < RoutineKeyCount(form); ++i) {
        if (row[i] && *row[i] > 0)
            continue;
        anyEmpty = true;
        keys[i] = saved ? (*saved)[i] : std::optional<std::int32_t>(0);
    }
    if (!anyEmpty)
        return std::nullopt;
    return keys;
}

// A few hundred keys a statement keep each IN list well inside what every
// repository RDBMS takes.
constexpr std::size_t KeysPerRead = 500;

template <typename Read>
void ReadInParts(const std::vector<std::int32_t>& keys, Read read)
{
    for (std::size_t at = 0; at < keys.size(); at += KeysPerRead)
        read(std::vector<std::int32_t>(
            keys.begin() + static_cast<std::ptrdiff_t>(at),
            keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), at + KeysPerRead))));
}

// The routine keys of the rows of the entries' new keys, by header table and
// object key, in the column order of each form (as ReadRoutineKeys gives
// them), each key's rows in the order the table gives them.
using RoutineKeyRows = std::map<std::pair<std::wstring, std::int32_t>, std::vector<SavedKeys>>;

RoutineKeyRows ReadRoutineKeyRows(Dao::IObjTableTable& table, const std::vector<ApplicationObject>& entries)
{
    struct Group {
        RoutineKeyForm form;
        std::wstring tableName;
        std::wstring prefix;
        std::vector<std::int32_t> keys;
        std::unordered_set<std::int32_t> seen;
    };
    std::map<std::tuple<RoutineKeyForm, std::wstring, std::wstring>, Group> groups;
    for (const ApplicationObject& entry : entries) {
        const RoutineKeyForm form = RoutineKeyFormOf(entry.TypeKey);
        if (form == RoutineKeyForm::None)
            continue;
        const std::wstring tableName = MetaTableName(entry.TypeKey);
        const std::wstring prefix = MetaTableColumnPrefix(entry.TypeKey);
        Group& group =
            groups.try_emplace({form, tableName, prefix}, Group{form, tableName, prefix, {}, {}}).first->second;
        if (group.seen.insert(entry.NewKey).second)
            group.keys.push_back(entry.NewKey);
    }
    RoutineKeyRows rows;
    for (const auto& named : groups) {
        const Group& group = named.second;
        // Each form's rows go in as (object key, its routine keys).
        const auto addAll = [&rows, &group](auto read, auto keysOf) {
            for (; !read->AtEnd(); read->MoveNext()) {
                const auto& row = read->Current();
                rows[{group.tableName, row.obj_key.Value()}].push_back(keysOf(row));
            }
        };
        ReadInParts(group.keys, [&](const std::vector<std::int32_t>& part) {
            switch (group.form) {
                case RoutineKeyForm::BuildUpdateGet:
                    addAll(table.GetBuildKeyUpdateKeyGetKeyByObjKeys(part, group.tableName, group.prefix),
                           [](const auto& row) {
                               return SavedKeys{row.build_key.ToOptional(), row.update_key.ToOptional(),
                                                row.get_key.ToOptional()};
                           });
                    break;
                case RoutineKeyForm::BuildUpdate:
                    addAll(table.GetBuildKeyUpdateKeyByObjKeys(part, group.tableName, group.prefix),
                           [](const auto& row) {
                               return SavedKeys{row.build_key.ToOptional(), row.update_key.ToOptional(), std::nullopt};
                           });
                    break;
                case RoutineKeyForm::ScriptProcedure:
                    addAll(
                        table.GetScriptKeyProcedureKeyByObjKeys(part, group.tableName, group.prefix),
                        [](const auto& row) {
                            return SavedKeys{row.script_key.ToOptional(), row.procedure_key.ToOptional(), std::nullopt};
                        });
                    break;
                case RoutineKeyForm::None:
                    break;
            }
        });
    }
    return rows;
}

// The one row of an object, or none; more than one is an error, as the read
// of the one object's row has it.
SavedKeys* OnlyRoutineKeyRow(RoutineKeyRows& rows, const std::wstring& tableName, std::int32_t key)
{
    const auto found = rows.find({tableName, key});
    if (found == rows.end() || found->second.empty())
        return nullptr;
    if (found->second.size() > 1)
        throw std::runtime_error(Dao::MoreThanOneRowMessage);
    return &found->second.front();
}

// Writes what the row's empty keys take (KeysForEmpty); returns the keys
// written, none when nothing was.
std::optional<SavedKeys> FillEmptyRoutineKeys(RoutineKeyWrites& writes, const ApplicationObject& entry,
                                              const SavedKeys& row, const std::optional<SavedKeys>& saved)
{
    const RoutineKeyForm form = RoutineKeyFormOf(entry.TypeKey);
    const std::optional<SavedKeys> keys = KeysForEmpty(form, row, saved);
    if (keys)
        writes.Write(form, entry.NewKey, entry.TypeKey, *keys);
    return keys;
}

// A cube's three keys: for each that holds -1, the value `replacement` gives
// for its position; no value for the others. A key left NULL is a reference
// of the application that named what the repository lacks (reported when
// the reference was resolved): it is no -1, and stays as it is.
template <typename Replacement>
SavedKeys UnsetCubeKeys(const Dao::CubeTabTableRow& row, Replacement replacement)
{
    const std::optional<std::int32_t> values[] = {row.ct_connect_key.ToOptional(), row.ct_db_key.ToOptional(),
                                                  row.ct_src_key.ToOptional()};
    SavedKeys keys;
    for (std::size_t i = 0; i < 3; ++i)
        if (values[i] == -1)
            keys[i] = replacement(i);
    return keys;
}

bool AnyKey(const SavedKeys& keys)
{
    return keys[0] || keys[1] || keys[2];
}

// The cube rows of the entries' new keys, by cube key in the order the
// table gives them.
using CubeRows = std::unordered_map<std::int32_t, std::vector<Dao::CubeTabTableRow>>;

CubeRows ReadCubeRows(Dao::ICubeTabTable& table, const std::vector<ApplicationObject>& entries)
{
    std::vector<std::int32_t> keys;
    std::unordered_set<std::int32_t> seen;
    for (const ApplicationObject& entry : entries)
        if (seen.insert(entry.NewKey).second)
            keys.push_back(entry.NewKey);
    CubeRows rows;
    ReadInParts(keys, [&](const std::vector<std::int32_t>& part) {
        for (const auto read = table.GetByObjects(part); !read->AtEnd(); read->MoveNext())
            rows[read->Current().ct_obj_key.Value()].push_back(read->Current());
    });
    return rows;
}

// The one row of a cube, or none; more than one is an error, as the read of
// the one cube's row has it.
Dao::CubeTabTableRow* OnlyCubeRow(CubeRows& rows, std::int32_t key)
{
    const auto found = rows.find(key);
    if (found == rows.end() || found->second.empty())
        return nullptr;
    if (found->second.size() > 1)
        throw std::runtime_error(Dao::MoreThanOneRowMessage);
    return &found->second.front();
}

// Writes the keys that `keys` gives to the cube and to its row.
void WriteCubeKeys(Dao::ICubeTabTable& table, std::int32_t cubeKey, Dao::CubeTabTableRow& row, const SavedKeys& keys)
{
    if (!AnyKey(keys))
        return;
    table.UpdateKeys(cubeKey, keys[0], keys[1], keys[2]);
    Dao::IntegerColumn* const columns[] = {&row.ct_connect_key, &row.ct_db_key, &row.ct_src_key};
    for (std::size_t i = 0; i < 3; ++i)
        if (keys[i])
            columns[i]->Set(*keys[i]);
}

// A replaced cube's saved keys take the place of those its new row leaves
// unset.
void RestoreSavedCubeKeys(Dao::ICubeTabTable& table, IDeployerModel& model, const ApplicationObject& entry,
                          CubeRows& rows)
{
    Dao::CubeTabTableRow* const row = OnlyCubeRow(rows, entry.NewKey);
    if (row == nullptr)
        return;
    SavedKeys saved;
    model.GetSavedCubeKeys(entry.Key, saved[0], saved[1], saved[2]);
    WriteCubeKeys(table, entry.NewKey, *row, UnsetCubeKeys(*row, [&](std::size_t i) { return saved[i]; }));
}

void ZeroUnsetCubeKeys(Dao::ICubeTabTable& table, const ApplicationObject& entry, CubeRows& rows)
{
    Dao::CubeTabTableRow* const row = OnlyCubeRow(rows, entry.NewKey);
    if (row == nullptr)
        return;
    WriteCubeKeys(table, entry.NewKey, *row, UnsetCubeKeys(*row, [](std::size_t) { return std::optional<int>(0); }));
}

CString ReplacingTrace(std::wstring_view replaced, const CString& by)
{
    return L"Replacing \"" + CString(replaced) + L"\" with \"" + by + L"\"";
}

const wchar_t* const SourceMappingKeyNext = L"_VQ&SRCMAPPINGKEY_NEXT_";

}  // namespace

// Keeping ---------------------------------------------------------------------

void DeployerController::SaveReplacedObjectKeys(std::int32_t objectKey, int objectType)
{
    const RoutineKeyForm form = RoutineKeyFormOf(objectType);
    if (form == RoutineKeyForm::None)
        return;
    const auto keys = ReadRoutineKeys(*m_dataAccess->GetObjTableTable(false), form, objectKey, objectType);
    if (keys)
        m_model->SetSavedProcedureKeys(objectKey, (*keys)[0], (*keys)[1], (*keys)[2]);
}

void DeployerController::SaveReplacedCubeKeys(std::int32_t objectKey)
{
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetCubeTabTable()->GetByObject(objectKey));
    if (!row)
        return;
    // The keys belong to the entry that replaces the cube under its key; only
    // without one are they kept under an application key equal to the cube's.
    std::int32_t entryKey = objectKey;
    for (const ApplicationObject& entry : m_model->GetApplicationObjects())
        if (entry.NewKey == objectKey) {
            entryKey = entry.Key;
            break;
        }
    // A key the cube was given as NULL (its reference found nothing) is no
    // key to keep.
    m_model->SetSavedCubeKeys(entryKey, row->ct_connect_key.ToOptional(), row->ct_db_key.ToOptional(),
                              row->ct_src_key.ToOptional());
}

void DeployerController::SaveReplacedSourceMappings(std::int32_t objectKey)
{
    try {
        const auto rows = m_dataAccess->GetSourceMappingTabTable()->ListByParent(objectKey);
        for (; !rows->AtEnd(); rows->MoveNext())
            m_model->AddSourceMappingKey(Rdbms::ToWString(rows->Current().smt_table_name),
                                         rows->Current().smt_source_mapping_key.Value());
    } catch (const Rdbms::ExceptionBase& error) {
        m_view->FatalDeploymentError(L"Attempt to retrieve source mappings has failed!\n" +
                                     WideExceptionMessage(error));
    }
}

void DeployerController::SaveReplacedDefaultTemplates(std::int32_t templateKey)
{
    try {
        std::vector<SavedDefaultTemplate> links;
        const auto rows = m_dataAccess->GetDbcDefaultTemplateTable()->GetByTemplateKey(templateKey);
        for (; !rows->AtEnd(); rows->MoveNext())
            links.push_back(ToSavedDefaultTemplate(rows->Current()));
        for (const SavedDefaultTemplate& link : links)
            m_model->AddSavedDefaultTemplate(link);
    } catch (const Rdbms::ExceptionBase& error) {
        m_view->FatalDeploymentError(L"Attempt to retrieve default templates has failed!\n" +
                                     WideExceptionMessage(error));
    }
}

// Restoring -------------------------------------------------------------------

void DeployerController::RestoreDefaultTemplates()
{
    const std::vector<SavedDefaultTemplate> links = m_model->GetSavedDefaultTemplates();
    if (links.empty())
        return;
    try {
        const auto table = m_dataAccess->GetDbcDefaultTemplateTable();
        for (const SavedDefaultTemplate& link : links)
            table->InsertIfConnectionExists(
                link.ConnectionKey, link.TableTypeKey, link.TableSubType, link.TemplateKey,
                link.OperationType.value_or(L""),
                link.RoutineType.empty() ? std::nullopt : std::optional<std::wstring>(link.RoutineType));
        m_model->ClearSavedDefaultTemplates();
    } catch (const Rdbms::ExceptionBase& error) {
        m_view->FatalDeploymentError(L"Attempt to restore default templates has failed!\n" +
                                     WideExceptionMessage(error));
    }
}

void DeployerController::ResetProcedureKeys(const ApplicationObject& entry)
{
    const RoutineKeyForm form = RoutineKeyFormOf(entry.TypeKey);
    if (form == RoutineKeyForm::None)
        return;
    const auto table = m_dataAccess->GetObjTableTable(false);
    RoutineKeyWrites writes(*m_dataAccess, *table, false);
    if (const auto row = ReadRoutineKeys(*table, form, entry.NewKey, entry.TypeKey))
        FillEmptyRoutineKeys(writes, entry, *row, std::nullopt);
}

void DeployerController::RestoreProcedureKeys(const ApplicationObject& entry)
{
    const RoutineKeyForm form = RoutineKeyFormOf(entry.TypeKey);
    if (form == RoutineKeyForm::None)
        return;
    const auto table = m_dataAccess->GetObjTableTable(false);
    RoutineKeyWrites writes(*m_dataAccess, *table, false);
    if (const auto row = ReadRoutineKeys(*table, form, entry.NewKey, entry.TypeKey))
        FillEmptyRoutineKeys(writes, entry, *row, SavedRoutineKeys(entry));
}

SavedKeys DeployerController::SavedRoutineKeys(const ApplicationObject& entry)
{
    SavedKeys saved;
    m_model->GetSavedProcedureKeys(entry.Key, saved[0], saved[1], saved[2]);
    return saved;
}

void DeployerController::RestoreCubeKeys(const ApplicationObject& entry)
{
    const auto table = m_dataAccess->GetCubeTabTable();
    CubeRows rows = ReadCubeRows(*table, {entry});
    RestoreSavedCubeKeys(*table, *m_model, entry, rows);
}

void DeployerController::RestoreCubeDbKeys(const ApplicationObject& entry)
{
    const auto table = m_dataAccess->GetCubeTabTable();
    CubeRows rows = ReadCubeRows(*table, {entry});
    ZeroUnsetCubeKeys(*table, entry, rows);
}

void DeployerController::RestoreJobUserIds(const ApplicationJob& job)
{
    m_dataAccess->GetWrkJobCtrlTable()->SetUserKey(job.ResolvedName, job.Key);
}

void DeployerController::RestoreMonitorJobKeys(const ApplicationJob& job, ExecuteContext& /*context*/)
{
    const std::int32_t key = JobKeyByName(job.ResolvedName);
    m_dataAccess->GetWrkMonJobTable()->SetJobKey(job.ResolvedName, key);
}

void DeployerController::RestoreRoutineKeysPhase()
{
    Trace(L"Restoring procedure keys that were saved.");
    const std::vector<ApplicationObject> entries = m_model->GetApplicationObjects();
    // One read of each header table's routine keys serves the loop (as
    // ResetProcedureKeys and RestoreProcedureKeys read them one by one): the
    // loop's own writes, each to its entry's row, are the only changes to
    // them, and are kept in the rows as written.
    const bool anyForm = std::any_of(entries.begin(), entries.end(), [](const ApplicationObject& entry) {
        return RoutineKeyFormOf(entry.TypeKey) != RoutineKeyForm::None;
    });
    const auto table = anyForm ? m_dataAccess->GetObjTableTable(false) : nullptr;
    RoutineKeyRows rows = anyForm ? ReadRoutineKeyRows(*table, entries) : RoutineKeyRows();
    // Nothing in the loop reads the repository: its writes wait to the end,
    // or until a hundred wait. They go before the loop ends however it ends;
    // a failing one throws before whatever ended it, as it came first.
    std::optional<RoutineKeyWrites> writes;
    if (anyForm)
        writes.emplace(*m_dataAccess, *table, MetaBatchingAllowed());
    int restored = 0;
    try {
        for (const ApplicationObject& entry : entries) {
            CheckCancelled();
            const RoutineKeyForm form = RoutineKeyFormOf(entry.TypeKey);
            if (form == RoutineKeyForm::None)
                continue;
            if (SavedKeys* const row = OnlyRoutineKeyRow(rows, MetaTableName(entry.TypeKey), entry.NewKey)) {
                // An entry with a kept routine key gets it back; the others get 0.
                const std::optional<SavedKeys> saved =
                    AnyKey(entry.SavedProcedureKeys) ? std::optional<SavedKeys>(SavedRoutineKeys(entry)) : std::nullopt;
                if (const auto written = FillEmptyRoutineKeys(*writes, entry, *row, saved))
                    for (std::size_t i = 0; i < RoutineKeyCount(form); ++i)
                        if ((*written)[i])
                            (*row)[i] = (*written)[i];
            }
            Progress(L"Restored " + std::to_wstring(++restored) + L" procedure keys");
        }
    } catch (...) {
        if (writes)
            writes->Send();
        throw;
    }
    if (writes)
        writes->Send();
}

void DeployerController::RestoreCubeKeysPhase()
{
    Trace(L"Restoring cube keys that were saved.");
    const std::vector<ApplicationObject> entries = m_model->GetApplicationObjects();
    if (entries.empty())
        return;
    // One read of the cube rows serves both loops: the loops' own updates
    // are the only changes to them, and are kept in the rows as written.
    const auto table = m_dataAccess->GetCubeTabTable();
    CubeRows rows = ReadCubeRows(*table, entries);
    int restored = 0;
    for (const ApplicationObject& entry : entries) {
        CheckCancelled();
        RestoreSavedCubeKeys(*table, *m_model, entry, rows);
        Progress(L"Restored " + std::to_wstring(++restored) + L" cube connection keys");
    }
    restored = 0;
    for (const ApplicationObject& entry : entries) {
        CheckCancelled();
        if (entry.TypeKey != 15)
            continue;
        ZeroUnsetCubeKeys(*table, entry, rows);
        Progress(L"Restored " + std::to_wstring(++restored) + L" cube DB keys");
    }
}

void DeployerController::RestoreJobKeysPhase()
{
    Trace(L"Restoring job keys that were saved.");
    int restored = 0;
    for (const ApplicationJob& job : std::vector<ApplicationJob>(m_model->GetJobs())) {
        CheckCancelled();
        RestoreJobUserIds(job);
        Progress(L"Restored " + std::to_wstring(++restored) + L" job user IDs");
    }
}

void DeployerController::RestoreMonitorKeysPhase()
{
    if (!m_dataAccess->IsOracle())
        return;
    Trace(L"Restoring monitor keys that were saved.");
    ExecuteContext unused;
    ExecuteContext& context = m_context ? *m_context : unused;
    int restored = 0;
    for (const ApplicationJob& job : std::vector<ApplicationJob>(m_model->GetJobs())) {
        RestoreMonitorJobKeys(job, context);
        Progress(L"Restored " + std::to_wstring(++restored) + L" job keys for monitoring");
    }
}

// Look-ups --------------------------------------------------------------------

std::int32_t DeployerController::JobKeyByName(const CString& jobName)
{
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetWrkJobCtrlTable()->GetByName(TrimWhiteSpace(jobName)));
    return row ? row->wjc_job_key.Value() : -2;
}

std::int32_t DeployerController::CurrentJobKey(ExecuteContext& context)
{
    if (m_dataAccess->IsTeradata())
        return m_dataAccess->CurrentJobSequenceTeradata();
    if (m_dataAccess->IsDb2() || m_dataAccess->IsSqlServer())
        return context.JobSequenceKey;
    return 0;
}

std::int32_t DeployerController::NextJobKey(ExecuteContext& context)
{
    if (m_dataAccess->IsDb2())
        context.JobSequenceKey = m_dataAccess->NextJobSequenceDb2();
    else if (m_dataAccess->IsSqlServer())
        context.JobSequenceKey = m_dataAccess->CurrentJobSequenceSqlServer();
    else if (m_dataAccess->IsTeradata())
        context.JobSequenceKey = m_dataAccess->NextJobSequenceTeradata();
    else
        return 0;
    return context.JobSequenceKey;
}

namespace {

// The job key the task look-ups read the tasks of; none on a repository of
// another kind.
std::optional<std::int32_t> TaskJobKey(IDeployerDataAccess& access, const DeployerController::ExecuteContext& context)
{
    if (access.IsOracle())
        return access.CurrentJobSequenceOracle();
    if (access.IsSqlServer() || access.IsDb2())
        return context.JobSequenceKey;
    if (access.IsTeradata())
        return access.CurrentJobSequenceTeradata();
    return std::nullopt;
}

bool TaskOfCurrentJob(const DeployerController::ExecuteContext& context)
{
    return !context.ReuseJobKey && context.JobSequenceKey == -1;
}

}  // namespace

std::int32_t DeployerController::TaskKeyByName(const CString& taskName, int actionType, ExecuteContext& context)
{
    const std::optional<std::int32_t> jobKey = TaskJobKey(*m_dataAccess, context);
    if (!jobKey)
        return 0;
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetWrkTaskCtrlTable()->GetByNameJobKeyAndActionType(
        *jobKey, taskName, actionType, TaskOfCurrentJob(context)));
    return row ? row->wtc_task_key.Value() : 0;
}

std::int32_t DeployerController::TaskKeyByOrder(int order, ExecuteContext& context)
{
    const std::optional<std::int32_t> jobKey =
        context.ReuseJobKey ? std::optional<std::int32_t>(context.ExistingJobKey) : TaskJobKey(*m_dataAccess, context);
    if (!jobKey)
        return 0;
    const auto row = Dao::ZeroOrOneRow(
        m_dataAccess->GetWrkTaskCtrlTable()->GetByJobKeyAndOrder(*jobKey, order, TaskOfCurrentJob(context)));
    return row ? row->wtc_task_key.Value() : 0;
}

std::int32_t DeployerController::ColumnKeyByName(int objectType, std::int32_t objectKey, const CString& columnName)
{
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetObjColumnsTable(false)->GetByObjKeyAndColumnName(
        objectKey, columnName, MetaColumnTableName(objectType), MetaColumnPrefix(objectType)));
    return row ? row->col_key.Value() : 0;
}

std::int32_t DeployerController::FirstColumnKeyByName(int objectType, std::int32_t objectKey, const CString& columnName)
{
    const auto rows = m_dataAccess->GetObjColumnsTable(false)->GetByObjKeyAndColumnName(
        objectKey, columnName, MetaColumnTableName(objectType), MetaColumnPrefix(objectType));
    return rows->WasEmpty() ? -1 : rows->Current().col_key.Value();
}

CString DeployerController::FirstColumnName(std::int32_t objectKey, int objectType)
{
    const auto rows = m_dataAccess->GetObjColumnsTable(false)->GetByObjKey(objectKey, MetaColumnTableName(objectType),
                                                                           MetaColumnPrefix(objectType), true);
    return rows->WasEmpty() ? CString() : Rdbms::ToWString(rows->Current().col_name);
}

std::int32_t DeployerController::MaxHierarchyKey()
{
    return m_dataAccess->GetHieHeaderTable()->GetMaxHieKey();
}

std::int32_t DeployerController::IndexTableKey(std::int32_t indexKey)
{
    // An index whose table the repository refused has a header without one.
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetIndexHeaderTable()->SelectByIndexKey(indexKey));
    return row ? row->ih_obj_key.ToOptional().value_or(-2) : -2;
}

bool DeployerController::IsPrimaryIndex(std::int32_t indexKey)
{
    // The index steps hand over the index's own key: its header row is read
    // by ih_index_key.
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetIndexHeaderTable()->SelectByIndexKey(indexKey));
    return row && Rdbms::ToWString(row->ih_index_type) == L"P";
}

CString DeployerController::PrimaryIndexName(std::int32_t objectKey)
{
    const auto row = Dao::ZeroOrOneRow(m_dataAccess->GetIndexHeaderTable()->SelectByObjKey(objectKey, L'P'));
    return row ? Rdbms::ToWString(row->ih_index_name) : CString();
}

CString DeployerController::PrimaryIndexColumnList(std::int32_t objectKey, int objectType)
{
    const auto header = Dao::ZeroOrOneRow(m_dataAccess->GetIndexHeaderTable()->SelectByObjKey(objectKey, L'P'));
    if (header && Rdbms::ToOptionalWString(header->ih_active) == std::optional<std::wstring>(L"N"))
        return objectType == 20 ? CString() : CString(L"VQ_NOPI");
    CString list;
    const auto indexColumns = m_dataAccess->GetIndexColTable()->GetPrimaryIndexColumns(objectKey);
    for (; !indexColumns->AtEnd(); indexColumns->MoveNext())
        list += (list.empty() ? L"" : L", ") + Rdbms::ToWString(indexColumns->Current().ic_column);
    if (!list.empty())
        return list;
    const auto markedColumns = m_dataAccess->GetObjIndexColTable()->GetPrimaryIndexColumnsByObjKey(
        objectKey, MetaColumnTableName(objectType), MetaColumnPrefix(objectType));
    for (; !markedColumns->AtEnd(); markedColumns->MoveNext())
        list += (list.empty() ? L"" : L", ") + Rdbms::ToWString(markedColumns->Current().col_name);
    return list;
}

std::int32_t DeployerController::ProjectKeyByName(const CString& projectName, const CString& groupName)
{
    if (groupName.empty()) {
        const auto row =
            Dao::ZeroOrOneRow(m_dataAccess->GetObjProjectTable()->GetUngroupedActiveByDescription(projectName));
        return row ? row->op_project_key.Value() : FindFreeProjectKey(projectName);
    }
    const auto rows = m_dataAccess->GetProGroMapTable()->GetByGroupNameAndProjectName(groupName, projectName);
    if (rows->WasEmpty())
        throw DeploymentError(
            DeploymentError::InvalidImportData,
            L"A Project of name " + projectName + L" in a group of name " + groupName + L" should have been created.");
    return rows->Current().pgm_project_key.Value();
}

std::int32_t DeployerController::FirstFreeKey(const std::vector<std::int32_t>& ascendingKeys)
{
    std::int32_t previous = 0;
    for (const std::int32_t key : ascendingKeys) {
        if (key > previous + 1)
            return previous + 1;
        previous = key;
    }
    return previous + 1;
}

std::int32_t DeployerController::FindFreeProjectKey(const CString& projectName)
{
    const auto table = m_dataAccess->GetObjProjectTable();
    std::vector<std::int32_t> keys;
    const auto rows = table->GetAll(Dao::SortOrder::Ascending);
    for (; !rows->AtEnd(); rows->MoveNext())
        keys.push_back(rows->Current().op_project_key.Value());
    const std::int32_t key = FirstFreeKey(keys);
    if (key > MaximumProjectKey)
        throw DeploymentError(DeploymentError::InvalidImportData,
                              L"A maximum of " + std::to_wstring(MaximumProjectKey) + L" projects already in use.");
    table->Insert(key, projectName, true);
    return key;
}

std::int32_t DeployerController::StageColumnKeyByName(Dao::IStageColTable& table, std::int32_t objectKey,
                                                      const CString& columnName)
{
    const auto rows = table.ListByObjectKeyAndColumnName(objectKey, columnName);
    return rows->WasEmpty() ? 0 : rows->Current().sc_col_key.Value();
}

// The object-key passes -------------------------------------------------------

DeployerController::PassOutcome DeployerController::ResolveHierarchyKeyToken(CString& sql)
{
    if (!m_dataAccess->IsTeradata() && !m_dataAccess->IsDb2())
        return PassOutcome::Continue;
    if (sql.find(Tokens::HieKeyCurrent) == CString::npos)
        return PassOutcome::Continue;
    Trace(L"Processing a " + CString(Tokens::HieKeyCurrent) + L" token");
    sql = ReplaceAll(sql, Tokens::HieKeyCurrent, std::to_wstring(MaxHierarchyKey()));
    return PassOutcome::Continue;
}

std::wstring_view DeployerController::ObjectNextKeyExpression() const
{
    if (m_dataAccess->IsSqlServer())
        return L"IDENT_CURRENT('vq_obj_object')+1";
    if (m_dataAccess->IsTeradata() || m_dataAccess->IsDb2())
        return Tokens::ObjKeyNext;
    return L"vq_obj_object_seq.nextval";
}

DeployerController::PassOutcome DeployerController::ResolveObjectKey(CString& sql, ExecuteContext& context,
                                                                     StatementFacts& facts)
{
    const bool sqlServer = m_dataAccess->IsSqlServer();
    const bool teradata = !sqlServer && m_dataAccess->IsTeradata();
    const bool db2 = !sqlServer && !teradata && m_dataAccess->IsDb2();
    const std::wstring_view nextKey = ObjectNextKeyExpression();
    const std::wstring_view currentKey = sqlServer         ? std::wstring_view(L"IDENT_CURRENT('vq_obj_object')")
                                         : teradata || db2 ? Tokens::ObjKeyCurrent
                                                           : std::wstring_view(L"vq_obj_object_seq.currval");

    const std::size_t at = sql.find(nextKey);
    // (On SQL Server the next-key expression holds the current one.)
    facts.RowOfObject = at == CString::npos && sql.find(currentKey) != CString::npos;
    if (at != CString::npos) {
        CheckCancelled();
        Trace(L"Creation of a new first class citizen is occurring.");
        context.ObjectKeyReused = false;
        context.ObjectNumber = ++m_objectNumbers;
        facts.ObjectInsert = true;

        CString rest = sql.substr(at + nextKey.size());
        rest.erase(0, rest.find_first_not_of(L" \t\r\n,"));
        const std::size_t nameEnd = rest.find(L',');
        CString name = TrimWhiteSpace(rest.substr(0, nameEnd));
        const std::size_t first = name.find_first_not_of(L'\'');
        name = first == CString::npos ? CString() : name.substr(first, name.find_last_not_of(L'\'') - first + 1);
        context.ObjectName = name;
        NameUnit(L"object", name);
        int objectType = 0;
        if (nameEnd != CString::npos) {
            const CString typeText = rest.substr(nameEnd + 1);
            objectType = LeadingDecimal(TrimWhiteSpace(typeText.substr(0, typeText.find(L','))));
        }
        facts.ObjectType = objectType;

        Progress(L"Checking if '" + name + L"' already exists.");
        if (!m_registryNames || !m_registryNames->Answers(name))
            FlushMetaBatch();
        const std::int32_t key = m_registryNames ? m_registryNames->Key(name) : m_dataAccess->GetObjectKey(name);
        // The statement makes or replaces an object of the name.
        if (m_registryNames)
            m_registryNames->Forget(name);
        if (key > 0) {
            FlushMetaBatch();
            CheckCancelled();
            Trace(L"There is already a first class citizen with the name \"" + name + L"\"");
            // The object keeps its key: that key is the new key of its entry,
            // which the kept routine keys are found by.
            m_model->SetNewKeyByName(name, key);
            SaveReplacedObjectKeys(key, objectType);
            if (objectType == 15)
                SaveReplacedCubeKeys(key);
            Trace(L"Deleting first class citizen rows for object. nObjType=[" + std::to_wstring(objectType) +
                  L"], nObjKey=[" + std::to_wstring(key) + L"], sObjName=[" + name + L"]");
            SaveReplacedSourceMappings(key);
            if (objectType == 4)
                SaveReplacedDefaultTemplates(key);
            Progress(L"Deleting existing state for '" + name + L"'");
            {
                // The registry row deleted is that of the key the name found.
                const ForeseenRegistryChange foreseen(*this, true);
                DeleteObjectRows(key, name, objectType);
                DeleteTableJoins(key, objectType);
            }

            const CString keyText = std::to_wstring(key);
            if (db2) {
                Trace(ReplacingTrace(nextKey, keyText + L","));
                sql = ReplaceAll(sql, nextKey, keyText + L",");
                Trace(L"Replacing \"" + CString(Tokens::ObjKeyColumn) + L"\" with \"oo_obj_key\"");
                sql = ReplaceAll(sql, Tokens::ObjKeyColumn, L"oo_obj_key,");
            } else {
                if (sqlServer || teradata)
                    Trace(ReplacingTrace(nextKey, keyText));
                sql = ReplaceAll(sql, nextKey, keyText);
            }
            CheckCancelled();
            context.ObjectKeyReused = true;
            context.ReusedObjectKey = key;
        }
        if (!name.empty()) {
            InformationAfterPending(name, L"Updating Metadata.....");
            Trace(name + L" - Updating Metadata.....");
            facts.NewObjectInserted = true;
        }
    }

    if (context.ObjectKeyReused) {
        if (sql.find(currentKey) != CString::npos) {
            const CString keyText = std::to_wstring(context.ReusedObjectKey);
            Trace(ReplacingTrace(currentKey, keyText));
            sql = ReplaceAll(sql, currentKey, keyText);
        }
    } else if (!context.ObjectName.empty() && (teradata || db2) && sql.find(Tokens::ObjKeyCurrent) != CString::npos) {
        // Read once for the object: its other rows then wait with the first
        // and go in one request with it.
        if (context.KeyReadForObject != context.ObjectNumber || context.ObjectNumber == 0) {
            FlushMetaBatch();
            context.KeyReadText = std::to_wstring(m_dataAccess->GetObjectKey(context.ObjectName));
            context.KeyReadForObject = context.ObjectNumber;
        }
        Trace(ReplacingTrace(Tokens::ObjKeyCurrent, context.KeyReadText));
        sql = ReplaceAll(sql, Tokens::ObjKeyCurrent, context.KeyReadText);
    }
    return PassOutcome::Continue;
}

DeployerController::PassOutcome DeployerController::RemoveLeftOverKeyTokens(CString& sql)
{
    if (m_dataAccess->IsTeradata()) {
        sql = ReplaceAll(sql, Tokens::ObjKeyNext, L"NULL");
        sql = ReplaceAll(sql, SourceMappingKeyNext, L"NULL");
    } else if (m_dataAccess->IsDb2()) {
        sql = ReplaceAll(sql, Tokens::ObjKeyNext, L"");
        sql = ReplaceAll(sql, SourceMappingKeyNext, L"");
        sql = ReplaceAll(sql, Tokens::ObjKeyColumn, L"");
    }
    return PassOutcome::Continue;
}

}  // namespace Orvalin::Deployment
