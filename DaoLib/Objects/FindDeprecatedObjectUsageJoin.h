#pragma once
// Which deprecated object sub-types objects of the repository still carry:
// the stage sub-type "P" everywhere, on Teradata also the dimension sub-type
// "M" and the view sub-types "M" and "D". The options model offers those
// sub-types for as long as they are in use.
#include <memory>
#include <utility>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RdbmsClass.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IFindDeprecatedObjectUsageJoin {
public:
    virtual ~IFindDeprecatedObjectUsageJoin() = default;
    // The distinct pairs of object type key and sub-type as stored (the
    // sub-type compares in any case), by type key, then sub-type.
    virtual std::vector<FindDeprecatedObjectUsageJoinRow> GetAll() = 0;
};

class FindDeprecatedObjectUsageJoin : public IFindDeprecatedObjectUsageJoin {
public:
    FindDeprecatedObjectUsageJoin(const Rdbms::IRepositorySettings& settings,
                                  std::shared_ptr<Rdbms::IStatement> statement);

    std::vector<FindDeprecatedObjectUsageJoinRow> GetAll() override;

protected:
    virtual DaoClassVariant Variant() const = 0;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

using FindDeprecatedObjectUsageJoinSqlServer = RdbmsClass<FindDeprecatedObjectUsageJoin, DaoClassVariant::SqlServer>;
using FindDeprecatedObjectUsageJoinDb2 = RdbmsClass<FindDeprecatedObjectUsageJoin, DaoClassVariant::Db2>;
using FindDeprecatedObjectUsageJoinTeradata = RdbmsClass<FindDeprecatedObjectUsageJoin, DaoClassVariant::Teradata>;
using FindDeprecatedObjectUsageJoinOracle = RdbmsClass<FindDeprecatedObjectUsageJoin, DaoClassVariant::Oracle>;

}  // namespace Orvalin::Dao
