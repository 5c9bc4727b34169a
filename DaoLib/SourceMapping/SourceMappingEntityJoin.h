#pragma once
// Every source mapping of an object deleted with its column, attribute and
// extended attribute rows. The same statements on every RDBMS.
#include <cstdint>
#include <memory>

#include "DaoLib/Common/Rdbms.h"

namespace Orvalin::Dao {

class ISourceMappingEntityJoin {
public:
    virtual ~ISourceMappingEntityJoin() = default;
    // Four statements, the headers last; no transaction, so a failing one
    // leaves the deletions before it done.
    virtual void DeleteSourceMappingsOfObject(std::int32_t parentObjectKey) = 0;
};

class SourceMappingEntityJoin : public ISourceMappingEntityJoin {
public:
    SourceMappingEntityJoin(const Rdbms::IRepositorySettings& settings, std::shared_ptr<Rdbms::IStatement> statement);

    void DeleteSourceMappingsOfObject(std::int32_t parentObjectKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
