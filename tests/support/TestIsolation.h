#pragma once
// Every test program gives itself a scratch folder of its own before any test
// code runs (tests/support/TestMain.cpp) and points at it every place the
// product, the system and the libraries would otherwise write to:
//
//   TMPDIR                     <scratch>/tmp
//   KEL_PROGRAM_DATA           <scratch>/data      (log and work files)
//   KEL_REGISTRY_USER_ROOT     <scratch>/registry/user
//   KEL_REGISTRY_MACHINE_ROOT  <scratch>/registry/machine
//   HOME                       <scratch>/home      (~/.odbc.ini, ~/.local/share, ~/.config)
//   XDG_DATA_HOME              <scratch>/home/.local/share
//   XDG_CONFIG_HOME            <scratch>/home/.config
//   XDG_CACHE_HOME             <scratch>/home/.cache
//   XDG_STATE_HOME             <scratch>/home/.local/state
//   ODBCINI                    <scratch>/home/.odbc.ini, unless the parent
//                              set one of its own (unixODBC takes the home
//                              folder from the password database, not HOME);
//                              set once, not put back before each test
//
// Child processes (the real KelCli, its server) inherit them. The variables
// are put back before each test, so a test that changes or removes one
// affects only itself. The folder lies below $KEL_TEST_SCRATCH (in a ctest
// run, <build>/test-runs/<run>/scratch), else <build>/test-scratch, and is
// removed when the program ends, whatever its tests left in it; only a
// program that crashes leaves its folder behind, inside the build folder.
#include <string>
#include <utility>
#include <vector>

namespace KelTest {

// The scratch folder of this test program.
const std::string& ScratchFolder();

// The variables above with the values every test starts with.
const std::vector<std::pair<std::string, std::string>>& IsolatedEnvironment();

// The build whose programs and stand drivers the tests run: this build, or
// the one KEL_TEST_BUILD names. The suite's own build is sanitized; the
// program users build (scripts/build.sh, optimized, with the C++ runtime
// linked in) is run by the tests that run the program as a user would, with
// KEL_TEST_BUILD naming its folder (scripts/test.sh). Its bin folder holds
// the program, its server and the files they read beside them; its lib
// folder the stand's drivers, built alike (a sanitized driver cannot be
// loaded by a program that is not).
std::string BuildUnderTest();

}  // namespace KelTest
