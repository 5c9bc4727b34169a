#include "KelCli/Commands/Deployment/DeploymentCommands.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonLib/Enumerations.h"
#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

namespace {

// Records begun one inside the other; they end the last begun first, also
// when a failure leaves the scope.
class NestedRecords {
public:
    explicit NestedRecords(IRecordSetWriter& writer) : m_writer(writer) {}
    ~NestedRecords()
    {
        while (!m_open.empty())
            m_open.pop_back();
    }
    NestedRecords(const NestedRecords&) = delete;
    NestedRecords& operator=(const NestedRecords&) = delete;

    IRecordSetWriter& Begin(const std::wstring& name)
    {
        m_open.push_back(std::make_unique<RecordScope>(m_writer, name));
        return m_writer;
    }

private:
    IRecordSetWriter& m_writer;
    std::vector<std::unique_ptr<RecordScope>> m_open;
};

// The three records of a summary, named by the caller, nested in `records`:
// its messages as fields "0", "1", ...; its general facts; its affected jobs
// as fields numbered on from the messages.
void WriteSummary(NestedRecords& records, const Deployment::DeploymentSummary& summary,
                  const std::wstring& messagesName, const std::wstring& generalName, const std::wstring& jobsName)
{
    IRecordSetWriter& messages = records.Begin(messagesName);
    std::size_t number = 0;
    for (const CString& message : summary.Messages)
        messages.WriteString(std::to_wstring(number++), message);

    IRecordSetWriter& general = records.Begin(generalName);
    general.WriteString(L"App Number", summary.AppNumber);
    general.WriteString(L"App Version", summary.AppVersion);
    general.WriteString(L"App Name", summary.AppName);
    general.WriteString(L"App Description", summary.AppDescription);
    general.WriteString(L"KEL Version", summary.KelVersion);
    general.WriteLong(L"New Job", summary.NewJobCount);
    general.WriteLong(L"Replace Job", summary.ReplaceJobCount);
    general.WriteLong(L"New Parameter", summary.NewParameterCount);
    general.WriteLong(L"Replace Parameter", summary.ReplaceParameterCount);
    general.WriteLong(L"New Object", summary.NewObjectCount);
    general.WriteLong(L"Replace Object", summary.ReplaceObjectCount);
    general.WriteLong(L"Delete Object", summary.DeleteObjectCount);

    IRecordSetWriter& jobs = records.Begin(jobsName);
    for (const CString& job : summary.AffectedJobs)
        jobs.WriteString(std::to_wstring(number++), job);
}

}  // namespace

const std::string& DefaultLoadTypeHelp()
{
    static const std::string help = [] {
        std::string text = "The default load type to use for load tables. One of " + LoadTypeKey(LoadType::External);
        for (const LoadType type :
             {LoadType::DbLink, LoadType::Odbc, LoadType::NativeOdbc, LoadType::Ssis, LoadType::Tpt,
              LoadType::TptScript, LoadType::WinFile, LoadType::WinFileScript, LoadType::WinFileXml, LoadType::UnixFile,
              LoadType::UnixFileScript, LoadType::NativeSsh, LoadType::Sqoop})
            text += ", " + LoadTypeKey(type);
        return text + " or " + LoadTypeKey(LoadType::HostScript) + ".";
    }();
    return help;
}

// deploy ----------------------------------------------------------------------

DeploymentAppDeployCommand::DeploymentAppDeployCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    DeploymentOptionsDescription& o = m_options;
    OptionGroup application("Deployment: Application");
    application.Add<OptionId::Help>()
        .Add<OptionId::AppNumber>(o.AppNumber)
        .Add<OptionId::AppVersion>(o.AppVersion)
        .Add<OptionId::AppDirectory>(o.AppDirectory)
        .Add<OptionId::XmlFileName>(o.XmlFileName);
    OptionGroup fileSystem("Deployment: File System");
    fileSystem.Add<OptionId::OptionsLocation>(o.OptionsLocation)
        .Add<OptionId::OptionsFileName>(o.OptionsFileName)
        .Add<OptionId::DdlFileName>(o.DdlFileName);
    OptionGroup destination("Deployment: Destination Meta Repo");
    destination.Add<OptionId::AbortIfTableSpaceNotFound>()
        .Add<OptionId::DestTableSpace>(o.DestTableSpace)
        .Add<OptionId::AbortIfDuplicateSmName>()
        .Add<OptionId::DestSmName>(o.DestSmName)
        .Add<OptionId::DestSmShortName>(o.DestSmShortName)
        .Add<OptionId::AbortIfDbNameNotFound>()
        .Add<OptionId::DestDbName>(o.DestDbName)
        .Add<OptionId::AbortIfSchemaNameNotFound>()
        .Add<OptionId::DestSchemaName>(o.DestSchemaName)
        .Add<OptionId::AbortIfConnectionNameNotFound>()
        .Add<OptionId::DestConnectionName>(o.DestConnectionName)
        .Add<OptionId::AbortIfTargetNameNotFound>()
        .Add<OptionId::DestTargetName>(o.DestTargetName)
        .Add<OptionId::AbortIfSchedulerNameNotFound>()
        .Add<OptionId::DestSchedulerName>(o.DestSchedulerName)
        .Add<OptionId::DestConfigSourceConnection>(o.DestConfigSourceConnection);
    OptionGroup settings("Deployment: Options");
    settings.Add<OptionId::ContinueVerMismatch>()
        .Add<OptionId::ContinueCheckedOut>()
        .Add<OptionId::ContinueClearConnection>()
        .Add<OptionId::UseOracleProcs>()
        .Add<OptionId::DefaultLoadType>(o.DefaultLoadType, DefaultLoadTypeHelp().c_str())
        .Add<OptionId::DefaultLoadScriptConnection>(o.DefaultLoadScriptConnection)
        .Add<OptionId::DefaultLoadScriptTemplate>(o.DefaultLoadScriptTemplate)
        .Add<OptionId::DeployKelUserName>(o.KelUserName);
    SetOwnOptionGroups({&application, &fileSystem, &destination, &settings});
}

DeploymentOptionsDescription DeploymentAppDeployCommand::Description() const
{
    DeploymentOptionsDescription options = m_options;
    options.AbortIfTableSpaceNotFound = Has(OptionId::AbortIfTableSpaceNotFound);
    options.AbortIfDuplicateSmName = Has(OptionId::AbortIfDuplicateSmName);
    options.AbortIfDbNameNotFound = Has(OptionId::AbortIfDbNameNotFound);
    options.AbortIfSchemaNameNotFound = Has(OptionId::AbortIfSchemaNameNotFound);
    options.AbortIfConnectionNameNotFound = Has(OptionId::AbortIfConnectionNameNotFound);
    options.AbortIfTargetNameNotFound = Has(OptionId::AbortIfTargetNameNotFound);
    options.AbortIfSchedulerNameNotFound = Has(OptionId::AbortIfSchedulerNameNotFound);
    options.ContinueVerMismatch = Has(OptionId::ContinueVerMismatch);
    options.ContinueCheckedOut = Has(OptionId::ContinueCheckedOut);
    options.ContinueClearConnection = Has(OptionId::ContinueClearConnection);
    options.UseOracleProcs = Has(OptionId::UseOracleProcs);
    return options;
}

std::wstring DeploymentAppDeployCommand::AboutTo() const
{
    return L"About to deploy the application [" + m_options.AppNumber + L"][" + m_options.AppVersion + L"]";
}

VerbOutcome DeploymentAppDeployCommand::Work(VerbRun& run)
{
    const DeploymentAppOperations::Results results =
        DeploymentAppOperations(run.Repository(), Context().LoginInfo(), Context().CancelFlag(), &run.Progress())
            .Deploy(Description());

    NestedRecords records(run.BeginRecordSet(L"DeploymentApp"));
    IRecordSetWriter& general = records.Begin(L"Deployment General");
    general.WriteLong(L"Add Count", results.Counts.ItemsAdded);
    general.WriteLong(L"Replace Count", results.Counts.ItemsReplaced);
    general.WriteLong(L"Create Count", results.Counts.ItemsCreated);
    general.WriteLong(L"Alter Count", results.Counts.ItemsAltered);
    general.WriteLong(L"Compile Count", results.Counts.ItemsCompiled);
    general.WriteLong(L"Delete Count", results.Counts.ItemsDeleted);
    general.WriteLong(L"Table Join Count", results.Counts.ItemsTablesJoined);

    IRecordSetWriter& messages = records.Begin(L"Deployment Messages");
    for (std::size_t g = 0; g < results.InformationLists.size(); ++g)
        for (std::size_t i = 0; i < results.InformationLists[g].size(); ++i)
            messages.WriteString(L"Key" + std::to_wstring(g) + L"_Value" + std::to_wstring(i),
                                 results.InformationLists[g][i]);

    records.Begin(L"Deployment Fatal Error").WriteString(L"Fatal Error", results.FatalErrorText);
    WriteSummary(records, results.Summary, L"Summary Messages", L"Summary General", L"Summary Affected Jobs");

    // A deployment that left statements or objects behind has failed, though
    // it ran to its end: its records stand, and the failure is said in
    // place of the success message and in the audit row.
    // What deployments that ended part-way left incomplete is said either
    // way, until deployed again.
    const std::optional<std::wstring> leftIncomplete = results.LeftIncompleteText();
    if (const std::optional<std::wstring> failure = results.Failure()) {
        VerbOutcome outcome{{},
                            L"Deploying the application failed",
                            ApiAudit(L"Selecting all deploymentApps in the meta", 0, 0, 0, *failure)};
        outcome.Audit->ResultCode = 1;
        outcome.Failure = leftIncomplete ? *failure + L"\n" + *leftIncomplete : *failure;
        return outcome;
    }
    const std::wstring done = L"Deploying the application succeeded";
    std::vector<std::wstring> successes;
    if (leftIncomplete)
        successes.push_back(*leftIncomplete);
    successes.push_back(done);
    return {successes, done, ApiAudit(L"Selecting all deploymentApps in the meta", 0, 0, 0)};
}

// show ------------------------------------------------------------------------

DeploymentAppShowCommand::DeploymentAppShowCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options()
        .Add<OptionId::AppNumber>(m_appNumber)
        .Add<OptionId::AppVersion>(m_appVersion)
        .Add<OptionId::AppDirectory>(m_appDirectory)
        .Add<OptionId::XmlFileName>(m_xmlFileName)
        .Add<OptionId::ContinueVerMismatch>();
}

std::wstring DeploymentAppShowCommand::AboutTo() const
{
    return L"About to show the contents of the deployment application [" + m_appNumber + L"][" + m_appVersion + L"]";
}

VerbOutcome DeploymentAppShowCommand::Work(VerbRun& run)
{
    const bool continueVerMismatch = Has(OptionId::ContinueVerMismatch);
    DeploymentAppOperations operations(run.Repository(), Context().LoginInfo(), Context().CancelFlag(),
                                       &run.Progress());
    Deployment::DeploymentSummary summary;
    if (!m_xmlFileName.empty()) {
        summary = operations.Show(m_xmlFileName, continueVerMismatch);
    } else {
        if (m_appDirectory.empty())
            throw std::runtime_error("The option --app-dir is required when deploying a VQT application");
        if (m_appNumber.empty())
            throw std::runtime_error("The option --app-number is required when deploying a VQT application");
        if (m_appVersion.empty())
            throw std::runtime_error("The option --app-version is required when deploying a VQT application");
        summary = operations.Show(m_appNumber, m_appVersion, m_appDirectory, continueVerMismatch);
    }

    NestedRecords records(run.BeginRecordSet(L"DeploymentApp"));
    WriteSummary(records, summary, L"Messages", L"General", L"Affected Jobs");

    const std::wstring done = L"Showing the contents of the deployment application succeeded";
    return {{done}, done, ApiAudit(L"Showing the contents of a deployment application", 0, 0, 0)};
}

// list-all --------------------------------------------------------------------

DeploymentAppListAllCommand::DeploymentAppListAllCommand(const CommandRow& row, ExecutionContext& context)
    : VerbCommand(row, context)
{
    Options().Require<OptionId::PathName>(m_pathName);
}

VerbOutcome DeploymentAppListAllCommand::Work(VerbRun& run)
{
    // The command takes no login: a run that is not connected yet connects
    // with nothing, and fails there.
    IMetadataRepository& repository = Repository();
    const DeploymentAppListing listing =
        DeploymentAppOperations::ListAll(repository, m_pathName, Context().CancelFlag(), &run.Progress());

    run.BeginRecordSet(L"DeploymentApps");
    for (const DeploymentAppListItem& item : listing.Items) {
        const RecordScope record = run.Record(item.Name);
        record->WriteString(L"Path Name", item.PathName);
        record->WriteString(L"Number", item.Number);
        record->WriteString(L"Version", item.Version);
        record->WriteString(L"Description", item.Description);
        record->WriteString(L"Meta Version", item.MetaVersion);
        record->WriteString(L"Comments", item.Comments);
        record->WriteString(L"Database", item.Database);
        record->WriteString(L"Kel Version", item.KelVersion);
    }
    // The files that could not be read, each with what is wrong and where,
    // before the success line.
    std::vector<std::wstring> messages;
    for (const std::wstring& text : listing.Unreadable) {
        KEL_LOG(warning) << ToLogText(text);
        messages.push_back(text);
    }
    const std::wstring done = L"Listing all deployment applications succeeded";
    messages.push_back(done);
    return {messages, done, std::nullopt};
}

}  // namespace Orvalin::KelCli
