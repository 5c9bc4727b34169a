#pragma once
// The table space and index space the repository keeps for one object type
// (a row of vq_obj_type), as CVqlMetaCom::GetObjectTypeSpaces lists them for
// the deployment. A plain value owned by its caller.
#include <cstdint>

#include "CommonLib/CString.h"

namespace Orvalin {

struct ObjectTypeSpaces {
    std::int32_t objectType = 0;  // ot_type_key
    CString tableSpace;           // trimmed
    CString indexSpace;           // trimmed

    bool operator==(const ObjectTypeSpaces&) const = default;
};

}  // namespace Orvalin
