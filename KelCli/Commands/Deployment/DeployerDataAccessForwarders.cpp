// The deployer data access's forwarders to the repository access object and
// the target operations, the alteration of a table statement by statement,
// and the view the target operations report through.
#include <sql.h>

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "CommonLib/ObjectTypes.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/Commands/Deployment/TableValidation.h"
#include "KelCli/Log/Logging.h"
#include "KelObjectType/MetaNameContainer.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlProcedureRecords.h"
#include "MetaAccess/VqlTemplateCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "RdbmsLib/IConnection.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::KelCli {

namespace {

// The first diagnostic of the statement, else the connection, else the
// environment.
CString FirstDiagnostic(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement)
{
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 1024> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    VqOdbc::SQLErrorW(environment, connection, statement, state.data(), &native, message.data(),
                      static_cast<SQLSMALLINT>(message.size()), &length);
    return TargetAccess::UnitsText(message.data(), message.size());
}

}  // namespace

// Forwarders to the repository access object ------------------------------

std::shared_ptr<MetaNameContainer> DeployerDataAccess::GetMetaNames(int kind)
{
    return std::make_shared<MetaNameContainer>(Repository->GetConnection()->CreateStatement(),
                                               Repository->GetRepositorySettings(), kind);
}

bool DeployerDataAccess::GetProcedureInfo(structVqlProcedure& procedure)
{
    return Meta().GetProcedureInfo(procedure);
}

int DeployerDataAccess::GetObjectWithOptions(structVqlObject& object, const structVqlObjectLookup& options)
{
    int result = CVqlMetaCom::ObjectReadFailed;
    return Meta().GetObject(result, object, options);
}

int DeployerDataAccess::GetObject(structVqlObject& object, bool quiet, bool basicOnly)
{
    structVqlObjectLookup options;
    options.bySourceMapping = object.objType == SourceMappingObjectTypeKey ? 1 : 0;
    options.quiet = quiet;
    options.basicOnly = basicOnly;
    options.resolveDatabase = true;
    return GetObjectWithOptions(object, options);
}

bool DeployerDataAccess::GetConnection(structVqlConnection& connection, int number)
{
    return Meta().GetConnection(connection, number != 0);
}

bool DeployerDataAccess::ListConnectionsAndTargets(std::vector<ConnectionTargetEntry>& entries)
{
    return Meta().ListConnectionsAndTargets(entries);
}

bool DeployerDataAccess::GetSchedulerStatus(std::vector<SchedulerStatus>& schedulers)
{
    return Meta().GetSchedulerStatus(schedulers);
}

bool DeployerDataAccess::SaveProcedureLines(int procedureKey, const CString& code)
{
    return Meta().SaveCodeLines(procedureKey, code, CVqlMetaCom::ProcedureCode);
}

bool DeployerDataAccess::SaveScriptLines(int scriptKey, const CString& code)
{
    return Meta().SaveCodeLines(scriptKey, code, CVqlMetaCom::ScriptCode);
}

bool DeployerDataAccess::GetViewInfo(structVqlObject object, structVqlViewInfo& info, bool quiet)
{
    return Meta().GetViewInfo(std::move(object), info, quiet);
}

CString DeployerDataAccess::GetSqlBlockTerminator()
{
    return Meta().GetSqlBlockTerminator();
}

void DeployerDataAccess::HoldSqlBlockTerminator(bool hold)
{
    if (TargetOps)
        TargetOps->HoldSqlBlockTerminator(hold);
}

void DeployerDataAccess::HoldMetaStamps(bool hold)
{
    if (MetaCom)
        MetaCom->HoldMetaStamps(hold);
}

std::vector<Deployment::MetaStatementFailure> DeployerDataAccess::TakeFailedMetaStamps()
{
    std::vector<Deployment::MetaStatementFailure> failures;
    if (MetaCom)
        for (CVqlMetaCom::FailedMetaStamp& stamp : MetaCom->TakeFailedMetaStamps())
            failures.push_back({std::move(stamp.Sql), std::move(stamp.Error)});
    return failures;
}

std::vector<Deployment::RefusedTargetName> DeployerDataAccess::TakeRefusedTargetNames()
{
    std::vector<Deployment::RefusedTargetName> refused;
    if (MetaCom)
        for (CVqlMetaCom::RefusedTargetName& object : MetaCom->TakeRefusedTargetNames())
            refused.push_back({object.objKey, std::move(object.name), std::move(object.refusal)});
    return refused;
}

void DeployerDataAccess::HoldTargetTableCatalog(bool hold)
{
    if (TargetOps)
        TargetOps->HoldTableCatalog(hold);
}

std::unique_ptr<IVqlTemplateCom> DeployerDataAccess::OpenLinkedTemplate(int objectKey, int objectType, int linkKind)
{
    return CVqlTemplateCom::OpenLinked(Meta(), objectKey, objectType, static_cast<OperationType>(linkKind));
}

bool DeployerDataAccess::FindTemplate(const CString& namePattern, const std::set<int>& templateTypes,
                                      std::vector<std::unique_ptr<IVqlTemplateCom>>& templates)
{
    return Meta().FindTemplates(namePattern, templateTypes, templates);
}

bool DeployerDataAccess::GetTarget(structVqlTarget& target)
{
    return Meta().GetTarget(target);
}

bool DeployerDataAccess::GetTableAttributes(int objectKey, int requestType, CString& text, int& found)
{
    return Meta().GetTableAttributes(objectKey, requestType, text, found);
}

bool DeployerDataAccess::GetColumnInformation(const structVqlObject& object, structVqlColumns& columns)
{
    return static_cast<ISpineDiagramDataAccess&>(Meta()).GetColumnInfo(object, columns);
}

void DeployerDataAccess::StringSubstitutions(const structVqlObject& object, TargetSql& sql, bool tableAndIndexOnly)
{
    Meta().StringSubstitutions(object, sql, tableAndIndexOnly);
}

bool DeployerDataAccess::UpdateMetaTimestamps(structVqlObject object)
{
    return Meta().UpdateMetaTimestamps(std::move(object));
}

std::map<std::int32_t, VqlMetaTimestamps> DeployerDataAccess::ReadMetaTimestamps(int objectType,
                                                                                 const std::vector<std::int32_t>& keys)
{
    // A failed read keeps nothing: the objects are stamped as they are made.
    std::map<int, VqlMetaTimestamps> stamps;
    if (!Meta().ReadMetaTimestamps(objectType, keys, stamps))
        return {};
    return stamps;
}

void DeployerDataAccess::RestoreMetaTimestamps(int objectType, std::int32_t key, const VqlMetaTimestamps& stamps)
{
    Meta().RestoreMetaTimestamps(objectType, key, stamps);
}

bool DeployerDataAccess::ListConnectionsAndTargetsOfType(std::vector<ConnectionTargetEntry>& entries,
                                                         bool includeTabular, bool keepConnectionsWithoutTargets)
{
    return Meta().ListDatabaseConnectionTargets(entries, includeTabular, keepConnectionsWithoutTargets);
}

CString DeployerDataAccess::GetObjectSchema(const structVqlObject& object)
{
    return Meta().GetObjectSchema(object);
}

std::vector<ObjectTypeSpaces> DeployerDataAccess::GetObjectTypeSpaces()
{
    return Meta().GetObjectTypeSpaces();
}

// Forwarders to the target operations --------------------------------------

bool DeployerDataAccess::MoveTable(structVqlObject current, structVqlObject moved, bool execute, CString& refusal)
{
    return ClearedTargets().MoveTable(std::move(current), std::move(moved), execute, refusal);
}

bool DeployerDataAccess::TableExists(structVqlObject& object)
{
    return ClearedTargets().TableExists(object);
}

bool DeployerDataAccess::GetConnectionInfo(structVqlConnection& connection, const structVqlObject& object)
{
    return Targets().GetConnectionInfo(connection, object);
}

std::int32_t DeployerDataAccess::CountRows(const structVqlObject& object)
{
    return Targets().CountRows(object);
}

bool DeployerDataAccess::DropView(structVqlObject& object, bool execute)
{
    return ClearedTargets().DropView(object, execute);
}

bool DeployerDataAccess::DropViewReplications(structVqlObject& object, int execute)
{
    return ClearedTargets().DropViewReplications(object, execute != 0);
}

void DeployerDataAccess::NextMessage(bool& more, CString& text)
{
    Targets().NextMessage(more, text);
}

const CString& DeployerDataAccess::GetLastErrorText()
{
    return Targets().lastError;
}

bool DeployerDataAccess::DropIndex(structVqlObject& object, int indexKey, int execute)
{
    return ClearedTargets().DropIndex(object, indexKey, execute != 0);
}

bool DeployerDataAccess::DropTable(structVqlObject& object, bool execute)
{
    return ClearedTargets().DropTable(object, execute);
}

bool DeployerDataAccess::CreateIndex(structVqlObject& object, int indexKey, int execute, bool tableRead,
                                     bool headerHeld)
{
    return ClearedTargets().CreateIndex(object, indexKey, execute != 0, tableRead, headerHeld);
}

bool DeployerDataAccess::HoldIndexHeader(std::int32_t indexKey, std::int32_t& tableKey)
{
    // A read only: the DDL messages waiting stay.
    return Targets().HoldIndexHeader(indexKey, tableKey);
}

bool DeployerDataAccess::CreateOrRecreateTable(structVqlObject& object, int execute, int keepTokens,
                                               int leaveUnsubstituted, int defaultPrimaryIndex, int /*unused1*/,
                                               int /*unused2*/)
{
    return ClearedTargets().CreateOrRecreateTable(object, execute != 0, keepTokens != 0, leaveUnsubstituted != 0,
                                                  defaultPrimaryIndex != 0);
}

bool DeployerDataAccess::ApplyComments(structVqlObject object, int execute, bool* objectCommentApplied,
                                       int* columnCommentsApplied, const CString* description)
{
    return ClearedTargets().ApplyComments(std::move(object), execute != 0, objectCommentApplied, columnCommentsApplied,
                                          description);
}

bool DeployerDataAccess::CreateSequence(structVqlObject object, bool execute, bool& found)
{
    return ClearedTargets().CreateSequence(std::move(object), execute, &found);
}

bool DeployerDataAccess::DropSequence(structVqlObject object, bool execute, bool& found)
{
    return ClearedTargets().DropSequence(std::move(object), execute, &found);
}

TableInformationCompareResult DeployerDataAccess::ValidateTable(const structVqlObject& object,
                                                                bool allowNoncompliantDdl,
                                                                const Deployment::ValidationNotice& notify)
{
    return Orvalin::ValidateTable(object, Targets(), allowNoncompliantDdl, notify);
}

TargetSql DeployerDataAccess::GenerateAlterDdl(const CString& objectName, int objectKey, int objectType,
                                               const TableInformationCompareResult& comparison)
{
    return Orvalin::GenerateAlterDdl(Meta(), Targets(), objectName, objectKey, objectType, comparison);
}

bool DeployerDataAccess::ExecuteSqlBlock(int connectionKey, structVqlObject object, TargetSql sql,
                                         TargetAccess::TaskRunContext& result, bool quiet)
{
    return Targets().ExecuteSqlBlock(connectionKey, object, sql, result, quiet);
}

bool DeployerDataAccess::ExecuteSqlBlockOnObjectConnection(structVqlObject object, TargetSql sql,
                                                           TargetAccess::TaskRunContext& result, bool quiet)
{
    return Targets().ExecuteSqlBlock(object.connectionKey, object, sql, result, quiet);
}

bool DeployerDataAccess::ExecuteProcedureOnTarget(structVqlObject object, structVqlProcedure procedure,
                                                  TargetAccess::TaskRunContext& result)
{
    return Targets().ExecuteProcedureCode(object, procedure, result);
}

std::vector<TargetSql> DeployerDataAccess::SplitStatements(const structVqlObject& object, TargetSql script,
                                                           bool expandTokens)
{
    return Targets().SplitStatements(object, script, expandTokens);
}

Deployment::TargetAttributes DeployerDataAccess::ParseTargetAttributes(const CString& attributeText)
{
    Deployment::TargetAttributes attributes;
    attributes.tgtAttributes = attributeText;
    Orvalin::ParseTargetAttributes(attributes);
    return attributes;
}

bool DeployerDataAccess::AlterTable(structVqlObject object, structTableChangeList& changes, int leaveUnsubstituted)
{
    return Targets().AlterTable(std::move(object), changes, leaveUnsubstituted);
}

bool DeployerDataAccess::IsReorgPending(structVqlObject object)
{
    return Targets().IsReorgPending(object);
}

bool DeployerDataAccess::ReorgTable(structVqlObject object)
{
    return Targets().ReorgTable(object);
}

bool DeployerDataAccess::DropStatistics(structVqlObject& object, CString columnText, int execute)
{
    return Targets().DropStatistics(object, columnText, execute != 0);
}

bool DeployerDataAccess::CreateView(structVqlObject& object, structVqlViewInfo& info, int execute, int regenerate,
                                    int scriptForm)
{
    return ClearedTargets().CreateView(object, info, execute != 0, regenerate != 0, scriptForm != 0);
}

bool DeployerDataAccess::CreateViewReplications(structVqlObject& object, int execute, int scriptForm)
{
    return Targets().CreateViewReplications(object, execute != 0, scriptForm != 0);
}

bool DeployerDataAccess::CollectStatistics(structVqlObject& object, int execute, CString& log, int /*unused*/)
{
    return Targets().CollectStatistics(object, execute != 0, log);
}

bool DeployerDataAccess::HasTargetLocationChanged(const structVqlObject& previous, const structVqlObject& current)
{
    return Targets().IsTargetLocationChanged(previous, current);
}

bool DeployerDataAccess::DropProcedureOnTarget(structVqlProcedure& procedure, bool execute)
{
    return ClearedTargets().DropProcedure(procedure, execute);
}

bool DeployerDataAccess::ListTargetStorage(int connectionKey, int databaseType, bool partitioned,
                                           const CString& partitionText, int& count, std::vector<CString>& areas)
{
    return Targets().ListStorageAreas(connectionKey, databaseType, partitioned, partitionText, count, areas);
}

bool DeployerDataAccess::ExecuteObjectStatement(const structVqlObject& object, const TargetSql& sql)
{
    return ClearedTargets().ExecuteObjectStatement(object, sql);
}

std::optional<CString> DeployerDataAccess::TakeTargetField(TargetField field, RdbmsType rdbms,
                                                           const CString& objectName, const CString& subject,
                                                           const CString& label, CString& value)
{
    return Meta().TakeTargetField(field, rdbms, objectName, subject, label, value);
}

// The alteration of a table ------------------------------------------------

bool DeployerDataAccess::ExecuteAlterTableDdl(structVqlObject object, const CString& label, const TargetSql& ddl,
                                              bool execute, bool reorganise, const Deployment::AlterReport& report,
                                              const Deployment::AlterStatement& onStatement)
{
    TargetAccess::TargetOperations& targets = Targets();
    const auto tell = [&](const CString& message) {
        if (report)
            report(label, message);
    };
    // A target that cannot be reached has said why through the target
    // operations' view already.
    TargetAccess::TargetOperations::PooledConnection pooled;
    if (!targets.Acquire(object.connectionKey, pooled))
        return false;
    const auto run = [&](const TargetSql& statement) -> SQLRETURN {
        return execute ? TargetAccess::ExecuteText(pooled.statement, statement) : SQL_SUCCESS;
    };
    // The message buffer is left as taking the items off it would leave it.
    const std::vector<TargetSql> pieces = ddl.Split(targets.separator);
    targets.messageBuffer = pieces.empty() ? CString() : pieces.back().Text();
    bool altered = true;
    for (const TargetSql& piece : pieces) {
        const TargetSql statement = piece.Trimmed();
        if (statement.empty())
            continue;
        SQLRETURN code = run(statement);
        if (onStatement)
            onStatement(statement.Text());
        if (TargetAccess::OdbcSucceeded(code)) {
            tell(L"Table Altered - " + statement.Text());
        } else {
            const CString diagnostic = FirstDiagnostic(pooled.environment, pooled.connection, pooled.statement);
            if (IsDb2() && targets.IsReorgPending(object)) {
                tell(L"** NOTE ** Alter Table failed - Table Reorg required before Alter - " + diagnostic);
                if (reorganise) {
                    targets.ReorgTable(object);
                    VqOdbc::SQLFreeStmt(pooled.statement, SQL_CLOSE);
                    code = run(statement);
                    if (TargetAccess::OdbcSucceeded(code))
                        tell(L"Table Altered after Reorg - " + statement.Text());
                    else
                        tell(L"** NOTE ** Table Reorged - Alter Table failed on retry - " +
                             FirstDiagnostic(pooled.environment, pooled.connection, pooled.statement));
                }
                altered = altered && TargetAccess::OdbcSucceeded(code);
            } else {
                tell(L"** NOTE ** Alter Table failed - " + diagnostic);
                altered = false;
            }
        }
        VqOdbc::SQLFreeStmt(pooled.statement, SQL_CLOSE);
    }
    if (reorganise && targets.IsReorgPending(object) && execute) {
        targets.ReorgTable(object);
        tell(L"Table Reorged after Alter");
    }
    targets.ReleaseConnection(pooled.slot);
    return altered;
}

// The view -----------------------------------------------------------------

namespace {

// One line of the view at its level: 0 fatal, 1 error, 2 warning, 3 info,
// 4 debug.
void TargetViewLog(int level, const CString& line)
{
    LogAtViewLevel(level, L"TargetOperations: " + line);
}

CString StatusLine(const CString& statusCode, const CString& jobName, const CString& taskName, std::int32_t sequence,
                   const CString& message, const CString& databaseCode, const CString& databaseMessage,
                   std::int32_t taskKey, std::int32_t jobKey)
{
    return L"StatusCode=[" + statusCode + L"], sJobName=[" + jobName + L"], sTaskName=[" + taskName +
           L"], nSequence=[" + std::to_wstring(sequence) + L"], sMessage=[" + message + L"], sDbCode=[" + databaseCode +
           L"], sDbMessage=[" + databaseMessage + L"], nTaskKey=[" + std::to_wstring(taskKey) + L"], nJobKey=[" +
           std::to_wstring(jobKey);
}

}  // namespace

void DeployerDataAccess::ShowInformation(const CString& text)
{
    TargetViewLog(2, text);
}

void DeployerDataAccess::ReportStatus(const CString& statusCode, const CString& jobName, const CString& taskName,
                                      std::int32_t sequence, const CString& message, const CString& databaseCode,
                                      const CString& databaseMessage, std::int32_t taskKey, std::int32_t jobKey)
{
    TargetViewLog(2, StatusLine(statusCode, jobName, taskName, sequence, message, databaseCode, databaseMessage,
                                taskKey, jobKey) +
                         L"]");
}

void DeployerDataAccess::ShowWarning(const CString& text)
{
    TargetViewLog(3, text);
}

void DeployerDataAccess::ShowError(const CString& text)
{
    TargetViewLog(4, text);
}

void DeployerDataAccess::ReportStatusWithType(const CString& statusCode, const CString& jobName,
                                              const CString& taskName, std::int32_t sequence, const CString& message,
                                              const CString& databaseCode, const CString& databaseMessage,
                                              std::int32_t taskKey, std::int32_t jobKey, const CString& messageType)
{
    TargetViewLog(4, StatusLine(statusCode, jobName, taskName, sequence, message, databaseCode, databaseMessage,
                                taskKey, jobKey) +
                         L"], sMessageType=[" + messageType + L"]");
}

void DeployerDataAccess::ShowLastSql(const CString& text)
{
    TargetViewLog(1, L"last SQL executed begins \"" + text.substr(0, LoggedSqlLength) + L"...\"");
}

void DeployerDataAccess::ReportObjectStatus(std::int32_t status, std::int32_t objectKey, const CString& objectName,
                                            const CString& action, const CString& message, const CString& summary,
                                            std::int32_t sequence)
{
    TargetViewLog(1, L"nStatus=[" + std::to_wstring(status) + L"], nObject=[" + std::to_wstring(objectKey) +
                         L"], sObject=[" + objectName + L"], sAction=[" + action + L"], sMsg=[" + message +
                         L"], sSummary=[" + summary + L"], nSequence=[" + std::to_wstring(sequence) + L"]");
}

void DeployerDataAccess::BeginLongTask(const CString& text, bool /*connecting*/)
{
    TargetViewLog(0, L"Beginning long task \"" + text + L"\"");
}

void DeployerDataAccess::EndLongTask()
{
    TargetViewLog(0, L"Long task ended");
}

}  // namespace Orvalin::KelCli
