/*
 * Calls SQL Server's application-lock procedures and sorts their answers, and the error codes of
 * refused table locks, into held by another session or not, raising any lock answer that is
 * neither a grant nor a time-out.
 */
#include "DaoLib/Repository/RepositoryLocks.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "RdbmsLib/DataTypes.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IStatement.h"

namespace Orvalin::KelCli {

std::optional<std::int32_t> CallApplicationLockProcedure(Rdbms::IStatement& statement, const wchar_t* procedure,
                                                         const std::wstring& resource, const std::wstring& arguments)
{
    Rdbms::SLongDataType answer;
    // Binds `answer` to the leading ? of the call, the procedure's return value. This has to come
    // before ExecDirect, and `answer` has to outlive it.
    statement.BindParameters({{SQL_PARAM_OUTPUT, std::nullopt, &answer, 1, 0}});
    statement.ExecDirect(L"{? = call " + std::wstring(procedure) + L"(N'" + resource + L"', " + arguments + L")}");
    return answer.ToOptional();
}

std::optional<std::int32_t> CallApplicationLockProcedure(Rdbms::IConnection& session, const wchar_t* procedure,
                                                         const std::wstring& resource, const std::wstring& arguments)
{
    return CallApplicationLockProcedure(*session.CreateStatement(), procedure, resource, arguments);
}

bool ApplicationLockGranted(const std::optional<std::int32_t>& answer, const std::string& what)
{
    if (!answer)
        throw std::runtime_error("sp_getapplock gave no answer for the " + what);
    // 0 is a grant at once and 1 a grant after a wait.
    if (*answer >= 0)
        return true;
    if (*answer == ApplicationLockTimedOut)
        return false;
    throw std::runtime_error("sp_getapplock refused the " + what + " with the answer " + std::to_string(*answer));
}

bool TableLockRefusedAsHeld(std::int32_t rdbmsType, const Rdbms::ExceptionBase& error)
{
    std::vector<std::int32_t> codes;
    switch (rdbmsType) {
        case Rdbms::RdbmsTypeOracle:
            // Oracle gives 54 for a request that does not wait. A timed wait that ran out gives
            // 30006, which is not matched here.
            codes = {54};
            break;
        case Rdbms::RdbmsTypeTeradata:
            codes = {7423};
            break;
        case Rdbms::RdbmsTypeDb2:
            codes = {-911, -913};
            break;
        default:
            return false;
    }
    const std::vector<Rdbms::DiagnosticRecord>& records = error.Records();
    return std::any_of(records.begin(), records.end(), [&](const Rdbms::DiagnosticRecord& record) {
        return std::find(codes.begin(), codes.end(), record.NativeError) != codes.end();
    });
}

}  // namespace Orvalin::KelCli
