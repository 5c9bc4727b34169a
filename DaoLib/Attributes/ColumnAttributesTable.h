#pragma once
// Attribute values of the columns of objects as JSON text,
// vq_column_attributes: one row per object key, column key and attribute
// type. The JSON is written inline as one literal and read back whole, up to
// 40000 characters.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AttributeRows.h"

namespace Orvalin::Dao {

class IColumnAttributesTable {
public:
    using RowSet = std::shared_ptr<IRowSet<ColumnAttributesTableRow>>;

    virtual ~IColumnAttributesTable() = default;
    // Ordered by object key.
    virtual RowSet GetAll() = 0;
    // The type compared in any letter case; more than one such row is refused.
    virtual std::optional<ColumnAttributesTableRow> GetByKeysAndType(std::int32_t objectKey, std::int32_t columnKey,
                                                                     const std::wstring& attributeType) = 0;
    virtual void Insert(std::int32_t objectKey, std::int32_t columnKey, const std::wstring& attributeType,
                        const std::wstring& valuesJson) = 0;
    // The type compared exactly.
    virtual void Update(std::int32_t objectKey, std::int32_t columnKey, const std::wstring& attributeType,
                        const std::wstring& valuesJson) = 0;
    virtual void Delete(std::int32_t objectKey, std::int32_t columnKey, const std::wstring& attributeType) = 0;
};

// The same statements on every RDBMS.
class ColumnAttributesTable : public IColumnAttributesTable {
public:
    ColumnAttributesTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                          std::shared_ptr<Rdbms::IStatement> statement);

    RowSet GetAll() override;
    std::optional<ColumnAttributesTableRow> GetByKeysAndType(std::int32_t objectKey, std::int32_t columnKey,
                                                             const std::wstring& attributeType) override;
    void Insert(std::int32_t objectKey, std::int32_t columnKey, const std::wstring& attributeType,
                const std::wstring& valuesJson) override;
    void Update(std::int32_t objectKey, std::int32_t columnKey, const std::wstring& attributeType,
                const std::wstring& valuesJson) override;
    void Delete(std::int32_t objectKey, std::int32_t columnKey, const std::wstring& attributeType) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    RowSet Select(const std::wstring& condition);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ColumnAttributesTableSqlServer = RdbmsClass<ColumnAttributesTable, DaoClassVariant::SqlServer>;
using ColumnAttributesTableDb2 = RdbmsClass<ColumnAttributesTable, DaoClassVariant::Db2>;
using ColumnAttributesTableTeradata = RdbmsClass<ColumnAttributesTable, DaoClassVariant::Teradata>;
using ColumnAttributesTableOracle = RdbmsClass<ColumnAttributesTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
