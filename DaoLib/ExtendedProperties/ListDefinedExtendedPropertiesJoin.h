#pragma once
// The values that objects hold for definitions enabled in the objects' own
// scopes, and how many values of a definition lie in a list of scopes.
// Connections of type 'D' and 'O' count with their database type, a NULL or 0
// read as the repository's own RDBMS type.
#include <cstdint>
#include <memory>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/ExtendedProperties/ExtPropScopeTable.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IListDefinedExtendedPropertiesJoin {
public:
    using RowSet = std::shared_ptr<IRowSet<ListDefinedExtendedPropertiesJoinRow>>;

    virtual ~IListDefinedExtendedPropertiesJoin() = default;
    // Each (variable name, display name, object type, object name) once.
    virtual RowSet GetAll() = 0;
    virtual RowSet GetByObjKey(std::int32_t objectKey) = 0;
    // Only the object name is set.
    virtual RowSet GetObjectNames() = 0;
    // The values of the definition held by objects in a ticked (`marked`)
    // scope of the list.
    virtual std::int32_t CountValuesInScopes(std::int32_t definitionKey,
                                             const std::vector<IExtPropScopeTable::Scope>& scopes) = 0;
};

class ListDefinedExtendedPropertiesJoin : public IListDefinedExtendedPropertiesJoin {
public:
    ListDefinedExtendedPropertiesJoin(const Rdbms::IRepositorySettings& settings,
                                      std::shared_ptr<Rdbms::IStatement> statement);

    RowSet GetAll() override;
    RowSet GetByObjKey(std::int32_t objectKey) override;
    RowSet GetObjectNames() override;
    std::int32_t CountValuesInScopes(std::int32_t definitionKey,
                                     const std::vector<IExtPropScopeTable::Scope>& scopes) override;

private:
    std::wstring Source() const;

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
