#pragma once
// The deployments of applications into the repository, vq_app: one row per
// deployment, with its status and the counts of the objects it added,
// replaced, created, altered, compiled and deleted.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IAppTable {
public:
    virtual ~IAppTable() = default;
    // Adds a deployment started now; the new key, or -1 when no key could
    // be made or read back.
    virtual std::int32_t Insert(const std::wstring& identifier, const std::wstring& version, const std::wstring& name,
                                const std::wstring& description, const std::wstring& status) = 0;
    virtual std::shared_ptr<IRowSet<AppTableRow>> SelectByKey(std::int32_t key) = 0;
    // False when no row has the key.
    virtual bool UpdateStatusAndCounts(std::int32_t key, const std::wstring& status, std::int32_t addCount,
                                       std::int32_t replaceCount, std::int32_t createCount, std::int32_t alterCount,
                                       std::int32_t compileCount, std::int32_t deleteCount) = 0;
};

// The prefix and terminator are asked of the repository's settings for every
// statement, so an object is used only while the repository that made it
// exists.
class AppTable : public IAppTable {
public:
    AppTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const std::wstring& identifier, const std::wstring& version, const std::wstring& name,
                        const std::wstring& description, const std::wstring& status) override;
    std::shared_ptr<IRowSet<AppTableRow>> SelectByKey(std::int32_t key) override;
    bool UpdateStatusAndCounts(std::int32_t key, const std::wstring& status, std::int32_t addCount,
                               std::int32_t replaceCount, std::int32_t createCount, std::int32_t alterCount,
                               std::int32_t compileCount, std::int32_t deleteCount) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::int32_t NextAppKey();
    std::int32_t FindAppKey(const std::wstring& identifier, const std::wstring& version, const std::wstring& name);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using AppTableSqlServer = RdbmsClass<AppTable, DaoClassVariant::SqlServer>;
using AppTableDb2 = RdbmsClass<AppTable, DaoClassVariant::Db2>;
using AppTableTeradata = RdbmsClass<AppTable, DaoClassVariant::Teradata>;
using AppTableOracle = RdbmsClass<AppTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
