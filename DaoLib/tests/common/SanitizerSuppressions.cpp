// Leak reports that belong to the ODBC driver manager and the drivers, not to
// us: they keep caches they never free. Only allocations made inside those
// libraries are suppressed; our own code stays fully checked. They are
// unloaded before the leak check runs, which would leave such leaks without a
// module to match, so they are kept loaded. Used only when the tests are
// built with the sanitizers.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libodbc.so.2\n"
           "leak:libodbcinst.so.2\n"
           "leak:libsqlite3odbc.so\n"
           "leak:libKelStandRecorderOdbc.so\n"
           "leak:libKelStandOdbc.so\n";
}

namespace {

const bool keptLoaded = [] {
    for (const char* library : {"libodbc.so.2", "libodbcinst.so.2", KEL_SQLITE_ODBC_DRIVER})
        dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    return true;
}();

}  // namespace
