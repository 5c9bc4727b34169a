#include "DaoLib/Catalog/EngineEditionTable.h"

#include "DaoLib/Factory/MakeDaoClass.h"

namespace Orvalin::Dao {

EngineEditionTableSqlServer::EngineEditionTableSqlServer(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<EngineEditionTableRow>> EngineEditionTableSqlServer::GetEngineEdition()
{
    return MakeRdbmsRowSet<EngineEditionTableRow>(m_statement,
                                                  L"SELECT CONVERT(CHAR(128), SERVERPROPERTY('ProductVersion')), "
                                                  L"SERVERPROPERTY('EngineEdition'), "
                                                  L"CONVERT(CHAR(128), SERVERPROPERTY('Edition'))" +
                                                      m_terminator);
}

// The kind's only class implements the interface itself (the connected
// repository builds it before the factory exists), so it is no RdbmsClass;
// its rule lets the factory ask for it on SQL Server only.
std::shared_ptr<IEngineEditionTable> MakeEngineEditionTable(const DaoBuildArgs& args)
{
    return ConstructDao<DaoKind::EngineEditionTable, EngineEditionTableSqlServer>(args);
}

}  // namespace Orvalin::Dao
