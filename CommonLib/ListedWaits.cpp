#include "CommonLib/ListedWaits.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "CommonLib/Cancellation.h"

namespace Orvalin {

namespace {

struct WaitList {
    // Held while a wait is ended, so that the wait cannot leave the list
    // (and what it waits on go) meanwhile.
    std::mutex mutex;
    std::vector<ListedWait*> waits;
};

WaitList& Waits()
{
    // Never destroyed: a wait of a thread that outlives the statics may
    // still leave the list.
    static WaitList* const list = new WaitList;
    return *list;
}

thread_local bool t_endingWaits = false;

std::mutex& DisplayMutex()
{
    static std::mutex mutex;
    return mutex;
}

const WaitDisplay*& CurrentDisplay()
{
    static const WaitDisplay* display = nullptr;
    return display;
}

}  // namespace

ListedWait::ListedWait(WaitTerms terms, std::function<void()> end)
    : m_terms(std::move(terms)), m_endCall(std::move(end)), m_ends(bool(m_endCall))
{
    if (m_ends) {
        m_end.emplace(m_source.get_token(), [this] {
            try {
                m_endCall();
            } catch (...) {
                // The wait ends as it would have.
            }
        });
    }
    WaitList& list = Waits();
    const std::lock_guard lock(list.mutex);
    list.waits.push_back(this);
}

ListedWait::~ListedWait()
{
    WaitList& list = Waits();
    const std::lock_guard lock(list.mutex);
    list.waits.erase(std::find(list.waits.begin(), list.waits.end(), this));
}

std::size_t CancelListedWaits(std::chrono::steady_clock::time_point cancelled, std::string_view kind)
{
    const auto now = std::chrono::steady_clock::now();
    std::size_t ended = 0;
    WaitList& list = Waits();
    const std::lock_guard lock(list.mutex);
    t_endingWaits = true;
    for (ListedWait* wait : list.waits) {
        const WaitTerms& terms = wait->m_terms;
        if (!kind.empty() && terms.kind != kind)
            continue;
        if (wait->Cancelled() || now - std::max(terms.began, cancelled) < terms.grace)
            continue;
        if (terms.kept) {
            if (terms.notice && *terms.notice && !wait->m_noticed) {
                wait->m_noticed = true;
                try {
                    (*terms.notice)();
                } catch (...) {
                }
            }
            continue;
        }
        if (wait->m_source.request_stop() && wait->m_ends)
            ++ended;
    }
    t_endingWaits = false;
    return ended;
}

PolledWait::PolledWait(std::string_view kind)
    : m_listed(WaitTerms{.kind = kind}, [this] {
          {
              const std::lock_guard lock(m_mutex);
              m_cancelled = true;
          }
          m_woken.notify_all();
      })
{}

bool PolledWait::Pause(std::chrono::steady_clock::duration interval)
{
    std::unique_lock lock(m_mutex);
    m_woken.wait_for(lock, interval, [&] { return m_cancelled; });
    return !m_cancelled;
}

bool EndingListedWaits()
{
    return t_endingWaits;
}

WaitDisplay::WaitDisplay(Show show) : m_show(std::move(show))
{
    const std::lock_guard lock(DisplayMutex());
    m_previous = CurrentDisplay();
    CurrentDisplay() = this;
}

WaitDisplay::~WaitDisplay()
{
    const std::lock_guard lock(DisplayMutex());
    if (CurrentDisplay() == this)
        CurrentDisplay() = m_previous;
}

void ShowWait(const std::wstring& text, std::chrono::steady_clock::duration sinceLast)
{
    // Held while it shows, so that the display does not go meanwhile.
    const std::lock_guard lock(DisplayMutex());
    if (const WaitDisplay* display = CurrentDisplay(); display != nullptr && display->m_show)
        display->m_show(text, sinceLast);
}

void ShowLongWait(const std::wstring& what, std::chrono::steady_clock::time_point began,
                  std::chrono::steady_clock::time_point& lastShown)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - began < WaitShownAfter || now - lastShown < WaitShownAfter)
        return;
    ShowWait(L"Waiting for " + what + L": " + DurationText(now - began) + L" so far", now - lastShown);
    lastShown = now;
}

}  // namespace Orvalin
