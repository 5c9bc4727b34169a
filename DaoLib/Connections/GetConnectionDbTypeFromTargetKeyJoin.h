#pragma once
// The key and the database type indicator of the connection of a target.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/AdminRows.h"

namespace Orvalin::Dao {

class IGetConnectionDbTypeFromTargetKeyJoin {
public:
    virtual ~IGetConnectionDbTypeFromTargetKeyJoin() = default;
    // One row when the target exists, none otherwise.
    virtual std::shared_ptr<IRowSet<GetConnectionDbTypeFromTargetKeyJoinRow>> GetByTargetKey(
        std::int32_t targetKey) = 0;
};

class GetConnectionDbTypeFromTargetKeyJoin : public IGetConnectionDbTypeFromTargetKeyJoin {
public:
    GetConnectionDbTypeFromTargetKeyJoin(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                         std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<GetConnectionDbTypeFromTargetKeyJoinRow>> GetByTargetKey(std::int32_t targetKey) override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
