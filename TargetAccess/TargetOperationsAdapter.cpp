// Adapter-managed targets on the target operations' side: the adapter's jobs
// and drop DDL with their texts in the message buffer, the taking over of a
// repository failure's error state, and the repository's connection records.
#include <algorithm>

#include "MetaAccess/VqlConnectionRecords.h"
#include "MetaAccess/VqlMetaCom.h"
#include "MetaAccess/VqlRecords.h"
#include "TargetAccess/TargetOdbc.h"
#include "TargetAccess/TargetOperations.h"

namespace Orvalin::TargetAccess {

// A job that fails with an error text puts that text into the message buffer first, and the job's
// own lines follow. Without a repository the call ends at once with a fixed message in both
// lastError and the buffer.
bool TargetOperations::RunAdapterJob(int connectionKey, int objectKey, int actionType)
{
    if (metaCom == nullptr) {
        lastError = L"No repository access for the adapter service.";
        messageBuffer += lastError + separator;
        return false;
    }
    std::vector<CString> lines;
    const bool completed = metaCom->RunAdapterJob(connectionKey, objectKey, lastError, lines, actionType);
    if (!completed && !lastError.empty())
        messageBuffer += lastError + separator;
    // The lines are appended for a failed job too, so whatever it returned before failing is kept.
    for (const CString& line : lines)
        messageBuffer += line + separator;
    return completed;
}

// Asks for the drop statements and runs nothing itself. The object supplies only the connection
// key.
bool TargetOperations::DropWithAdapter(const structVqlObject& object, int key, std::vector<CString>& lines)
{
    if (metaCom == nullptr) {
        lastError = L"No repository access for the adapter service.";
        messageBuffer += lastError + separator;
        return false;
    }
    const bool fetched = metaCom->GetAdapterDropDdl(object.connectionKey, key, lastError, lines);
    if (!fetched && !lastError.empty())
        messageBuffer += lastError + separator;
    return fetched;
}

bool TargetOperations::CreateWithAdapter(const structVqlObject& object, int key, std::vector<CString>& lines)
{
    if (metaCom == nullptr) {
        lastError = L"No repository access for the adapter service.";
        messageBuffer += lastError + separator;
        return false;
    }
    const bool fetched = metaCom->GetAdapterCreateDdl(object.connectionKey, key, false, false, lastError, lines);
    if (!fetched && !lastError.empty())
        messageBuffer += lastError + separator;
    return fetched;
}

// Copies the repository's last failure field by field into this object's own error state. Without
// a repository the present error state stays as it is.
void TargetOperations::TakeMetaComError()
{
    if (metaCom == nullptr)
        return;
    lastReturnCode = metaCom->lastReturnCode;
    // std::copy writes as many characters as the source holds, so a smaller destination array
    // would be overrun; equal capacities are therefore checked at compile time.
    static_assert(SqlStateCapacity == CVqlMetaCom::SqlStateCapacity);
    static_assert(DiagMessageCapacity == CVqlMetaCom::DiagMessageCapacity);
    std::copy(metaCom->lastSqlState.begin(), metaCom->lastSqlState.end(), sqlState.begin());
    std::copy(metaCom->lastDiagMessage.begin(), metaCom->lastDiagMessage.end(), diagMessage.begin());
    diagMessageLength = metaCom->lastDiagLength;
    nativeError = metaCom->lastNativeError;
    diagResult = metaCom->lastDiagReturnCode;
    lastError = metaCom->lastError;
    lastSql = metaCom->lastStatement;
}

// Expects metaCom to be set. On true, slot and statement belong to an executed select; the
// environment and connection handles are needed only for the opening call.
bool TargetOperations::OpenMetaSelect(const CString& sql, const CString& failure, int& slot, SQLHSTMT& statement)
{
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    if (!metaCom->OpenMetaStatement(slot, environment, connection, statement)) {
        TakeMetaComError();
        return false;
    }
    if (metaCom->ReportOdbcError(slot, metaCom->ExecuteOnMetaSlot(slot, sql), sql, failure, true, true, true, false,
                                 true)) {
        TakeMetaComError();
        return false;
    }
    return true;
}

// True means failure here, the reverse of the neighbouring methods: a fetch that ReportOdbcError
// does not count as an error gives false and leaves the error state alone.
bool TargetOperations::MetaFetchFailed(int slot, SQLRETURN fetched, const CString& sql, const CString& failure)
{
    if (!metaCom->ReportOdbcError(slot, fetched, sql, failure, true, true, true, false, true))
        return false;
    TakeMetaComError();
    return true;
}

bool TargetOperations::ReadConnection(int connectionKey, structVqlConnection& connection)
{
    connection.objKey = connectionKey;
    if (metaCom != nullptr && metaCom->GetConnection(connection, false))
        return true;
    lastError = L"Failed to retrieve Connection info.";
    view->ShowError(lastError);
    return false;
}

// The connection key must already be in the record, whereas ReadConnection puts it there itself.
// Unlike there, no message is shown, and a failed read passes on the repository's own error in
// place of a fixed text.
bool TargetOperations::GetConnectionInfo(structVqlConnection& connection, const structVqlObject& /*object*/)
{
    if (metaCom == nullptr) {
        lastError = L"Failed to retrieve Connection info.";
        return false;
    }
    if (metaCom->GetConnection(connection, false))
        return true;
    TakeMetaComError();
    return false;
}

}  // namespace Orvalin::TargetAccess
