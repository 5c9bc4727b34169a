#pragma once
// The artificial-key columns of an object, with the artificial sequence of
// its header table: the options model takes the name of a dimension's or
// fact table's artificial key from it.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IArtificialKeyJoin {
public:
    virtual ~IArtificialKeyJoin() = default;
    // The columns whose artificial-key indicator is "Y", in no defined order.
    // Only fact tables, dimensions, views, data stores and the normal-table
    // kinds have artificial keys: any other type gets no rows without a query.
    virtual std::shared_ptr<IRowSet<ArtificialKeyJoinRow>> GetArtificialKeyColumnsByObjKey(std::int32_t objectTypeKey,
                                                                                           std::int32_t objKey) = 0;
};

class ArtificialKeyJoin : public IArtificialKeyJoin {
public:
    ArtificialKeyJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<ArtificialKeyJoinRow>> GetArtificialKeyColumnsByObjKey(std::int32_t objectTypeKey,
                                                                                   std::int32_t objKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
