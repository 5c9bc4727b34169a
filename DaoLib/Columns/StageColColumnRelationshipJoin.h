#pragma once
// The related columns of one column of an object, with their stage-column
// names, display names and key types.
#include <cstdint>
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

// In relationship order. The related column is found among the stage
// columns by its key alone.
class IStageColColumnRelationshipJoin {
public:
    using Rows = std::shared_ptr<IRowSet<StageColColumnRelationshipJoinRow>>;

    virtual ~IStageColColumnRelationshipJoin() = default;
    // Of the type "#".
    virtual Rows GetHashRelatedColumnsByObjKeyAndColKey(std::int32_t objKey, std::int32_t colKey) = 0;
    // Of every type.
    virtual Rows GetRelatedColumnsByObjKeyAndColKey(std::int32_t objKey, std::int32_t colKey) = 0;
    virtual Rows GetRelatedColumnsByObjKeyColKeyAndRelType(std::int32_t objKey, std::int32_t colKey,
                                                           const std::wstring& relType) = 0;
};

class StageColColumnRelationshipJoin : public IStageColColumnRelationshipJoin {
public:
    StageColColumnRelationshipJoin(const Rdbms::IRepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IStatement> statement);

    Rows GetHashRelatedColumnsByObjKeyAndColKey(std::int32_t objKey, std::int32_t colKey) override;
    Rows GetRelatedColumnsByObjKeyAndColKey(std::int32_t objKey, std::int32_t colKey) override;
    Rows GetRelatedColumnsByObjKeyColKeyAndRelType(std::int32_t objKey, std::int32_t colKey,
                                                   const std::wstring& relType) override;

private:
    Rows Select(const std::wstring& joinCondition, std::int32_t objKey, std::int32_t colKey,
                const std::wstring& beforeOrder);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
