// The HTTP library keeps the per-thread state of its event loop (which
// operation each thread is running) in thread-local variables of the loop's
// header code. A copy of that code compiled into a file of the program (by
// running the loop there) brings a variable of its own, which the library's
// compiled code does not see: the program loads the library with its
// symbols kept local, so each binds to its own copy, and the library then
// crashes completing an event on a thread that our copy registered. Whether
// the two copies are bound to one depends on the compiler (one marks such a
// variable unique across the process, another weak), so no program run shows
// the fault reliably; the files show it on every build. None of the files
// the program is made of may define such a variable.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/TestIsolation.h"

namespace {

struct Listing {
    std::string text;
    int status = -1;
};

// What `nm` lists of the file's defined symbols, names demangled.
Listing DefinedSymbols(const std::string& options, const std::string& file)
{
    Listing listing;
    const std::string command = "nm -C --defined-only " + options + " '" + file + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return listing;
    std::array<char, 65536> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        listing.text.append(buffer.data(), n);
    listing.status = ::pclose(pipe);
    return listing;
}

TEST(LibraryIsolation, NoFileOfTheProgramHoldsACopyOfTheHttpLibrarysPerThreadState)
{
    const std::string folder = KelTest::BuildUnderTest() + "/bin/";
    for (const char* name : {"KelCli", "VqOdbcShmServer32", "libKelHttpRequest.so"}) {
        SCOPED_TRACE(name);
        // The full symbol table, and the dynamic one (what the loader binds).
        const Listing full = DefinedSymbols("", folder + name);
        const Listing dynamic = DefinedSymbols("-D", folder + name);
        ASSERT_TRUE(WIFEXITED(dynamic.status) && WEXITSTATUS(dynamic.status) == 0) << "nm could not read the file";
        const std::string listed = full.text + dynamic.text;
        ASSERT_NE(listed.find(" T "), std::string::npos) << "no functions listed: nothing would be found";
        std::istringstream lines(listed);
        for (std::string line; std::getline(lines, line);) {
            const bool perThread =
                line.find("boost::asio::detail::keyword_tss_ptr<") != std::string::npos && line.ends_with(">::value_");
            EXPECT_FALSE(perThread) << line;
        }
    }
}

}  // namespace
