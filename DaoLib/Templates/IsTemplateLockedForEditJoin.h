#pragma once
// Which user holds a template for editing: the template's th_user_key with
// the name of that user, NULL when no user has the key.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IIsTemplateLockedForEditJoin {
public:
    virtual ~IIsTemplateLockedForEditJoin() = default;
    // No row when no template has the key.
    virtual std::shared_ptr<IRowSet<IsTemplateLockedForEditJoinRow>> GetByTemplateKey(std::int32_t templateKey) = 0;
};

class IsTemplateLockedForEditJoin : public IIsTemplateLockedForEditJoin {
public:
    IsTemplateLockedForEditJoin(const Rdbms::IRepositorySettings& settings,
                                std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<IsTemplateLockedForEditJoinRow>> GetByTemplateKey(std::int32_t templateKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
