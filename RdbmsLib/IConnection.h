#pragma once
#include "RdbmsLib/ExceptionBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvalin::Rdbms {

class IEnvironment;
class IStatement;

// RDBMS type codes, shared with the repository description.
inline constexpr int RdbmsTypeSqlServer = 2;
inline constexpr int RdbmsTypeDb2 = 3;
inline constexpr int RdbmsTypeTeradata = 4;
inline constexpr int RdbmsTypeOracle = 5;

class IConnection {
public:
    virtual ~IConnection() = default;
    virtual std::shared_ptr<IStatement> CreateStatement() = 0;
    virtual std::vector<DiagnosticRecord> Diagnostics() const = 0;
    virtual const std::shared_ptr<IEnvironment>& GetEnvironment() const = 0;
    // The RDBMS types the DBMS and driver names point at, in the order
    // Oracle, Db2, SQL Server, Teradata; empty or several are possible.
    virtual std::vector<int> IdentifyRdbmsTypes() = 0;
    virtual std::wstring DriverName() = 0;
    virtual std::wstring DriverVersion() = 0;
    virtual std::wstring DatabaseName() = 0;
    virtual std::wstring DbmsName() = 0;
    virtual std::wstring DbmsVersion() = 0;
    virtual std::wstring ServerName() = 0;
    // On (the ODBC default), each statement is committed as it runs. Off,
    // the statements run since the last end wait for EndTransaction; turning
    // it on again commits them (ODBC's rule), so end them first.
    virtual void SetAutoCommit(bool on) = 0;
    virtual bool AutoCommit() const = 0;
    // Commits (true) or rolls back (false) what the connection's statements
    // have done since the last end.
    virtual void EndTransaction(bool commit) = 0;
    // Whether the driver reports the connection to the server as lost
    // (SQL_ATTR_CONNECTION_DEAD, or a class 08 SQLSTATE when asking). Never
    // throws.
    virtual bool IsDead() noexcept = 0;
    // The named locks the session holds, as whoever took them names them:
    // taken once more with each NoteLockTaken, given back once with each
    // NoteLockGivenBack. A rule on what the session is sent
    // (IStatement::SetRule) asks whether one is held; nothing is sent to the
    // database for any of the three.
    virtual void NoteLockTaken(const std::wstring& name) = 0;
    virtual void NoteLockGivenBack(const std::wstring& name) noexcept = 0;
    virtual bool HoldsLock(const std::wstring& name) const noexcept = 0;
};

// The identification rules on the two texts, "<DBMS name> <DBMS version>"
// and "<driver name> <driver version>".
std::vector<int> IdentifyRdbmsTypes(const std::wstring& dbms, const std::wstring& driver);

}  // namespace Orvalin::Rdbms
