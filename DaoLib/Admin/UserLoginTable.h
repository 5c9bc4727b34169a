#pragma once
// The logins of repository users, vq_user_login: per login a key the
// database makes, the user's key, the login time (the user's last-login time
// in vq_user_adm when the row is written), the database and operating-system
// users, the host name and the network address.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IUserLoginTable {
public:
    using RowSet = std::shared_ptr<IRowSet<UserLoginTableRow>>;

    virtual ~IUserLoginTable() = default;
    // The new login's key, or -1 when it cannot be read back (the row stays).
    virtual std::int32_t Insert(std::int32_t userKey, const std::wstring& databaseUser,
                                const std::wstring& operatingSystemUser, const std::wstring& hostName,
                                const std::wstring& macAddress) = 0;
    virtual RowSet SelectAll() = 0;
};

// SQL Server, Teradata and Oracle only: the insert makes and reads back the
// key in the form of the class's RDBMS. On Teradata the new row is found
// again by its user and a login time not before the current time.
class UserLoginTable : public IUserLoginTable {
public:
    UserLoginTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                   std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(std::int32_t userKey, const std::wstring& databaseUser, const std::wstring& operatingSystemUser,
                        const std::wstring& hostName, const std::wstring& macAddress) override;
    RowSet SelectAll() override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using UserLoginTableSqlServer = RdbmsClass<UserLoginTable, DaoClassVariant::SqlServer>;
using UserLoginTableTeradata = RdbmsClass<UserLoginTable, DaoClassVariant::Teradata>;
using UserLoginTableOracle = RdbmsClass<UserLoginTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
