#include "KelCli/Commands/Deployment/DeploymentAppOperations.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/DeploymentLock.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "Deployment/DeployerController.h"
#include "Deployment/DeployerModel.h"
#include "KelCli/Commands/Deployment/DeployerDataAccess.h"
#include "KelCli/Commands/Deployment/DeployerView.h"
#include "KelCli/Commands/Deployment/DeploymentOptionsDescription.h"
#include "KelCli/Commands/Deployment/DeploymentTurn.h"
#include "KelCli/Framework/ExecutionContext.h"
#include "KelCli/Log/Logging.h"

namespace Orvalin::KelCli {

namespace {

// The engine's trace texts, each one record of the program log at the most
// detailed level.
class DeploymentTraceLogger : public Deployment::ILogger {
public:
    void Log(const CString& text) override { KEL_LOG(trace) << ToLogText(text); }
    // Trace records are written at the most detailed level only.
    bool KeepsTexts() const override { return GetLogLevel() >= MaxLogLevel; }
};

// Where the deploy options come from, from the record.
Deployment::DeploymentOptionsSource OptionsSourceOf(const DeploymentOptionsDescription& options)
{
    switch (options.OptionsLocation) {
        case OptionsLocationValue::Registry:
            return {Deployment::DeploymentOptionsSource::Registry, L"Orvalin"};
        case OptionsLocationValue::Xml:
            if (options.OptionsFileName.empty())
                throw std::runtime_error("The option --options-file-name is required when --options-location is xml");
            return {Deployment::DeploymentOptionsSource::XmlFile, options.OptionsFileName};
        case OptionsLocationValue::Defaults:
            break;
    }
    return {Deployment::DeploymentOptionsSource::Defaults, L""};
}

// The record's settings the model carries for the run.
void CopySettings(const DeploymentOptionsDescription& options, Deployment::DeployerModel& model)
{
    if (!options.DdlFileName.empty())
        model.SetDdlFileName(options.DdlFileName);
    if (const std::optional<LoadType> type = options.DefaultLoadType.Type()) {
        const std::optional<std::wstring> name = LoadTypeToString(*type);
        if (name && !name->empty())
            model.SetDefaultLoadTypeName(*name);
    }
    if (!options.DefaultLoadScriptConnection.empty())
        model.SetDefaultLoadScriptConnection(options.DefaultLoadScriptConnection);
    if (!options.DefaultLoadScriptTemplate.empty())
        model.SetDefaultLoadScriptTemplate(options.DefaultLoadScriptTemplate);
    model.SetUseOracleProcs(options.UseOracleProcs);
    model.SetKelUserName(options.KelUserName);
}

}  // namespace

// ObjTypeInfo ----------------------------------------------------------------

ObjTypeInfo::ObjTypeInfo(IMetadataRepository& repository) : ObjTypeInfo(repository.GetDataAccessLayer()) {}

ObjTypeInfo::ObjTypeInfo(IDataAccessLayer& layer)
    : m_types(KelObjectType::LoadObjectTypeConfigs(layer.GetObjTypeTable()))
{}

CString ObjTypeInfo::GetObjectTypeName(std::int32_t objectTypeKey)
{
    for (const KelObjectType::ObjectTypeConfig& type : m_types)
        if (type.TypeKey == objectTypeKey)
            return type.Description.value_or(L"");
    return {};
}

// DeploymentAppOperations ------------------------------------------------------

DeploymentAppOperations::DeploymentAppOperations(IMetadataRepository& repository, const LoginArguments& login,
                                                 const std::atomic<bool>& cancelFlag, ProgressSequence* progress,
                                                 DeploymentTurnWait turnWait)
    : m_repository(repository),
      m_login(login),
      m_cancelFlag(cancelFlag),
      m_progress(progress),
      m_turnWait(std::move(turnWait))
{}

namespace {

std::wstring FailedItemCount(std::int32_t count, const wchar_t* what)
{
    return std::to_wstring(count) + L" " + what + (count == 1 ? L"" : L"s");
}

}  // namespace

std::optional<std::wstring> DeploymentAppOperations::Results::Failure() const
{
    const bool failedItems = Counts.StatementsFailed > 0 || Counts.TargetObjectsFailed > 0;
    if (!failedItems && FatalErrorText.empty())
        return std::nullopt;
    std::wstring text = L"Deploying the application failed: ";
    if (failedItems)
        text += FailedItemCount(Counts.StatementsFailed, L"repository statement") + L" and " +
                FailedItemCount(Counts.TargetObjectsFailed, L"target object") + L" failed";
    if (!FatalErrorText.empty())
        text += (failedItems ? L"; " : L"") + FatalErrorText;
    return text;
}

DeploymentAppOperations::Results DeploymentAppOperations::Deploy(const DeploymentOptionsDescription& options)
{
    const bool xml = !options.XmlFileName.empty();
    if (!xml) {
        if (options.AppNumber.empty())
            throw std::runtime_error("The option --app-number is required when deploying a VQT application");
        if (options.AppVersion.empty())
            throw std::runtime_error("The option --app-version is required when deploying a VQT application");
        if (options.AppDirectory.empty())
            throw std::runtime_error("The option --app-dir is required when deploying a VQT application");
    }
    // Options the command line lacks are refused before anything is read.
    const Deployment::DeploymentOptionsSource source = OptionsSourceOf(options);

    // One deployment at a time per repository, from before the load reads
    // what the repository holds until the last held write has gone out: the
    // turn is declared first, so that it goes last.
    std::unique_ptr<DeploymentLock> turn;
    Deployment::DeployerModel model;
    DeployerDataAccess dataAccess(&m_repository, &m_cancelFlag);
    DeploymentTraceLogger logger;
    ObjTypeInfo types(m_repository);
    Deployment::DeployerController controller(&model, &dataAccess, &logger, &types, options.AppDirectory, &m_cancelFlag,
                                              options.KelUserName);
    DeployerView view(m_login, options, m_progress);
    controller.SetView(&view);

    CString stoppedBy;
    try {
        turn = TakeDeploymentTurn(m_repository, m_login.Describe(), m_cancelFlag, m_progress, m_turnWait);
        dataAccess.BeginTurn();
        if (xml)
            controller.LoadXmlApplication(options.XmlFileName);
        else
            controller.LoadFileSetApplication(options.AppNumber, options.AppVersion);

        CopySettings(options, model);
        model.AddTableSpaceMapping(L"VQ_DIM_STORAGE", m_login.DimensionSpace);
        model.AddTableSpaceMapping(L"VQ_DIMINDEX_STORAGE", m_login.IndexSpace);
        model.AddTableSpaceMapping(L"dssdemo", m_login.Database);

        if (xml)
            controller.DeployXmlApplication(source);
        else
            controller.DeployFileSetApplication(options.AppNumber, options.AppVersion, source);
    } catch (const std::exception& error) {
        // A share of the writers' resource that could not be held stopped
        // the run as a cancel would: the deployment failed for it. A cancel
        // keeps its own ending. Any other error, whether the application was
        // refused before the run or the run stopped part-way, is the
        // deployment's failure: reported with what the run had done.
        const std::optional<std::string> refused = turn ? turn->Refusal() : std::nullopt;
        if (!refused && (IsCancellation(error) || m_cancelFlag.load()))
            throw;
        KEL_LOG(error) << "The deployment stopped: " << (refused ? *refused : std::string(error.what()));
        stoppedBy = WideFromExceptionText(refused ? refused->c_str() : error.what());
    }
    // A refusal the run passed over fails the deployment all the same.
    if (stoppedBy.empty() && turn)
        if (const std::optional<std::string> refused = turn->Refusal())
            stoppedBy = WideFromExceptionText(refused->c_str());

    // What deployments that ended part-way, this one among them, have left
    // incomplete, as the repository's markers say once this one has done
    // what it could (nothing is read once the share was refused).
    std::vector<Deployment::UnitMarker> leftIncomplete;
    if (turn && !turn->Refusal()) {
        try {
            leftIncomplete = dataAccess.ListUnitMarkers();
        } catch (const std::exception& error) {
            KEL_LOG(warning) << "What deployments that ended part-way left incomplete could not be read: "
                             << error.what();
        }
    }

    // Moved out, not copied: a large application's texts are held once.
    return {view.TakeSummary(), view.Counts(), stoppedBy.empty() ? view.FatalErrorText() : stoppedBy,
            view.TakeInformationLists(), std::move(leftIncomplete)};
}

std::optional<std::wstring> DeploymentAppOperations::Results::LeftIncompleteText() const
{
    if (LeftIncomplete.empty())
        return std::nullopt;
    std::wstring list;
    for (const Deployment::UnitMarker& unit : LeftIncomplete)
        list += (list.empty() ? L"the " : L", the ") + unit.Kind + L" " + unit.Name;
    return L"Left incomplete in the metadata repository by a deployment that ended part-way: " +
           std::to_wstring(LeftIncomplete.size()) + L" (" + list + L"). Deploying " +
           (LeftIncomplete.size() == 1 ? L"it" : L"them") + L" again completes " +
           (LeftIncomplete.size() == 1 ? L"it" : L"them") + L".";
}

Deployment::DeploymentSummary DeploymentAppOperations::Show(const std::wstring& xmlFileName, bool continueVerMismatch)
{
    return Show([&](Deployment::DeployerController& controller) { controller.LoadXmlApplication(xmlFileName); }, L"",
                continueVerMismatch);
}

Deployment::DeploymentSummary DeploymentAppOperations::Show(const std::wstring& appNumber,
                                                            const std::wstring& appVersion,
                                                            const std::wstring& appDirectory, bool continueVerMismatch)
{
    return Show(
        [&](Deployment::DeployerController& controller) { controller.LoadFileSetApplication(appNumber, appVersion); },
        appDirectory, continueVerMismatch);
}

Deployment::DeploymentSummary DeploymentAppOperations::Show(
    const std::function<void(Deployment::DeployerController&)>& load, const std::wstring& appDirectory,
    bool continueVerMismatch)
{
    Deployment::DeployerModel model;
    DeployerDataAccess dataAccess(&m_repository, &m_cancelFlag);
    DeploymentTraceLogger logger;
    ObjTypeInfo types(m_repository);
    Deployment::DeployerController controller(&model, &dataAccess, &logger, &types, appDirectory, &m_cancelFlag, L"");
    DeploymentOptionsDescription options;
    options.ContinueVerMismatch = continueVerMismatch;
    DeployerView view(m_login, options, m_progress);
    // Show reports the summary alone: a text per object of a large
    // application is not kept for nothing.
    view.KeepInformationLists(false);
    controller.SetView(&view);
    load(controller);
    return view.TakeSummary();
}

}  // namespace Orvalin::KelCli
