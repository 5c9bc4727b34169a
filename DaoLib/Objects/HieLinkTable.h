#pragma once
// The links of a hierarchy, vq_hie_link: which column of the object is the
// parent of which.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IHieLinkTable {
public:
    using Rows = std::shared_ptr<IRowSet<HieLinkTableRow>>;

    virtual ~IHieLinkTable() = default;
    virtual Rows GetByHieKey(std::int32_t hieKey) = 0;
    virtual Rows GetByObjKey(std::int32_t objKey) = 0;
};

class HieLinkTable : public IHieLinkTable {
public:
    HieLinkTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    Rows GetByHieKey(std::int32_t hieKey) override;
    Rows GetByObjKey(std::int32_t objKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
