# Read by ctest before it starts the tests of a run (a TEST_INCLUDE_FILES
# script, run inside the ctest process): gives the run a folder of its own,
# <build>/test-runs/<process id of ctest>, and points every test of the run,
# and whatever it starts, at it through the environment:
#
#   TMPDIR                    <run>/tmp    the run's temporary folder
#   HOME, XDG_*_HOME          <run>/home   a home, data, settings and cache folder
#   ODBCINI                   <run>/home/.odbc.ini
#   ODBCSYSINI                <run>/odbc   the machine's drivers, psqlODBC's logs off
#   KEL_PROGRAM_DATA          <run>/data
#   KEL_REGISTRY_*_ROOT       <run>/registry/...
#   KEL_TEST_SCRATCH          <run>/scratch  (the test programs' scratch folders)
#   KEL_STAND_FOLDER          <run>/stand    (the stand's environment file, stand.env)
#   KEL_TEST_RUN              <run>
#
# So what the suite leaves behind is looked for in folders no other program
# writes to (tests/support/leftovers.sh), and two ctest runs in one build
# folder each start, use and stop a stand of their own. The folders of runs
# whose ctest has ended are removed here, their stands stopped first.
# KEL_TEST_RUNS_FOLDER and KEL_TEST_SOURCE_DIR are set by the line that
# includes this file.
execute_process(COMMAND sh -c "echo $PPID" OUTPUT_VARIABLE kel_run_id OUTPUT_STRIP_TRAILING_WHITESPACE)
set(kel_run "${KEL_TEST_RUNS_FOLDER}/${kel_run_id}")
execute_process(COMMAND bash "${KEL_TEST_SOURCE_DIR}/tests/support/test-runs.sh" "${KEL_TEST_RUNS_FOLDER}" "${kel_run_id}")
set(ENV{KEL_TEST_RUN} "${kel_run}")
set(ENV{TMPDIR} "${kel_run}/tmp")
set(ENV{HOME} "${kel_run}/home")
set(ENV{XDG_DATA_HOME} "${kel_run}/home/.local/share")
set(ENV{XDG_CONFIG_HOME} "${kel_run}/home/.config")
set(ENV{XDG_CACHE_HOME} "${kel_run}/home/.cache")
set(ENV{XDG_STATE_HOME} "${kel_run}/home/.local/state")
set(ENV{ODBCINI} "${kel_run}/home/.odbc.ini")
set(ENV{ODBCSYSINI} "${kel_run}/odbc")
set(ENV{KEL_PROGRAM_DATA} "${kel_run}/data")
set(ENV{KEL_REGISTRY_USER_ROOT} "${kel_run}/registry/user")
set(ENV{KEL_REGISTRY_MACHINE_ROOT} "${kel_run}/registry/machine")
set(ENV{KEL_TEST_SCRATCH} "${kel_run}/scratch")
set(ENV{KEL_STAND_FOLDER} "${kel_run}/stand")
