// The deployment run: the phases that follow the insertion of the
// application record.
#include <stdexcept>

#include "Deployment/DeployerController.h"

namespace Orvalin::Deployment {

void DeployerController::Deploy(const DeploymentOptionsSource& /*source*/)
{
    // The phases of the run come with the run itself; until then a
    // deployment stops here, after the application record was inserted with
    // its "Partial Install" status, rather than report a success.
    throw std::logic_error("The deployment run is not part of this build");
}

}  // namespace Orvalin::Deployment
