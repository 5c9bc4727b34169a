#include "MetaAccess/HeldMetaStamps.h"

#include <sqlext.h>

#include <exception>
#include <string>

#include "CommonLib/MetaBatchRequest.h"
#include "CommonLib/MetaSession.h"
#include "CommonLib/TextConversion.h"
#include "MetaAccess/MetaStatementSlot.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"
#include "OdbcClientLib/WriteWatch.h"

namespace Orvalin {
namespace {

// The table an UPDATE statement names, as written.
CString UpdatedTable(const CString& sql)
{
    const std::size_t start = sql.find_first_not_of(L" \t\r\n", sql.find_first_not_of(L" \t\r\n") + 6);
    if (start == CString::npos)
        return {};
    const std::size_t end = sql.find_first_of(L" \t\r\n", start);
    return sql.substr(start, end == CString::npos ? CString::npos : end - start);
}

bool StampRequestSucceeded(SQLRETURN code)
{
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO || code == SQL_NO_DATA;
}

SQLRETURN ExecStampRequest(SQLHSTMT statement, const CString& sql)
{
    std::u16string text = ToUtf16Units(sql);
    return VqOdbc::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()),
                                  static_cast<SQLINTEGER>(text.size()));
}

}  // namespace

HeldMetaStamps::HeldMetaStamps(CVqlMetaCom& meta, RdbmsType form) : m_meta(meta), m_form(form) {}

HeldMetaStamps::~HeldMetaStamps() = default;

void HeldMetaStamps::Add(const CString& sql)
{
    m_meta.ReportOdbcError(-1, SQL_SUCCESS, sql, L"", false, true, false, false, false);
    NoteHeldWrite(UpdatedTable(sql));
    m_stamps.push_back(sql);
    if (m_stamps.size() >= CVqlMetaCom::HeldStampsMost)
        SendNow();
}

void HeldMetaStamps::SendHeld()
{
    // What ran since the last stamp left the last statement and error the
    // object shows: the stamps sent now must not replace them.
    const bool ranSince = !ShowsLastStamp();
    std::vector<CString> stamps;
    stamps.swap(m_stamps);
    if (stamps.empty())
        return;
    const CVqlMetaCom::ErrorState shown = m_meta.SaveErrorState();
    const RequestOutcome outcome = stamps.size() > 1 ? SendRequest(stamps) : RequestOutcome::Failed;
    m_meta.RestoreErrorState(shown);
    // The stamps of a request that the command's cancel ended are given up:
    // sent one at a time, each would wait as the request did.
    if (outcome != RequestOutcome::Failed)
        return;
    try {
        for (const CString& sql : stamps)
            m_meta.SendMetaStamp(sql);
    } catch (const std::exception&) {
        // The cancel ended a stamp; the others are given up with it.
    }
    if (ranSince)
        m_meta.RestoreErrorState(shown);
}

bool HeldMetaStamps::ShowsLastStamp() const
{
    const CVqlMetaCom& meta = m_meta;
    return !m_stamps.empty() && meta.lastStatement == m_stamps.back() && meta.lastError.empty() &&
           meta.lastReturnCode == SQL_SUCCESS && meta.lastNativeError == 0 && meta.lastDiagLength == 0 &&
           meta.lastSqlState[0] == 0 && meta.lastDiagMessage[0] == 0;
}

HeldMetaStamps::RequestOutcome HeldMetaStamps::SendRequest(const std::vector<CString>& stamps)
{
    std::vector<CString> statements;
    statements.reserve(stamps.size());
    for (const CString& sql : stamps)
        statements.push_back(WithoutStatementTerminator(sql));
    const std::optional<MetaBatchRequest> request = MakeMetaBatchRequest(m_form, statements);
    if (!request)
        return RequestOutcome::Failed;
    const VqOdbc::AccountedWrite unseen;
    MetaStatementSlot slot(m_meta);
    if (!slot.Held())
        return RequestOutcome::Failed;
    SQLRETURN code = ExecStampRequest(slot.Statement(), request->Text);
    bool succeeded = StampRequestSucceeded(code);
    // A statement of the request that fails after the first reports its
    // error with the result it would have given.
    while (succeeded && code != SQL_NO_DATA) {
        code = VqOdbc::SQLMoreResults(slot.Statement());
        succeeded = StampRequestSucceeded(code);
    }
    const bool cancelled = !succeeded && VqOdbc::LastCallCancelled();
    VqOdbc::SQLFreeStmt(slot.Statement(), SQL_CLOSE);
    if (!succeeded && !request->Cleanup.empty()) {
        ExecStampRequest(slot.Statement(), request->Cleanup);
        VqOdbc::SQLFreeStmt(slot.Statement(), SQL_CLOSE);
    }
    if (succeeded)
        return RequestOutcome::Sent;
    return cancelled ? RequestOutcome::Cancelled : RequestOutcome::Failed;
}

// The object's side --------------------------------------------------------

void CVqlMetaCom::HoldMetaStamps(bool hold)
{
    if (!hold) {
        if (m_heldStamps)
            m_heldStamps->SendNow();
        m_heldStamps.reset();
        return;
    }
    const std::optional<RdbmsType> form = RepositoryTypeFromInt(GetMetaRepositoryRdbmsType());
    if (!m_heldStamps && form && HasMetaBatchRequest(*form))
        m_heldStamps = std::make_unique<HeldMetaStamps>(*this, *form);
}

void CVqlMetaCom::SendHeldMetaStamps()
{
    if (m_heldStamps)
        m_heldStamps->SendNow();
}

}  // namespace Orvalin
