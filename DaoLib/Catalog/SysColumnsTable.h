#pragma once
// The column names of one physical table, from the catalogue of the
// repository's RDBMS; on Oracle also the connected user's default tablespace.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"

namespace Orvalin::Dao {

class ISysColumnsTable {
public:
    virtual ~ISysColumnsTable() = default;
    // In the catalogue's column order; empty when there is no such table.
    // The database name is the schema (Db2), owner (Oracle), schema part of
    // the object name (SQL Server) or database (Teradata).
    virtual std::vector<std::wstring> GetByTableNameAndDatabaseName(const std::wstring& tableName,
                                                                    const std::wstring& databaseName) = 0;
    // SQL Server: the table's identity column, which takes a value of the
    // writer's own only under SET IDENTITY_INSERT ON; none when it has
    // none. The other RDBMS read nothing and answer none.
    virtual std::optional<std::wstring> GetIdentityColumn(const std::wstring& tableName,
                                                          const std::wstring& databaseName) = 0;
};

class SysColumnsTable : public ISysColumnsTable {
public:
    SysColumnsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                    std::shared_ptr<Rdbms::IStatement> statement);

    std::vector<std::wstring> GetByTableNameAndDatabaseName(const std::wstring& tableName,
                                                            const std::wstring& databaseName) override;
    std::optional<std::wstring> GetIdentityColumn(const std::wstring& tableName,
                                                  const std::wstring& databaseName) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

    const std::wstring& Terminator() const { return m_terminator; }
    const std::shared_ptr<Rdbms::IStatement>& Statement() const { return m_statement; }

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using SysColumnsTableSqlServer = RdbmsClass<SysColumnsTable, DaoClassVariant::SqlServer>;
using SysColumnsTableDb2 = RdbmsClass<SysColumnsTable, DaoClassVariant::Db2>;
using SysColumnsTableTeradata = RdbmsClass<SysColumnsTable, DaoClassVariant::Teradata>;

// Oracle's class has a query of its own besides.
class SysColumnsTableOracle final : public SysColumnsTable {
public:
    using SysColumnsTable::SysColumnsTable;

    // Empty when the user has none (no row, or NULL); std::runtime_error when
    // the catalogue gives more than one row.
    std::wstring GetDefaultTablespace();

protected:
    DaoClassVariant Variant() const override { return DaoClassVariant::Oracle; }
};

}  // namespace Orvalin::Dao
