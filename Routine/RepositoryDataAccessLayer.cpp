#include "Routine/RepositoryDataAccessLayer.h"

namespace Orvalin::Routine {

#define KEL_ROUTINE_GETTER(kind, iface) \
    std::shared_ptr<Dao::I##iface> RepositoryDataAccessLayer::Get##kind() \
    { \
        return m_layer->Get##kind(); \
    }
#include "Routine/RoutineGetters.def"
#undef KEL_ROUTINE_GETTER

}  // namespace Orvalin::Routine
