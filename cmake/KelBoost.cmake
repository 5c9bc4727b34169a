# Boost. The programs of the product link it statically: every run of the
# program starts its log, so loading and relocating the shared Boost
# libraries was a fixed share of each start; and the shared Boost.Regex loads
# ICU, which none of the product's expressions needs.
#
# Boost.Log, Boost.Regex and what they build on are static everywhere (the
# shared and the static Boost.Log differ in their symbols, so one kind serves
# the whole tree). Boost.ProgramOptions, Boost.Filesystem and Boost.System,
# which the common library brings to every target, are static only for a
# program that asks for it with kel_link_boost_statically(<target>), and
# shared for the rest: the distribution's static archives hold
# position-dependent code, unfit for a shared library or module (the stand's
# ODBC drivers), and a test program that has the shared ones from its start
# gives a driver loaded later the copies it needs. Link them through
# ${KEL_BOOST_PROGRAM_OPTIONS}, ${KEL_BOOST_FILESYSTEM} and ${KEL_BOOST_SYSTEM}.
set(Boost_USE_STATIC_LIBS ON)
find_package(Boost 1.74 REQUIRED COMPONENTS program_options log log_setup filesystem date_time system thread regex)
unset(Boost_USE_STATIC_LIBS)

foreach(component program_options filesystem system)
  get_target_property(archive Boost::${component} IMPORTED_LOCATION_RELEASE)
  get_filename_component(folder "${archive}" DIRECTORY)
  find_library(KEL_BOOST_${component}_SHARED
    NAMES libboost_${component}.so.${Boost_VERSION} libboost_${component}.so
    PATHS "${folder}" NO_DEFAULT_PATH REQUIRED)
  add_library(KelBoostShared::${component} SHARED IMPORTED GLOBAL)
  set_target_properties(KelBoostShared::${component} PROPERTIES
    IMPORTED_LOCATION "${KEL_BOOST_${component}_SHARED}"
    INTERFACE_INCLUDE_DIRECTORIES "${Boost_INCLUDE_DIRS}")
  string(TOUPPER ${component} name)
  set(KEL_BOOST_${name}
    "$<IF:$<BOOL:$<TARGET_PROPERTY:KEL_STATIC_BOOST>>,Boost::${component},KelBoostShared::${component}>")
endforeach()

function(kel_link_boost_statically target)
  set_property(TARGET ${target} PROPERTY KEL_STATIC_BOOST ON)
endfunction()
