#pragma once
// Cube databases, vq_cube_db: the databases that cubes are deployed to,
// keyed by cdb_db_key, which the RDBMS makes.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class ICubeDbTable {
public:
    virtual ~ICubeDbTable() = default;
    // The key of the new database, -1 when none is read back.
    virtual std::int32_t Insert(const std::wstring& name, const std::wstring& description) = 0;
    // The name matches in any letter case.
    virtual std::shared_ptr<IRowSet<CubeDbTableRow>> GetByName(const std::wstring& name) = 0;
};

// The insert makes the key in the way of each RDBMS; the look-up by name is
// the same everywhere.
class CubeDbTable : public ICubeDbTable {
public:
    CubeDbTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const std::wstring& name, const std::wstring& description) override;
    std::shared_ptr<IRowSet<CubeDbTableRow>> GetByName(const std::wstring& name) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using CubeDbTableSqlServer = RdbmsClass<CubeDbTable, DaoClassVariant::SqlServer>;
using CubeDbTableDb2 = RdbmsClass<CubeDbTable, DaoClassVariant::Db2>;
using CubeDbTableTeradata = RdbmsClass<CubeDbTable, DaoClassVariant::Teradata>;
using CubeDbTableOracle = RdbmsClass<CubeDbTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
