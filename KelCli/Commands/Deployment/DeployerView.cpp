#include "KelCli/Commands/Deployment/DeployerView.h"

#include <string>

#include "CommonLib/CaseCompare.h"
#include "CommonLib/Enumerations.h"
#include "KelCli/Framework/ExecutionContext.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"

namespace Orvalin::KelCli {

namespace {

// The view's lines by the log level they belong to: 0 fatal, 1 error,
// 2 warning, 5 trace.
void ViewLog(int level, const std::wstring& line)
{
    LogAtViewLevel(level, line);
}

std::wstring ViewFlagText(bool flag)
{
    return flag ? L"true" : L"false";
}

Deployment::YesNoResult ViewAnswerYesNo(bool yes)
{
    ViewLog(1, yes ? L"Answering 'Yes, continue deploying'" : L"Answering 'No, abort the deployment'");
    return yes ? Deployment::YesNoResult::Yes : Deployment::YesNoResult::No;
}

std::wstring ViewCancelledLine(const std::wstring& reason)
{
    return L"Responding with 'Cancelled' (" + reason + L")";
}

// The rules of a database or schema name: the abort option, else the
// destination option when given, else the old name.
Deployment::RenameAnswer ViewAnswerRename(const std::wstring& oldName, bool abort, const wchar_t* abortLine,
                                          const std::wstring& destination, const wchar_t* acceptedLine)
{
    if (abort) {
        ViewLog(1, abortLine);
        return {Deployment::PromptResult::Cancelled, {}, {}};
    }
    const std::wstring& newName = destination.empty() ? oldName : destination;
    ViewLog(1, acceptedLine + newName + L"]");
    return {Deployment::PromptResult::Accepted, oldName, newName};
}

}  // namespace

DeployerView::DeployerView(const LoginArguments& login, const DeploymentOptionsDescription& options,
                           ProgressSequence* progress)
    : m_options(&options), m_login(&login), m_progress(progress)
{}

DeployerView::~DeployerView() = default;

void DeployerView::SummaryStarting()
{
    ViewLog(5, L"Deployment summary starting");
}

void DeployerView::SummaryFinished(const Deployment::DeploymentSummary& summary)
{
    m_summary = summary;
    ViewLog(5, L"Deployment summary finished");
}

void DeployerView::DeploymentStarted()
{
    ViewLog(5, L"Deployment started");
}

void DeployerView::DeploymentFinished(const Deployment::DeploymentCounts& counts)
{
    m_counts = counts;
    ViewLog(5, L"Deployment finished. Items added [" + std::to_wstring(counts.ItemsAdded) + L"], Items replaced [" +
                   std::to_wstring(counts.ItemsReplaced) + L"], Items created [" +
                   std::to_wstring(counts.ItemsCreated) + L"], Items altered [" + std::to_wstring(counts.ItemsAltered) +
                   L"], Items compiled [" + std::to_wstring(counts.ItemsCompiled) + L"], Items deleted [" +
                   std::to_wstring(counts.ItemsDeleted) + L"], Items tables joined [" +
                   std::to_wstring(counts.ItemsTablesJoined) + L"]");
}

void DeployerView::FatalDeploymentError(const CString& text)
{
    m_fatalErrorText = text;
    ViewLog(5, L"Fatal deployment error: " + text);
}

void DeployerView::DeploymentInformation(const std::vector<CString>& texts)
{
    if (texts.empty())
        return;
    if (m_keepsInformationLists)
        m_informationLists.push_back(texts);
    std::wstring line = L"Deployment Information=[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            line += L", ";
        line += texts[i];
    }
    ViewLog(2, line + L"]");
}

void DeployerView::ProgressMessage(const CString& text)
{
    ReportIfDue(m_progress, text);
}

void DeployerView::WaitingBeforeCancel(const CString& text)
{
    KEL_LOG(warning) << ToLogText(text);
    if (m_progress != nullptr)
        m_progress->Output().ProgressInformation(m_progress->Name(), ProgressClockNow() - m_progress->StartTime(),
                                                 text);
}

Deployment::YesNoResult DeployerView::AskContinueVersionMismatch(const CString& question)
{
    ViewLog(1, L"Deployment is asking whether it's OK to continue even though there's a version mismatch. sQuestion=[" +
                   question + L"]");
    return ViewAnswerYesNo(m_options->ContinueVerMismatch);
}

Deployment::YesNoResult DeployerView::AskContinueCheckedOut(const CString& question)
{
    ViewLog(1, L"Deployment is asking whether it's OK to continue even though there's checking out items. sQuestion=[" +
                   question + L"]");
    return ViewAnswerYesNo(m_options->ContinueCheckedOut);
}

Deployment::YesNoResult DeployerView::AskContinueClearConnection(const CString& question)
{
    ViewLog(1,
            L"Deployment is asking whether it's OK to continue and clear a connection. sQuestion=[" + question + L"]");
    return ViewAnswerYesNo(m_options->ContinueClearConnection);
}

Deployment::LoginCredentialsAnswer DeployerView::RequestLoginCredentials()
{
    ViewLog(1, L"Deployment is requesting login credentials. ");
    const LoginArguments& login = *m_login;
    // The password goes into the answer only, never into the log.
    std::wstring dsnPart = L"], ";
    if (!login.Dsn.empty())
        dsnPart = login.Dsn + L" (" +
                  ArchitectureToString(login.Architecture == 1 ? Architecture::Bits64 : Architecture::Bits32) +
                  L"bit)], ";
    ViewLog(1, L"Responding with 'Accepted'. DSN=[" + dsnPart + L"UserName=[" + login.UserName + L"]");
    return {Deployment::PromptResult::Accepted, login.Dsn, login.UserName, login.Password, login.Architecture};
}

Deployment::DatabaseAnswer DeployerView::RequestTeradataDatabase()
{
    ViewLog(1, L"Deployment is requesting a Teradata database. ");
    ViewLog(1, L"Responding with 'Accepted'. Database=[" + m_login->Database + L"], IndexSpace=[" +
                   m_login->IndexSpace + L"]");
    return {Deployment::PromptResult::Accepted, m_login->Database, m_login->IndexSpace};
}

Deployment::DatabaseAnswer DeployerView::RequestDb2Database()
{
    ViewLog(1, L"Deployment is requesting a DB2 database. ");
    ViewLog(1, L"Responding with 'Accepted'. Database=[" + m_login->Database + L"], IndexSpace=[" +
                   m_login->IndexSpace + L"]");
    return {Deployment::PromptResult::Accepted, m_login->Database, m_login->IndexSpace};
}

Deployment::NameAnswer DeployerView::RequestTableSpace(const CString& oldTableSpace, bool autoMapTableSpace)
{
    ViewLog(1, L"Deployment is requesting a TableSpace. sOldTableSpace=[" + oldTableSpace + L"], bAutoMapTableSpace=[" +
                   ViewFlagText(autoMapTableSpace) + L"]");
    if (m_options->AbortIfTableSpaceNotFound) {
        ViewLog(1, L"Responding with 'Cancelled' (--abort-if-table-space-not-found is true)");
        return {Deployment::AnswerCode(Deployment::PromptResult::Cancelled), {}};
    }
    const std::wstring& name = m_options->DestTableSpace.empty() ? oldTableSpace : m_options->DestTableSpace;
    ViewLog(1, L"Responding with 'Accepted'. TableSpace=[" + name + L"]");
    return {Deployment::AnswerCode(Deployment::PromptResult::Accepted), name};
}

Deployment::NameAnswer DeployerView::RequestNewObjectName(const CString&)
{
    ViewLog(1, L"Deployment is requesting a name for a new object, Responding with 'Cancelled'.");
    return {Deployment::AnswerCode(Deployment::PromptResult::Cancelled), {}};
}

Deployment::SourceMappingNamesAnswer DeployerView::RequestSourceMappingNames(const Deployment::NameInUse& name,
                                                                             const Deployment::NameInUse& shortName)
{
    ViewLog(1, L"Deployment is requesting a name for a source mapping. tableName=[AlreadyInUse: " +
                   ViewFlagText(name.AlreadyInUse) + L", Name: " + name.Name + L"]shortName=[AlreadyInUse: " +
                   ViewFlagText(shortName.AlreadyInUse) + L", Name: " + shortName.Name + L"]");
    if (m_options->AbortIfDuplicateSmName) {
        ViewLog(1, L"Responding with 'Cancelled' (--abort-if-duplicate-sm-name is true)");
        return {Deployment::PromptResult::Cancelled, std::nullopt, std::nullopt};
    }
    Deployment::SourceMappingNamesAnswer answer{Deployment::PromptResult::Accepted, std::nullopt, std::nullopt};
    std::wstring line = L"Responding with 'Accepted'";
    if (name.AlreadyInUse) {
        answer.Name = m_options->DestSmName.empty() ? name.Name : m_options->DestSmName;
        line += L". SourceMappingName=" + *answer.Name;
    }
    if (shortName.AlreadyInUse) {
        answer.ShortName = m_options->DestSmShortName.empty() ? shortName.Name : m_options->DestSmShortName;
        line += L". SourceMappingShortName=" + *answer.ShortName;
    }
    ViewLog(1, line + L".");
    return answer;
}

Deployment::RenameAnswer DeployerView::RequestDatabaseName(const CString& oldDatabaseName)
{
    ViewLog(1, L"Deployment is requesting a Database name. sOldDatabaseName=[" + oldDatabaseName + L"]");
    return ViewAnswerRename(oldDatabaseName, m_options->AbortIfDbNameNotFound,
                            L"Responding with 'Cancelled' (--abort-if-db-name-not-found is true)",
                            m_options->DestDbName, L"Responding with 'Accepted'. sNewDatabaseName=[");
}

Deployment::RenameAnswer DeployerView::RequestSchemaName(const CString& oldSchemaName)
{
    ViewLog(1, L"Deployment is requesting a Schema name. sOldSchemaName=[" + oldSchemaName + L"]");
    return ViewAnswerRename(oldSchemaName, m_options->AbortIfSchemaNameNotFound,
                            L"Responding with 'Cancelled' (--abort-if-schema-name-not-found is true)",
                            m_options->DestSchemaName, L"Responding with 'Accepted'. sNewSchemaName=[");
}

Deployment::ConnectionDetailsAnswer DeployerView::RequestNewConnectionDetails(
    const std::vector<ConnectionTargetEntry>& entries, const CString& connectionName, const CString& connectionType,
    const CString& rdbmsType)
{
    ViewLog(1, L"Deployment is requesting details for a new connection. sConnectionName=[" + connectionName +
                   L"], sConnectionType=[" + connectionType + L"], sRdbmsType=[" + rdbmsType + L"]");
    ViewLog(0, L"There are " + std::to_wstring(entries.size()) +
                   L" existing connections in the destination datawarehouse.");
    for (std::size_t i = 0; i < entries.size(); ++i)
        ViewLog(0, L"Connection[" + std::to_wstring(i) + L"] = " + entries[i].connectionTargetName);

    if (m_options->AbortIfConnectionNameNotFound) {
        // The option is --abort-if-connection-name-not-found; the line keeps
        // its established text, which scripts reading the log may match.
        ViewLog(1, L"Responding with 'Cancelled' (--abort-if-new-con-not-found is true)");
        return {Deployment::DetailsResult::Cancelled, 0, {}};
    }
    const std::wstring& destination = m_options->DestConnectionName;
    if (!destination.empty()) {
        for (const ConnectionTargetEntry& entry : entries) {
            if (EqualsIgnoreUpperCase(entry.connectionName, destination)) {
                ViewLog(1, L"Responding with 'UseExisting'. m_nConnectionKey=[" + std::to_wstring(entry.connectionKey) +
                               L"], m_sDestConnectionName=[" + destination + L"]");
                return {Deployment::DetailsResult::UseExisting, entry.connectionKey, {}};
            }
        }
        const std::wstring reason = L"No connection named " + destination + L" exists";
        FatalDeploymentError(reason);
        ViewLog(1, ViewCancelledLine(reason));
        return {Deployment::DetailsResult::Cancelled, 0, {}};
    }
    ViewLog(1, L"Responding with 'AddNew'. sConnectionName=[" + connectionName + L"]");
    return {Deployment::DetailsResult::AddNew, 0, connectionName};
}

Deployment::ChosenItemAnswer DeployerView::ChooseConnection(const std::vector<Deployment::KeyAndName>& connections,
                                                            const std::wstring& name, const wchar_t* emptyOptionLine)
{
    if (name.empty()) {
        ViewLog(1, emptyOptionLine);
        return {Deployment::PromptResult::Cancelled, std::nullopt};
    }
    for (const Deployment::KeyAndName& connection : connections) {
        if (EqualsIgnoreUpperCase(connection.Name, name)) {
            ViewLog(1, L"Responding with 'Accepted'. ChosenConnection=[" + connection.Name + L" (PK=" +
                           std::to_wstring(connection.Key) + L")]");
            return {Deployment::PromptResult::Accepted, connection};
        }
    }
    ViewLog(1, ViewCancelledLine(L"There is no connection named [" + name + L"] available in the dest DW"));
    return {Deployment::PromptResult::Cancelled, std::nullopt};
}

namespace {

void ViewLogConnectionChoices(const std::vector<Deployment::KeyAndName>& connections)
{
    ViewLog(1, L"Deployment is asking for an existing connection to be chosen.");
    ViewLog(0, L"There are " + std::to_wstring(connections.size()) +
                   L" existing connections in the destination datawarehouse.");
    for (std::size_t i = 0; i < connections.size(); ++i)
        ViewLog(0, L"Connection[" + std::to_wstring(i) + L"] = " + connections[i].Name + L" (PK=" +
                       std::to_wstring(connections[i].Key) + L")");
}

}  // namespace

Deployment::ChosenItemAnswer DeployerView::ChooseConfigSourceConnection(
    const std::vector<Deployment::KeyAndName>& connections)
{
    ViewLogConnectionChoices(connections);
    return ChooseConnection(connections, m_options->DestConfigSourceConnection,
                            L"Responding with 'Cancelled' (--dest-config-source-connection is empty)");
}

Deployment::ChosenItemAnswer DeployerView::ChooseExistingConnection(
    const std::vector<Deployment::KeyAndName>& connections)
{
    ViewLogConnectionChoices(connections);
    if (m_options->AbortIfConnectionNameNotFound) {
        ViewLog(1, L"Responding with 'Cancelled' (--abort-if-con-name-not-found is true)");
        return {Deployment::PromptResult::Cancelled, std::nullopt};
    }
    return ChooseConnection(connections, m_options->DestConnectionName,
                            L"Responding with 'Cancelled' (--dest-con-name is empty)");
}

Deployment::TargetDetailsAnswer DeployerView::RequestNewTargetDetails(const Deployment::TargetLineRecord& target,
                                                                      const std::vector<ConnectionTargetEntry>& entries)
{
    const int typeNumber = target.DatabaseType >= 0 && target.DatabaseType <= 13 ? target.DatabaseType : -1;
    const std::wstring typeName = TargetTypeToString(static_cast<RdbmsType>(typeNumber)).value_or(L"");
    ViewLog(1, L"Deployment is requesting details for a new target. sName=[" + target.TargetName +
                   L"], nDatabaseTypeFromXML=[" + typeName + L"], sDatabaseName=[" + target.Database +
                   L"], sSchemaName=[" + target.Schema + L"]");

    if (m_options->DestConnectionName.empty() && target.Connection == nullptr) {
        ViewLog(1,
                L"Responding with 'Cancelled' because the target's connection was not shipped in deployment "
                L"application, and --dest-con-name is empty");
        return {Deployment::DetailsResult::Cancelled, -1, -1, {}, {}, {}};
    }
    const std::wstring connection =
        m_options->DestConnectionName.empty() ? target.Connection->ConnectionName : m_options->DestConnectionName;
    const std::wstring targetName = m_options->DestTargetName.empty() ? target.TargetName : m_options->DestTargetName;

    std::int32_t foundConnectionKey = 0;
    for (const ConnectionTargetEntry& entry : entries) {
        if (!EqualsIgnoreUpperCase(entry.connectionName, connection))
            continue;
        foundConnectionKey = entry.connectionKey;
        if (EqualsIgnoreUpperCase(entry.targetName, targetName)) {
            ViewLog(1, L"Responding with 'UseExisting'. m_sConnectionName=[" + connection + L"], m_sTargetName=[" +
                           targetName + L"], m_nTargetKey=[" + std::to_wstring(entry.targetKey) + L"]");
            return {Deployment::DetailsResult::UseExisting, entry.targetKey, -1, {}, entry.targetName, {}};
        }
    }
    ViewLog(1, L"Responding with 'AddNew'. sTargetName=[" + targetName + L"] on connection [" + connection + L"]");
    return {Deployment::DetailsResult::AddNew, -1, foundConnectionKey, connection, {}, targetName};
}

Deployment::ChosenItemAnswer DeployerView::ChooseExistingTarget(const std::vector<ConnectionTargetEntry>& entries)
{
    ViewLog(1, L"Deployment is asking for an existing target to be chosen.");
    const std::wstring& connection = m_options->DestConnectionName;
    const std::wstring& target = m_options->DestTargetName;
    if (m_options->AbortIfTargetNameNotFound) {
        ViewLog(1, L"Responding with 'Cancelled' (--abort-if-tgt-name-not-found is true)");
        return {Deployment::PromptResult::Cancelled, std::nullopt};
    }
    if (target.empty()) {
        ViewLog(1, L"Responding with 'Cancelled' (--dest-tgt-name is empty)");
        return {Deployment::PromptResult::Cancelled, std::nullopt};
    }
    if (connection.empty()) {
        ViewLog(1, L"Responding with 'Cancelled' (--dest-con-name is empty)");
        return {Deployment::PromptResult::Cancelled, std::nullopt};
    }
    for (const ConnectionTargetEntry& entry : entries) {
        if (EqualsIgnoreUpperCase(entry.connectionName, connection) &&
            EqualsIgnoreUpperCase(entry.targetName, target)) {
            ViewLog(1, L"Responding with 'Accepted'. ChosenTarget=[" + entry.targetName + L" (PK=" +
                           std::to_wstring(entry.targetKey) + L")]");
            return {Deployment::PromptResult::Accepted, Deployment::KeyAndName{entry.targetKey, entry.targetName}};
        }
    }
    ViewLog(1, ViewCancelledLine(L"There is no connection named [" + connection + L"] with a target named [" + target +
                                 L"] available in the dest DW"));
    return {Deployment::PromptResult::Cancelled, std::nullopt};
}

Deployment::NameAnswer DeployerView::ChooseExistingScheduler(const CString&, const CString&,
                                                             const std::vector<SchedulerStatus>& schedulers)
{
    ViewLog(1, L"Deployment is asking for an existing scheduler to be chosen.");
    ViewLog(0, L"There are " + std::to_wstring(schedulers.size()) +
                   L" existing schedulers in the destination datawarehouse.");
    for (std::size_t i = 0; i < schedulers.size(); ++i)
        ViewLog(
            0, L"Scheduler[" + std::to_wstring(i) + L"] = " + schedulers[i].name + L" (" + schedulers[i].status + L")");

    const std::wstring& destination = m_options->DestSchedulerName;
    if (m_options->AbortIfSchedulerNameNotFound) {
        ViewLog(1, L"Responding with 'Cancelled' (--abort-if-sched-name-not-found is true)");
        return {Deployment::AnswerCode(Deployment::PromptResult::Cancelled), {}};
    }
    if (destination.empty()) {
        ViewLog(1, L"Responding with 'Cancelled' (--dest-sched-name is empty)");
        return {Deployment::AnswerCode(Deployment::PromptResult::Cancelled), {}};
    }
    for (const SchedulerStatus& scheduler : schedulers) {
        if (EqualsIgnoreUpperCase(scheduler.name, destination)) {
            ViewLog(1, L"Responding with 'Accepted'. ChosenScheduler=[" + scheduler.name + L"]");
            return {Deployment::AnswerCode(Deployment::PromptResult::Accepted), scheduler.name};
        }
    }
    ViewLog(1, ViewCancelledLine(L"There is no scheduler named [" + destination + L"] available in the dest DW"));
    return {Deployment::AnswerCode(Deployment::PromptResult::Cancelled), {}};
}

Deployment::NameAnswer DeployerView::TestOracleTns(const CString& tnsName)
{
    ViewLog(1, L"Deployment is asking for a TNS name to be tested. sOracleTnsId=[" + tnsName +
                   L"]. Responding with 'Skip'");
    return {Deployment::AnswerCode(Deployment::TestResult::Skip), tnsName};
}

Deployment::NameAnswer DeployerView::TestTeradataTdpid(const CString& tdpid)
{
    ViewLog(1, L"Deployment is asking for a TDPID name to be tested. sTeradataTdpid=[" + tdpid +
                   L"]. Responding with 'Skip'");
    return {Deployment::AnswerCode(Deployment::TestResult::Skip), tdpid};
}

std::optional<std::int32_t> DeployerView::CommonInitialisation(const CString&)
{
    return std::nullopt;
}

}  // namespace Orvalin::KelCli
