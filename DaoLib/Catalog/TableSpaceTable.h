#pragma once
// The tablespace recorded for an object in the header table of its kind.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"

namespace Orvalin::Dao {

class ITableSpaceTable {
public:
    virtual ~ITableSpaceTable() = default;
    // No value for a kind without a header table of its own and when no row
    // matches the name (any case); a NULL tablespace is an empty text.
    virtual std::optional<std::wstring> GetTableSpace(std::uint32_t objectTypeKey, const std::wstring& objectName) = 0;
};

class TableSpaceTable : public ITableSpaceTable {
public:
    TableSpaceTable(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                    std::shared_ptr<Rdbms::IStatement> statement);

    std::optional<std::wstring> GetTableSpace(std::uint32_t objectTypeKey, const std::wstring& objectName) override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
