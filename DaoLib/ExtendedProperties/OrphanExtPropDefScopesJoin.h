#pragma once
// Links of vq_ext_prop_def_scope whose definition or scope no longer exists.
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IOrphanExtPropDefScopesJoin {
public:
    // The row's one column receives the selected key or id.
    using RowSet = std::shared_ptr<IRowSet<OrphanExtPropDefScopesJoinRow>>;

    virtual ~IOrphanExtPropDefScopesJoin() = default;
    // The definition keys of links whose definition is gone, each once.
    virtual RowSet GetOrphanDefKeys() = 0;
    // The scope ids of links whose scope is gone, each once.
    virtual RowSet GetOrphanScopeIds() = 0;
};

class OrphanExtPropDefScopesJoin : public IOrphanExtPropDefScopesJoin {
public:
    OrphanExtPropDefScopesJoin(const Rdbms::IRepositorySettings& settings,
                               std::shared_ptr<Rdbms::IStatement> statement);

    RowSet GetOrphanDefKeys() override;
    RowSet GetOrphanScopeIds() override;

private:
    RowSet Orphans(const wchar_t* column, const wchar_t* keyColumn, const wchar_t* table);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
