#pragma once
// The SQL Server engine edition query (SERVERPROPERTY values).
#include <memory>
#include <string>
#include <utility>

#include "DaoLib/Common/RowSet.h"
#include "DaoLib/Rows/CoreRows.h"

namespace Orvalin::Dao {

class IEngineEditionTable {
public:
    virtual ~IEngineEditionTable() = default;
    // The one row of the server's properties, already fetched.
    virtual std::shared_ptr<IRowSet<EngineEditionTableRow>> GetEngineEdition() = 0;
};

class EngineEditionTableSqlServer : public IEngineEditionTable {
public:
    EngineEditionTableSqlServer(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                std::shared_ptr<Rdbms::IStatement> statement);
    std::shared_ptr<IRowSet<EngineEditionTableRow>> GetEngineEdition() override;

private:
    std::wstring m_prefix;
    std::wstring m_terminator;
    std::shared_ptr<Rdbms::IStatement> m_statement;
};

}  // namespace Orvalin::Dao
