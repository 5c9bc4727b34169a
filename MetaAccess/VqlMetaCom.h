#pragma once
// CVqlMetaCom: the text-based access object of the metadata repository. It
// composes its SQL as text and runs it through the ODBC dispatcher on six
// statement slots of its own, each with its own connection made with the
// session's login (CommonLib/MetaSession.h). Every operation takes a slot,
// runs one statement, reports every return code through ReportOdbcError
// (which writes an error row to the work log) and gives the slot back before
// it returns. Operations answer bool (or a small result code) and keep the
// reason of a failure in lastError; nothing throws.
//
// The operations live in one source file per area: VqlMetaCom.cpp (the
// object, its slots and the error reporting), VqlMetaComWorkLog.cpp (the
// work log); the SQL text helpers they share are in MetaSqlText.h.
#include <sql.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "CommonLib/CString.h"

namespace Orvalin {

namespace TargetAccess {
class ITargetOperations;
}

// Contributes nothing; the object's second base as the product has it.
class CVqlMetaComBase {};

class CVqlMetaCom : public CVqlMetaComBase {
public:
    static constexpr int MetaSlotCount = 6;
    static constexpr int SqlStateCapacity = 256;     // UTF-16 units
    static constexpr int DiagMessageCapacity = 512;  // UTF-16 units

    // Never throws: an environment that cannot be allocated leaves its text
    // in lastError, and every later OpenMetaStatement fails.
    CVqlMetaCom();
    // Drops every slot's statement, disconnects and frees its connection and
    // frees the environment.
    virtual ~CVqlMetaCom();
    CVqlMetaCom(const CVqlMetaCom&) = delete;
    CVqlMetaCom& operator=(const CVqlMetaCom&) = delete;

    // Statement slots -------------------------------------------------------

    // Takes a free slot with a live connection and a ready statement and
    // hands out its number and handles. False when no slot was taken;
    // lastError says why.
    bool OpenMetaStatement(int& slot, SQLHENV& environment, SQLHDBC& connection, SQLHSTMT& statement);
    // Closes, unbinds and resets the slot's statement and frees the slot; true
    // when every step succeeded.
    bool CloseMetaStatement(int slot);
    // True when returnCode counts as a failure: then lastError holds the
    // message (with the driver's diagnostic after a blank when
    // appendDiagnostic), an error row goes to the work log and, with
    // closeOnError, the slot is closed. Success with information is success
    // when infoIsSuccess; a diagnostic of native error 100 is success when
    // nativeError100IsSuccess; nothing is a failure without check.
    bool ReportOdbcError(int slot, SQLSMALLINT returnCode, CString statement, CString message, bool appendDiagnostic,
                         bool infoIsSuccess, bool closeOnError, bool nativeError100IsSuccess, bool check);

    // Work log --------------------------------------------------------------

    // A message holding "VqWrkAudit:", "VqWrkError:" or "VqWrkTask:" becomes
    // a row of the work log and is emptied: true. False for any other
    // message and when the row cannot be written; the message is then left
    // as it was.
    bool WriteWorkLog(CString& message);
    bool InsertAuditLog(const CString& status, const CString& text1, const CString& text2, int number1,
                        const CString& text3, const CString& text4, const CString& text5, int number2, int number3);
    bool InsertErrorLog(const CString& status, const CString& text1, const CString& text2, int number1,
                        const CString& text3, const CString& text4, const CString& text5, int number2, int number3,
                        const CString& text6);
    bool InsertTaskLog(int number1, int number2, int number3, int number4, int number5, int number6, int number7,
                       int number8, int number9, int number10);

    // The last diagnostic as text.
    CString LastSqlState() const;
    CString LastDiagMessage() const;

    // Set by whoever creates the object, before any operation that reaches a
    // target; not owned.
    TargetAccess::ITargetOperations* targetOperations = nullptr;
    // Work-log context, written into every error row.
    std::int32_t sequenceNumber = 0;
    CString jobName;
    CString taskName;
    std::int32_t jobKey = 0;
    std::int32_t taskKey = 0;
    CString resultMessage = L"No Result Message";

    SQLHENV env = nullptr;
    std::array<SQLHDBC, MetaSlotCount> connections{};
    std::array<SQLHSTMT, MetaSlotCount> statements{};
    std::array<bool, MetaSlotCount> inUse{};

    SQLSMALLINT lastReturnCode = 0;
    std::array<SQLWCHAR, SqlStateCapacity> lastSqlState{};
    std::array<SQLWCHAR, DiagMessageCapacity> lastDiagMessage{};
    SQLSMALLINT lastDiagLength = 0;
    SQLINTEGER lastNativeError = 0;
    SQLSMALLINT lastDiagReturnCode = 0;
    CString lastError;
    CString lastStatement;

    // The cached answer of the fast code-save probe.
    bool fastSaveProbed = false;
    bool fastSaveAvailable = false;

    // Guards the error row against a failure while it is being written.
    std::int32_t errorLogDepth = 0;
    // Receives the notice of such a failure (level 2) when a host sets it;
    // the program log always gets it.
    std::function<void(const CString&, int)> messageCallback;

private:
    // What ReportOdbcError records about a failure, kept across the writing
    // of its error row.
    struct ErrorState {
        SQLSMALLINT returnCode;
        std::array<SQLWCHAR, SqlStateCapacity> sqlState;
        std::array<SQLWCHAR, DiagMessageCapacity> diagMessage;
        SQLSMALLINT diagLength;
        SQLINTEGER nativeError;
        SQLSMALLINT diagReturnCode;
        CString error;
        CString statement;
    };
    ErrorState SaveErrorState() const;
    void RestoreErrorState(const ErrorState& state);

    bool ValidSlot(int slot) const { return slot >= 0 && slot < MetaSlotCount; }
    // Frees the slot's statement and connection, whatever state they are in.
    void ReleaseSlotHandles(int slot);
    // Connects the slot (its connection handle freed or never made) anew.
    bool ConnectSlot(int slot);
    // The error row of a reported failure, or the program log's record of
    // why there is none.
    void WriteErrorRow(const CString& message);

    // Runs one work-log procedure call on a slot of its own.
    bool RunWorkLogCall(const CString& procedureAndArguments, const CString& failureMessage);
};

// A text in the thread's ANSI code page (UTF-8 here), up to its first zero
// character. Throws std::range_error on a value that is no character.
std::string CStringToAnsiString(const CString& text);

}  // namespace Orvalin
