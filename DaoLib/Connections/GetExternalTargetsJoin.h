#pragma once
// The targets whose connection has another database type than a given one,
// ordered by connection name, then target name.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IGetExternalTargetsJoin {
public:
    virtual ~IGetExternalTargetsJoin() = default;
    // A target whose connection row is missing is not among them.
    virtual std::shared_ptr<IRowSet<GetExternalTargetsJoinRow>> GetExternalTargets(
        std::int32_t databaseTypeIndicator) = 0;
};

class GetExternalTargetsJoin : public IGetExternalTargetsJoin {
public:
    GetExternalTargetsJoin(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                           std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<GetExternalTargetsJoinRow>> GetExternalTargets(std::int32_t databaseTypeIndicator) override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
