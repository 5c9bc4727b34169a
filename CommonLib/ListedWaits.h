#pragma once
// The one list of the waits that the program's cancel ends. Whatever a
// command waits on (a statement on a server, a service's reply or start, a
// connect, a call into the shared-memory server) joins the list for as long
// as it waits, with how it is ended; while a cancelled command runs, the
// main loop makes one call that reaches every wait of every kind.
//
//   const ListedWait listed({.kind = "request"}, [&] { source.cancel(); });
//   ... waits, looking at listed.Token() (a std::stop_token), which is
//   stopped once the cancel has reached the wait
//
//   CancelListedWaits(cancelSeen);   // the main loop, on each pass
//
// A long wait shows on the console the same way whatever it waits on,
// through the display the running command installs:
//   "Waiting for the template engine to answer: 6 seconds so far"
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace Orvalin {

struct WaitTerms {
    // What the wait is ended as ("statement", "request", "start",
    // "connect", ...): CancelListedWaits can reach one kind alone.
    std::string_view kind;
    // A wait is ended once it has lasted this long since the cancel (since
    // it began, when it began later): a wait about to end ends as it would
    // have.
    std::chrono::steady_clock::duration grace{};
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    // A wait that must not be cut (a writer that has sent part of what must
    // land whole) is never ended: `notice`, when given, is told once
    // instead, when the wait would have been.
    bool kept = false;
    std::shared_ptr<const std::function<void()>> notice{};
};

class ListedWait {
public:
    // Joins the list. `end`, when given, runs once when the cancel reaches
    // the wait: on the cancelling thread, while the wait cannot leave the
    // list, so that what it ends cannot go meanwhile; it must not join or
    // leave the list, and what it throws is dropped. Without one, the
    // waiting thread looks at Token() and ends the wait itself.
    explicit ListedWait(WaitTerms terms, std::function<void()> end = {});
    ~ListedWait();
    ListedWait(const ListedWait&) = delete;
    ListedWait& operator=(const ListedWait&) = delete;

    std::stop_token Token() const noexcept { return m_source.get_token(); }
    bool Cancelled() const noexcept { return m_source.stop_requested(); }

private:
    friend std::size_t CancelListedWaits(std::chrono::steady_clock::time_point, std::string_view);

    WaitTerms m_terms;
    // Held here, so that the callback holds only a pointer to the wait and
    // joining the list allocates nothing for it.
    std::function<void()> m_endCall;
    bool m_ends = false;
    bool m_noticed = false;
    std::stop_source m_source;
    std::optional<std::stop_callback<std::function<void()>>> m_end;
};

// A wait by looks at something between pauses (a lock another holds, a
// state to be reached), listed for as long as it lives: the cancel wakes the
// pause at once.
//
//   PolledWait wait(kind);
//   while (!Ready())
//       if (!wait.Pause(std::chrono::milliseconds(20)))
//           throw std::runtime_error(OperationCancelledText);
class PolledWait {
public:
    explicit PolledWait(std::string_view kind);
    PolledWait(const PolledWait&) = delete;
    PolledWait& operator=(const PolledWait&) = delete;

    // Sleeps for `interval`, or less when the cancel comes; false once the
    // cancel has reached the wait.
    bool Pause(std::chrono::steady_clock::duration interval);

private:
    // Declared before the listed wait, which leaves the list (and so can no
    // longer wake them) before they go.
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_cancelled = false;
    ListedWait m_listed;
};

// Ends every listed wait (of `kind` alone, when given) whose grace since
// `cancelled` has passed and that was not ended yet, each once; tells the
// notice of a kept one. Returns how many it ended that have an end of their
// own. For the main loop, on each pass while a cancelled command runs, so
// that the cancel reaches a wait begun after it too.
std::size_t CancelListedWaits(std::chrono::steady_clock::time_point cancelled, std::string_view kind = {});

// Whether this thread runs the ends of CancelListedWaits now: a wait an end
// begins cannot join the list, and must be bounded by itself.
bool EndingListedWaits();

inline constexpr std::chrono::seconds WaitShownAfter{3};

// While it lives, a wait that lasts WaitShownAfter is shown through it, on
// the waiting thread, and again every WaitShownAfter until it ends;
// `sinceLast` is the time from the last showing (or the wait's start). One
// at a time: the command that runs installs its own.
class WaitDisplay {
public:
    using Show = std::function<void(const std::wstring& text, std::chrono::steady_clock::duration sinceLast)>;
    explicit WaitDisplay(Show show);
    ~WaitDisplay();
    WaitDisplay(const WaitDisplay&) = delete;
    WaitDisplay& operator=(const WaitDisplay&) = delete;

private:
    Show m_show;
    const WaitDisplay* m_previous = nullptr;

    friend void ShowWait(const std::wstring& text, std::chrono::steady_clock::duration sinceLast);
};

// Shows the text through the display that lives, if one does.
void ShowWait(const std::wstring& text, std::chrono::steady_clock::duration sinceLast);

// Shows "Waiting for <what>: <n> seconds so far" for a wait begun at
// `began`, once WaitShownAfter has passed since it began and since the
// last showing (`lastShown`, which it moves on).
void ShowLongWait(const std::wstring& what, std::chrono::steady_clock::time_point began,
                  std::chrono::steady_clock::time_point& lastShown);

}  // namespace Orvalin
