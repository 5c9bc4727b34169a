#pragma once
// Whether a statement that may have changed some tables went out since a
// reader took rows of them. Every statement text passes NoteStatement on its
// way to a back end (the dispatcher's ExecDirect): a text that is not a lone
// query and names one of a watch's tables touches that watch. Names are
// matched without regard to case anywhere in the text: a write that only
// mentions a table touches the watch too, which errs towards reading again.
//
// A writer that keeps the readers' rows right itself (or changes none of the
// columns they hold) runs its statement inside an AccountedWrite, and no
// watch is touched by the statements of that thread meanwhile.
#include <sql.h>

#include <atomic>
#include <string>
#include <vector>

namespace Orvalin::VqOdbc {

class WriteWatch {
public:
    // `tables`: the names to look for, in lower case, without schema.
    explicit WriteWatch(std::vector<std::u16string> tables);
    ~WriteWatch();
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    bool Touched() const { return m_touched.load(); }

private:
    friend void NoteStatement(const SQLWCHAR* text, SQLINTEGER length);
    std::vector<std::u16string> m_tables;
    std::atomic<bool> m_touched{false};
};

class AccountedWrite {
public:
    AccountedWrite();
    ~AccountedWrite();
    AccountedWrite(const AccountedWrite&) = delete;
    AccountedWrite& operator=(const AccountedWrite&) = delete;
};

// `length`: SQL_NTS or the number of units.
void NoteStatement(const SQLWCHAR* text, SQLINTEGER length);

// The statement's text with its ASCII letters in lower case, as the watches
// and the write holders (HeldWrites.h) match names in it; `length` as above.
std::u16string LoweredStatement(const SQLWCHAR* text, SQLINTEGER length);
// Whether the lowered text is a query alone: it starts with SELECT (after
// blanks and opening parentheses) and no second statement follows it.
bool IsLoneQuery(const std::u16string& lower);
// Whether the lowered text names any of the tables (lower case, no schema).
bool NamesAnyTable(const std::u16string& lower, const std::vector<std::u16string>& tables);

}  // namespace Orvalin::VqOdbc
