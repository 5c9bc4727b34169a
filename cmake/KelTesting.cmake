# Test programs: kel_add_test, the main function every test program shares,
# the tests' precompiled header, and the check that a test run leaves nothing
# behind outside the build folder.

# What every test translation unit is compiled with; the same for all, so
# that they share one precompiled header (see KelCompile.cmake).
set(kel_test_definitions KEL_BINARY_DIR="${CMAKE_BINARY_DIR}" KEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# kel_add_benchmark(<name> SOURCES <files...> LIBS <targets...>
#                   [FIXTURES <fixture>...] [ENVIRONMENT <name=value>...]
#                   [SMALLEST_CASE_BY <script>])
# A benchmark program (Google Benchmark, or a main of its own). Where the
# tests are built too, the test suite runs it once on its smallest case
# (kel_add_benchmark_test), with the CTest fixtures it needs (KelStand for
# the stand, say) and the environment given; SMALLEST_CASE_BY names the
# script of benchmarks/ whose test runs it so instead.
function(kel_add_benchmark name)
  if(NOT KEL_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "SMALLEST_CASE_BY" "SOURCES;LIBS;FIXTURES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  # A library that is no target of this build (a test library while the tests
  # are left out, say) fails the configure, not a link much later.
  set_target_properties(${name} PROPERTIES LINK_LIBRARIES_ONLY_TARGETS ON)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark KelOdbcTestDrivers)
  target_compile_definitions(${name} PRIVATE ${kel_test_definitions})
  if(KEL_BUILD_TESTS)
    # Compiled as the tests' own code is (a benchmark is no product code),
    # with the options of GoogleTest that the tests' precompiled header was
    # made with (a macro of its own), though it links no test framework.
    kel_test_code(${name})
    target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
    if(NOT B_SMALLEST_CASE_BY)
      kel_add_benchmark_test(${name} COMMAND $<TARGET_FILE:${name}> FIXTURES ${B_FIXTURES}
        ENVIRONMENT ${B_ENVIRONMENT})
    endif()
  endif()
endfunction()

# kel_add_benchmark_test(<name> COMMAND <command...> [FIXTURES <fixture>...]
#                        [ENVIRONMENT <name=value>...])
# The test "BenchmarkSmallestCase.<name>" (label "benchmark"): the benchmark
# run once on its smallest case (KEL_BENCH_SMALLEST=1), which must end well,
# leaving no file in its temporary folder and no process running
# (benchmarks/support/smallest-case.sh). Every benchmark has one, so that
# none stops working unseen; no time of it is measured.
function(kel_add_benchmark_test name)
  if(NOT KEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "COMMAND;FIXTURES;ENVIRONMENT" ${ARGN})
  add_test(NAME BenchmarkSmallestCase.${name}
    COMMAND bash ${CMAKE_SOURCE_DIR}/benchmarks/support/smallest-case.sh ${B_COMMAND})
  set_tests_properties(BenchmarkSmallestCase.${name} PROPERTIES LABELS benchmark
    FIXTURES_REQUIRED "${B_FIXTURES};KelLeftovers" TIMEOUT 900)
  if(B_ENVIRONMENT)
    set_tests_properties(BenchmarkSmallestCase.${name} PROPERTIES ENVIRONMENT "${B_ENVIRONMENT}")
  endif()
endfunction()

if(NOT KEL_BUILD_TESTS)
  function(kel_add_test)
  endfunction()
  function(kel_discover_tests)
  endfunction()
  function(kel_add_script_test)
  endfunction()
  return()
endif()

# The tests' own code, in the sanitized build: the product code (libraries,
# programs, the stand's drivers) keeps both sanitizers and every check of
# theirs; the test programs' own sources are compiled with the address
# sanitizer only, without its checks of stack variables used after their
# scope. Those two cost nearly half the time of compiling a test source
# (their code is mostly large functions of assertions) and find little in
# it, and compiling the tests is most of the build. The product code the
# tests run is checked as before; what runs only in a test is checked for
# the memory faults that matter there.
set(kel_test_compile_options)
if(KEL_SANITIZE)
  set(kel_test_compile_options -fno-sanitize=undefined -fno-sanitize-address-use-after-scope)
endif()

# Marks a target as test code: the options above and the tests' precompiled
# header (made by KelTestMain with the same options).
function(kel_test_code target)
  target_compile_options(${target} PRIVATE ${kel_test_compile_options})
  if(KEL_PRECOMPILED_HEADERS AND NOT target STREQUAL "KelTestMain")
    target_precompile_headers(${target} REUSE_FROM KelTestMain)
  endif()
endfunction()

# The main function and scratch folder of every test program
# (tests/support/TestIsolation.h); it also makes the tests' precompiled header.
add_library(KelTestMain STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
target_link_libraries(KelTestMain PUBLIC GTest::gtest GTest::gmock KelOdbcTestDrivers Threads::Threads)
target_compile_definitions(KelTestMain PUBLIC ${kel_test_definitions})
if(KEL_PRECOMPILED_HEADERS)
  target_precompile_headers(KelTestMain PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/TestPch.h)
endif()
kel_test_code(KelTestMain)

# Each ctest run gets a folder of its own below <build>/test-runs, with its
# temporary folder, a private home, data and settings folder and its stand's
# state (cmake/KelTestRun.cmake): CTest reads the script before it starts any
# test and passes the run's folders on to every test through the environment.
# So what other programs write on the machine meanwhile is none of the run's
# business (nor the run's files theirs), and two runs in one build folder do
# not meet.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-run.cmake CONTENT
  "set(KEL_TEST_RUNS_FOLDER [==[${CMAKE_BINARY_DIR}/test-runs]==])
set(KEL_TEST_SOURCE_DIR [==[${CMAKE_SOURCE_DIR}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/KelTestRun.cmake]==])
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/test-run.cmake)

# Before the first test and after the last one: what the run left in its
# temporary folder and its private home, data and settings folders
# (tests/support/leftovers.sh). Every test requires the fixture.
add_test(NAME KelLeftoversBefore COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/leftovers.sh record)
add_test(NAME KelLeftoversAfter COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/leftovers.sh check)
set_tests_properties(KelLeftoversBefore PROPERTIES FIXTURES_SETUP KelLeftovers LABELS "unit;program;stand")
set_tests_properties(KelLeftoversAfter PROPERTIES FIXTURES_CLEANUP KelLeftovers LABELS "unit;program;stand")
add_test(NAME KelLeftoversCheck COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/leftovers-test.sh)
set_tests_properties(KelLeftoversCheck PROPERTIES FIXTURES_REQUIRED KelLeftovers LABELS unit)

# The tests of the stand that run the program as a user would (its command
# lines, standard streams and exit) and check what it leaves in the
# repository: besides their own labels they carry "program", so that the
# program users build (scripts/build.sh) runs them as well as the sanitized
# one (scripts/test.sh runs the tests labelled "program" with KEL_TEST_BUILD
# naming that build, tests/support/TestIsolation.h).
set(KEL_PROGRAM_STAND_TESTS
  "^(Readme|BadInputFile[A-Za-z]*|[A-Za-z]+StandProgram|DatabaseFunctionSetProgramStand|ObjectGenerateRoutineStand)\\.")

# kel_add_test(<name> [LABELS <label>...] SOURCES <files...> LIBS <targets...>
#              [FIXTURES <fixture>...] [ENVIRONMENT <name=value>...]
#              [PROPERTIES <property> <value>...] [FILTER <gtest filter>])
# A GoogleTest program; each of its tests becomes a CTest test. Labels:
# "unit" (no outside services; the default), "program" (runs the real KelCli
# binary), "stand" (needs the repository test stand). FIXTURES: CTest
# fixtures the tests require, e.g. KelStand. ENVIRONMENT: variables for the
# tests. PROPERTIES: further single-valued CTest properties; PROPERTIES
# FIXTURES_REQUIRED <f>, ENVIRONMENT <v> and LABELS <l> are read as the
# options of those names. FILTER: only the tests it matches get these
# settings; kel_discover_tests gives the others theirs.
function(kel_add_test name)
  cmake_parse_arguments(T "" "FILTER" "LABELS;SOURCES;LIBS;PROPERTIES;FIXTURES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} KelTestMain)
  kel_test_code(${name})
  set(filter)
  if(T_FILTER)
    set(filter FILTER ${T_FILTER})
  endif()
  kel_discover_tests(${name} LABELS ${T_LABELS} FIXTURES ${T_FIXTURES} ENVIRONMENT ${T_ENVIRONMENT}
    PROPERTIES ${T_PROPERTIES} ${filter})
endfunction()

# kel_discover_tests(<test program> [FILTER <gtest filter>] [LABELS ...]
#                    [FIXTURES ...] [ENVIRONMENT ...] [PROPERTIES ...])
# Makes CTest tests of the tests of a program that FILTER matches (all when
# none is given), with the settings kel_add_test describes. A program whose
# tests need different labels or fixtures is registered once per group.
function(kel_discover_tests name)
  cmake_parse_arguments(T "" "FILTER" "LABELS;PROPERTIES;FIXTURES;ENVIRONMENT" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()

  # Multi-valued properties cannot pass through gtest_discover_tests (it
  # flattens them into its property list): they are set by a script of our
  # own that CTest reads after the discovered tests.
  set(fixtures ${T_FIXTURES} KelLeftovers)
  set(environment ${T_ENVIRONMENT})
  set(properties)
  set(rest ${T_PROPERTIES})
  while(rest)
    list(POP_FRONT rest key value)
    if(key STREQUAL "FIXTURES_REQUIRED")
      list(APPEND fixtures ${value})
    elseif(key STREQUAL "ENVIRONMENT")
      list(APPEND environment ${value})
    elseif(key STREQUAL "LABELS")
      list(APPEND T_LABELS ${value})
    else()
      list(APPEND properties ${key} ${value})
    endif()
  endwhile()

  get_property(count TARGET ${name} PROPERTY KEL_TEST_GROUPS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${name} PROPERTY KEL_TEST_GROUPS ${count})
  set(list_variable ${name}_${count}_TESTS)
  set(filter)
  if(T_FILTER)
    set(filter TEST_FILTER ${T_FILTER})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_LIST ${list_variable} ${filter}
    PROPERTIES ${properties})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_${count}_properties.cmake)
  file(GENERATE OUTPUT ${script} CONTENT "foreach(test IN LISTS ${list_variable})
  set(labels [==[${T_LABELS}]==])
  if(test MATCHES [==[${KEL_PROGRAM_STAND_TESTS}]==])
    list(APPEND labels program)
  endif()
  set_tests_properties(\"\${test}\" PROPERTIES
    LABELS \"\${labels}\"
    FIXTURES_REQUIRED [==[${fixtures}]==]
    ENVIRONMENT [==[${environment}]==])
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# kel_add_script_test(<name> LABELS <label>... COMMAND <command...> [FIXTURES ...])
# A test that is a command rather than a GoogleTest program.
function(kel_add_script_test name)
  cmake_parse_arguments(T "" "" "LABELS;COMMAND;FIXTURES;ENVIRONMENT" ${ARGN})
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" FIXTURES_REQUIRED "${T_FIXTURES};KelLeftovers")
  if(T_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()
