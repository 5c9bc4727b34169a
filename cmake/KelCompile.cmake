# Compiler and linker settings every target shares, and the precompiled
# headers.
#
# Build time is dominated by parsing the same heavy headers (the standard
# library, Boost, cpprestsdk, GoogleTest) in every translation unit. Each is
# parsed once per build instead: one precompiled header for the product code
# (libraries, programs, stand drivers) and one for the tests, each made by
# one target and reused by all others. GCC accepts a precompiled header only
# when the macros and code-generation options it was made with are the ones
# of the translation unit, so every target gets the same of both:
#   - every object is position-independent (-fPIC), executables too;
#   - the compile definitions and include folders of every outside library
#     are given to all targets, not only to those that link it;
#   - the test definitions are set by kel_add_test, the same for every test.
# A target that adds a definition of its own gets a -Winvalid-pch warning
# and still builds, only slower: give such a definition to every target or
# keep it in a header.

option(KEL_PRECOMPILED_HEADERS "Parse the heavy outside headers once per build" ON)

# Compiling a target's sources in batches of 16 (one translation unit each)
# instead of one by one takes a quarter of the time: the headers, the inline
# and template code of each batch are compiled once. The price is that the
# names in a source file's unnamed namespace must not clash with those of the
# other files of its target: give file-local helpers names of their own, or
# share one helper in a header.
option(KEL_UNITY_BUILD "Compile each target's sources in batches" ON)
if(KEL_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()

add_compile_options(-Wall -Wextra -Winvalid-pch -fPIC)
# The suite's builds make every warning an error (scripts/test.sh turns this
# on for both), so that no warning lands. Off by default: a user's compiler
# newer than the one the tree is kept clean for may warn where none did,
# and the program is no worse for it.
option(KEL_WARNINGS_AS_ERRORS "Fail the build on any compiler warning" OFF)
if(KEL_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
# Each function in a section of its own: the program's link lays out the
# functions a start runs through side by side (kel_link_for_start_up).
if(NOT KEL_SANITIZE)
  add_compile_options(-ffunction-sections)
endif()
if(KEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitized build only runs the tests. Its programs are linked at a fixed
  # address: a position-independent one spends half of its start in the
  # dynamic loader's relocations, and the suite starts over a thousand of them.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()

# lld links the test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KEL_HAVE_LLD)
if(KEL_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# kel_pack_relocations(<program>)
# The product's programs are position-independent and start once per command:
# their relative relocations, packed, take a few kilobytes instead of a
# megabyte to read and apply at each start. Only where the C library's loader
# takes packed relocations and GNU ld marks them as it requires (lld 14 does
# not), as a test program shows; the sanitized build's programs have none.
if(NOT KEL_SANITIZE AND NOT DEFINED KEL_HAVE_PACKED_RELOCATIONS)
  include(CheckCXXSourceRuns)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=bfd -pie LINKER:-z,pack-relative-relocs)
  check_cxx_source_runs([[
    static const char* const names[] = {"a", "b", "c"};
    static const char* const* const table[] = {&names[0], &names[1], &names[2]};
    int main() { return *table[2][0] == 'c' ? 0 : 1; }
  ]] KEL_HAVE_PACKED_RELOCATIONS)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()
function(kel_pack_relocations target)
  if(KEL_HAVE_PACKED_RELOCATIONS AND NOT KEL_SANITIZE)
    target_link_options(${target} PRIVATE -fuse-ld=bfd LINKER:-z,pack-relative-relocs)
  endif()
endfunction()

# kel_link_for_start_up(<program> <order file>)
# Links a program that starts once per command for a short start.
#
# A position-independent program has every pointer of its tables, virtual
# tables and type information relocated at each start: the loader writes to
# each page of them (over 70 for KelCli), and each write makes a private copy
# of the page, a fault that costs a start more than the whole of a
# "--version" run's own work. Linked at a fixed address, the program needs no
# such relocations and reads those pages from the file as they are needed.
# The price is that the program's own image no longer moves from run to run;
# its libraries, stack, heap and threads' stacks still do. Packagers who want
# the image moved too turn KEL_FIXED_ADDRESS_PROGRAMS off; the program is then
# position-independent with its relocations packed (kel_pack_relocations).
#
# At a fixed address, lld lays out the functions the order file names (those
# a start runs through, KelCli/App/StartUpOrder.sh) side by side at the start
# of the code: a start then reads its code from a few pages, where the
# compiler's order spreads it over more than fifty, each a fault of its own.
# Names the program no longer has are passed over.
option(KEL_FIXED_ADDRESS_PROGRAMS "Link the product's programs at a fixed address, for a faster start" ON)
function(kel_link_for_start_up target order)
  if(KEL_SANITIZE)
    return()
  endif()
  if(NOT KEL_FIXED_ADDRESS_PROGRAMS)
    kel_pack_relocations(${target})
    return()
  endif()
  target_link_options(${target} PRIVATE -no-pie)
  if(KEL_HAVE_LLD)
    target_link_options(${target} PRIVATE LINKER:--symbol-ordering-file=${order} LINKER:--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()

# kel_link_cxx_runtime_statically(<program>)
# Loading the shared C++ runtime, and binding the program's thousands of
# references to it (every class's type information and virtual table refers
# to it), took a third of a "--version" run: the program links it in. It
# exports none of it, so a C++ library it loads on first use (the HTTP and
# JSON library, the request maker) binds to the shared runtime of its own;
# only standard types of the one compiler release cross between the two, as
# they do between the program and any such library.
#
# The unwinder is the exception: there must be one in the process. An
# exception thrown in such a library is unwound by the shared one, which
# calls the program's handlers; a program with an unwinder of its own
# (-static-libgcc) would have them read the shared unwinder's state with its
# own code, and the process aborts. So the program links the shared unwinder
# (libgcc_s, a small library every C++ program on the system loads) and only
# the C++ runtime statically: exceptions then cross between the program and
# its libraries both ways. Sanitizer builds keep the shared runtime their
# run-time library expects.
if(NOT KEL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(KEL_CXX_RUNTIME_STATIC ON)
else()
  set(KEL_CXX_RUNTIME_STATIC OFF)
endif()
function(kel_link_cxx_runtime_statically target)
  if(KEL_CXX_RUNTIME_STATIC)
    target_link_options(${target} PRIVATE -static-libstdc++ -shared-libgcc)
  endif()
endfunction()

# kel_optimize_when_sanitized(<target>...)
# Code that nearly every process of the test suite runs through for every
# statement and text it handles (the text conversions, the stand's ODBC
# drivers): compiled with -O1 in the sanitized build, where the rest is not
# optimized. The sanitizers' checks stay; the time the suite spends in it
# drops to a fraction. Such a target does without the product precompiled
# header, which is made without optimization and so does not fit.
function(kel_optimize_when_sanitized)
  if(NOT KEL_SANITIZE)
    return()
  endif()
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -O1)
    set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON KEL_OPTIMIZED_WHEN_SANITIZED ON)
  endforeach()
endfunction()

# What such code calls of the templates it shares with the unoptimized code
# (the members of std::basic_string, Boost.Regex's matcher over string
# iterators) is not inlined under the undefined-behaviour checks, and the
# linker keeps one copy of each: the first it reads, most often an
# unoptimized one. So a hot loop there writes through a pointer into a
# string made at its length rather than appending a character at a time.
#
# kel_optimize_sources_when_sanitized(<source>...)
# The same for single sources of a target, in the folder that adds the
# target: those where the regular expression library's matcher runs (Clang
# compiles its templates into each such source, where GCC uses the library's
# own optimized copy). Each is compiled on its own, without the precompiled
# header.
function(kel_optimize_sources_when_sanitized)
  if(NOT KEL_SANITIZE)
    return()
  endif()
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O1 SKIP_UNITY_BUILD_INCLUSION ON
    SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The compile definitions and include folders of an imported target and of
# everything it links, followed through INTERFACE_LINK_LIBRARIES.
function(kel_collect_usage target out_definitions out_includes)
  set(definitions)
  set(includes)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(d ${current} INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(i ${current} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(l ${current} INTERFACE_LINK_LIBRARIES)
    if(d)
      list(APPEND definitions ${d})
    endif()
    if(i)
      list(APPEND includes ${i})
    endif()
    if(l)
      foreach(lib ${l})
        # Skip generator expressions such as $<LINK_ONLY:...>.
        if(NOT lib MATCHES "^\\$<")
          list(APPEND pending ${lib})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out_definitions} ${definitions} PARENT_SCOPE)
  set(${out_includes} ${includes} PARENT_SCOPE)
endfunction()

set(kel_outside_libraries
  Boost::program_options Boost::log Boost::log_setup Boost::filesystem Boost::date_time Boost::system
  Boost::thread cpprestsdk::cpprest PkgConfig::CRYPTOPP PkgConfig::LIBXML2 PkgConfig::LIBXSLT)
set(kel_all_definitions)
set(kel_all_includes)
foreach(lib ${kel_outside_libraries})
  kel_collect_usage(${lib} d i)
  list(APPEND kel_all_definitions ${d})
  list(APPEND kel_all_includes ${i})
endforeach()
list(REMOVE_DUPLICATES kel_all_definitions)
list(REMOVE_DUPLICATES kel_all_includes)
add_compile_definitions(${kel_all_definitions})
include_directories(SYSTEM ${kel_all_includes})

# The product precompiled header, made by an object library of its own.
if(KEL_PRECOMPILED_HEADERS)
  add_library(KelProductPch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/PchAnchor.cpp)
  target_precompile_headers(KelProductPch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/ProductPch.h)
endif()

# Gives every program of the sanitized build the sanitizer settings of
# SanitizerDefaults.cpp; called with kel_apply_product_pch.
function(kel_apply_sanitizer_defaults)
  if(NOT KEL_SANITIZE)
    return()
  endif()
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
      endif()
    endforeach()
  endwhile()
endfunction()

# Gives every target of the tree that has no precompiled header yet the
# product one (and the programs of the sanitized build their settings, see
# above); called once at the end of the top CMakeLists.txt, so targets
# that folders add later need nothing of their own.
function(kel_apply_product_pch)
  kel_apply_sanitizer_defaults()
  if(NOT KEL_PRECOMPILED_HEADERS)
    return()
  endif()
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
         OR target STREQUAL "KelProductPch")
        continue()
      endif()
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      get_target_property(optimized ${target} KEL_OPTIMIZED_WHEN_SANITIZED)
      if(NOT own AND NOT reused AND NOT optimized)
        target_precompile_headers(${target} REUSE_FROM KelProductPch)
      endif()
    endforeach()
  endwhile()
endfunction()
