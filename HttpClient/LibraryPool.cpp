// How the HTTP library runs its work in this program: on one thread of the
// library's own pool, never on a thread of ours.
//
// The requests' exchanges run on threads of their own (Exchange.h), and
// what continues them runs at once where they end (RunAtOnce); the pool has
// left only what a task continued without options of its own asks of it.
// The library's default pool would start forty threads for that.
//
// No code of ours runs the library's event loop. The loop keeps per-thread
// state (the operation a thread is running) in a thread-local variable of
// the loop's header code; a copy of the loop compiled into our code would
// keep it in a variable of its own, which the library's compiled code does
// not see. A program that loads the library on first use binds each library
// to its own variable, and the library's code, completing an event on a
// thread of ours that runs our copy of the loop, finds that thread running
// nothing and crashes (on an event that completes no operation: a reply
// already read, a kept connection closed by its peer). The pool's header is
// included here for its set-up call alone, which is the library's compiled
// code; HttpClient/tests/LibraryIsolationTests.cpp checks that none of our
// programs and libraries holds a copy of the loop's per-thread state.
//
// It lies in the library that links the HTTP library (KelHttpRequest), with
// the few other calls that need its link.
#include <mutex>
#include <stdexcept>

#include <pplx/pplxtasks.h>
#include <pplx/threadpool.h>

#include "HttpClient/RequestCore.h"

namespace Orvalin::HttpClient::detail {

namespace {

// Set on the pool's thread by the first task it runs.
thread_local bool t_libraryThread = false;

}  // namespace

void SetUpLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            crossplat::threadpool::initialize_with_threads(1);
        } catch (const std::runtime_error&) {
            // Something made the pool first; its threads run the work.
        }
        pplx::create_task([] { t_libraryThread = true; }).wait();
    });
}

bool OnLibraryThread()
{
    return t_libraryThread;
}

}  // namespace Orvalin::HttpClient::detail
