#pragma once
// Writes a holder keeps back to send several in one request. Every statement
// text passes SendHeldWritesBefore on its way to a back end (the
// dispatcher's ExecDirect). Before a statement of any connection that names
// a table a holder's waiting writes change (a read of it among them), and
// before any statement once the first waiting write has waited MostWait, the
// holder sends what waits; a run that works on without statements sends
// what waited that long where it looks at its cancel flag
// (SendOverdueHeldWrites). So a process that is killed loses no more than
// the writes of the last MostWait. The statements a holder sends meanwhile
// pass. A holder acts for the thread that made it; names are matched as the
// write watch matches them (OdbcClientLib/WriteWatch.h), erring towards
// sending.
#include <sql.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Orvalin::VqOdbc {

// When the first of some writes held back began to wait, for a holder of
// writes of its own (one that is no WriteHolder) that sends them at the
// same age.
class HeldSince {
public:
    // A write begins to wait; the first one's time is kept.
    void Note()
    {
        if (!m_since)
            m_since = std::chrono::steady_clock::now();
    }
    void Clear() { m_since.reset(); }
    bool Any() const { return m_since.has_value(); }
    // Whether the first has waited WriteHolder::MostWait by `now`.
    bool Overdue(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const;

private:
    std::optional<std::chrono::steady_clock::time_point> m_since;
};

class WriteHolder {
public:
    // Short enough that a killed process loses only the writes of its last
    // moment, long enough that a request still carries many of them.
    static constexpr std::chrono::milliseconds MostWait{250};

    WriteHolder();
    virtual ~WriteHolder();
    WriteHolder(const WriteHolder&) = delete;
    WriteHolder& operator=(const WriteHolder&) = delete;

    // Sends what waits, if anything does.
    void SendNow();

protected:
    // A write of `table` (any case, with or without its schema) waits.
    void NoteHeldWrite(const std::wstring& table);
    // Sends every write that waits; never throws.
    virtual void SendHeld() = 0;

private:
    friend void SendHeldWritesBefore(const SQLWCHAR* text, SQLINTEGER length);
    friend void SendOverdueHeldWrites();
    // Sends what this thread's holders hold when it is overdue, or when
    // `lower` (a lowered statement, or null) names one of their tables.
    static void SendDue(const std::u16string* lower);
    std::vector<std::u16string> m_tables;
    HeldSince m_since;
    std::thread::id m_thread;
};

inline bool HeldSince::Overdue(std::chrono::steady_clock::time_point now) const
{
    return m_since && now - *m_since >= WriteHolder::MostWait;
}

// `length`: SQL_NTS or the number of units.
void SendHeldWritesBefore(const SQLWCHAR* text, SQLINTEGER length);

// Sends the writes of this thread's holders that have waited MostWait.
void SendOverdueHeldWrites();

}  // namespace Orvalin::VqOdbc
