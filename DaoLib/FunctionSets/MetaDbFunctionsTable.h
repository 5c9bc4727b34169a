#pragma once
// Database function sets: vq_meta_db_functions, one row per function of a
// set. A set has no row of its own; it exists while some row names it.
#include <sql.h>
#include <sqltypes.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/IndexAndMappingRows.h"

// The two name lists read their one column wider than the table row reads
// mdf_db_name, so they are rows of this class rather than of the table.
#define KEL_ROW_LIST_MetaDbFunctionsSetName(X) X(Col, mdf_set_name, Text, 128, _)
#define KEL_ROW_LIST_MetaDbFunctionsDatabaseName(X) X(Col, mdf_db_name, Text, 128, _)

namespace Orvalin::Dao {

KEL_ROW(MetaDbFunctionsSetName, KEL_ROW_LIST_MetaDbFunctionsSetName)
KEL_ROW(MetaDbFunctionsDatabaseName, KEL_ROW_LIST_MetaDbFunctionsDatabaseName)

class IMetaDbFunctionsTable {
public:
    virtual ~IMetaDbFunctionsTable() = default;
    // The new mdf_func_key, or -1 when the key query finds no row.
    virtual std::int32_t Insert(const std::wstring& name, const std::wstring& setName, const std::wstring& databaseName,
                                const std::wstring& group, std::int32_t groupOrder, std::int32_t functionOrder,
                                const std::wstring& description, const std::wstring& syntax, const std::wstring& model,
                                std::int32_t defaultColumnStart, std::int32_t defaultColumnEnd,
                                const SQL_TIMESTAMP_STRUCT& updated) = 0;
    // Each distinct name once, in the database's order.
    virtual std::shared_ptr<IRowSet<MetaDbFunctionsSetName>> GetSetNames() = 0;
    virtual std::shared_ptr<IRowSet<MetaDbFunctionsDatabaseName>> GetDatabaseNames() = 0;
    virtual std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> GetByKey(std::int32_t key) = 0;
    // In group order, then function order.
    virtual std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> GetBySetName(const std::wstring& setName) = 0;
    virtual std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> Find(const std::wstring& name, const std::wstring& group,
                                                                   const std::wstring& setName,
                                                                   const std::wstring& databaseName) = 0;
    // The bool results are false when no row matched.
    virtual bool Update(std::int32_t key, const std::wstring& name, const std::wstring& setName,
                        const std::wstring& databaseName, const std::wstring& group, std::int32_t groupOrder,
                        std::int32_t functionOrder, const std::wstring& description, const std::wstring& syntax,
                        const std::wstring& model, std::int32_t defaultColumnStart, std::int32_t defaultColumnEnd,
                        const SQL_TIMESTAMP_STRUCT& updated) = 0;
    virtual bool RenameSet(const std::wstring& oldSetName, const std::wstring& newSetName) = 0;
    virtual bool DeleteSet(const std::wstring& setName) = 0;
    // The connection the table's statements run on, where a transaction
    // spanning several of them is held.
    virtual std::shared_ptr<Rdbms::IConnection> GetConnection() const = 0;
};

class MetaDbFunctionsTable : public IMetaDbFunctionsTable {
public:
    MetaDbFunctionsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                         std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t Insert(const std::wstring& name, const std::wstring& setName, const std::wstring& databaseName,
                        const std::wstring& group, std::int32_t groupOrder, std::int32_t functionOrder,
                        const std::wstring& description, const std::wstring& syntax, const std::wstring& model,
                        std::int32_t defaultColumnStart, std::int32_t defaultColumnEnd,
                        const SQL_TIMESTAMP_STRUCT& updated) override;
    std::shared_ptr<IRowSet<MetaDbFunctionsSetName>> GetSetNames() override;
    std::shared_ptr<IRowSet<MetaDbFunctionsDatabaseName>> GetDatabaseNames() override;
    std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> GetByKey(std::int32_t key) override;
    std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> GetBySetName(const std::wstring& setName) override;
    std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> Find(const std::wstring& name, const std::wstring& group,
                                                           const std::wstring& setName,
                                                           const std::wstring& databaseName) override;
    bool Update(std::int32_t key, const std::wstring& name, const std::wstring& setName,
                const std::wstring& databaseName, const std::wstring& group, std::int32_t groupOrder,
                std::int32_t functionOrder, const std::wstring& description, const std::wstring& syntax,
                const std::wstring& model, std::int32_t defaultColumnStart, std::int32_t defaultColumnEnd,
                const SQL_TIMESTAMP_STRUCT& updated) override;
    bool RenameSet(const std::wstring& oldSetName, const std::wstring& newSetName) override;
    bool DeleteSet(const std::wstring& setName) override;
    std::shared_ptr<Rdbms::IConnection> GetConnection() const override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    std::shared_ptr<IRowSet<MetaDbFunctionsTableRow>> Select(const std::wstring& condition);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using MetaDbFunctionsTableSqlServer = RdbmsClass<MetaDbFunctionsTable, DaoClassVariant::SqlServer>;
using MetaDbFunctionsTableDb2 = RdbmsClass<MetaDbFunctionsTable, DaoClassVariant::Db2>;
using MetaDbFunctionsTableTeradata = RdbmsClass<MetaDbFunctionsTable, DaoClassVariant::Teradata>;
using MetaDbFunctionsTableOracle = RdbmsClass<MetaDbFunctionsTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
