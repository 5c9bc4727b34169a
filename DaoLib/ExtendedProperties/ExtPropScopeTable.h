#pragma once
// The scopes an extended property definition can apply to, vq_ext_prop_scope:
// each names one connection type, one object type or one database type.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/Rdbms.h"

namespace Orvalin::Dao {

class IExtPropScopeTable {
public:
    struct Scope {
        std::int32_t identifier = 0;
        // 0 when the scope names no connection type.
        wchar_t connectionType = 0;
        std::int32_t objectType = 0;
        std::int32_t databaseType = 0;
        // Never set by SelectAll; Insert does not read it.
        bool marked = false;

        bool operator==(const Scope&) const = default;
    };

    virtual ~IExtPropScopeTable() = default;
    // Adds the scopes whose identifier is not stored yet; a connection type,
    // object type or database type of 0 is written as NULL.
    virtual void Insert(const std::vector<Scope>& scopes) = 0;
    // Every stored scope; a NULL object or database type reads as -1, a NULL
    // or empty connection type as 0.
    virtual std::vector<Scope> SelectAll() = 0;
};

// The same statements on every RDBMS.
class ExtPropScopeTable : public IExtPropScopeTable {
public:
    ExtPropScopeTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                      std::shared_ptr<Rdbms::IStatement> statement);

    void Insert(const std::vector<Scope>& scopes) override;
    std::vector<Scope> SelectAll() override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
