#pragma once
// Writes a holder keeps back to send several in one request. Every statement
// text passes SendHeldWritesBefore on its way to a back end (the
// dispatcher's ExecDirect). Before a statement of any connection that names
// a table a holder's waiting writes change (a read of it among them), and
// before any statement once the first waiting write has waited MostWait, the
// holder sends what waits. The statements a holder sends meanwhile pass.
// A holder acts for the thread that made it; names are matched as the write
// watch matches them (OdbcClientLib/WriteWatch.h), erring towards sending.
#include <sql.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Orvalin::VqOdbc {

class WriteHolder {
public:
    static constexpr std::chrono::milliseconds MostWait{1000};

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
    std::vector<std::u16string> m_tables;
    std::optional<std::chrono::steady_clock::time_point> m_since;
    std::thread::id m_thread;
};

// `length`: SQL_NTS or the number of units.
void SendHeldWritesBefore(const SQLWCHAR* text, SQLINTEGER length);

}  // namespace Orvalin::VqOdbc
