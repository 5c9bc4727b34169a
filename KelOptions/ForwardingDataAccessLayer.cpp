/*
 * Defines the getters of the whole list through one macro, passing the statement unchanged to the
 * repository layer's getter and returning its result.
 */
#include "KelOptions/ForwardingDataAccessLayer.h"

#include "DaoLib/Factory/DataAccessLayer.h"

namespace Orvalin::KelOptions {

#define KEL_OPTIONS_DAO_GETTER(kind) \
    std::shared_ptr<Dao::I##kind> ForwardingDataAccessLayer::Get##kind( \
        const std::shared_ptr<Rdbms::IStatement>& statement) \
    { \
        return m_layer->Get##kind(statement); \
    }
KEL_OPTIONS_DAO_GETTERS(KEL_OPTIONS_DAO_GETTER)
#undef KEL_OPTIONS_DAO_GETTER

}  // namespace Orvalin::KelOptions
