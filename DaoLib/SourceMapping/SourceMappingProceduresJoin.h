#pragma once
// The build and update routine objects (procedures or scripts) of the source
// mappings of an object. The same statement on every RDBMS.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/SourceMappingRows.h"

namespace Orvalin::Dao {

class ISourceMappingProceduresJoin {
public:
    virtual ~ISourceMappingProceduresJoin() = default;
    // One row per mapping of the object; a missing routine reads NULL.
    virtual std::shared_ptr<IRowSet<SourceMappingProceduresJoinRow>> GetProceduresOfSourceMappings(
        std::int32_t parentObjectKey) = 0;
};

class SourceMappingProceduresJoin : public ISourceMappingProceduresJoin {
public:
    SourceMappingProceduresJoin(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<SourceMappingProceduresJoinRow>> GetProceduresOfSourceMappings(
        std::int32_t parentObjectKey) override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
