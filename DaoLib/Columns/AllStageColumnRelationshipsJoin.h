#pragma once
// The relationships of one type between the stage columns of an object,
// gathered per column with the names of the columns on both sides.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

// (column key, column name) to the (related column key, related column
// name) of each of its relationships, in relationship order.
using RelatedColumnMap =
    std::map<std::pair<std::int32_t, std::wstring>, std::vector<std::pair<std::int32_t, std::wstring>>>;

// A relationship appears only when both its columns are stage columns of the
// object.
class IAllStageColumnRelationshipsJoin {
public:
    virtual ~IAllStageColumnRelationshipsJoin() = default;
    virtual RelatedColumnMap GetHashRelationshipsByObjKey(std::int32_t objKey) = 0;
    virtual RelatedColumnMap GetMRelationshipsByObjKey(std::int32_t objKey) = 0;
    virtual RelatedColumnMap GetSRelationshipsByObjKey(std::int32_t objKey) = 0;
};

class AllStageColumnRelationshipsJoin : public IAllStageColumnRelationshipsJoin {
public:
    AllStageColumnRelationshipsJoin(const Rdbms::IRepositorySettings& settings,
                                    std::shared_ptr<Rdbms::IStatement> statement);

    RelatedColumnMap GetHashRelationshipsByObjKey(std::int32_t objKey) override;
    RelatedColumnMap GetMRelationshipsByObjKey(std::int32_t objKey) override;
    RelatedColumnMap GetSRelationshipsByObjKey(std::int32_t objKey) override;

private:
    std::shared_ptr<IRowSet<AllStageColumnRelationshipsJoinRow>> SelectByObjKeyAndRelType(std::int32_t objKey,
                                                                                          wchar_t relType);
    RelatedColumnMap RelatedColumns(std::int32_t objKey, wchar_t relType);

    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
