#pragma once
// The repository's users, vq_user_adm. A user is found by key or by name in
// any letter case; names need not be unique.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IUserAdmTable {
public:
    using RowSet = std::shared_ptr<IRowSet<UserAdmTableRow>>;

    virtual ~IUserAdmTable() = default;
    // Adds a user last logged in now; the new key, or -1 when it cannot be
    // read back.
    virtual std::int32_t Insert(const std::wstring& name, const std::wstring& initials,
                                const std::wstring& version) = 0;
    virtual RowSet SelectByKey(std::int32_t key) = 0;
    virtual RowSet SelectByName(const std::wstring& name) = 0;
    // (key, name) of the users among the keys, in no particular order.
    virtual std::vector<std::pair<std::int32_t, std::wstring>> SelectNamesByKeys(
        const std::vector<std::int32_t>& keys) = 0;
    // False when no user has the name.
    virtual bool UpdateByName(const std::wstring& name, const std::wstring& initials, const std::wstring& version,
                              const SQL_TIMESTAMP_STRUCT& lastLogin) = 0;
};

// The queries are the same everywhere; adding and updating a user write the
// key and the times in the form of the class's RDBMS.
class UserAdmTable : public IUserAdmTable {
public:
    UserAdmTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                 std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const std::wstring& name, const std::wstring& initials, const std::wstring& version) override;
    RowSet SelectByKey(std::int32_t key) override;
    RowSet SelectByName(const std::wstring& name) override;
    std::vector<std::pair<std::int32_t, std::wstring>> SelectNamesByKeys(
        const std::vector<std::int32_t>& keys) override;
    bool UpdateByName(const std::wstring& name, const std::wstring& initials, const std::wstring& version,
                      const SQL_TIMESTAMP_STRUCT& lastLogin) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    RowSet Select(const std::wstring& filter);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using UserAdmTableSqlServer = RdbmsClass<UserAdmTable, DaoClassVariant::SqlServer>;
using UserAdmTableDb2 = RdbmsClass<UserAdmTable, DaoClassVariant::Db2>;
using UserAdmTableTeradata = RdbmsClass<UserAdmTable, DaoClassVariant::Teradata>;
using UserAdmTableOracle = RdbmsClass<UserAdmTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
