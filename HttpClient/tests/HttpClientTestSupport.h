#pragma once
// What the tests of the HTTP client share: a result type that keeps the whole
// reply, the taking of a failure, and the most memory held while a request
// ran.
#include <atomic>
#include <cstddef>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>

#include "HttpClient/RequestCore.h"
#include "tests/support/AddressSanitizer.h"

#if KEL_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace Orvalin::HttpClient::Testing {

// The reply as InvokeRequest hands it to a parse function.
struct Raw {
    ResponseData reply;
};

inline Raw ParseResponse(std::type_identity<Raw>, const std::string&, const ResponseData& reply)
{
    return Raw{reply};
}

// The text of the failure, "no failure" when there was none.
inline std::string FailureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

// Runs the call and gives the exception of the type it threw.
template <typename E>
E Caught(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return e;
    }
    throw std::runtime_error("the call did not fail as expected");
}

#if KEL_ADDRESS_SANITIZER
namespace detail {

inline std::atomic<long long> g_heldBytes{0};
inline std::atomic<long long> g_mostHeldBytes{0};

inline void CountAllocation(const volatile void*, std::size_t bytes)
{
    const long long held = g_heldBytes += static_cast<long long>(bytes);
    long long most = g_mostHeldBytes.load();
    while (held > most && !g_mostHeldBytes.compare_exchange_weak(most, held)) {
    }
}

inline void CountRelease(const volatile void* pointer)
{
    g_heldBytes -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(pointer)));
}

}  // namespace detail
#endif

// The most memory the process held at once from its construction on, above
// what it held then: the heap's live bytes where the sanitizer counts them
// (its quarantine of freed blocks aside), else the resident set's high-water
// mark.
class MostMemory {
public:
    MostMemory()
    {
#if KEL_ADDRESS_SANITIZER
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(&detail::CountAllocation, &detail::CountRelease) != 0;
        (void)installed;
        m_start = detail::g_heldBytes.load();
        detail::g_mostHeldBytes = m_start;
#else
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start = StatusKiB("VmRSS:") * 1024;
#endif
    }

    long long Bytes() const
    {
#if KEL_ADDRESS_SANITIZER
        return detail::g_mostHeldBytes.load() - m_start;
#else
        return StatusKiB("VmHWM:") * 1024 - m_start;
#endif
    }

private:
    static long long StatusKiB(const std::string& field)
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0)
                return std::stoll(line.substr(field.size()));
        return 0;
    }

    long long m_start = 0;
};

}  // namespace Orvalin::HttpClient::Testing
