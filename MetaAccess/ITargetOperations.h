#pragma once
// What the metadata access layer asks of the target database operations: a
// pooled connection to the database of a target connection, the release of
// it, a statement run on it, the judgement of an ODBC return code on it and the server and database
// a connection record stands for. The target database operations implement
// it; CVqlMetaCom holds a pointer to the one it is linked with
// (CVqlMetaCom::targetOperations).
#include <sql.h>

#include "CommonLib/CString.h"
#include "CommonLib/TargetSql.h"

namespace Orvalin {

// The connection record of the metadata access layer
// (MetaAccess/VqlConnectionRecords.h).
struct structVqlConnection;

namespace TargetAccess {

class ITargetOperations {
public:
    virtual ~ITargetOperations() = default;

    // A live, pooled connection to the database of the target connection
    // `connectionKey` (dc_obj_key) with a statement ready to use, and the slot
    // it was taken from. False when no connection can be had; the target
    // operations report why themselves.
    virtual bool AcquireConnection(int connectionKey, int& slot, SQLHENV& environment, SQLHDBC& connection,
                                   SQLHSTMT& statement) = 0;
    // Closes, unbinds and resets the slot's statement and frees the slot.
    virtual void ReleaseConnection(int slot) = 0;
    // Runs the statement on the statement of a slot taken here, as every
    // statement for a target runs (TargetAccess/TargetOdbc.h).
    virtual SQLRETURN ExecuteOnTarget(SQLHSTMT statement, const TargetSql& sql) = 0;
    // True when the return code counts as a failure, with the five flags of
    // CVqlMetaCom::ReportOdbcError; the target operations then report it and
    // keep its text as their last error.
    virtual bool CheckOdbcResult(int slot, SQLSMALLINT returnCode, const CString& statement, const CString& message,
                                 bool appendDiagnostic, bool infoIsSuccess, bool closeOnError,
                                 bool nativeError100IsSuccess, bool check) = 0;
    // The server ("DBServer~"), port ("DBPort~") and database of a
    // connection record and its ODBC login; an empty server or database is
    // asked of the connection's database (but not on Hive). True when both
    // the server and the database are known; false without a data source
    // name ("No ODBC source string set").
    virtual bool GetServerAndDatabase(const structVqlConnection& connection, CString& serverName, CString& port,
                                      CString& databaseName, CString& userName, CString& password) = 0;
};

}  // namespace TargetAccess
}  // namespace Orvalin
