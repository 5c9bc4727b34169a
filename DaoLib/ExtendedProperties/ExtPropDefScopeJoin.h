#pragma once
// The key of the extended property definition of a variable name that is
// enabled for a scope of one kind: a connection type, a database type or an
// object type.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DaoLib/Common/Rdbms.h"

namespace Orvalin::Dao {

// The scope a lookup asks about. A scope matches when its attribute of that
// kind equals the value and its two other attributes are NULL.
struct ConnectionTypeScope {
    wchar_t connectionType;
};
struct DatabaseTypeScope {
    std::int32_t databaseType;
};
struct ObjectTypeScope {
    std::int32_t objectTypeKey;
};

// The scopes joined with the definitions enabled for them, restricted by the
// three conditions ("= 5", "IS NULL", ...) on eps_con_type, eps_db_type and
// eps_obj_type: "(SELECT * ...) enabled_prop" and a line feed, for a FROM or
// JOIN of the statements that look definitions up by scope.
std::wstring EnabledPropertiesInScope(const std::wstring& prefix, const std::wstring& connectionCondition,
                                      const std::wstring& databaseCondition, const std::wstring& objectCondition);

// "= 'c'" with the code's quote doubled.
std::wstring ConnectionTypeCondition(wchar_t connectionType);

class IExtPropDefScopeJoin {
public:
    virtual ~IExtPropDefScopeJoin() = default;
    // No value when no such definition is enabled there; a logic error when
    // two rows match (names that differ only in case, or one definition
    // enabled for two matching scopes).
    virtual std::optional<std::int32_t> GetEnabledExtPropDefKeyByVariableName(const std::wstring& variableName,
                                                                              ConnectionTypeScope scope) = 0;
    virtual std::optional<std::int32_t> GetEnabledExtPropDefKeyByVariableName(const std::wstring& variableName,
                                                                              DatabaseTypeScope scope) = 0;
    virtual std::optional<std::int32_t> GetEnabledExtPropDefKeyByVariableName(const std::wstring& variableName,
                                                                              ObjectTypeScope scope) = 0;
};

class ExtPropDefScopeJoin : public IExtPropDefScopeJoin {
public:
    ExtPropDefScopeJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::optional<std::int32_t> GetEnabledExtPropDefKeyByVariableName(const std::wstring& variableName,
                                                                      ConnectionTypeScope scope) override;
    std::optional<std::int32_t> GetEnabledExtPropDefKeyByVariableName(const std::wstring& variableName,
                                                                      DatabaseTypeScope scope) override;
    std::optional<std::int32_t> GetEnabledExtPropDefKeyByVariableName(const std::wstring& variableName,
                                                                      ObjectTypeScope scope) override;

private:
    std::optional<std::int32_t> Lookup(const std::wstring& variableName, const std::wstring& connectionCondition,
                                       const std::wstring& databaseCondition, const std::wstring& objectCondition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
