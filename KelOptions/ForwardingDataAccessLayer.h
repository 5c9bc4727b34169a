#pragma once
// The options' data access over the repository's own data-access layer:
// every getter hands its statement on to the getter of the same table.
#include "KelOptions/IDataAccessLayer.h"

namespace Orvalin::KelCli {
class IDataAccessLayer;
}

namespace Orvalin::KelOptions {

class ForwardingDataAccessLayer : public IDataAccessLayer {
public:
    // Not owned; the connected repository keeps it alive.
    explicit ForwardingDataAccessLayer(KelCli::IDataAccessLayer& repositoryLayer) : m_layer(&repositoryLayer) {}

#define KEL_OPTIONS_DAO_GETTER(kind) \
    std::shared_ptr<Dao::I##kind> Get##kind(const std::shared_ptr<Rdbms::IStatement>& statement = {}) override;
    KEL_OPTIONS_DAO_GETTERS(KEL_OPTIONS_DAO_GETTER)
#undef KEL_OPTIONS_DAO_GETTER

private:
    KelCli::IDataAccessLayer* m_layer;
};

}  // namespace Orvalin::KelOptions
