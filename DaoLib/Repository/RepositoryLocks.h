#pragma once
// What the repository's turns and locks share: SQL Server's application-lock
// procedures and their answers, and the refusal of a table lock that another
// session holds.
#include <cstdint>
#include <optional>
#include <string>

namespace Orvalin::Rdbms {
class ExceptionBase;
class IConnection;
class IStatement;
}  // namespace Orvalin::Rdbms

namespace Orvalin::KelCli {

// sp_getapplock's answer when another session holds the lock and the
// request's wait (none, or its time-out) ran out.
inline constexpr std::int32_t ApplicationLockTimedOut = -1;

// The answer of an application-lock procedure on a resource:
//   {? = call <procedure>(N'<resource>', <arguments>)}
// called on the statement's (or a new statement's) session.
std::optional<std::int32_t> CallApplicationLockProcedure(Rdbms::IStatement& statement, const wchar_t* procedure,
                                                         const std::wstring& resource, const std::wstring& arguments);
std::optional<std::int32_t> CallApplicationLockProcedure(Rdbms::IConnection& session, const wchar_t* procedure,
                                                         const std::wstring& resource, const std::wstring& arguments);

// What an answer of sp_getapplock says: true granted, false held by another
// session; any other answer fails, naming `what` the lock is for ("sp_getapplock
// refused the <what> with the answer N").
bool ApplicationLockGranted(const std::optional<std::int32_t>& answer, const std::string& what);

// Whether a table lock was refused at once because another session holds
// the table: Oracle's ORA-00054, Teradata's 7423, Db2's SQL0911N (lock
// timeout) and SQL0913N.
bool TableLockRefusedAsHeld(std::int32_t rdbmsType, const Rdbms::ExceptionBase& error);

}  // namespace Orvalin::KelCli
