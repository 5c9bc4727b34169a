// The deployer data access's statements of its own: the file-group test,
// new connections and objects, application statements, the job keys of each
// repository RDBMS, and the choice of a target by names.
#include <algorithm>
#include <cwchar>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/MetaBatchRequest.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Common/StatementSteps.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Objects/ObjObjectTable.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "DaoLib/Rows/AdminRows.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "MetaAccess/VqlMetaCom.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/Statement.h"
#include "RdbmsLib/Transaction.h"

namespace Orvalin::KelCli {

namespace {

constexpr int ConnectionObjectType = 11;

// The connection types a target may be chosen from: database, ODBC and
// analysis services 2005 and later.
bool IsChoosableConnectionType(int type)
{
    return type == 1 || type == 2 || type == 5;
}

}  // namespace

int DeployerDataAccess::ReadSingleInteger(const std::wstring& sql)
{
    const auto statement = Repository->GetConnection()->CreateStatement();
    return Dao::QueryIntegerValue(*statement, sql, 0);
}

void DeployerDataAccess::RunRepositoryStatement(const std::wstring& sql)
{
    Repository->GetConnection()->CreateStatement()->ExecDirect(sql);
}

void DeployerDataAccess::RunInTransaction(const std::function<void()>& work)
{
    Rdbms::Transaction transaction(Repository->GetConnection());
    work();
    transaction.Commit();
}

bool DeployerDataAccess::HasUserFileGroups()
{
    if (!IsSqlServer())
        return false;
    return ReadSingleInteger(L"SELECT COUNT(1) FROM sysfilegroups WHERE GROUPNAME NOT LIKE 'PRIMARY'") > 0;
}

int DeployerDataAccess::InsertConnection(const CString& connectionName,
                                         const Dao::IDbcConnectTable::OptionalColumns& columns)
{
    const int key = GetObjObjectTable()->Insert(connectionName, ConnectionObjectType, 0, 0, L"", L"Y", 0);
    GetDbcConnectTable()->Insert(key, connectionName, columns);
    InsertedConnections.push_back(connectionName);
    return key;
}

int DeployerDataAccess::InsertObject(const CString& objectName, int objectTypeKey, int /*unused1*/, int /*unused2*/,
                                     bool active)
{
    return GetObjObjectTable()->Insert(objectName, objectTypeKey, 0, 0, L"", active ? L"Y" : L"N", 0);
}

Deployment::MetaSqlResult DeployerDataAccess::ExecuteMetaSql(const CString& sql)
{
    try {
        RunRepositoryStatement(sql);
    } catch (const Rdbms::ExceptionBase& error) {
        return {false, WideFromExceptionText(error.what())};
    }
    return {true, L""};
}

bool DeployerDataAccess::MetaBatchSupported()
{
    const auto form = RepositoryTypeFromInt(GetRdbmsType());
    return form && HasMetaBatchRequest(*form);
}

bool DeployerDataAccess::ExecuteMetaBatch(const std::vector<CString>& statements, CString* error)
{
    const auto form = RepositoryTypeFromInt(GetRdbmsType());
    const std::optional<MetaBatchRequest> request = form ? MakeMetaBatchRequest(*form, statements) : std::nullopt;
    if (!request)
        return false;
    const auto cleanUp = [&] {
        if (request->Cleanup.empty())
            return;
        try {
            Repository->GetConnection()->CreateStatement()->ExecDirect(request->Cleanup);
        } catch (const Rdbms::ExceptionBase&) {
            // Nothing was left open.
        }
    };
    try {
        const auto statement = Repository->GetConnection()->CreateStatement();
        statement->ExecDirect(request->Text);
        // A statement of the request that fails after the first reports its
        // error with the result it would have given.
        while (statement->MoreResults() != Rdbms::SqlResult::NoData) {
        }
    } catch (const Rdbms::ExceptionBase& failure) {
        if (error)
            *error = WideFromExceptionText(failure.what());
        cleanUp();
        return false;
    } catch (...) {
        // The command's cancel ended the request: what it left open ends
        // before the cancel goes on.
        cleanUp();
        throw;
    }
    return true;
}

// The deployment's turn ---------------------------------------------------------

void DeployerDataAccess::BeginTurn()
{
    InTurn = true;
}

std::optional<std::int32_t> DeployerDataAccess::UnitMarkerKey()
{
    if (!InTurn || AppKey == -1)
        return std::nullopt;
    return AppKey;
}

std::vector<Deployment::UnitMarker> DeployerDataAccess::ListUnitMarkers()
{
    if (!InTurn)
        return {};
    const Rdbms::IRepositorySettings& settings = Repository->GetRepositorySettings();
    std::vector<Deployment::UnitMarker> markers;
    const auto rows = Dao::SelectRows<Dao::ApplicationObjectTableRow>(
        Repository->GetConnection()->CreateStatement(), settings, L"vq_app_obj",
        L"WHERE ao_action LIKE '" + CString(Deployment::UnitMarkerAction) + L"%'\nORDER BY ao_object, ao_action");
    for (; !rows->AtEnd(); rows->MoveNext()) {
        const Dao::ApplicationObjectTableRow& row = rows->Current();
        const CString action = Rdbms::ToOptionalWString(row.ao_action).value_or(L"");
        Deployment::UnitMarker marker{action.substr(std::min(action.size(), std::wcslen(Deployment::UnitMarkerAction))),
                                      Rdbms::ToOptionalWString(row.ao_object).value_or(L"")};
        if (std::find(markers.begin(), markers.end(), marker) == markers.end())
            markers.push_back(std::move(marker));
    }
    return markers;
}

// Job keys ------------------------------------------------------------------

int DeployerDataAccess::NextJobSequenceDb2()
{
    const auto [prefix, terminator] = GetStatementAffixes();
    RunRepositoryStatement(L"INSERT INTO " + prefix + L"vq_wrk_sequence " + L"(vq_date) VALUES (CURRENT TIMESTAMP)" +
                           terminator);
    return CurrentJobSequenceDb2();
}

int DeployerDataAccess::CurrentJobSequenceSqlServer()
{
    // The function takes the table's own name: no schema prefix.
    return ReadSingleInteger(L"SELECT IDENT_CURRENT('vq_wrk_sequence')" + GetStatementAffixes().second);
}

int DeployerDataAccess::NextJobSequenceTeradata()
{
    const auto [prefix, terminator] = GetStatementAffixes();
    RunRepositoryStatement(L"INSERT INTO " + prefix + L"vq_wrk_sequence " + L"(vq_sequence, vq_date, vq_session)" +
                           L" VALUES " + L"(NULL, CURRENT_TIMESTAMP, SESSION)" + terminator);
    return CurrentJobSequenceTeradata();
}

int DeployerDataAccess::CurrentJobSequenceDb2()
{
    return ReadSingleInteger(L"SELECT identity_val_local() FROM sysibm.sysdummy1" + GetStatementAffixes().second);
}

int DeployerDataAccess::CurrentJobSequenceOracle()
{
    return ReadSingleInteger(L"SELECT vq_job_seq.currval FROM dual");
}

int DeployerDataAccess::CurrentJobSequenceTeradata()
{
    const auto [prefix, terminator] = GetStatementAffixes();
    return ReadSingleInteger(std::wstring(L"SELECT MAX(vq_sequence) ") + L"FROM " + prefix + L"vq_wrk_sequence " +
                             L"WHERE vq_session = SESSION" + terminator);
}

// Target choice -------------------------------------------------------------

std::optional<int> DeployerDataAccess::FindTargetKey(const CString& targetName, int databaseType, bool includeTabular)
{
    if (databaseType == -1)
        return std::nullopt;
    std::vector<ConnectionTargetEntry> listed;
    if (!Meta().ListDatabaseConnectionTargets(listed, includeTabular, false))
        return std::nullopt;
    return ChooseTarget(listed, targetName, databaseType);
}

std::optional<int> DeployerDataAccess::FindConnectionTargetKey(const CString& connectionName, const CString& targetName,
                                                               int databaseType, bool includeTabular)
{
    std::vector<ConnectionTargetEntry> listed;
    if (!Meta().ListDatabaseConnectionTargets(listed, includeTabular, false))
        return std::nullopt;
    for (const ConnectionTargetEntry& entry : listed) {
        if (EqualsIgnoreUpperCase(entry.connectionName, connectionName) &&
            EqualsIgnoreUpperCase(entry.targetName, targetName))
            return entry.targetKey;
    }
    if (databaseType == -1)
        return std::nullopt;
    return ChooseTarget(listed, targetName, databaseType);
}

std::optional<int> DeployerDataAccess::ChooseTarget(const std::vector<ConnectionTargetEntry>& listed,
                                                    const CString& targetName, int databaseType)
{
    std::vector<ConnectionTargetEntry> all;
    if (!Meta().ListConnectionsAndTargets(all))
        return std::nullopt;
    return ChooseDeploymentTarget(all, listed, InsertedConnections, GetRdbmsType(), targetName, databaseType);
}

std::optional<int> ChooseDeploymentTarget(const std::vector<ConnectionTargetEntry>& all,
                                          const std::vector<ConnectionTargetEntry>& listed,
                                          const std::vector<CString>& insertedConnections, int repositoryType,
                                          const CString& targetName, int databaseType)
{
    const int wantedType = databaseType == 0 ? repositoryType : databaseType;
    std::vector<const ConnectionTargetEntry*> candidates;
    for (const ConnectionTargetEntry& entry : all) {
        const int type = entry.databaseType == 0 ? repositoryType : entry.databaseType;
        if (!IsChoosableConnectionType(entry.connectionType) || type != wantedType)
            continue;
        const bool taken = std::any_of(candidates.begin(), candidates.end(), [&](const ConnectionTargetEntry* c) {
            return EqualsIgnoreUpperCase(c->connectionName, entry.connectionName);
        });
        if (!taken)
            candidates.push_back(&entry);
    }
    // A connection this deployment inserted is never chosen.
    std::erase_if(candidates, [&](const ConnectionTargetEntry* c) {
        return std::find(insertedConnections.begin(), insertedConnections.end(), c->connectionName) !=
               insertedConnections.end();
    });
    if (candidates.empty())
        return std::nullopt;
    // Exactly one candidate may have a target of the name; its row gives the
    // key, so that a target of a connection left out above is never taken.
    const ConnectionTargetEntry* chosen = nullptr;
    for (const ConnectionTargetEntry* c : candidates) {
        const auto row = std::find_if(listed.begin(), listed.end(), [&](const ConnectionTargetEntry& entry) {
            return entry.connectionKey == c->connectionKey && EqualsIgnoreUpperCase(entry.targetName, targetName);
        });
        if (row == listed.end())
            continue;
        if (chosen != nullptr)
            return std::nullopt;
        chosen = &*row;
    }
    if (chosen != nullptr)
        return chosen->targetKey;
    return std::nullopt;
}

}  // namespace Orvalin::KelCli
