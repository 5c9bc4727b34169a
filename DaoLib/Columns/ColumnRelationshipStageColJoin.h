#pragma once
// The stage columns that are related to one column of an object under one
// relationship type, with their names and key types.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IColumnRelationshipStageColJoin {
public:
    virtual ~IColumnRelationshipStageColJoin() = default;
    // In relationship order; a relationship whose column is no stage column
    // of the object is not returned.
    virtual std::shared_ptr<IRowSet<ColumnRelationshipStageColJoinRow>> GetByObjKeyRelColKeyAndRelType(
        std::int32_t objKey, std::int32_t relColKey, wchar_t relType) = 0;
};

class ColumnRelationshipStageColJoin : public IColumnRelationshipStageColJoin {
public:
    ColumnRelationshipStageColJoin(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ColumnRelationshipStageColJoinRow>> GetByObjKeyRelColKeyAndRelType(
        std::int32_t objKey, std::int32_t relColKey, wchar_t relType) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
