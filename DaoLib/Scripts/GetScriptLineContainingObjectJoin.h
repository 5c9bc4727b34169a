#pragma once
// The lines of one script that mention an object name. The same statement on
// every RDBMS; the name stands inside LIKE wildcards as given.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/ScriptRows.h"

namespace Orvalin::Dao {

class IGetScriptLineContainingObjectJoin {
public:
    virtual ~IGetScriptLineContainingObjectJoin() = default;
    // The lines of the script that hold the name, in line-number order.
    virtual std::shared_ptr<IRowSet<GetScriptLineContainingObjectJoinRow>> GetByObjectName(
        const std::wstring& objectName, std::int32_t scriptKey) = 0;
};

class GetScriptLineContainingObjectJoin : public IGetScriptLineContainingObjectJoin {
public:
    GetScriptLineContainingObjectJoin(const Rdbms::IRepositorySettings& settings,
                                      std::shared_ptr<Rdbms::IStatement> statement);

    std::shared_ptr<IRowSet<GetScriptLineContainingObjectJoinRow>> GetByObjectName(const std::wstring& objectName,
                                                                                   std::int32_t scriptKey) override;

private:
    const Rdbms::IRepositorySettings& m_settings;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
