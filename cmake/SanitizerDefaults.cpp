// Linked into every program of the sanitized build (KelCompile.cmake), the
// test programs and those they start alike: the sanitizer settings every
// process of the test suite runs with, whatever ASAN_OPTIONS adds.
//
// intercept_tls_get_addr=0: the address sanitizer's hook on __tls_get_addr
// records each block of thread-local storage a library allocates, and judges
// the block's layout by its address alone. GnuTLS (loaded with PostgreSQL's
// ODBC driver, through libpq and libldap) reads a thread-local variable as
// it unloads at exit; when the block glibc allocates for it lands 16 bytes
// into a page, the hook takes the allocator's own header for glibc's, and
// the leak check at exit then reads a range that does not exist and ends
// the process with "Tracer caught signal 11" instead of a verdict. Without
// the hook the blocks are still found, through the thread's vector of them,
// so the leak check loses nothing.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
