# Boost, linked statically into the programs. Every run of the program starts
# its log, so loading and relocating the shared Boost libraries was a fixed
# share of each start; and the shared Boost.Regex loads ICU, which none of the
# product's expressions needs.
#
# The static Boost archives of the distribution hold position-dependent code,
# fit for programs only. A shared library or module of ours (the stand's ODBC
# drivers) therefore links the shared Boost libraries: link the item that
# kel_boost_link_item(<variable> <component>) gives, which picks the one or
# the other by the type of the target being linked.
set(Boost_USE_STATIC_LIBS ON)
find_package(Boost 1.74 REQUIRED COMPONENTS program_options log log_setup filesystem date_time system thread regex)
unset(Boost_USE_STATIC_LIBS)

function(kel_boost_link_item variable component)
  set(shared KelBoostShared::${component})
  if(NOT TARGET ${shared})
    get_target_property(archive Boost::${component} IMPORTED_LOCATION_RELEASE)
    get_filename_component(folder "${archive}" DIRECTORY)
    find_library(KEL_BOOST_${component}_SHARED
      NAMES libboost_${component}.so.${Boost_VERSION} libboost_${component}.so
      PATHS "${folder}" NO_DEFAULT_PATH REQUIRED)
    add_library(${shared} SHARED IMPORTED GLOBAL)
    set_target_properties(${shared} PROPERTIES
      IMPORTED_LOCATION "${KEL_BOOST_${component}_SHARED}"
      INTERFACE_INCLUDE_DIRECTORIES "${Boost_INCLUDE_DIRS}")
  endif()
  set(linked_shared "$<OR:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>>")
  set(${variable} "$<IF:${linked_shared},${shared},Boost::${component}>" PARENT_SCOPE)
endfunction()
