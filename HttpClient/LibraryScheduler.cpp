// The scheduler of the HTTP library's tasks (RequestCore.cpp installs it):
// the library's own, which queues each task to the library's thread pool,
// except that a thread that is about to hand the library a request has the
// first task scheduled from it run at once, on itself. That task is the one
// that starts the request: it writes the request on a kept connection, or
// starts looking up the address of a new one. Queued, it would wait for the
// library's thread to wake up first, on every request.
//
// It lies in the library that links the HTTP library (KelHttpRequest): it
// holds the library's scheduler, whose type a program that loads the library
// on first use cannot refer to.
#include <memory>

#include <pplx/pplx.h>

#include "HttpClient/RequestCore.h"

namespace Orvalin::HttpClient::detail {

namespace {

thread_local bool t_runNextTaskHere = false;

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

std::shared_ptr<pplx::scheduler_interface> MakeLibraryScheduler()
{
    return std::make_shared<LibraryScheduler>();
}

void RunNextTaskHere(bool run)
{
    t_runNextTaskHere = run;
}

}  // namespace Orvalin::HttpClient::detail
