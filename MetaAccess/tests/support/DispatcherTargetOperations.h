#pragma once
// Target database operations for tests: pooled connections through the ODBC
// dispatcher to data sources named by connection key, judged as
// CVqlMetaCom::ReportOdbcError judges its own.
#include <map>
#include <vector>

#include "MetaAccess/ITargetOperations.h"

namespace Orvalin::Testing {

class DispatcherTargetOperations : public TargetAccess::ITargetOperations {
public:
    struct Target {
        CString dsn;
        CString user;
        CString password;
        int architecture = 1;
    };

    explicit DispatcherTargetOperations(std::map<int, Target> targets);
    ~DispatcherTargetOperations() override;
    DispatcherTargetOperations(const DispatcherTargetOperations&) = delete;
    DispatcherTargetOperations& operator=(const DispatcherTargetOperations&) = delete;

    bool AcquireConnection(int connectionKey, int& slot, SQLHENV& environment, SQLHDBC& connection,
                           SQLHSTMT& statement) override;
    void ReleaseConnection(int slot) override;
    bool CheckOdbcResult(int slot, SQLSMALLINT returnCode, const CString& statement, const CString& message,
                         bool appendDiagnostic, bool infoIsSuccess, bool closeOnError, bool nativeError100IsSuccess,
                         bool check) override;
    bool GetServerAndDatabase(const structVqlConnection& connection, CString& serverName, CString& port,
                              CString& databaseName, CString& userName, CString& password) override;

    CString lastError;

private:
    struct Slot {
        int connectionKey = 0;
        SQLHENV environment = nullptr;
        SQLHDBC connection = nullptr;
        SQLHSTMT statement = nullptr;
        bool inUse = false;
    };
    std::map<int, Target> m_targets;
    std::vector<Slot> m_slots;
};

}  // namespace Orvalin::Testing
