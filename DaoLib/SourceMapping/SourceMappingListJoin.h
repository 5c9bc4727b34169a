#pragma once
// The source mappings of the repository, of one object type, project or
// project group, each with its parent object, the parent's target, its build
// and update routines (procedure or script), their templates and whether
// each routine was changed after it was made.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ISourceMappingListJoin {
public:
    virtual ~ISourceMappingListJoin() = default;
    // Object type 0 lists every type; a group or project key below 1 does
    // not restrict. Ordered by object type and mapping name, each mapping once.
    virtual std::shared_ptr<IRowSet<SourceMappingListJoinRow>> ListSourceMappings(std::int32_t objectTypeKey,
                                                                                  std::int32_t groupKey,
                                                                                  std::int32_t projectKey) = 0;
};

// Oracle writes a table alias without "AS ".
class SourceMappingListJoin : public ISourceMappingListJoin {
public:
    SourceMappingListJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<SourceMappingListJoinRow>> ListSourceMappings(std::int32_t objectTypeKey,
                                                                          std::int32_t groupKey,
                                                                          std::int32_t projectKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
