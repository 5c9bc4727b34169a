#include "DaoLib/Factory/DataAccessLayer.h"

#include <cstddef>
#include <stdexcept>

#include "DaoLib/Common/Rdbms.h"
#include "DaoLib/Factory/KelCliDaoFactory.h"

namespace Orvalin::KelCli {
namespace {

// Every getter's kind exposes the getter at the getter's own position.
constexpr bool LayerMatchesKindTable()
{
    std::size_t position = 0;
#define KEL_DAO_GETTER(kind, iface) \
    ++position; \
    if (Dao::GetDaoKindInfo(Dao::DaoKind::kind).layerPosition != static_cast<int>(position)) \
        return false;
#include "DaoLib/Factory/DaoLayerGetters.def"
#undef KEL_DAO_GETTER
    std::size_t exposed = 0;
    for (const auto& info : Dao::DaoKindTable)
        if (info.layerPosition != 0)
            ++exposed;
    return exposed == position;
}
static_assert(LayerMatchesKindTable(), "DaoLayerGetters.def and the layer column of DaoKinds.def disagree");

}  // namespace

std::shared_ptr<Rdbms::IStatement> DataAccessLayer::StatementFor(
    const std::shared_ptr<Rdbms::IStatement>& statement) const
{
    if (statement)
        return statement;
    // The factory always has its connection while the layer lives; a missing
    // one is still reported rather than dereferenced.
    auto connection = m_factory->GetActiveConnection();
    if (!connection)
        throw std::runtime_error("Unable to retrieve an active connection");
    return connection->CreateStatement();
}

#define KEL_DAO_GETTER(kind, iface) \
    std::shared_ptr<Dao::I##iface> DataAccessLayer::Get##kind(const std::shared_ptr<Rdbms::IStatement>& statement) \
    { \
        return m_factory->Create##kind(StatementFor(statement)); \
    }
#include "DaoLib/Factory/DaoLayerGetters.def"
#undef KEL_DAO_GETTER

}  // namespace Orvalin::KelCli
