#pragma once
// Every extended property scope, each ticked where a given definition is
// enabled for it.
#include <cstdint>
#include <memory>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/ExtendedProperties/ExtPropScopeTable.h"

namespace Orvalin::Dao {

class IAllExtendedPropertyScopesJoin {
public:
    virtual ~IAllExtendedPropertyScopesJoin() = default;
    // Each scope once, in the order the database returns them; `marked` is
    // the tick. A NULL object or database type reads as -1, a NULL or empty
    // connection type as 0.
    virtual std::vector<IExtPropScopeTable::Scope> GetScopesForDefKey(std::int32_t definitionKey) = 0;
};

class AllExtendedPropertyScopesJoin : public IAllExtendedPropertyScopesJoin {
public:
    AllExtendedPropertyScopesJoin(const Rdbms::IRepositorySettings& settings,
                                  std::shared_ptr<Rdbms::IStatement> statement);

    std::vector<IExtPropScopeTable::Scope> GetScopesForDefKey(std::int32_t definitionKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
