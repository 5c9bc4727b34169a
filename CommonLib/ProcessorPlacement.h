#pragma once
// Where new threads and processes start. A thread that starts another thread
// or a program and then waits for it does best to start it on its own
// processor: the new one runs as soon as the starter waits, instead of
// queueing on another processor that is busy with other work (on a loaded
// machine, for milliseconds). The new thread or program then lets itself run
// on all of its processors again, as its first step.
#include <sched.h>
#include <sys/types.h>

namespace Orvalin {

// The processors a thread may run on.
class ProcessorSet {
public:
    // Those of the calling thread.
    static ProcessorSet OfThisThread();
    // Those of the thread whose id is `thread` (a process id names its main thread).
    static ProcessorSet OfThread(pid_t thread);

    bool Valid() const noexcept { return m_valid; }
    // Lets the calling thread, or the thread whose id is `thread`, run on
    // these processors; nothing when invalid.
    void ApplyToThisThread() const noexcept { ApplyToThread(0); }
    void ApplyToThread(pid_t thread) const noexcept;

private:
    friend class StartOnThisProcessor;

    cpu_set_t m_processors{};
    bool m_valid = false;
};

// For its lifetime, keeps the calling thread on the processor it runs on, so
// that the threads and programs it starts meanwhile start there too; then
// gives the thread back its processors. Each thread started meanwhile applies
// Allowed() first; a program started meanwhile is given them by its starter
// as soon as it exists (Allowed().ApplyToThread(its process id)), while it is
// still starting and has no other thread.
class StartOnThisProcessor {
public:
    StartOnThisProcessor() noexcept;
    ~StartOnThisProcessor();
    StartOnThisProcessor(const StartOnThisProcessor&) = delete;
    StartOnThisProcessor& operator=(const StartOnThisProcessor&) = delete;

    // The processors the calling thread had; invalid when it was left as it was.
    const ProcessorSet& Allowed() const noexcept { return m_allowed; }

private:
    ProcessorSet m_allowed;
};

}  // namespace Orvalin
