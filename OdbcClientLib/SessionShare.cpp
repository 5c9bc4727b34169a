#include "OdbcClientLib/SessionShare.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Orvalin::VqOdbc {
namespace {

struct ShareState {
    std::mutex mutex;
    bool alive = false;
    std::wstring dataSource;
    std::wstring user;
    SessionShare::Step take;
    SessionShare::Step giveBack;
    // The connections that hold the share, or are taking it.
    std::vector<SQLHDBC> holders;
};

ShareState& State()
{
    static ShareState* state = new ShareState;  // used by connections that may outlive static destruction
    return *state;
}

std::atomic<bool> g_alive{false};

void RunQuietly(const SessionShare::Step& step, SQLHDBC connection) noexcept
{
    try {
        step(connection);
    } catch (...) {
        // The step says itself what went wrong; the caller's statement goes on.
    }
}

}  // namespace

SessionShare::SessionShare(std::wstring dataSource, std::wstring user, Step take, Step giveBack)
{
    ShareState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.alive)
        throw std::logic_error("Only one session share may be alive at a time");
    state.dataSource = std::move(dataSource);
    state.user = std::move(user);
    state.take = std::move(take);
    state.giveBack = std::move(giveBack);
    state.holders.clear();
    state.alive = true;
    g_alive.store(true);
}

SessionShare::~SessionShare()
{
    ShareState& state = State();
    std::vector<SQLHDBC> holders;
    Step giveBack;
    {
        const std::lock_guard lock(state.mutex);
        state.alive = false;
        g_alive.store(false);
        holders.swap(state.holders);
        giveBack = std::move(state.giveBack);
        state.take = nullptr;
    }
    for (SQLHDBC connection : holders)
        RunQuietly(giveBack, connection);
}

bool SessionShareAlive()
{
    return g_alive.load(std::memory_order_relaxed);
}

void TakeSessionShareBefore(SQLHDBC connection, const std::wstring& dataSource, const std::wstring& user)
{
    ShareState& state = State();
    SessionShare::Step take;
    {
        const std::lock_guard lock(state.mutex);
        if (!state.alive || dataSource != state.dataSource || user != state.user ||
            std::find(state.holders.begin(), state.holders.end(), connection) != state.holders.end())
            return;
        // Listed before it runs: the step's own statements pass.
        state.holders.push_back(connection);
        take = state.take;
    }
    try {
        take(connection);
    } catch (...) {
        const std::lock_guard lock(state.mutex);
        std::erase(state.holders, connection);
    }
}

void GiveBackSessionShareBefore(SQLHDBC connection)
{
    ShareState& state = State();
    SessionShare::Step giveBack;
    {
        const std::lock_guard lock(state.mutex);
        if (std::find(state.holders.begin(), state.holders.end(), connection) == state.holders.end())
            return;
        giveBack = state.giveBack;
    }
    // Still listed while it runs: its statements take nothing again.
    RunQuietly(giveBack, connection);
    const std::lock_guard lock(state.mutex);
    std::erase(state.holders, connection);
}

}  // namespace Orvalin::VqOdbc
