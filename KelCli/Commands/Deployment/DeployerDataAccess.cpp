// The deployer data access: the object and its two linked objects, the
// repository facts, the user login, the meta version, the look-ups, the
// application record and the table getters.
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "CommonLib/AttributeItems.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Admin/AppTable.h"
#include "DaoLib/Admin/DssParameterTable.h"
#include "DaoLib/Admin/MetaTable.h"
#include "DaoLib/Admin/MetaTablesTable.h"
#include "DaoLib/Admin/UserAdmTable.h"
#include "DaoLib/Catalog/SysColumnsTable.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Objects/ObjCheckoutTable.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Objects/ShortNameJoin.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Scheduler/ListJobsContainingObjectNameJoin.h"
#include "DaoLib/Scheduler/WrkJobCtrlTable.h"
#include "DaoLib/Scheduler/WrkJobRunTable.h"
#include "MetaAccess/VqlMetaCom.h"
#include "RdbmsLib/IConnection.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::KelCli {

// Only stores the two pointers. The linked pair is made by ConnectMetaRepository, so Meta() and
// Targets() throw until that has run.
DeployerDataAccess::DeployerDataAccess(IMetadataRepository* repository, const std::atomic<bool>* cancelFlag)
    : Repository(repository), CancelFlag(cancelFlag)
{}

DeployerDataAccess::~DeployerDataAccess()
{
    // The target operations hold a raw pointer to the access object, so they have to be released
    // while it still exists. The m_meta alias is cleared before its target can go. Each reset
    // gives up only this object's share: a caller that copied one of the shared pointers keeps
    // that object alive.
    InsertedConnections.clear();
    TargetOps.reset();
    m_meta = nullptr;
    MetaCom.reset();
}

CVqlMetaCom& DeployerDataAccess::Meta()
{
    // A call made too early ends in an exception that names the cause, rather than in a null
    // dereference at some later use.
    if (!MetaCom)
        throw std::logic_error("The deployer data access has no repository access object before it connects");
    return *MetaCom;
}

TargetAccess::TargetOperations& DeployerDataAccess::Targets()
{
    // The same guard as in Meta(). ConnectMetaRepository sets both pointers together, so either
    // both guards pass or both throw.
    if (!TargetOps)
        throw std::logic_error("The deployer data access has no target operations before it connects");
    return *TargetOps;
}

TargetAccess::TargetOperations& DeployerDataAccess::ClearedTargets()
{
    // Targets() comes first, so a call before connecting throws and touches no buffer. After the
    // clear, whatever the buffer holds was put there by the operation the caller runs next.
    TargetAccess::TargetOperations& targets = Targets();
    targets.messageBuffer.clear();
    return targets;
}

// Connecting --------------------------------------------------------------

int DeployerDataAccess::ConnectMetaRepository(const CString& /*dsn*/, const CString& /*userName*/,
                                              const CString& /*password*/, int /*architecture*/)
{
    // The command is connected already; the access object connects itself
    // with the session's login when it first needs the repository.
    auto meta = std::make_shared<CVqlMetaCom>();
    // Both new objects are built and linked in locals first. If either construction throws, the
    // members still hold the earlier pair, unchanged.
    meta->cancelFlag = CancelFlag;
    auto targets = std::make_shared<TargetAccess::TargetOperations>(static_cast<TargetAccess::IView*>(this));
    // The links between the two are raw pointers in both directions. Shared pointers here would
    // form a cycle, and neither object would ever be destroyed. The price is that the two must be
    // replaced and released as a pair.
    meta->targetOperations = targets.get();
    targets->metaCom = meta.get();
    // The old pair goes, target operations first: they point at their
    // access object.
    TargetOps = std::move(targets);
    MetaCom = std::move(meta);
    // m_meta is a plain pointer and does not follow the shared one. Without this line it would
    // still point at the access object the assignment above has just let go.
    m_meta = MetaCom.get();
    return 0;
}

int DeployerDataAccess::ConnectSecondMetaRepository(const CString& /*dsn*/, const CString& /*userName*/,
                                                    const CString& /*password*/, int /*architecture*/)
{
    // Nothing to open: the getters that read on a second connection take it from the repository
    // when they need it.
    return 0;
}

// Repository facts --------------------------------------------------------

std::pair<std::wstring, std::wstring> DeployerDataAccess::GetStatementAffixes()
{
    // The pair is ordered prefix first, then terminator. Both members are plain strings, so a
    // swapped pair would still compile.
    const Rdbms::IRepositorySettings& settings = Repository->GetRepositorySettings();
    return {settings.TablePrefix(), settings.StatementTerminator()};
}

bool DeployerDataAccess::IsDb2()
{
    return Repository->IsDb2();
}

bool DeployerDataAccess::IsOracle()
{
    return Repository->IsOracle();
}

bool DeployerDataAccess::IsSqlServer()
{
    return Repository->IsSqlServer();
}

bool DeployerDataAccess::IsTeradata()
{
    return Repository->IsTeradata();
}

int DeployerDataAccess::GetRdbmsType()
{
    return Repository->GetRdbmsType();
}

CString DeployerDataAccess::GetMetaServerName()
{
    return Repository->GetConnection()->ServerName();
}

CString DeployerDataAccess::GetMetaDatabaseName()
{
    return Repository->GetConnection()->DatabaseName();
}

CString DeployerDataAccess::GetDataWarehouseDatabaseId()
{
    // The query finds the mark anywhere in the attribute text; only a
    // connection that carries it as an item of its own counts.
    const auto rows = GetDbcConnectTable()->SelectDataWarehouse();
    // A copy of the row, not a pointer into the row set, because the loop moves on after finding
    // it and the values are read after the loop.
    std::optional<Dao::DbcConnectTableRow> marked;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        const Dao::DbcConnectTableRow& row = rows->Current();
        const auto attributes = Rdbms::ToOptionalWString(row.dc_attributes);
        // A row without attribute text cannot carry the mark, so a null is passed over like a text
        // that mentions the mark only inside another item.
        if (!attributes || !MarksRepositoryConnection(*attributes))
            continue;
        // The loop does not stop at the first match. It reads to the end so that a second marked
        // connection raises an error instead of letting row order decide which one is used.
        if (marked)
            throw std::runtime_error(Dao::MoreThanOneRowMessage);
        marked = row;
    }
    if (!marked)
        throw std::runtime_error("No connection is marked as the DataWarehouse connection");
    // Checked separately from the missing connection, so that the error tells which of the two is
    // to be set.
    if (marked->dc_database_id.IsNull())
        throw std::runtime_error("The DataWarehouse connection does not have a database ID set");
    return Rdbms::ToWString(marked->dc_database_id);
}

bool DeployerDataAccess::ValidateMetaRepository()
{
    // An empty meta table means there is no usable repository here: the result is false, no user
    // row is written and UserKey keeps its value.
    IDataAccessLayer& layer = Repository->GetDataAccessLayer();
    if (layer.GetMetaTable()->SelectAll()->WasEmpty())
        return false;
    const auto users = layer.GetUserAdmTable();
    // The row is looked up under the same name it is then updated or inserted under, so repeated
    // deployments reuse one row rather than adding one each time.
    if (const auto user = Dao::ZeroOrOneRow(users->SelectByName(L""))) {
        // The row keeps its key; the product version and the time stamp are brought up to date
        // with the current local time.
        users->UpdateByName(L"", L"", LoginVersion, Dao::LocalTimestamp(static_cast<std::int64_t>(std::time(nullptr))));
        UserKey = user->ua_user_key.Value();
    } else {
        // Insert returns the key of the new row, so both branches leave UserKey set to a row that
        // exists.
        UserKey = users->Insert(L"", L"", LoginVersion);
    }
    return true;
}

namespace {

// The mt_version of the repository's own row of vq_meta_tables.
std::optional<std::int32_t> ReadMetaVersion(IMetadataRepository& repository)
{
    // No row is reported as an empty optional, which lets the two callers tell an unknown version
    // from a low one.
    const auto row = Dao::ZeroOrOneRow(repository.GetDataAccessLayer().GetMetaTablesTable()->GetByName(L"vq_meta"));
    if (!row)
        return std::nullopt;
    return row->mt_version.Value();
}

}  // namespace

std::optional<CString> DeployerDataAccess::GetMetaVersionText()
{
    const auto read = ReadMetaVersion(*Repository);
    if (!read)
        return CString(L"Unable to ascertain meta version");
    std::int32_t version = *read;
    // A longer number carries further digits behind the four that are shown. For example 8006010
    // becomes 8006, which is then printed as 8.6, just like a stored 8006.
    if (version > 9999)
        version /= 1000;
    // The part after the point is a number without leading zeros: 8006 gives 8.6 and 8010 gives
    // 8.10, so these texts must not be compared as decimals.
    return std::to_wstring(version / 1000) + L"." + std::to_wstring(version % 1000);
}

Deployment::MetaVersionCheck DeployerDataAccess::CheckMetaVersion()
{
    const auto read = ReadMetaVersion(*Repository);
    // Without a row the check fails with found version 0, and the last member is set to false
    // explicitly. The normal result below leaves that member at its default.
    if (!read)
        return {false, MinimumMetaVersion, 0, false};
    // Compares the number as stored, not the shortened one GetMetaVersionText prints. 8006 passes
    // and 8005 does not.
    return {*read >= MinimumMetaVersion, MinimumMetaVersion, *read};
}

// Look-ups ----------------------------------------------------------------

bool DeployerDataAccess::FindShortNameOwner(const CString& shortName, int objectTypeKey, CString* tableName,
                                            int* objectKey)
{
    // The type key selects both the table to search and the prefix of its column names, so the two
    // must come from the same key.
    const std::wstring table = MetaTableName(objectTypeKey);
    const std::wstring prefix = MetaTableColumnPrefix(objectTypeKey);
    std::optional<std::wstring> excluded;
    // tableName works in both directions. On entry it names the table whose own use of the short
    // name is to be ignored; a null pointer ignores none.
    if (tableName != nullptr)
        excluded = *tableName;
    const auto row = Dao::ZeroOrOneRow(
        Repository->GetDataAccessLayer().GetShortNameJoin()->GetByShortName(shortName, excluded, table, prefix));
    if (!row)
        return false;
    // Overwrites the excluded name with the owner's. A caller that goes on to test another short
    // name has to set its own table name again. When nothing is found, neither output is touched.
    if (tableName != nullptr)
        *tableName = Rdbms::ToWString(row->table_name);
    if (objectKey != nullptr)
        *objectKey = row->oo_obj_key.Value();
    return true;
}

bool DeployerDataAccess::JobExists(const CString& jobName)
{
    return !GetWrkJobCtrlTable()->GetByName(jobName)->WasEmpty();
}

bool DeployerDataAccess::ParameterExists(const CString& parameterName)
{
    return !GetDssParameterTable()->SelectByName(parameterName)->WasEmpty();
}

bool DeployerDataAccess::ObjectExists(const CString& objectName)
{
    return !GetObjObjectTable()->GetByName(objectName)->WasEmpty();
}

bool DeployerDataAccess::GetCheckedOutBy(int objectTypeKey, const CString& objectName, CString* checkedOutBy)
{
    const auto row = Dao::ZeroOrOneRow(GetObjCheckoutTable()->GetByObjectTypeAndName(objectTypeKey, objectName));
    if (!row)
        return false;
    // A checkout row without a user still counts as checked out: the result is true and the name
    // is empty.
    if (checkedOutBy != nullptr)
        *checkedOutBy = Rdbms::ToOptionalWString(row->oc_checkout_by).value_or(L"");
    return true;
}

bool DeployerDataAccess::IsJobRunning(int jobKey)
{
    return GetWrkJobRunTable()->HasRuns(jobKey);
}

int DeployerDataAccess::GetObjectKey(const CString& objectName)
{
    const auto rows = GetObjObjectTable()->GetByName(objectName);
    // No object is an ordinary answer here and gives -1, whereas GetJobKey throws. With several
    // rows the first one is used.
    if (rows->WasEmpty())
        return -1;
    return rows->Current().oo_obj_key.Value();
}

// A few hundred names a statement keep each list well inside what every
// repository RDBMS takes in one IN list.
std::optional<std::vector<Deployment::NamedObject>> DeployerDataAccess::FindObjectsNamed(
    const std::vector<CString>& names)
{
    // With 1200 different names the loop below runs three statements, of 500, 500 and 200 names.
    constexpr std::size_t NamesPerRead = 500;
    std::vector<CString> distinct;
    // The set only detects repeats, while the vector keeps the names in the order they were first
    // given. Without this a name repeated across two parts would return its object twice.
    std::unordered_set<CString> seen;
    for (const CString& name : names)
        if (seen.insert(name).second)
            distinct.push_back(name);
    std::vector<Deployment::NamedObject> objects;
    const auto table = GetObjObjectTable();
    // With no names the loop does not run, so no statement with an empty IN list is sent and the
    // result is an empty vector.
    for (std::size_t at = 0; at < distinct.size(); at += NamesPerRead) {
        const std::vector<CString> part(
            distinct.begin() + static_cast<std::ptrdiff_t>(at),
            distinct.begin() + static_cast<std::ptrdiff_t>(std::min(distinct.size(), at + NamesPerRead)));
        // The end is capped at the size of the list, since the last part is usually shorter. The
        // row set lives only for its own part, so it is gone before the next statement is made.
        for (const auto rows = table->GetByNames(part); !rows->AtEnd(); rows->MoveNext()) {
            const Dao::ObjObjectTableRow& row = rows->Current();
            // A null name becomes empty text and a null type becomes -1, the value
            // GetObjectTypeKey also uses. Names without an object simply have no entry, so callers
            // cannot match results to names by position.
            objects.push_back({Rdbms::ToOptionalWString(row.oo_name).value_or(L""), row.oo_obj_key.Value(),
                               row.oo_type_key.IsNull() ? -1 : row.oo_type_key.Value()});
        }
    }
    return objects;
}

void DeployerDataAccess::SnapshotObjects(const std::vector<int>& keys, bool tableReads)
{
    // A snapshot does not change what a caller asks for, so before connecting this does nothing
    // instead of throwing as Meta() would.
    if (MetaCom)
        MetaCom->TakeObjectSnapshot(keys, tableReads);
}

void DeployerDataAccess::DropObjectSnapshot()
{
    if (MetaCom)
        MetaCom->DropObjectSnapshot();
}

int DeployerDataAccess::GetObjectTypeKey(int objectKey)
{
    // A missing object and an object without a type both give -1; the caller cannot tell them
    // apart.
    const auto rows = GetObjObjectTable()->GetByObjKey(objectKey);
    if (rows->WasEmpty() || rows->Current().oo_type_key.IsNull())
        return -1;
    return rows->Current().oo_type_key.Value();
}

int DeployerDataAccess::GetJobKey(const CString& jobName)
{
    const auto row = Dao::ZeroOrOneRow(GetWrkJobCtrlTable()->GetByName(jobName));
    // Throws where GetObjectKey would return -1, so callers that only want to know whether a job
    // is there should ask JobExists first.
    if (!row)
        throw std::runtime_error("No job exists named \"" + Utf16ToUtf8Lossy(jobName) + "\"");
    return row->wjc_job_key.Value();
}

std::vector<CString> DeployerDataAccess::ListJobsContainingObjectName(const CString& objectName)
{
    const auto names = Dao::TransformRowSet(
        Repository->GetDataAccessLayer().GetListJobsContainingObjectNameJoin()->GetByObjectName(objectName),
        [](const Dao::ListJobsContainingObjectNameJoinRow& row) {
            // A job without a name stays in the list as empty text, so the length of the result
            // matches the number of rows.
            return Rdbms::ToOptionalWString(row.wjc_name).value_or(L"");
        });
    std::vector<CString> jobs;
    for (; !names->AtEnd(); names->MoveNext())
        jobs.push_back(names->Current());
    return jobs;
}

// Application record ------------------------------------------------------

void DeployerDataAccess::InsertAppRecord(const std::wstring& identifier, const std::wstring& version,
                                         const std::wstring& name, const std::wstring& description)
{
    // The row starts out as a partial install and keeps that status until UpdateAppRecord runs.
    // The returned key is the only link between the two calls.
    AppKey = Repository->GetDataAccessLayer().GetAppTable()->Insert(identifier, version, name, description,
                                                                    L"Partial Install");
}

void DeployerDataAccess::UpdateAppRecord(const std::wstring& status, int added, int replaced, int created, int altered,
                                         int compiled, int deleted)
{
    // No record is open: either none was inserted, or the last one has been closed already.
    if (AppKey == -1)
        return;
    Repository->GetDataAccessLayer().GetAppTable()->UpdateStatusAndCounts(AppKey, status, added, replaced, created,
                                                                          altered, compiled, deleted);
    // Closes the record, so a second call changes nothing. It is reached only when the update did
    // not throw; after a failure the key is kept and the update can be tried again.
    AppKey = -1;
}

// Table getters: each a new data-access object on a new statement of the
// repository connection ------------------------------------------------------

namespace {

// The catalogue's column lists and identity columns, each table's read once:
// versioning an object copies the rows of each of its kind's tables, and a
// few hundred objects of a few kinds would read the same lists thousands of
// times.
class HeldSysColumnsTable final : public Dao::ISysColumnsTable {
public:
    // Wraps the real catalogue table and asks it only for what is not yet held. Entries are never
    // refreshed, so a table altered while the lists are held still shows its earlier columns.
    explicit HeldSysColumnsTable(std::shared_ptr<Dao::ISysColumnsTable> catalogue) : m_catalogue(std::move(catalogue))
    {}

    std::vector<std::wstring> GetByTableNameAndDatabaseName(const std::wstring& tableName,
                                                            const std::wstring& databaseName) override
    {
        // Both names form the key and are compared exactly: the same table written in another case
        // is read and held separately.
        const std::pair<std::wstring, std::wstring> key{tableName, databaseName};
        auto found = m_lists.find(key);
        // The catalogue is read before anything is stored, so a read that throws leaves no entry
        // and the next call tries again. An empty list is stored like any other.
        if (found == m_lists.end())
            found = m_lists.emplace(key, m_catalogue->GetByTableNameAndDatabaseName(tableName, databaseName)).first;
        return found->second;
    }

    std::optional<std::wstring> GetIdentityColumn(const std::wstring& tableName,
                                                  const std::wstring& databaseName) override
    {
        const std::pair<std::wstring, std::wstring> key{tableName, databaseName};
        auto found = m_identities.find(key);
        // The test is on the entry, not on its value. A table without an identity column is
        // therefore remembered as such and not looked up again.
        if (found == m_identities.end())
            found = m_identities.emplace(key, m_catalogue->GetIdentityColumn(tableName, databaseName)).first;
        return found->second;
    }

private:
    std::shared_ptr<Dao::ISysColumnsTable> m_catalogue;
    std::map<std::pair<std::wstring, std::wstring>, std::vector<std::wstring>> m_lists;
    std::map<std::pair<std::wstring, std::wstring>, std::optional<std::wstring>> m_identities;
};

}  // namespace

std::shared_ptr<Dao::ISysColumnsTable> DeployerDataAccess::GetSysColumnsTable()
{
    // While the lists are held, every caller gets the same object and so shares what has been
    // read. Otherwise each call gets a new one from the data access layer.
    if (HeldColumns)
        return HeldColumns;
    return Repository->GetDataAccessLayer().GetSysColumnsTable();
}

void DeployerDataAccess::HoldCatalogColumns(bool hold)
{
    // Dropped in both cases, so holding again starts with empty lists. A caller still keeping the
    // earlier pointer goes on seeing the old ones.
    HeldColumns.reset();
    if (hold)
        HeldColumns = std::make_shared<HeldSysColumnsTable>(Repository->GetDataAccessLayer().GetSysColumnsTable());
}

// One name builds the interface, this class's method and the layer's method, so the macro fits
// only where all three agree and no argument is needed. The getters that differ are written out by
// hand.
#define KEL_DEPLOYER_GETTER(kind) \
    std::shared_ptr<Dao::I##kind> DeployerDataAccess::Get##kind() \
    { \
        return Repository->GetDataAccessLayer().Get##kind(); \
    }
KEL_DEPLOYER_GETTER(DbcConnectTable)
KEL_DEPLOYER_GETTER(SourceMappingTabTable)
KEL_DEPLOYER_GETTER(SourceMappingEntityJoin)
KEL_DEPLOYER_GETTER(SourceMappingParentJoin)
KEL_DEPLOYER_GETTER(TaskAndJobControlJoin)
KEL_DEPLOYER_GETTER(ListLoadTablesWithAConnectionJoin)
KEL_DEPLOYER_GETTER(StageTabTable)
KEL_DEPLOYER_GETTER(StageColTable)
KEL_DEPLOYER_GETTER(ColumnRelationshipTable)
KEL_DEPLOYER_GETTER(DssParameterTable)
KEL_DEPLOYER_GETTER(ExtPropDefScopeJoin)
KEL_DEPLOYER_GETTER(ExtPropValueTable)
KEL_DEPLOYER_GETTER(ObjGenSpecTable)
KEL_DEPLOYER_GETTER(ObjIndexColTable)
KEL_DEPLOYER_GETTER(ObjObjectTable)
KEL_DEPLOYER_GETTER(ObjGroupTable)
KEL_DEPLOYER_GETTER(ObjProjectTable)
KEL_DEPLOYER_GETTER(ObjCheckoutTable)
KEL_DEPLOYER_GETTER(ObjVersionsTable)
KEL_DEPLOYER_GETTER(ProGroMapTable)
KEL_DEPLOYER_GETTER(ObjProMapTable)
KEL_DEPLOYER_GETTER(WrkDependencyTable)
KEL_DEPLOYER_GETTER(WrkJobDependencyTable)
KEL_DEPLOYER_GETTER(WrkJobCtrlTable)
KEL_DEPLOYER_GETTER(WrkJobRunTable)
KEL_DEPLOYER_GETTER(WrkTaskCtrlTable)
KEL_DEPLOYER_GETTER(WrkMonJobTable)
KEL_DEPLOYER_GETTER(IndexHeaderTable)
KEL_DEPLOYER_GETTER(IndexColTable)
KEL_DEPLOYER_GETTER(HieHeaderTable)
KEL_DEPLOYER_GETTER(HieLinkTable)
KEL_DEPLOYER_GETTER(TableJoinsTable)
KEL_DEPLOYER_GETTER(DbcTargetTable)
KEL_DEPLOYER_GETTER(JoinColTable)
KEL_DEPLOYER_GETTER(JoinTabTable)
KEL_DEPLOYER_GETTER(OlapDbTable)
KEL_DEPLOYER_GETTER(CubeDbTable)
KEL_DEPLOYER_GETTER(CubeHieTable)
KEL_DEPLOYER_GETTER(CubeDimTable)
KEL_DEPLOYER_GETTER(CubeTabTable)
KEL_DEPLOYER_GETTER(OlapMgpMeaTable)
KEL_DEPLOYER_GETTER(OlapCubeDimTable)
KEL_DEPLOYER_GETTER(OlapDimHieTable)
KEL_DEPLOYER_GETTER(OlapMgpTable)
KEL_DEPLOYER_GETTER(OlapCubeActTable)
KEL_DEPLOYER_GETTER(OlapDimAttTable)
KEL_DEPLOYER_GETTER(ProHeaderTable)
KEL_DEPLOYER_GETTER(ProLineTable)
KEL_DEPLOYER_GETTER(LoadTabTable)
KEL_DEPLOYER_GETTER(VersionSequenceTable)
KEL_DEPLOYER_GETTER(ScriptLanguageTable)
KEL_DEPLOYER_GETTER(DatabaseTypeAttributesTable)
KEL_DEPLOYER_GETTER(DbcDefaultTemplateTable)
KEL_DEPLOYER_GETTER(GetConnectionDbTypeFromTargetKeyJoin)
KEL_DEPLOYER_GETTER(MetaNamesTable)
KEL_DEPLOYER_GETTER(ObjTypeTable)
KEL_DEPLOYER_GETTER(ScrHeaderTable)
KEL_DEPLOYER_GETTER(ScrLineTable)
KEL_DEPLOYER_GETTER(TableAttributesTable)
KEL_DEPLOYER_GETTER(TemHeaderTable)
KEL_DEPLOYER_GETTER(UserAdmTable)
#undef KEL_DEPLOYER_GETTER

std::shared_ptr<Dao::IObjTemLinkTable> DeployerDataAccess::GetObjTableTemLinkTable()
{
    // Written out because this getter and the next return the same interface, whose name the macro
    // could not derive from theirs.
    return Repository->GetDataAccessLayer().GetObjTableTemLinkTable();
}

std::shared_ptr<Dao::IObjTemLinkTable> DeployerDataAccess::GetObjSourceMappingTemLinkTable()
{
    return Repository->GetDataAccessLayer().GetObjSourceMappingTemLinkTable();
}

// The second connection lets the object read while a row set of the first is
// still open.
std::shared_ptr<Dao::IObjColumnsTable> DeployerDataAccess::GetObjColumnsTable(bool onSecondConnection)
{
    // Stays null unless the second connection is asked for; the layer receives the pointer either
    // way.
    std::shared_ptr<Rdbms::IStatement> statement;
    if (onSecondConnection)
        statement = Repository->GetSecondConnection()->CreateStatement();
    return Repository->GetDataAccessLayer().GetObjColumnsTable(statement);
}

std::shared_ptr<Dao::IObjTableTable> DeployerDataAccess::GetObjTableTable(bool onSecondConnection)
{
    // The same choice of statement as in GetObjColumnsTable.
    std::shared_ptr<Rdbms::IStatement> statement;
    if (onSecondConnection)
        statement = Repository->GetSecondConnection()->CreateStatement();
    return Repository->GetDataAccessLayer().GetObjTableTable(statement);
}

}  // namespace Orvalin::KelCli
