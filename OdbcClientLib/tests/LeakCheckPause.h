#pragma once
// Leak checking paused for the life of the object. The driver manager and
// the driver keep caches they never free before they are unloaded; that is
// theirs, not a leak of ours.
#include "tests/support/AddressSanitizer.h"

#if KEL_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace Orvalin::Testing {

struct LeakCheckPause {
#if KEL_ADDRESS_SANITIZER
    LeakCheckPause()
    {
        __lsan_disable();
    }
    ~LeakCheckPause()
    {
        __lsan_enable();
    }
#else
    LeakCheckPause() {}
    ~LeakCheckPause() {}
#endif
};

}  // namespace Orvalin::Testing
