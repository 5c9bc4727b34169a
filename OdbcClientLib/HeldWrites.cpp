/*
 * Keeps a process-wide list of holders, each with the names of the tables its waiting writes
 * change and the time the first began to wait. NoteHeldWrite adds to these, and SendNow clears
 * them before it calls SendHeld. The two free functions let SendDue pick the calling thread's
 * holders that are due. One mutex guards the list and the holders' notes; a count of waiting
 * holders, not of writes, spares callers the lock when nothing waits.
 */
#include "OdbcClientLib/HeldWrites.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "OdbcClientLib/WriteWatch.h"

namespace Orvalin::VqOdbc {
namespace {

std::mutex g_holdersMutex;
std::vector<WriteHolder*> g_holders;
std::atomic<int> g_waiting{0};
thread_local int t_sendingDepth = 0;

}  // namespace

WriteHolder::WriteHolder() : m_thread(std::this_thread::get_id())
{
    const std::lock_guard lock(g_holdersMutex);
    g_holders.push_back(this);
}

WriteHolder::~WriteHolder()
{
    // Nothing is sent here: the derived part with its SendHeld is already gone, so a derived class
    // must call SendNow earlier.
    const std::lock_guard lock(g_holdersMutex);
    if (m_since.Any())
        --g_waiting;
    g_holders.erase(std::remove(g_holders.begin(), g_holders.end(), this), g_holders.end());
}

void WriteHolder::NoteHeldWrite(const std::wstring& table)
{
    const std::size_t dot = table.find_last_of(L'.');
    std::u16string name;
    // "dbo.Orders" becomes "orders"; only A to Z are lowered.
    for (const wchar_t c : table.substr(dot == std::wstring::npos ? 0 : dot + 1))
        name += static_cast<char16_t>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
    const std::lock_guard lock(g_holdersMutex);
    if (std::find(m_tables.begin(), m_tables.end(), name) == m_tables.end())
        m_tables.push_back(name);
    if (!m_since.Any()) {
        m_since.Note();
        ++g_waiting;
    }
}

void WriteHolder::SendNow()
{
    {
        const std::lock_guard lock(g_holdersMutex);
        if (!m_since.Any())
            return;
        m_since.Clear();
        m_tables.clear();
        --g_waiting;
    }
    // Statements sent by SendHeld come back through SendHeldWritesBefore, where a depth above zero
    // lets them pass. The destructor restores the depth on every way out.
    struct Sending {
        Sending() { ++t_sendingDepth; }
        ~Sending() { --t_sendingDepth; }
        Sending(const Sending&) = delete;
        Sending& operator=(const Sending&) = delete;
    } sending;
    SendHeld();
}

void WriteHolder::SendDue(const std::u16string* lower)
{
    const auto now = std::chrono::steady_clock::now();
    // Collected first, because SendNow takes the same non-recursive mutex.
    std::vector<WriteHolder*> due;
    {
        const std::lock_guard lock(g_holdersMutex);
        for (WriteHolder* holder : g_holders)
            if (holder->m_since.Any() && holder->m_thread == std::this_thread::get_id() &&
                (holder->m_since.Overdue(now) || (lower != nullptr && NamesAnyTable(*lower, holder->m_tables))))
                due.push_back(holder);
    }
    // Only this thread removes its own holders: those found are still there.
    for (WriteHolder* holder : due)
        holder->SendNow();
}

void SendHeldWritesBefore(const SQLWCHAR* text, SQLINTEGER length)
{
    if (g_waiting.load() == 0 || t_sendingDepth > 0 || text == nullptr)
        return;
    const std::u16string lower = LoweredStatement(text, length);
    WriteHolder::SendDue(&lower);
}

void SendOverdueHeldWrites()
{
    if (g_waiting.load() == 0 || t_sendingDepth > 0)
        return;
    WriteHolder::SendDue(nullptr);
}

}  // namespace Orvalin::VqOdbc
