/*
 * Supplies the dispatcher with a way to build the shared-memory back end.
 */
#include "OdbcClientLib/ShmBackEnd.h"
#include "OdbcClientLib/VqOdbcDispatcher.h"

namespace Orvalin {

void RegisterShmBackEnd()
{
    // Each call of the lambda makes a new back end owning its own ProcessFactory.
    VqOdbcDispatcher::RegisterBackEndFactory(
        [] { return std::make_unique<VqOdbcShmBackEnd>(VqOdbcArchitecture32, std::make_unique<ProcessFactory>()); });
}

}  // namespace Orvalin
