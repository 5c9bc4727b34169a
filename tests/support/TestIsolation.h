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

}  // namespace KelTest
