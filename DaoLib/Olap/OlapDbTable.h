#pragma once
// OLAP databases, vq_olap_db: the databases that OLAP objects are deployed
// to, keyed by odb_db_key, which the RDBMS makes.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/OlapRows.h"

namespace Orvalin::Dao {

class IOlapDbTable {
public:
    virtual ~IOlapDbTable() = default;
    // The key of the new database, -1 when none is read back.
    virtual std::int32_t Insert(const std::wstring& name, const std::wstring& description) = 0;
    virtual std::shared_ptr<IRowSet<OlapDbTableRow>> GetByKey(std::int32_t key) = 0;
    // The name matches in any letter case.
    virtual std::shared_ptr<IRowSet<OlapDbTableRow>> GetByName(const std::wstring& name) = 0;
};

// The insert makes the key in the way of each RDBMS; the name comparison
// takes the form of each RDBMS too (Teradata that of Oracle).
class OlapDbTable : public IOlapDbTable {
public:
    OlapDbTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const std::wstring& name, const std::wstring& description) override;
    std::shared_ptr<IRowSet<OlapDbTableRow>> GetByKey(std::int32_t key) override;
    std::shared_ptr<IRowSet<OlapDbTableRow>> GetByName(const std::wstring& name) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using OlapDbTableSqlServer = RdbmsClass<OlapDbTable, DaoClassVariant::SqlServer>;
using OlapDbTableDb2 = RdbmsClass<OlapDbTable, DaoClassVariant::Db2>;
using OlapDbTableTeradata = RdbmsClass<OlapDbTable, DaoClassVariant::Teradata>;
using OlapDbTableOracle = RdbmsClass<OlapDbTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
