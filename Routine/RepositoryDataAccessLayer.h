#pragma once
// Routine generation's data access over the connected repository's layer:
// every data-access object on a new statement of the active connection.
#include "DaoLib/Factory/DataAccessLayer.h"
#include "Routine/GenerateRoutineContext.h"

namespace Orvalin::Routine {

class RepositoryDataAccessLayer final : public GenerateRoutineContext::IDataAccessLayer {
public:
    // Not owned: the repository owns its layer and outlives a generation.
    explicit RepositoryDataAccessLayer(KelCli::IDataAccessLayer& layer) : m_layer(&layer) {}

#define KEL_ROUTINE_GETTER(kind, iface) std::shared_ptr<Dao::I##iface> Get##kind() override;
#include "Routine/RoutineGetters.def"
#undef KEL_ROUTINE_GETTER

private:
    KelCli::IDataAccessLayer* m_layer;
};

}  // namespace Orvalin::Routine
