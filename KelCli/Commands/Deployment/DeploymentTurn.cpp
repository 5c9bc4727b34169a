#include "KelCli/Commands/Deployment/DeploymentTurn.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "CommonLib/Cancellation.h"
#include "CommonLib/TextConversion.h"
#include "DaoLib/Catalog/SysColumnsTable.h"
#include "DaoLib/Factory/DataAccessLayer.h"
#include "DaoLib/Repository/DeploymentLock.h"
#include "DaoLib/Repository/MetadataRepository.h"
#include "KelCli/Log/Logging.h"
#include "KelCli/Output/IOutput.h"
#include "KelCli/Progress/ProgressSequence.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IEnvironment.h"
#include "RdbmsLib/RepositorySettings.h"

namespace Orvalin::KelCli {
namespace {

// How often the cancel flag is looked at between two requests for the lock.
constexpr std::chrono::milliseconds CancelLook{50};

std::string RepositoryAt(const std::wstring& repositoryDescription)
{
    return "The metadata repository at the DSN " + Utf16ToUtf8(repositoryDescription);
}

bool LacksTable(IMetadataRepository& repository, const wchar_t* table)
{
    std::wstring schema = repository.GetRepositorySettings().TablePrefix();
    if (!schema.empty() && schema.back() == L'.')
        schema.pop_back();
    return repository.GetDataAccessLayer().GetSysColumnsTable()->GetByTableNameAndDatabaseName(table, schema).empty();
}

// What each table of the lock keeps, for the refusal of a repository
// without it.
std::string PurposeOf(const wchar_t* table)
{
    if (std::wstring_view(table) == DeploymentWritersTable)
        return "which keeps a request that a deployment left running from landing amid the rows of the next one";
    return "which keeps deployments into it one at a time";
}

// A repository made by an earlier release lacks a table of the lock (the
// request for it then fails, and the catalogue tells which).
template <typename Ask>
bool AskWithTables(DeploymentLock& lock, IMetadataRepository& repository, const std::wstring& repositoryDescription,
                   const Ask& ask)
{
    try {
        return ask();
    } catch (const std::exception&) {
        if (lock.NeedsTable())
            for (const wchar_t* table : {DeploymentLockTable, DeploymentWritersTable})
                if (LacksTable(repository, table))
                    throw std::runtime_error(RepositoryAt(repositoryDescription) + " has no table " +
                                             Utf16ToUtf8(table) + ", " + PurposeOf(table) +
                                             ". Run \"repository upgrade\" to add it, then deploy again.");
        throw;
    }
}

// Asks until the answer is yes, every interval, saying that it waits and for
// what, the cancel flag looked at in between; refused, with `refusal` after
// the repository's name and the limit, once the deadline has passed.
template <typename Ask>
void AskUntilGranted(const Ask& ask, const std::wstring& repositoryDescription, const std::atomic<bool>& cancelFlag,
                     ProgressSequence* progress, const DeploymentTurnWait& wait,
                     std::chrono::steady_clock::time_point started, const std::string& logged,
                     const std::wstring& waiting, const std::string& refusal)
{
    const auto asked = wait.now();
    bool said = false;
    while (!ask()) {
        const auto now = wait.now();
        if (now - started >= wait.limit) {
            const std::string text = RepositoryAt(repositoryDescription) + refusal +
                                     Utf16ToUtf8(DurationText(wait.limit)) +
                                     ": this deployment did not start and changed nothing. Deploy again when "
                                     "the other one has ended.";
            KEL_LOG(error) << text;
            throw std::runtime_error(text);
        }
        if (!said)
            KEL_LOG(info) << logged;
        said = true;
        ReportIfDue(progress, waiting + L": " + DurationText(now - asked) + L" so far");
        const auto next = std::chrono::steady_clock::now() + wait.interval;
        for (auto real = std::chrono::steady_clock::now(); real < next; real = std::chrono::steady_clock::now()) {
            ThrowIfCancelled(cancelFlag);
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(CancelLook, next - real));
        }
        ThrowIfCancelled(cancelFlag);
    }
}

// Shows that a session or request of the deployment waits for its share of
// vq_deploy_writers, and for how long so far, every interval while the wait
// lasts, as the lock's wait is shown. The wait is spent in the server (or
// between two requests) by the thread that sends the statement, which reports
// nothing meanwhile: so a thread of the report's own writes the lines, to the
// progress's output, which takes texts from any thread (as a held call's
// notice does); the progress itself is not touched. Waits of several threads
// at once are shown as one.
class ShareWaitReport {
public:
    ShareWaitReport(ProgressSequence* progress, std::wstring repositoryDescription,
                    std::chrono::steady_clock::duration interval)
        : m_progress(progress), m_description(std::move(repositoryDescription)), m_interval(interval)
    {}
    ~ShareWaitReport()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_waiting = 0;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    ShareWaitReport(const ShareWaitReport&) = delete;
    ShareWaitReport& operator=(const ShareWaitReport&) = delete;

    void Begin()
    {
        const std::lock_guard lock(m_mutex);
        if (m_waiting++ > 0)
            return;
        m_since = std::chrono::steady_clock::now();
        KEL_LOG(info) << "A session of the deployment into " << ToLogText(m_description)
                      << " waits for its share of vq_deploy_writers, which another session holds";
        if (m_progress != nullptr)
            m_thread = std::thread([this, generation = ++m_generation] { Run(generation); });
    }

    void End()
    {
        std::thread ended;
        {
            const std::lock_guard lock(m_mutex);
            if (m_waiting == 0 || --m_waiting > 0)
                return;
            KEL_LOG(info) << "The wait of the deployment into " << ToLogText(m_description)
                          << " for its share of vq_deploy_writers has ended after "
                          << ToLogText(DurationText(std::chrono::steady_clock::now() - m_since));
            ended = std::move(m_thread);
        }
        m_changed.notify_all();
        if (ended.joinable())
            ended.join();
    }

private:
    // Reports until the waits of its generation have ended.
    void Run(unsigned generation)
    {
        std::unique_lock lock(m_mutex);
        const auto going = [&] { return m_waiting > 0 && m_generation == generation; };
        auto last = std::chrono::steady_clock::now();
        while (going()) {
            const auto now = std::chrono::steady_clock::now();
            const std::wstring text =
                L"Waiting for another session of the metadata repository to let go of "
                L"vq_deploy_writers: " +
                DurationText(now - m_since) + L" so far";
            const std::int64_t ticks = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count() * 10;
            last = now;
            lock.unlock();
            try {
                m_progress->Output().ProgressInformation(m_progress->Name(), ticks, text);
            } catch (const std::exception& error) {
                KEL_LOG(warning) << "The wait for the share could not be shown: " << error.what();
            }
            lock.lock();
            m_changed.wait_for(lock, m_interval, [&] { return !going(); });
        }
    }

    ProgressSequence* m_progress;
    std::wstring m_description;
    std::chrono::steady_clock::duration m_interval;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    unsigned m_generation = 0;
    std::chrono::steady_clock::time_point m_since;
    std::thread m_thread;
};

}  // namespace

std::unique_ptr<DeploymentLock> TakeDeploymentTurn(IMetadataRepository& repository,
                                                   const std::wstring& repositoryDescription,
                                                   const std::atomic<bool>& cancelFlag, ProgressSequence* progress,
                                                   const DeploymentTurnWait& wait)
{
    ThrowIfCancelled(cancelFlag);
    const Rdbms::IRepositorySettings& settings = repository.GetRepositorySettings();
    KEL_LOG(debug) << "Opening the session of the deployment lock";
    std::shared_ptr<Rdbms::IConnection> session = repository.GetConnection()->GetEnvironment()->Connect(
        settings.Dsn(), settings.UserName(), settings.Password(), settings.Architecture());
    auto lock = std::make_unique<DeploymentLock>(std::move(session), repository.GetRdbmsType(), settings.TablePrefix(),
                                                 settings.StatementTerminator());
    // One limit for every wait of the deployment for its repository.
    const auto started = wait.now();
    AskUntilGranted(
        [&] { return AskWithTables(*lock, repository, repositoryDescription, [&] { return lock->TryTake(); }); },
        repositoryDescription, cancelFlag, progress, wait, started,
        "Another deployment into " + ToLogText(repositoryDescription) + " is running: waiting for it to end",
        L"Waiting for another deployment into the metadata repository to end",
        " is still taken by another deployment after ");
    KEL_LOG(debug) << "The deployment lock of " << ToLogText(repositoryDescription) << " is held";
    // A deployment that has ended (its program killed, or ended at once by a
    // second interrupt) may have left a request running in the server, which
    // would land amid this one's rows: its end comes first.
    const std::shared_ptr<Rdbms::IConnection> own = repository.GetConnection();
    AskUntilGranted(
        [&] {
            return AskWithTables(*lock, repository, repositoryDescription,
                                 [&] { return lock->EarlierWritersEnded(own); });
        },
        repositoryDescription, cancelFlag, progress, wait, started,
        "A deployment into " + ToLogText(repositoryDescription) +
            " that has ended still has requests running there: waiting for them to end",
        L"Waiting for the metadata repository to finish the requests of a deployment that has ended",
        " still runs requests of a deployment that has ended after ");
    // A session or request that finds its share held waits within what the
    // limit leaves, shown while it lasts.
    const auto report = std::make_shared<ShareWaitReport>(progress, repositoryDescription, wait.interval);
    WritersShareWait shareWait{started + wait.limit, wait.now, DurationText(wait.limit)};
    shareWait.waiting = [report] { report->Begin(); };
    shareWait.waited = [report] { report->End(); };
    shareWait.cancelled = [&cancelFlag] { return cancelFlag.load(); };
    lock->ShareWithSessions(settings.Dsn(), settings.UserName(), shareWait);
    // The deployment writes the names of its application on the
    // repository's own session, one deployment at a time.
    lock->NoteOn(own);
    return lock;
}

}  // namespace Orvalin::KelCli
