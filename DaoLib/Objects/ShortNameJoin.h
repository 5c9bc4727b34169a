#pragma once
// The objects of one header table whose short name is a given one: short
// names must stay unique within an object kind.
#include <memory>
#include <optional>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IShortNameJoin {
public:
    virtual ~IShortNameJoin() = default;
    // Names compare in any case; the table name to leave out, when given, is
    // never returned. Header rows without their object are not returned.
    virtual std::shared_ptr<IRowSet<ShortNameJoinRow>> GetByShortName(const std::wstring& shortName,
                                                                      const std::optional<std::wstring>& excludedName,
                                                                      const std::wstring& tableName,
                                                                      const std::wstring& columnPrefix) = 0;
};

class ShortNameJoin : public IShortNameJoin {
public:
    ShortNameJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ShortNameJoinRow>> GetByShortName(const std::wstring& shortName,
                                                              const std::optional<std::wstring>& excludedName,
                                                              const std::wstring& tableName,
                                                              const std::wstring& columnPrefix) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
