#pragma once
// One object by name with its target, its projects and the groups of those
// projects.
#include <memory>
#include <string>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ObjectRows.h"

namespace Orvalin::Dao {

class IListObjectsAndProjectsJoin {
public:
    using Rows = std::shared_ptr<IRowSet<ListObjectsAndProjectsJoinRow>>;

    virtual ~IListObjectsAndProjectsJoin() = default;
    // The objects of that name (any case): one row per project of the object
    // and group of that project; the target, project and group columns are
    // NULL where there is none.
    virtual Rows ListByObjectName(const std::wstring& objectName) = 0;
};

class ListObjectsAndProjectsJoin : public IListObjectsAndProjectsJoin {
public:
    ListObjectsAndProjectsJoin(const Rdbms::IRepositorySettings& settings,
                               std::shared_ptr<Rdbms::IStatement> statement);

    Rows ListByObjectName(const std::wstring& objectName) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
