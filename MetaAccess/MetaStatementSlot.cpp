#include "MetaAccess/MetaStatementSlot.h"

#include <sqlext.h>

#include <string>

#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlMetaCom.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {

MetaStatementSlot::MetaStatementSlot(CVqlMetaCom& meta) : m_meta(meta)
{
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    m_held = m_meta.OpenMetaStatement(m_slot, environment, connection, m_statement);
}

MetaStatementSlot::~MetaStatementSlot()
{
    Release();
}

bool MetaStatementSlot::Execute(const CString& sql, const CString& message, bool noRowIsSuccess, bool releaseOnFailure)
{
    if (!m_held)
        return false;
    std::u16string text = ToUtf16Units(sql);
    SQLRETURN code = VqOdbc::SQLExecDirectW(m_statement, reinterpret_cast<SQLWCHAR*>(text.data()),
                                            static_cast<SQLINTEGER>(text.size()));
    // A searched change that finds no row answers SQL_NO_DATA under ODBC 3.
    if (noRowIsSuccess && code == SQL_NO_DATA)
        code = SQL_SUCCESS;
    bool failed = true;
    try {
        failed =
            m_meta.ReportOdbcError(m_slot, code, sql, message, false, true, releaseOnFailure, noRowIsSuccess, true);
    } catch (...) {
        // The cancel ended the statement; the report gave the slot back as
        // for a failure.
        m_held = m_held && !releaseOnFailure;
        throw;
    }
    if (failed && releaseOnFailure)
        m_held = false;
    else
        VqOdbc::SQLFreeStmt(m_statement, SQL_CLOSE);
    return !failed;
}

bool MetaStatementSlot::Failed(SQLRETURN code, const CString& sql, const CString& message, bool appendDiagnostic)
{
    if (!m_held)
        return true;
    bool failed = true;
    try {
        failed = m_meta.ReportOdbcError(m_slot, code, sql, message, appendDiagnostic, true, true, false, true);
    } catch (...) {
        m_held = false;
        throw;
    }
    if (failed)
        m_held = false;
    return failed;
}

bool MetaStatementSlot::Release()
{
    if (!m_held)
        return true;
    m_held = false;
    return m_meta.CloseMetaStatement(m_slot);
}

}  // namespace Orvalin
