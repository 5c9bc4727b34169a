#pragma once
// Joins between a column of a parent object and a column of a child object,
// vq_table_joins. Deployment removes an object's joins with the object, and
// afterwards repairs joins whose object keys it could not know yet.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class ITableJoinsTable {
public:
    using Rows = std::shared_ptr<IRowSet<TableJoinsTableRow>>;

    virtual ~ITableJoinsTable() = default;
    virtual Rows GetByJoinKey(std::int32_t joinKey) = 0;
    virtual Rows GetByParentObjKey(std::int32_t objKey) = 0;
    virtual Rows GetByParentColKey(std::int32_t colKey) = 0;
    virtual Rows GetByChildObjKey(std::int32_t objKey) = 0;
    virtual Rows GetByChildColKey(std::int32_t colKey) = 0;
    // The joins whose parent or child object key is 0 (not NULL): those whose
    // object was not in the repository when the join was written.
    virtual Rows GetWithZeroObjKey() = 0;
    virtual bool IsEmpty() = 0;
    // Writes only the keys given; with none given the statement has nothing
    // to set and the database refuses it.
    virtual void UpdateKeysByJoinKey(std::int32_t joinKey, std::optional<std::int32_t> parentObjKey,
                                     std::optional<std::int32_t> childObjKey, std::optional<std::int32_t> parentColKey,
                                     std::optional<std::int32_t> childColKey) = 0;
    // Every join in which the object (key and type together) is parent or child.
    virtual void DeleteByObject(std::int32_t objKey, std::int32_t objType) = 0;
};

class TableJoinsTable : public ITableJoinsTable {
public:
    TableJoinsTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                    std::shared_ptr<Rdbms::IStatement> statement);

    Rows GetByJoinKey(std::int32_t joinKey) override;
    Rows GetByParentObjKey(std::int32_t objKey) override;
    Rows GetByParentColKey(std::int32_t colKey) override;
    Rows GetByChildObjKey(std::int32_t objKey) override;
    Rows GetByChildColKey(std::int32_t colKey) override;
    Rows GetWithZeroObjKey() override;
    bool IsEmpty() override;
    void UpdateKeysByJoinKey(std::int32_t joinKey, std::optional<std::int32_t> parentObjKey,
                             std::optional<std::int32_t> childObjKey, std::optional<std::int32_t> parentColKey,
                             std::optional<std::int32_t> childColKey) override;
    void DeleteByObject(std::int32_t objKey, std::int32_t objType) override;

private:
    Rows Select(const std::wstring& condition);

    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
