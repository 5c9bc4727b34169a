#include "MetaAccess/VqlRecords.h"

namespace Orvalin {

std::unique_ptr<structVqlColumns> structVqlColumns::Create()
{
    return std::unique_ptr<structVqlColumns>(new structVqlColumns());
}

}  // namespace Orvalin
