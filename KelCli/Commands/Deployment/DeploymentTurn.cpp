#include "KelCli/Commands/Deployment/DeploymentTurn.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Catalog/SysColumnsTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/DeploymentLock.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IEnvironment.h"
#include "RdbmsLib/MetadataRepository.h"

namespace Orvalin::KelCli {
namespace {

// How often the cancel flag is looked at between two requests for the lock.
constexpr std::chrono::milliseconds CancelLook{50};

std::string RepositoryAt(const std::wstring& repositoryDescription)
{
    return "The metadata repository at the DSN " + Utf16ToUtf8(repositoryDescription);
}

// Whole minutes, or whole seconds below a minute.
std::wstring DurationText(std::chrono::steady_clock::duration duration)
{
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    if (minutes >= 1)
        return std::to_wstring(minutes) + (minutes == 1 ? L" minute" : L" minutes");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    return std::to_wstring(seconds) + (seconds == 1 ? L" second" : L" seconds");
}

// A repository made by an earlier release lacks the lock's table; the
// request for the lock then fails, and the catalogue tells why.
bool LacksLockTable(IMetadataRepository& repository)
{
    std::wstring schema = repository.GetRepositorySettings().TablePrefix();
    if (!schema.empty() && schema.back() == L'.')
        schema.pop_back();
    return repository.GetDataAccessLayer()
        .GetSysColumnsTable()
        ->GetByTableNameAndDatabaseName(DeploymentLockTable, schema)
        .empty();
}

bool TryTake(DeploymentLock& lock, IMetadataRepository& repository, const std::wstring& repositoryDescription)
{
    try {
        return lock.TryTake();
    } catch (const std::exception&) {
        if (lock.NeedsTable() && LacksLockTable(repository))
            throw std::runtime_error(RepositoryAt(repositoryDescription) + " has no table " +
                                     Utf16ToUtf8(DeploymentLockTable) +
                                     ", which keeps deployments into it one at a time. Run \"repository upgrade\" "
                                     "to add it, then deploy again.");
        throw;
    }
}

}  // namespace

std::unique_ptr<DeploymentLock> TakeDeploymentTurn(IMetadataRepository& repository,
                                                   const std::wstring& repositoryDescription,
                                                   const std::atomic<bool>& cancelFlag, ProgressSequence* progress,
                                                   const DeploymentTurnWait& wait)
{
    ThrowIfCancelled(cancelFlag);
    const Rdbms::IMetadataRepository& settings = repository.GetRepositorySettings();
    KEL_LOG(debug) << "Opening the session of the deployment lock";
    std::shared_ptr<Rdbms::IConnection> session = repository.GetConnection()->GetEnvironment()->Connect(
        settings.Dsn(), settings.UserName(), settings.Password(), settings.Architecture());
    auto lock = std::make_unique<DeploymentLock>(std::move(session), repository.GetRdbmsType(), settings.TablePrefix(),
                                                 settings.StatementTerminator());
    const auto started = std::chrono::steady_clock::now();
    bool waiting = false;
    while (!TryTake(*lock, repository, repositoryDescription)) {
        const auto waited = std::chrono::steady_clock::now() - started;
        if (waited >= wait.limit) {
            const std::string refusal = RepositoryAt(repositoryDescription) +
                                        " is still taken by another deployment after " +
                                        Utf16ToUtf8(DurationText(wait.limit)) +
                                        ": this deployment did not start and changed nothing. Deploy again when "
                                        "the other one has ended.";
            KEL_LOG(error) << refusal;
            throw std::runtime_error(refusal);
        }
        if (!waiting)
            KEL_LOG(info) << "Another deployment into " << ToLogText(repositoryDescription)
                          << " is running: waiting for it to end";
        waiting = true;
        ReportIfDue(progress, L"Waiting for another deployment into the metadata repository to end: " +
                                  DurationText(waited) + L" so far");
        const auto next = std::chrono::steady_clock::now() + wait.interval;
        for (auto now = std::chrono::steady_clock::now(); now < next; now = std::chrono::steady_clock::now()) {
            ThrowIfCancelled(cancelFlag);
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(CancelLook, next - now));
        }
        ThrowIfCancelled(cancelFlag);
    }
    KEL_LOG(debug) << "The deployment lock of " << ToLogText(repositoryDescription) << " is held";
    return lock;
}

}  // namespace Orvalin::KelCli
