#pragma once
// The definition row of a view object, vq_view_tab.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ViewRows.h"

namespace Orvalin::Dao {

class IViewTabTable {
public:
    using RowSet = std::shared_ptr<IRowSet<ViewTabTableRow>>;

    virtual ~IViewTabTable() = default;
    // Empty for an object that is not a view.
    virtual RowSet GetByObjectKey(std::int32_t objectKey) = 0;
};

class ViewTabTable : public IViewTabTable {
public:
    ViewTabTable(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    RowSet GetByObjectKey(std::int32_t objectKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
