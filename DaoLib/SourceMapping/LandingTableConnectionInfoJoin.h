#pragma once
// The source connection of one load or retro-copy table, found by its object
// key or by its name in any letter case: both kinds are searched at once, a
// load table through lt_connect_key, a retro-copy table through
// rt_source_connect_key. A table whose connection has no row gives no row.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ILandingTableConnectionInfoJoin {
public:
    virtual ~ILandingTableConnectionInfoJoin() = default;
    // Rows of retro-copy tables carry NULL load type, file path and file
    // name, and script key 0.
    virtual std::shared_ptr<IRowSet<LandingTableConnectionInfoJoinRow>> GetByObjectKey(std::int32_t objectKey) = 0;
    virtual std::shared_ptr<IRowSet<LandingTableConnectionInfoJoinRow>> GetByTableName(
        const std::wstring& tableName) = 0;
};

class LandingTableConnectionInfoJoin : public ILandingTableConnectionInfoJoin {
public:
    LandingTableConnectionInfoJoin(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<LandingTableConnectionInfoJoinRow>> GetByObjectKey(std::int32_t objectKey) override;
    std::shared_ptr<IRowSet<LandingTableConnectionInfoJoinRow>> GetByTableName(const std::wstring& tableName) override;

private:
    // The union of both kinds; each condition follows its kind's join.
    std::shared_ptr<IRowSet<LandingTableConnectionInfoJoinRow>> Select(const std::wstring& loadCondition,
                                                                       const std::wstring& retroCondition);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
