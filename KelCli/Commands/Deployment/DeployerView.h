#pragma once
// The command line's answers to the deployment engine: every question is
// answered at once from the deploy (or show) command's option values and
// its repository login, and written with its answer to the log, so that a
// deployment never waits for a person. It also keeps what the engine reports
// (summary, counts, the last fatal error, information lists) for the
// operation to return.
#include <utility>
#include <vector>

#include "Deployment/IDeployerView.h"
#include "KelCli/Commands/Deployment/DeploymentOptionsDescription.h"

namespace Orvalin::KelCli {

struct LoginArguments;
class ProgressSequence;

class DeployerView : public Deployment::IDeployerView {
public:
    // Keeps the three; none is owned. The progress reporter may be null.
    DeployerView(const LoginArguments& login, const DeploymentOptionsDescription& options, ProgressSequence* progress);
    ~DeployerView() override;

    const Deployment::DeploymentSummary& Summary() const noexcept { return m_summary; }
    // The summary, moved out; the view keeps an empty one.
    Deployment::DeploymentSummary TakeSummary() noexcept { return std::move(m_summary); }
    const Deployment::DeploymentCounts& Counts() const noexcept { return m_counts; }
    const CString& FatalErrorText() const noexcept { return m_fatalErrorText; }
    const std::vector<std::vector<CString>>& InformationLists() const noexcept { return m_informationLists; }
    // The information texts, moved out; the view keeps none.
    std::vector<std::vector<CString>> TakeInformationLists() noexcept { return std::move(m_informationLists); }
    // Whether the information texts are kept for InformationLists (they are
    // logged either way): a run that reports only the summary keeps none.
    void KeepInformationLists(bool keep) noexcept { m_keepsInformationLists = keep; }

    void SummaryStarting() override;
    void SummaryFinished(const Deployment::DeploymentSummary& summary) override;
    void DeploymentStarted() override;
    void DeploymentFinished(const Deployment::DeploymentCounts& counts) override;
    void FatalDeploymentError(const CString& text) override;
    void DeploymentInformation(const std::vector<CString>& texts) override;
    void ProgressMessage(const CString& text) override;
    // Straight to the output, which takes texts from any thread, and to the
    // log: the progress sequence belongs to the waiting thread.
    void WaitingBeforeCancel(const CString& text) override;

    Deployment::YesNoResult AskContinueVersionMismatch(const CString& question) override;
    Deployment::YesNoResult AskContinueCheckedOut(const CString& question) override;
    Deployment::YesNoResult AskContinueClearConnection(const CString& question) override;

    Deployment::LoginCredentialsAnswer RequestLoginCredentials() override;
    Deployment::DatabaseAnswer RequestTeradataDatabase() override;
    Deployment::DatabaseAnswer RequestDb2Database() override;
    Deployment::NameAnswer RequestTableSpace(const CString& oldTableSpace, bool autoMapTableSpace) override;
    Deployment::NameAnswer RequestNewObjectName(const CString& takenName) override;
    Deployment::SourceMappingNamesAnswer RequestSourceMappingNames(const Deployment::NameInUse& name,
                                                                   const Deployment::NameInUse& shortName) override;
    Deployment::RenameAnswer RequestDatabaseName(const CString& oldDatabaseName) override;
    Deployment::RenameAnswer RequestSchemaName(const CString& oldSchemaName) override;
    Deployment::ConnectionDetailsAnswer RequestNewConnectionDetails(const std::vector<ConnectionTargetEntry>& entries,
                                                                    const CString& connectionName,
                                                                    const CString& connectionType,
                                                                    const CString& rdbmsType) override;
    Deployment::ChosenItemAnswer ChooseConfigSourceConnection(
        const std::vector<Deployment::KeyAndName>& connections) override;
    Deployment::ChosenItemAnswer ChooseExistingConnection(
        const std::vector<Deployment::KeyAndName>& connections) override;
    Deployment::TargetDetailsAnswer RequestNewTargetDetails(const Deployment::TargetLineRecord& target,
                                                            const std::vector<ConnectionTargetEntry>& entries) override;
    Deployment::ChosenItemAnswer ChooseExistingTarget(const std::vector<ConnectionTargetEntry>& entries) override;
    Deployment::NameAnswer ChooseExistingScheduler(const CString& jobName, const CString& schedulerName,
                                                   const std::vector<SchedulerStatus>& schedulers) override;
    Deployment::NameAnswer TestOracleTns(const CString& tnsName) override;
    Deployment::NameAnswer TestTeradataTdpid(const CString& tdpid) override;
    std::optional<std::int32_t> CommonInitialisation(const CString& metaSchema) override;

private:
    // The rules both connection choices share once the question is logged.
    Deployment::ChosenItemAnswer ChooseConnection(const std::vector<Deployment::KeyAndName>& connections,
                                                  const std::wstring& name, const wchar_t* emptyOptionLine);

    Deployment::DeploymentSummary m_summary;
    Deployment::DeploymentCounts m_counts;
    CString m_fatalErrorText;
    std::vector<std::vector<CString>> m_informationLists;
    bool m_keepsInformationLists = true;
    const DeploymentOptionsDescription* m_options;
    const LoginArguments* m_login;
    ProgressSequence* m_progress;
};

}  // namespace Orvalin::KelCli
