#pragma once
// Routine generation's data access during a deployment: every table the
// generator asks for comes from the deployment's own data access.
#include "Deployment/IDeployerDataAccess.h"
#include "Routine/GenerateRoutineContext.h"

namespace Orvalin::Deployment::Deploy {

class DataAccessLayer final : public Routine::GenerateRoutineContext::IDataAccessLayer {
public:
    // Not owned; outlives the layer.
    explicit DataAccessLayer(IDeployerDataAccess& dataAccess) : m_dataAccess(&dataAccess) {}

#define KEL_ROUTINE_GETTER(kind, iface) std::shared_ptr<Dao::I##iface> Get##kind() override;
#include "Routine/RoutineGetters.def"
#undef KEL_ROUTINE_GETTER

private:
    IDeployerDataAccess* m_dataAccess;
};

}  // namespace Orvalin::Deployment::Deploy
