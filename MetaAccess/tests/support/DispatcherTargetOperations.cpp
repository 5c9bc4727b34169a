#include "MetaAccess/tests/support/DispatcherTargetOperations.h"

#include <sqlext.h>

#include <algorithm>
#include <array>

#include "CommonLib/TextConversion.h"
#include "MetaAccess/VqlConnectionRecords.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin::Testing {

using namespace VqOdbc;

DispatcherTargetOperations::DispatcherTargetOperations(std::map<int, Target> targets) : m_targets(std::move(targets)) {}

DispatcherTargetOperations::~DispatcherTargetOperations()
{
    for (Slot& slot : m_slots) {
        if (slot.statement != nullptr)
            SQLFreeStmt(slot.statement, SQL_DROP);
        if (slot.connection != nullptr) {
            SQLDisconnect(slot.connection);
            SQLFreeConnect(slot.connection);
        }
        if (slot.environment != nullptr)
            SQLFreeEnv(slot.environment);
    }
}

bool DispatcherTargetOperations::AcquireConnection(int connectionKey, int& slot, SQLHENV& environment,
                                                   SQLHDBC& connection, SQLHSTMT& statement)
{
    const auto target = m_targets.find(connectionKey);
    if (target == m_targets.end()) {
        lastError = L"No target connection " + std::to_wstring(connectionKey);
        return false;
    }
    std::size_t index = 0;
    while (index < m_slots.size() && (m_slots[index].inUse || m_slots[index].connectionKey != connectionKey))
        ++index;
    if (index == m_slots.size()) {
        Slot fresh;
        fresh.connectionKey = connectionKey;
        SQLAllocEnv(&fresh.environment);
        SQLAllocConnect(fresh.environment, &fresh.connection);
        std::u16string dsn = ToUtf16Units(target->second.dsn);
        std::u16string user = ToUtf16Units(target->second.user);
        std::u16string password = ToUtf16Units(target->second.password);
        const SQLRETURN code = SQLConnectArchW(
            fresh.connection, reinterpret_cast<SQLWCHAR*>(dsn.data()), reinterpret_cast<SQLWCHAR*>(user.data()),
            reinterpret_cast<SQLWCHAR*>(password.data()), target->second.architecture);
        if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO) {
            lastError = L"Unable to connect to " + target->second.dsn;
            SQLFreeConnect(fresh.connection);
            SQLFreeEnv(fresh.environment);
            return false;
        }
        SQLAllocStmt(fresh.connection, &fresh.statement);
        m_slots.push_back(fresh);
    }
    Slot& taken = m_slots[index];
    taken.inUse = true;
    slot = static_cast<int>(index);
    environment = taken.environment;
    connection = taken.connection;
    statement = taken.statement;
    return true;
}

void DispatcherTargetOperations::ReleaseConnection(int slot)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size())
        return;
    Slot& released = m_slots[static_cast<std::size_t>(slot)];
    SQLFreeStmt(released.statement, SQL_CLOSE);
    SQLFreeStmt(released.statement, SQL_UNBIND);
    SQLFreeStmt(released.statement, SQL_RESET_PARAMS);
    released.inUse = false;
}

bool DispatcherTargetOperations::CheckOdbcResult(int slot, SQLSMALLINT returnCode, const CString& /*statement*/,
                                                 const CString& message, bool appendDiagnostic, bool infoIsSuccess,
                                                 bool closeOnError, bool nativeError100IsSuccess, bool check)
{
    lastError.clear();
    if (!check || returnCode == SQL_SUCCESS || (returnCode == SQL_SUCCESS_WITH_INFO && infoIsSuccess))
        return false;
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 512> text{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (slot >= 0 && static_cast<std::size_t>(slot) < m_slots.size()) {
        const Slot& used = m_slots[static_cast<std::size_t>(slot)];
        SQLErrorW(used.environment, used.connection, used.statement, state.data(), &native, text.data(),
                  static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (nativeError100IsSuccess && native == 100)
        return false;
    std::size_t units = 0;
    while (units < text.size() && text[units] != 0)
        ++units;
    const CString diagnostic = FromUtf16Units(reinterpret_cast<const char16_t*>(text.data()), units);
    lastError = appendDiagnostic ? message + L" " + diagnostic : message;
    if (closeOnError)
        ReleaseConnection(slot);
    return true;
}

bool DispatcherTargetOperations::GetServerAndDatabase(const structVqlConnection& connection, CString& serverName,
                                                      CString& port, CString& databaseName, CString& userName,
                                                      CString& password)
{
    if (connection.odbcSource.empty()) {
        lastError = L"No ODBC source string set";
        return false;
    }
    serverName = connection.attributeValues.dbServer;
    port = connection.attributeValues.dbPort;
    databaseName = connection.databaseId;
    userName = connection.credentials.odbcUser;
    password = connection.credentials.odbcPassword;
    constexpr int HiveDatabaseType = 8;
    if (connection.databaseType != HiveDatabaseType && (serverName.empty() || databaseName.empty())) {
        int slot = 0;
        SQLHENV environment = nullptr;
        SQLHDBC handle = nullptr;
        SQLHSTMT statement = nullptr;
        if (AcquireConnection(connection.objKey, slot, environment, handle, statement)) {
            const auto info = [handle](SQLUSMALLINT type, CString& value) {
                std::array<SQLWCHAR, 256> buffer{};
                SQLSMALLINT length = 0;
                const SQLRETURN code =
                    SQLGetInfoW(handle, type, buffer.data(), static_cast<SQLSMALLINT>(sizeof buffer), &length);
                if ((code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO) && length > 0)
                    value = FromUtf16Units(
                        reinterpret_cast<const char16_t*>(buffer.data()),
                        std::min<std::size_t>(static_cast<std::size_t>(length) / sizeof(SQLWCHAR), buffer.size() - 1));
            };
            if (serverName.empty())
                info(SQL_SERVER_NAME, serverName);
            if (databaseName.empty())
                info(SQL_DATABASE_NAME, databaseName);
            ReleaseConnection(slot);
        }
    }
    return !serverName.empty() && !databaseName.empty();
}

}  // namespace Orvalin::Testing
