#include "DaoLib/Objects/EngineEditionTable.h"

#include "DaoLib/Factory/DaoKinds.h"

namespace Orvalin::Dao {

EngineEditionTableSqlServer::EngineEditionTableSqlServer(std::pair<std::wstring, std::wstring> prefixAndTerminator,
                                                         std::shared_ptr<Rdbms::IStatement> statement)
    : prefix_(std::move(prefixAndTerminator.first)),
      terminator_(std::move(prefixAndTerminator.second)),
      statement_(std::move(statement)) {}

std::shared_ptr<IRowSet<EngineEditionTableRow>> EngineEditionTableSqlServer::Select() {
    return MakeRdbmsRowSet<EngineEditionTableRow>(
        statement_, L"SELECT CONVERT(CHAR(128), SERVERPROPERTY('ProductVersion')), "
                    L"SERVERPROPERTY('EngineEdition'), "
                    L"CONVERT(CHAR(128), SERVERPROPERTY('Edition'))" +
                        terminator_);
}

std::shared_ptr<IEngineEditionTable> MakeEngineEditionTable(const DaoBuildArgs& args) {
    return std::make_shared<EngineEditionTableSqlServer>(
        std::pair{args.settings.TablePrefix(), args.settings.StatementTerminator()}, args.statement);
}

}  // namespace Orvalin::Dao
