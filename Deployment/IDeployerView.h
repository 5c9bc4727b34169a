#pragma once
// What the deployment engine tells its user and asks of them: notices of the
// summary, the deployment and its progress, and every decision an
// interactive tool would put to a person. An implementation may answer at
// once; a refusal is an answer (No, Cancelled, an absent name), which the
// engine turns into the end of the deployment.
#include <cstdint>
#include <optional>
#include <vector>

#include "CommonLib/CString.h"
#include "Deployment/DeployerRecords.h"
#include "Deployment/DeploymentSummary.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlSchedulerStatus.h"

namespace Orvalin::Deployment {

// The seven counts of a finished deployment, and what failed in it.
struct DeploymentCounts {
    std::int32_t ItemsAdded = 0;
    std::int32_t ItemsReplaced = 0;
    std::int32_t ItemsCreated = 0;
    std::int32_t ItemsAltered = 0;
    std::int32_t ItemsCompiled = 0;
    std::int32_t ItemsDeleted = 0;
    std::int32_t ItemsTablesJoined = 0;
    // Statements that failed on the repository, and objects whose latest
    // create, alter, drop or compile on their target failed.
    std::int32_t StatementsFailed = 0;
    std::int32_t TargetObjectsFailed = 0;

    bool operator==(const DeploymentCounts&) const = default;
};

// The answer codes.
enum class YesNoResult : std::int32_t { Yes = 0, No = 1 };  // yes: continue deploying
enum class PromptResult : std::int32_t { Accepted = 0, Cancelled = 1 };
enum class DetailsResult : std::int32_t { UseExisting = 0, AddNew = 1, Cancelled = 2 };
enum class TestResult : std::int32_t { Skip = 1, Cancelled = 2 };

template <class Code>
constexpr std::int32_t AnswerCode(Code code)
{
    return static_cast<std::int32_t>(code);
}

// A repository connection offered for choice.
struct KeyAndName {
    std::int32_t Key = 0;
    CString Name;

    bool operator==(const KeyAndName&) const = default;
};

// A source-mapping name, and whether the repository already has it.
struct NameInUse {
    bool AlreadyInUse = false;
    CString Name;
};

struct LoginCredentialsAnswer {
    PromptResult Result = PromptResult::Cancelled;
    CString Dsn;
    CString UserName;
    CString Password;
    std::int32_t Architecture = 0;  // 0 32-bit, 1 64-bit ODBC

    bool operator==(const LoginCredentialsAnswer&) const = default;
};

struct DatabaseAnswer {
    PromptResult Result = PromptResult::Cancelled;
    CString Database;
    CString IndexSpace;

    bool operator==(const DatabaseAnswer&) const = default;
};

struct NameAnswer {
    std::int32_t Result = AnswerCode(PromptResult::Cancelled);  // a PromptResult, or a TestResult for the tests
    CString Name;

    bool operator==(const NameAnswer&) const = default;
};

struct SourceMappingNamesAnswer {
    PromptResult Result = PromptResult::Cancelled;
    std::optional<CString> Name;
    std::optional<CString> ShortName;

    bool operator==(const SourceMappingNamesAnswer&) const = default;
};

struct RenameAnswer {
    PromptResult Result = PromptResult::Cancelled;
    CString OldName;
    CString NewName;

    bool operator==(const RenameAnswer&) const = default;
};

struct ConnectionDetailsAnswer {
    DetailsResult Result = DetailsResult::Cancelled;
    std::int32_t ConnectionKey = 0;
    CString ConnectionName;

    bool operator==(const ConnectionDetailsAnswer&) const = default;
};

struct ChosenItemAnswer {
    PromptResult Result = PromptResult::Cancelled;
    std::optional<KeyAndName> Chosen;

    bool operator==(const ChosenItemAnswer&) const = default;
};

struct TargetDetailsAnswer {
    DetailsResult Result = DetailsResult::Cancelled;
    std::int32_t TargetKey = -1;  // -1 for none
    std::int32_t ConnectionKey = -1;
    CString ConnectionName;
    CString ExistingTargetName;
    CString NewTargetName;

    bool operator==(const TargetDetailsAnswer&) const = default;
};

class IDeployerView {
public:
    virtual ~IDeployerView() = default;

    virtual void SummaryStarting() = 0;
    virtual void SummaryFinished(const DeploymentSummary& summary) = 0;
    virtual void DeploymentStarted() = 0;
    virtual void DeploymentFinished(const DeploymentCounts& counts) = 0;
    virtual void FatalDeploymentError(const CString& text) = 0;
    virtual void DeploymentInformation(const std::vector<CString>& texts) = 0;
    virtual void ProgressMessage(const CString& text) = 0;
    // The command was cancelled while the engine waits in a statement of a
    // unit it has sent part of, which it finishes first: called once for
    // each such wait, on the thread that cancels while the engine's thread
    // waits, so it only hands the text on.
    virtual void WaitingBeforeCancel(const CString& /*text*/) {}

    virtual YesNoResult AskContinueVersionMismatch(const CString& question) = 0;
    virtual YesNoResult AskContinueCheckedOut(const CString& question) = 0;
    virtual YesNoResult AskContinueClearConnection(const CString& question) = 0;

    virtual LoginCredentialsAnswer RequestLoginCredentials() = 0;
    virtual DatabaseAnswer RequestTeradataDatabase() = 0;
    virtual DatabaseAnswer RequestDb2Database() = 0;
    virtual NameAnswer RequestTableSpace(const CString& oldTableSpace, bool autoMapTableSpace) = 0;
    virtual NameAnswer RequestNewObjectName(const CString& takenName) = 0;
    virtual SourceMappingNamesAnswer RequestSourceMappingNames(const NameInUse& name, const NameInUse& shortName) = 0;
    virtual RenameAnswer RequestDatabaseName(const CString& oldDatabaseName) = 0;
    virtual RenameAnswer RequestSchemaName(const CString& oldSchemaName) = 0;
    virtual ConnectionDetailsAnswer RequestNewConnectionDetails(const std::vector<ConnectionTargetEntry>& entries,
                                                                const CString& connectionName,
                                                                const CString& connectionType,
                                                                const CString& rdbmsType) = 0;
    virtual ChosenItemAnswer ChooseConfigSourceConnection(const std::vector<KeyAndName>& connections) = 0;
    virtual ChosenItemAnswer ChooseExistingConnection(const std::vector<KeyAndName>& connections) = 0;
    virtual TargetDetailsAnswer RequestNewTargetDetails(const TargetLineRecord& target,
                                                        const std::vector<ConnectionTargetEntry>& entries) = 0;
    virtual ChosenItemAnswer ChooseExistingTarget(const std::vector<ConnectionTargetEntry>& entries) = 0;
    virtual NameAnswer ChooseExistingScheduler(const CString& jobName, const CString& schedulerName,
                                               const std::vector<SchedulerStatus>& schedulers) = 0;
    virtual NameAnswer TestOracleTns(const CString& tnsName) = 0;
    virtual NameAnswer TestTeradataTdpid(const CString& tdpid) = 0;
    // A value stops the engine with that error code.
    virtual std::optional<std::int32_t> CommonInitialisation(const CString& metaSchema) = 0;
};

}  // namespace Orvalin::Deployment
