#pragma once
// The scopes each extended property definition is enabled for,
// vq_ext_prop_def_scope: one row per pair of definition key and scope id.
#include <cstdint>
#include <memory>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IExtPropDefScopeTable {
public:
    using RowSet = std::shared_ptr<IRowSet<ExtPropDefScopeTableRow>>;

    virtual ~IExtPropDefScopeTable() = default;
    virtual void Insert(std::int32_t definitionKey, std::int32_t scopeId) = 0;
    // One insert per scope id, in list order; an empty list runs nothing.
    virtual void InsertAll(std::int32_t definitionKey, const std::vector<std::int32_t>& scopeIds) = 0;
    virtual bool Exists(std::int32_t definitionKey, std::int32_t scopeId) = 0;
    virtual RowSet GetByDefKey(std::int32_t definitionKey) = 0;
    // Each false when no row was deleted.
    virtual bool DeleteByDefKey(std::int32_t definitionKey) = 0;
    virtual bool Delete(std::int32_t definitionKey, std::int32_t scopeId) = 0;
};

// The same statements on every RDBMS.
class ExtPropDefScopeTable : public IExtPropDefScopeTable {
public:
    ExtPropDefScopeTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(std::int32_t definitionKey, std::int32_t scopeId) override;
    void InsertAll(std::int32_t definitionKey, const std::vector<std::int32_t>& scopeIds) override;
    bool Exists(std::int32_t definitionKey, std::int32_t scopeId) override;
    RowSet GetByDefKey(std::int32_t definitionKey) override;
    bool DeleteByDefKey(std::int32_t definitionKey) override;
    bool Delete(std::int32_t definitionKey, std::int32_t scopeId) override;

private:
    RowSet Select(const std::wstring& condition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
