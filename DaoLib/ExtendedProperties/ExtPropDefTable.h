#pragma once
// Extended property definitions, vq_ext_prop_def: a variable name by which
// the property is addressed (looked up in any letter case), a display name, a
// description, whether values are masked, and a position in lists.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IExtPropDefTable {
public:
    using RowSet = std::shared_ptr<IRowSet<ExtPropDefTableRow>>;

    virtual ~IExtPropDefTable() = default;
    // Each returns the new definition's key, or -1 when it cannot be read back.
    virtual std::int32_t InsertWithOrder(const std::wstring& variableName, const std::wstring& displayName,
                                         const std::wstring& description, bool masked, std::int32_t order) = 0;
    // After every stored definition: order 0 in an empty table.
    virtual std::int32_t InsertAtEnd(const std::wstring& variableName, const std::wstring& displayName,
                                     const std::wstring& description, bool masked) = 0;
    // In list order.
    virtual RowSet GetAll() = 0;
    // The first definition the database returns for the name.
    virtual std::optional<ExtPropDefTableRow> GetByVariableName(const std::wstring& variableName) = 0;
    // False when no definition has the key.
    virtual bool Update(std::int32_t key, const std::wstring& variableName, const std::wstring& displayName,
                        const std::wstring& description, bool masked, std::int32_t order) = 0;
    virtual bool Delete(std::int32_t key) = 0;
};

// The reads and changes are the same everywhere; the insert makes and reads
// back the key in the form of the class's RDBMS.
class ExtPropDefTable : public IExtPropDefTable {
public:
    ExtPropDefTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::int32_t InsertWithOrder(const std::wstring& variableName, const std::wstring& displayName,
                                 const std::wstring& description, bool masked, std::int32_t order) override;
    std::int32_t InsertAtEnd(const std::wstring& variableName, const std::wstring& displayName,
                             const std::wstring& description, bool masked) override;
    RowSet GetAll() override;
    std::optional<ExtPropDefTableRow> GetByVariableName(const std::wstring& variableName) override;
    bool Update(std::int32_t key, const std::wstring& variableName, const std::wstring& displayName,
                const std::wstring& description, bool masked, std::int32_t order) override;
    bool Delete(std::int32_t key) override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    // `orderText` is an SQL expression: a number or a subquery.
    std::int32_t InsertRow(const std::wstring& variableName, const std::wstring& displayName,
                           const std::wstring& description, bool masked, const std::wstring& orderText);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using ExtPropDefTableSqlServer = RdbmsClass<ExtPropDefTable, DaoClassVariant::SqlServer>;
using ExtPropDefTableDb2 = RdbmsClass<ExtPropDefTable, DaoClassVariant::Db2>;
using ExtPropDefTableTeradata = RdbmsClass<ExtPropDefTable, DaoClassVariant::Teradata>;
using ExtPropDefTableOracle = RdbmsClass<ExtPropDefTable, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
