#pragma once
// The abstract data-access factory: for every kind, Create<Kind> on a given
// statement (a new one on the active connection when empty) and
// Create<Kind>OnPooledConnection on a pooled connection lent into the caller's
// holder.
#include <memory>

#include "DaoLib/Factory/DaoKinds.h"

namespace Orvalin::Rdbms {
class IConnection;
class PooledConnection;
}  // namespace Orvalin::Rdbms

namespace Orvalin::Dao {

class MetadataDaoFactory {
public:
    virtual ~MetadataDaoFactory() = default;

#define KEL_DAO_KIND(kind, iface, folder, form, rule, layer) \
    virtual std::shared_ptr<I##iface> Create##kind(const std::shared_ptr<Rdbms::IStatement>& statement) = 0; \
    virtual std::shared_ptr<I##iface> Create##kind##OnPooledConnection(Rdbms::PooledConnection& holder) = 0;
#include "DaoLib/Factory/DaoKinds.def"
#undef KEL_DAO_KIND

    virtual const Rdbms::IRepositorySettings& GetSettings() const = 0;
    virtual std::shared_ptr<Rdbms::IConnection> GetActiveConnection() const = 0;
};

}  // namespace Orvalin::Dao
