# Programs that load some shared libraries on their first use instead of at
# start (see App/LazyLibraries.cpp). The stubs are x86-64 code: elsewhere, or
# with KEL_LAZY_LIBRARIES off, the program links the libraries as usual.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
   AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KEL_LAZY_LIBRARIES_POSSIBLE ON)
else()
  set(KEL_LAZY_LIBRARIES_POSSIBLE OFF)
endif()
option(KEL_LAZY_LIBRARIES "Load the document libraries on first use (x86-64 Linux only)" ${KEL_LAZY_LIBRARIES_POSSIBLE})
if(KEL_LAZY_LIBRARIES AND NOT KEL_LAZY_LIBRARIES_POSSIBLE)
  message(STATUS "KEL_LAZY_LIBRARIES: not possible for ${CMAKE_SYSTEM_PROCESSOR}; the libraries are linked")
endif()
if(KEL_LAZY_LIBRARIES AND KEL_LAZY_LIBRARIES_POSSIBLE)
  set(KEL_LAZY_LIBRARIES_ACTIVE ON)
else()
  set(KEL_LAZY_LIBRARIES_ACTIVE OFF)
endif()

set(KEL_LAZY_LIBRARIES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/LazyLibraries.sh)
if(KEL_LAZY_LIBRARIES_ACTIVE AND NOT TARGET KelLazyLibraries)
  # The loader the stubs call, and the program's own copies of the variables
  # of those libraries that it uses.
  add_library(KelLazyLibraries OBJECT ${CMAKE_CURRENT_LIST_DIR}/LazyLibraries.cpp)
endif()

# kel_link_lazily(<target> <library targets...>)
# Links <target> so that it loads the shared libraries of the given imported
# targets on the first call of one of their functions; it compiles against
# them as usual. A shared library this build makes is loaded from the
# program's own folder, where it must lie. Linked directly when lazy loading
# is not active.
function(kel_link_lazily target)
  if(NOT KEL_LAZY_LIBRARIES_ACTIVE)
    target_link_libraries(${target} PRIVATE ${ARGN})
    return()
  endif()
  # Libraries that link one of these for their users leave it out of this
  # target's link (see ServiceLib).
  set_property(TARGET ${target} APPEND PROPERTY KEL_LAZY_LINKED ${ARGN})
  set(files)
  foreach(library IN LISTS ARGN)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      # pkg-config targets name their libraries by path.
      get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
      foreach(link IN LISTS links)
        if(IS_ABSOLUTE "${link}" AND link MATCHES "\\.so(\\.[0-9]+)*$")
          list(APPEND files "library ${link}")
        endif()
      endforeach()
    else()
      get_target_property(imported ${library} IMPORTED)
      if(imported)
        list(APPEND files "library $<TARGET_FILE:${library}>")
      else()
        list(APPEND files "own $<TARGET_FILE:${library}>")
        add_dependencies(${target} ${library})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(JOIN files "\n" libraries)
  set(description ${CMAKE_CURRENT_BINARY_DIR}/LazyLibraries/${target}.txt)
  file(GENERATE OUTPUT ${description} CONTENT "readelf ${CMAKE_READELF}\n${libraries}\n")
  set(launcher bash ${KEL_LAZY_LIBRARIES_SCRIPT} --description ${description}
    --stubs ${CMAKE_CURRENT_BINARY_DIR}/LazyLibraries/${target}.s --)
  set_target_properties(${target} PROPERTIES CXX_LINKER_LAUNCHER "${launcher}" C_LINKER_LAUNCHER "${launcher}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${description} ${KEL_LAZY_LIBRARIES_SCRIPT})
  target_link_libraries(${target} PRIVATE KelLazyLibraries ${CMAKE_DL_LIBS})
endfunction()
