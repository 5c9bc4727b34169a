#pragma once
// Ordered relationships between the columns of one object,
// vq_column_relationship: column cr_col_key is related to column
// cr_rel_col_key under a one-character type ("#", "m" or "s") at position
// cr_order. Deployment writes the data vault relationships of an application
// here and removes an object's rows with the object.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

// The updates take the key of their condition first, then the values of the
// other columns in table order; those by column and by related column leave
// the object key as it is, whatever is passed. Updates and deletes return
// false when no row was touched.
class IColumnRelationshipTable {
public:
    using Rows = std::shared_ptr<IRowSet<ColumnRelationshipTableRow>>;

    virtual ~IColumnRelationshipTable() = default;
    virtual void Insert(std::int32_t objKey, std::int32_t colKey, const std::wstring& relType, std::int32_t order,
                        std::int32_t relColKey) = 0;
    virtual Rows GetByObjKey(std::int32_t objKey) = 0;
    virtual Rows GetByColKey(std::int32_t colKey) = 0;
    virtual Rows GetByRelColKey(std::int32_t relColKey) = 0;
    // In relationship order.
    virtual Rows GetByObjKeyColKeyAndRelType(std::int32_t objKey, std::int32_t colKey, const std::wstring& relType) = 0;
    virtual bool UpdateByObjKey(std::int32_t objKey, std::int32_t colKey, const std::wstring& relType,
                                std::int32_t order, std::int32_t relColKey) = 0;
    virtual bool UpdateByColKey(std::int32_t colKey, std::int32_t objKey, const std::wstring& relType,
                                std::int32_t order, std::int32_t relColKey) = 0;
    virtual bool UpdateByRelColKey(std::int32_t relColKey, std::int32_t objKey, std::int32_t colKey,
                                   const std::wstring& relType, std::int32_t order) = 0;
    virtual bool DeleteByObjKey(std::int32_t objKey) = 0;
    virtual bool DeleteByObjKeyAndColKey(std::int32_t objKey, std::int32_t colKey) = 0;
    virtual bool DeleteByRelColKey(std::int32_t relColKey) = 0;
};

class ColumnRelationshipTable : public IColumnRelationshipTable {
public:
    ColumnRelationshipTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t objKey, std::int32_t colKey, const std::wstring& relType, std::int32_t order,
                std::int32_t relColKey) override;
    Rows GetByObjKey(std::int32_t objKey) override;
    Rows GetByColKey(std::int32_t colKey) override;
    Rows GetByRelColKey(std::int32_t relColKey) override;
    Rows GetByObjKeyColKeyAndRelType(std::int32_t objKey, std::int32_t colKey, const std::wstring& relType) override;
    bool UpdateByObjKey(std::int32_t objKey, std::int32_t colKey, const std::wstring& relType, std::int32_t order,
                        std::int32_t relColKey) override;
    bool UpdateByColKey(std::int32_t colKey, std::int32_t objKey, const std::wstring& relType, std::int32_t order,
                        std::int32_t relColKey) override;
    bool UpdateByRelColKey(std::int32_t relColKey, std::int32_t objKey, std::int32_t colKey,
                           const std::wstring& relType, std::int32_t order) override;
    bool DeleteByObjKey(std::int32_t objKey) override;
    bool DeleteByObjKeyAndColKey(std::int32_t objKey, std::int32_t colKey) override;
    bool DeleteByRelColKey(std::int32_t relColKey) override;

private:
    Rows Select(const std::wstring& condition);
    bool Change(const std::wstring& sql);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
