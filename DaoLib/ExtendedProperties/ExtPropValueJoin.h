#pragma once
// For one object, every extended property definition enabled for a scope of
// one kind, with the value the object holds for it (NULL value and object
// name where it holds none).
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IExtPropValueJoin {
public:
    using RowSet = std::shared_ptr<IRowSet<ExtPropValueJoinRow>>;

    virtual ~IExtPropValueJoin() = default;
    // In list order of the definitions; a definition enabled for two matching
    // scopes comes once for each.
    virtual RowSet GetForConnectionType(std::int32_t objectKey, wchar_t connectionType) = 0;
    virtual RowSet GetForDatabaseType(std::int32_t objectKey, std::int32_t databaseType) = 0;
    // Object type 10 is an index: it takes the definitions of the object type
    // of the table it belongs to.
    virtual RowSet GetForObjectType(std::int32_t objectKey, std::int32_t objectTypeKey) = 0;
    // With the values of the object's indexes too, named by oo_name, ordered
    // by object name and then list order.
    virtual RowSet GetForObjectTypeWithIndexes(std::int32_t objectKey, std::int32_t objectTypeKey) = 0;
};

class ExtPropValueJoin : public IExtPropValueJoin {
public:
    ExtPropValueJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    RowSet GetForConnectionType(std::int32_t objectKey, wchar_t connectionType) override;
    RowSet GetForDatabaseType(std::int32_t objectKey, std::int32_t databaseType) override;
    RowSet GetForObjectType(std::int32_t objectKey, std::int32_t objectTypeKey) override;
    RowSet GetForObjectTypeWithIndexes(std::int32_t objectKey, std::int32_t objectTypeKey) override;

private:
    std::wstring ObjectTypeCondition(std::int32_t objectKey, std::int32_t objectTypeKey) const;
    RowSet Select(std::int32_t objectKey, const std::wstring& connectionCondition,
                  const std::wstring& databaseCondition, const std::wstring& objectCondition, bool withIndexes);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
