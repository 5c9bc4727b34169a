#pragma once
// Attribute values of objects as JSON text, vq_object_attributes: one row per
// object key and attribute type. The JSON is written inline as one literal
// and read back whole, up to 40000 characters.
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

class IObjectAttributesTable {
public:
    using RowSet = std::shared_ptr<IRowSet<ObjectAttributesTableRow>>;

    virtual ~IObjectAttributesTable() = default;
    // Ordered by object key.
    virtual RowSet GetAll() = 0;
    // The type compared in any letter case; more than one such row is refused.
    virtual std::optional<ObjectAttributesTableRow> GetByKeyAndType(std::int32_t objectKey,
                                                                    const std::wstring& attributeType) = 0;
    virtual void Insert(std::int32_t objectKey, const std::wstring& attributeType, const std::wstring& valuesJson) = 0;
    // The type compared exactly.
    virtual void Update(std::int32_t objectKey, const std::wstring& attributeType, const std::wstring& valuesJson) = 0;
    virtual void Delete(std::int32_t objectKey, const std::wstring& attributeType) = 0;
};

// The same statements on every RDBMS.
class ObjectAttributesTable : public IObjectAttributesTable {
public:
    ObjectAttributesTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                          std::shared_ptr<Rdbms::IStatement> statement);

    RowSet GetAll() override;
    std::optional<ObjectAttributesTableRow> GetByKeyAndType(std::int32_t objectKey,
                                                            const std::wstring& attributeType) override;
    void Insert(std::int32_t objectKey, const std::wstring& attributeType, const std::wstring& valuesJson) override;
    void Update(std::int32_t objectKey, const std::wstring& attributeType, const std::wstring& valuesJson) override;
    void Delete(std::int32_t objectKey, const std::wstring& attributeType) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    RowSet Select(const std::wstring& condition);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ObjectAttributesTableSqlServer = RdbmsClass<ObjectAttributesTable, DaoClassVariant::SqlServer>;
using ObjectAttributesTableDb2 = RdbmsClass<ObjectAttributesTable, DaoClassVariant::Db2>;
using ObjectAttributesTableTeradata = RdbmsClass<ObjectAttributesTable, DaoClassVariant::Teradata>;
using ObjectAttributesTableOracle = RdbmsClass<ObjectAttributesTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
