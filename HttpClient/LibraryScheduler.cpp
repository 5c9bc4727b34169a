// How the HTTP library runs its work in this program: on the threads that
// wait for its requests, with no thread of its own.
//
// The library queues every network step of a request and every task to the
// one queue of its pool, which a pool thread would run: such a thread would
// wake for the request just written, wake again for the reply, and then wake
// the caller, three thread switches a request, each of which waits for a time
// slice when the machine is busy. The program's requests go one at a time
// and each caller waits for its reply, so the pool is made without threads
// and a caller runs the queue while it waits (RunLibraryWork): it waits for
// the reply itself and reads it, as a program that does its own network
// input and output would. Work queued while nobody waits (the end of a
// replaced client, an idle connection's timer) runs at the next wait.
//
// The scheduler of the library's tasks is the library's own, which queues
// each task, except that a thread that is about to hand the library a
// request has the first task scheduled from it run at once, on itself. That
// task is the one that starts the request: it writes the request on a kept
// connection, or starts looking up the address of a new one, before the
// request call returns.
//
// It lies in the library that links the HTTP library (KelHttpRequest): it
// holds the library's scheduler, whose type a program that loads the library
// on first use cannot refer to.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <pplx/pplx.h>
#include <pplx/threadpool.h>

#include "HttpClient/RequestCore.h"

namespace Orvalin::HttpClient::detail {

namespace {

thread_local bool t_runNextTaskHere = false;

// Set once the library's pool was made without threads of its own; when
// something else made it first, its threads run the work and callers just
// wait.
std::atomic<bool> g_callersRunTheLibrary{false};

// How long a caller waits for the library's next event before it looks at
// its own task again. The task is as a rule completed by that caller's own
// run of the queue; only when two threads wait at once can one complete the
// other's task.
constexpr std::chrono::milliseconds LookAgainAfter{10};

class LibraryScheduler final : public pplx::scheduler_interface {
public:
    void schedule(pplx::TaskProc_t task, void* parameter) override
    {
        if (t_runNextTaskHere) {
            t_runNextTaskHere = false;
            task(parameter);
            return;
        }
        m_pool.schedule(task, parameter);
    }

private:
    pplx::default_scheduler_t m_pool;
};

}  // namespace

void SetUpLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            crossplat::threadpool::initialize_with_threads(0);
            g_callersRunTheLibrary = true;
            // Before the pool ends with the program, what is ready in its
            // queue runs: a task dropped from it would never free what it
            // holds.
            std::atexit(RunReadyLibraryWork);
        } catch (const std::runtime_error&) {
        }
        try {
            pplx::set_ambient_scheduler(std::make_shared<LibraryScheduler>());
        } catch (const pplx::invalid_operation&) {
        }
    });
}

bool RunLibraryWork()
{
    if (!g_callersRunTheLibrary)
        return false;
    auto& service = crossplat::threadpool::shared_instance().service();
    if (service.stopped())
        return false;
    service.run_one_for(LookAgainAfter);
    return true;
}

void RunReadyLibraryWork()
{
    if (g_callersRunTheLibrary)
        crossplat::threadpool::shared_instance().service().poll();
}

void RunNextTaskHere(bool run)
{
    t_runNextTaskHere = run;
}

}  // namespace Orvalin::HttpClient::detail
