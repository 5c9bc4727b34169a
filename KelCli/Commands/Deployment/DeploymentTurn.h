#pragma once
// A deployment's turn in its repository: the repository-wide deployment lock
// (DaoLib/Repository/DeploymentLock.h), held by a session of its own for the
// whole of the deployment. Whoever writes through an application's key
// expressions waits for it first: the deploy command, and the repository
// commands for the applications they install.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Orvalin::KelCli {

class DeploymentLock;
class IMetadataRepository;
class ProgressSequence;

// How long a deployment waits for its repository, in all (for another
// deployment to end, then for the requests an ended one left running, then
// for a share its sessions find held), how often it asks in the meantime,
// and the clock it tells the time by.
struct DeploymentTurnWait {
    std::chrono::steady_clock::duration limit = std::chrono::minutes(10);
    std::chrono::steady_clock::duration interval = std::chrono::seconds(1);
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

// Opens the lock's session to the repository and takes the lock, waiting
// while another deployment holds it: asked again every interval, with a
// progress line "Waiting for another deployment into the metadata
// repository to end" and the time waited so far, the cancel flag looked at
// in between ("Operation has been cancelled"). Then it waits, in the same
// way, until every request that a deployment which has ended left running
// in the server has ended ("Waiting for the metadata repository to finish
// the requests of a deployment that has ended"), and from there on the
// statements of this deployment hold their share of the writers' resource
// (DeploymentLock.h); a session or request that finds it held waits for it,
// shown every interval while it lasts ("Waiting for another session of the
// metadata repository to let go of vq_deploy_writers" and the time waited so
// far), and fails the deployment's statements from then on when the limit
// passes first (DeploymentLock::Refusal says why). The waits share one
// limit, counted from the first request for the lock. Refused,
// with nothing written, when the other deployment or those requests have
// not ended within the limit, or when the repository lacks a table of the
// lock. `repositoryDescription` names the repository in those refusals
// (LoginArguments::Describe). The lock is held until the returned object
// goes, which the cancel flag and the progress (which may be null) outlive.
std::unique_ptr<DeploymentLock> TakeDeploymentTurn(IMetadataRepository& repository,
                                                   const std::wstring& repositoryDescription,
                                                   const std::atomic<bool>& cancelFlag, ProgressSequence* progress,
                                                   const DeploymentTurnWait& wait = {});

}  // namespace Orvalin::KelCli
