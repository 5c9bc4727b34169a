#pragma once
#include <memory>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/MetadataDaoFactory.h"

namespace Orvalin::KelCli {

class KelCliDaoFactory : public Dao::MetadataDaoFactory {
public:
    KelCliDaoFactory(const Rdbms::RepositorySettings& settings, std::shared_ptr<Rdbms::IConnection> connection);
    ~KelCliDaoFactory() override;

#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) \
    std::shared_ptr<Dao::I##iface> Create##kind(const std::shared_ptr<Rdbms::IStatement>& statement) override; \
    std::shared_ptr<Dao::I##iface> Create##kind##OnPooledConnection(Rdbms::PooledConnection& holder) override;
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND

    const Rdbms::IRepositorySettings& GetSettings() const override
    {
        return m_settings;
    }
    std::shared_ptr<Rdbms::IConnection> GetActiveConnection() const override
    {
        return m_activeConnection;
    }

    std::shared_ptr<Rdbms::IStatement> CreateStatementOnActiveConnection() const;
    void OpenPooledConnection(Rdbms::PooledConnection& holder) const;

private:
    // The statement a data-access object is given, holding it to the rule
    // of names (NamesWriteRule, DaoLib/Repository/NameTurn.h).
    static std::shared_ptr<Rdbms::IStatement> Ruled(const std::shared_ptr<Rdbms::IStatement>& statement);
    // The steps every operation shares; they throw for a refused RDBMS type
    // and for a kind whose class is not built.
    Dao::DaoBuildArgs PrepareCreate(Dao::DaoKind kind, const std::shared_ptr<Rdbms::IStatement>& statement) const;
    Dao::DaoBuildArgs PreparePooled(Dao::DaoKind kind, Rdbms::PooledConnection& holder) const;

    Rdbms::RepositorySettings m_settings;
    std::shared_ptr<Rdbms::IConnection> m_activeConnection;
};

}  // namespace Orvalin::KelCli
