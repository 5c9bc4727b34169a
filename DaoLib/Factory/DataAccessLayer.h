#pragma once
// The data-access layer: one getter per repository table or query that the
// commands use. Each getter works on the caller's statement, or on a new
// statement of the repository's active connection when given none.
#include <memory>

#include "DaoLib/Factory/DaoKinds.h"

namespace Orvalin::KelCli {

class KelCliDaoFactory;

class IDataAccessLayer {
public:
    virtual ~IDataAccessLayer() = default;

#define KEL_DAO_GETTER(kind, iface) \
    virtual std::shared_ptr<Dao::I##iface> Get##kind(const std::shared_ptr<Rdbms::IStatement>& statement = {}) = 0;
#include "DaoLib/Factory/DaoLayerGetters.def"
#undef KEL_DAO_GETTER
};

class DataAccessLayer : public IDataAccessLayer {
public:
    // The factory is not owned; the connected repository owns both and
    // destroys the layer first.
    explicit DataAccessLayer(KelCliDaoFactory* factory) : m_factory(factory) {}

#define KEL_DAO_GETTER(kind, iface) \
    std::shared_ptr<Dao::I##iface> Get##kind(const std::shared_ptr<Rdbms::IStatement>& statement = {}) override;
#include "DaoLib/Factory/DaoLayerGetters.def"
#undef KEL_DAO_GETTER

private:
    std::shared_ptr<Rdbms::IStatement> StatementFor(const std::shared_ptr<Rdbms::IStatement>& statement) const;

    KelCliDaoFactory* m_factory;
};

}  // namespace Orvalin::KelCli
