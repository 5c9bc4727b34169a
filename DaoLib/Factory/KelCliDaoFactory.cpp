/*
 * Makes the data-access objects: it picks the class from the kind's rule and the repository's
 * RDBMS type, puts the names write rule on the statement and passes both to the kind's Make
 * function. An object works either on the caller's statement, or a new one of the active
 * connection, or on the statement of a pooled connection that the caller holds. The Create methods
 * of both ways are expanded from DaoKinds.def at the end.
 */
#include "DaoLib/Factory/KelCliDaoFactory.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "DaoLib/Common/ColumnWidths.h"
#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Repository/NameTurn.h"

namespace Orvalin::Dao {

DaoClassVariant SelectDaoClass(DaoRule rule, std::int32_t rdbmsType)
{
    // Only builds the exception; the throw stays at each place of use, so that every refusal
    // carries the same text.
    const auto refuse = [] { return std::runtime_error("Unsupported metadata repository type"); };
    switch (rule) {
        case DaoRule::Single:
            return DaoClassVariant::Base;
        case DaoRule::ChosenByClass:
            // The class's own creation routine picks among the four; a type
            // it cannot serve is refused here with the same text.
            if (rdbmsType < Rdbms::RdbmsTypeSqlServer || rdbmsType > Rdbms::RdbmsTypeOracle)
                throw refuse();
            // Base says only that the type was accepted, not which RDBMS it is.
            return DaoClassVariant::Base;
        // Refuses nothing: a type outside 2 to 5 also gets the base class.
        case DaoRule::TeradataVariant:
            return rdbmsType == Rdbms::RdbmsTypeTeradata ? DaoClassVariant::Teradata : DaoClassVariant::Base;
        case DaoRule::TeradataOnly:
            if (rdbmsType != Rdbms::RdbmsTypeTeradata)
                throw refuse();
            // Base and not Teradata, because such a kind has a single class; RuleHasVariant states
            // the same and must agree.
            return DaoClassVariant::Base;
        case DaoRule::SqlServerOnly:
            if (rdbmsType != Rdbms::RdbmsTypeSqlServer)
                throw refuse();
            return DaoClassVariant::SqlServer;
        case DaoRule::PerRdbms:
        case DaoRule::PerRdbmsWithoutDb2:
            switch (rdbmsType) {
                case Rdbms::RdbmsTypeSqlServer:
                    return DaoClassVariant::SqlServer;
                case Rdbms::RdbmsTypeTeradata:
                    return DaoClassVariant::Teradata;
                case Rdbms::RdbmsTypeOracle:
                    return DaoClassVariant::Oracle;
                case Rdbms::RdbmsTypeDb2:
                    if (rule == DaoRule::PerRdbms)
                        return DaoClassVariant::Db2;
                    // Leaves the inner switch only and so reaches the throw below it: type 3 gives
                    // Db2 under PerRdbms but is refused under PerRdbmsWithoutDb2.
                    break;
                default:
                    break;
            }
            throw refuse();
    }
    // Reached only by a rule value that is none of the enumerators.
    throw refuse();
}

}  // namespace Orvalin::Dao

namespace Orvalin::KelCli {

KelCliDaoFactory::KelCliDaoFactory(const Rdbms::RepositorySettings& settings,
                                   std::shared_ptr<Rdbms::IConnection> connection)
    : m_settings(settings), m_activeConnection(std::move(connection))
{
    Dao::SetRepositoryRdbmsForTextChecks(m_settings.RdbmsType());
}

KelCliDaoFactory::~KelCliDaoFactory() = default;

std::shared_ptr<Rdbms::IStatement> KelCliDaoFactory::CreateStatementOnActiveConnection() const
{
    auto connection = GetActiveConnection();
    if (!connection)
        throw std::runtime_error("Unable to retrieve an active connection");
    return connection->CreateStatement();
}

// The active connection serves only to reach its environment; the pooled one is opened from the
// settings. The assignment replaces whatever the holder held before.
void KelCliDaoFactory::OpenPooledConnection(Rdbms::PooledConnection& holder) const
{
    auto connection = GetActiveConnection();
    if (!connection)
        throw std::runtime_error("Unable to retrieve an active connection");
    auto environment = connection->GetEnvironment();
    if (!environment)
        throw std::runtime_error("Unable to retrieve an active environment");
    const auto& settings = GetSettings();
    holder = environment->AcquirePooledConnection(settings.Dsn(), settings.UserName(), settings.Password(),
                                                  settings.Architecture());
}

// Sets the rule on the given statement itself, not on a copy, so a caller's own statement carries
// it from then on. The statement must not be null.
std::shared_ptr<Rdbms::IStatement> KelCliDaoFactory::Ruled(const std::shared_ptr<Rdbms::IStatement>& statement)
{
    // Every data-access object is made here, so that none writes names
    // outside their turn.
    statement->SetRule(NamesWriteRule());
    return statement;
}

Dao::DaoBuildArgs KelCliDaoFactory::PrepareCreate(Dao::DaoKind kind,
                                                  const std::shared_ptr<Rdbms::IStatement>& statement) const
{
    const auto& info = Dao::GetDaoKindInfo(kind);
    // The RDBMS test comes before any statement is made.
    const auto variant = Dao::SelectDaoClass(info.rule, GetSettings().RdbmsType());
    // An empty statement is allowed and means a new one on the active connection.
    return {GetSettings(), Ruled(statement ? statement : CreateStatementOnActiveConnection()), variant};
}

Dao::DaoBuildArgs KelCliDaoFactory::PreparePooled(Dao::DaoKind kind, Rdbms::PooledConnection& holder) const
{
    // The holder is filled first: on a refused type its pair stays there and
    // goes back to the pool with the holder.
    OpenPooledConnection(holder);
    const auto& info = Dao::GetDaoKindInfo(kind);
    const auto variant = Dao::SelectDaoClass(info.rule, GetSettings().RdbmsType());
    // The statement belongs to the holder's connection, so the caller must keep the holder for as
    // long as the object is in use.
    return {GetSettings(), Ruled(holder.GetStatement()), variant};
}

// Each row of DaoKinds.def gives two methods: OrphanExtPropDefScopesJoin yields
// CreateOrphanExtPropDefScopesJoin and CreateOrphanExtPropDefScopesJoinOnPooledConnection. A new
// row therefore also needs its Make function defined, or the program does not link.
#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) \
    std::shared_ptr<Dao::I##iface> KelCliDaoFactory::Create##kind(const std::shared_ptr<Rdbms::IStatement>& statement) \
    { \
        return Dao::Make##kind(PrepareCreate(Dao::DaoKind::kind, statement)); \
    } \
    std::shared_ptr<Dao::I##iface> KelCliDaoFactory::Create##kind##OnPooledConnection(Rdbms::PooledConnection& holder) \
    { \
        return Dao::Make##kind(PreparePooled(Dao::DaoKind::kind, holder)); \
    }
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND

}  // namespace Orvalin::KelCli
