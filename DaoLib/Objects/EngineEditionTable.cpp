#include "DaoLib/Objects/EngineEditionTable.h"

#include "DaoLib/Factory/DaoKinds.h"

namespace Orvalin::Dao {

EngineEditionTableSqlServer::EngineEditionTableSqlServer(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                                         std::shared_ptr<Rdbms::IStatement> statement)
    : m_prefix(std::move(prefixAndTerminator.first)),
      m_terminator(std::move(prefixAndTerminator.second)),
      m_statement(std::move(statement))
{}

std::shared_ptr<IRowSet<EngineEditionTableRow>> EngineEditionTableSqlServer::Select()
{
    return MakeRdbmsRowSet<EngineEditionTableRow>(m_statement,
                                                  L"SELECT CONVERT(CHAR(128), SERVERPROPERTY('ProductVersion')), "
                                                  L"SERVERPROPERTY('EngineEdition'), "
                                                  L"CONVERT(CHAR(128), SERVERPROPERTY('Edition'))" +
                                                      m_terminator);
}

std::shared_ptr<IEngineEditionTable> MakeEngineEditionTable(const DaoBuildArgs& args)
{
    return std::make_shared<EngineEditionTableSqlServer>(
        std::pair{args.settings.TablePrefix(), args.settings.StatementTerminator()}, args.statement);
}

}  // namespace Orvalin::Dao
