#pragma once
// Where a deployment is wired together. For one deploy or show it makes, in
// this order, the deployment model, the deployer data access over the
// command's repository, a logger, the object-type lookup, the deployment
// engine and the view; lets the engine load the application and, for a
// deploy, deploy it; and returns what the view gathered. All of them live on
// the call's stack and go in the reverse order, also when a step throws.
// The listing of the applications of a folder needs no engine: it reads the
// application ID files whole and the headers of the XML application files.
//
// One source file per area: DeploymentAppOperations.cpp (deploy, show, the
// logger and the object-type lookup), DeploymentAppListing.cpp (the listing).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Deployment/DeploymentSummary.h"
#include "Deployment/IDeployerController.h"
#include "Deployment/IDeployerDataAccess.h"
#include "Deployment/IDeployerView.h"
#include "KelCli/Commands/Deployment/DeploymentTurn.h"
#include "KelObjectType/ObjectTypeConfig.h"

namespace Orvalin::Deployment {
class DeployerController;
}

namespace Orvalin::KelCli {

class IDataAccessLayer;
class IMetadataRepository;
class DeployerDataAccess;
class ProgressSequence;
struct DeploymentOptionsDescription;
struct LoginArguments;

// The display names of the repository's object types, read once when it is
// made: the first type with the key gives its description; an unknown key,
// or a type without a description, gives an empty text.
class ObjTypeInfo : public Deployment::IObjTypeInfo {
public:
    explicit ObjTypeInfo(IMetadataRepository& repository);
    explicit ObjTypeInfo(IDataAccessLayer& layer);

    CString GetObjectTypeName(std::int32_t objectTypeKey) override;

private:
    std::vector<KelObjectType::ObjectTypeConfig> m_types;
};

// One deployment application a folder holds.
struct DeploymentAppListItem {
    std::wstring Name;      // the file name
    std::wstring PathName;  // the full path
    std::wstring Number;
    std::wstring Version;
    std::wstring Description;
    std::wstring MetaVersion;
    std::wstring Comments;
    std::wstring Database;
    std::wstring KelVersion;

    bool operator==(const DeploymentAppListItem&) const = default;
};

// The product's meta version as text ("8.610"), from the first line of the
// meta version file of the install folders. Throws when the file is missing,
// is no file, cannot be read or holds no number.
std::wstring ReadProductMetaVersion();
// The same, from the given file.
std::wstring ReadProductMetaVersion(const std::filesystem::path& file);

// What a folder's listing found: its applications, in the order listed, and
// for each application file that could not be read, what was wrong and
// where ("The file "<path>" holds text that is not valid UTF-16 at line 3
// ...").
struct DeploymentAppListing {
    std::vector<DeploymentAppListItem> Items;
    std::vector<std::wstring> Unreadable;
};

// An application ID file: its seven lines (number, version, meta version,
// description, comments, database, product version), the meta version as
// text. Nothing when the entry is no regular file or cannot be opened;
// TextConversionError for a line that cannot be converted, std::runtime_error
// for a line longer than an ID file's.
std::optional<DeploymentAppListItem> ReadApplicationIdFile(const std::filesystem::path& entry);

// The header of an XML application file; its version is "Unsupported (<meta
// version>)" unless the application's meta version text is the product's.
// Nothing when the entry is no regular file or its header cannot be read;
// TextConversionError when its text cannot be converted.
std::optional<DeploymentAppListItem> ReadXmlApplicationHeader(const std::wstring& productMetaVersion,
                                                              const std::filesystem::path& entry,
                                                              DeployerDataAccess& dataAccess);

class DeploymentAppOperations {
public:
    // What a deployment gathered.
    struct Results {
        Deployment::DeploymentSummary Summary;
        Deployment::DeploymentCounts Counts;
        CString FatalErrorText;
        std::vector<std::vector<CString>> InformationLists;
        // The units that deployments which ended part-way (this one too)
        // left incomplete, as the repository's markers name them after the
        // run; none when the deployment did not get its turn.
        std::vector<Deployment::UnitMarker> LeftIncomplete;

        // Nothing when the deployment did all it set out to do; otherwise
        // what failed: how many repository statements and target objects,
        // and the fatal error the engine reported.
        std::optional<std::wstring> Failure() const;
        // Nothing when none is left incomplete; otherwise "Left incomplete in
        // the metadata repository by a deployment that ended part-way: 1 (the
        // object bt120). Deploying it again completes it."
        std::optional<std::wstring> LeftIncompleteText() const;
    };

    // None is owned; all must outlive the operations. The progress may be null.
    // A deployment waits for its repository as `turnWait` says.
    DeploymentAppOperations(IMetadataRepository& repository, const LoginArguments& login,
                            const std::atomic<bool>& cancelFlag, ProgressSequence* progress,
                            DeploymentTurnWait turnWait = {});

    // Loads and deploys the application the record names, in its turn: it
    // waits first while another deployment into the repository runs
    // (DeploymentTurn.h), and holds the repository until it has ended.
    Results Deploy(const DeploymentOptionsDescription& options);
    // Loads an XML application, or a file set, and returns its summary.
    Deployment::DeploymentSummary Show(const std::wstring& xmlFileName, bool continueVerMismatch);
    Deployment::DeploymentSummary Show(const std::wstring& appNumber, const std::wstring& appVersion,
                                       const std::wstring& appDirectory, bool continueVerMismatch);

    // The applications of the folder (its own entries, in the order listed);
    // one that cannot be read keeps none of the others from the list.
    static DeploymentAppListing ListAll(IMetadataRepository& repository, const std::wstring& pathName,
                                        const std::atomic<bool>& cancelFlag, ProgressSequence* progress);

private:
    Deployment::DeploymentSummary Show(const std::function<void(Deployment::DeployerController&)>& load,
                                       const std::wstring& appDirectory, bool continueVerMismatch);

    IMetadataRepository& m_repository;
    const LoginArguments& m_login;
    const std::atomic<bool>& m_cancelFlag;
    ProgressSequence* m_progress;
    DeploymentTurnWait m_turnWait;
};

}  // namespace Orvalin::KelCli
