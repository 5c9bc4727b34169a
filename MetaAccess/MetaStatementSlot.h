#pragma once
// One meta statement slot of a CVqlMetaCom held for a run of statements that
// change the repository, given back when the holder goes away.
#include <sql.h>

#include "CommonLib/CString.h"

namespace Orvalin {

class CVqlMetaCom;

class MetaStatementSlot {
public:
    // Takes a slot; Held() says whether one was free (lastError says why not).
    explicit MetaStatementSlot(CVqlMetaCom& meta);
    ~MetaStatementSlot();
    MetaStatementSlot(const MetaStatementSlot&) = delete;
    MetaStatementSlot& operator=(const MetaStatementSlot&) = delete;

    bool Held() const { return m_held; }
    SQLHSTMT Statement() const { return m_statement; }

    // Whether the result of a statement run on the slot is a failure, as
    // ReportOdbcError decides it (success with information is success); a
    // failure gives the slot back.
    bool Failed(SQLRETURN code, const CString& sql, const CString& message, bool appendDiagnostic = false);

    // Runs one statement and reports its result with the message (success
    // with information is success, nothing of the driver's diagnostic
    // appended). With noRowIsSuccess a statement that touches no row is no
    // failure: neither its SQL_NO_DATA nor a diagnostic of native error 100.
    // A failure gives the slot back when releaseOnFailure. False on a
    // failure, and when the slot is no longer held; a statement the
    // command's cancel ended raises "Operation has been cancelled"
    // (CVqlMetaCom::ReportOdbcError).
    bool Execute(const CString& sql, const CString& message, bool noRowIsSuccess, bool releaseOnFailure = true);

    // Gives the slot back; true when its statement was released cleanly.
    bool Release();

private:
    CVqlMetaCom& m_meta;
    int m_slot = 0;
    SQLHSTMT m_statement = nullptr;
    bool m_held = false;
};

}  // namespace Orvalin
