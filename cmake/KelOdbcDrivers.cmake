# The ODBC drivers tests load: SQLite (unit tests, no outside service) and
# psqlODBC (behind the test stand). Found as unixODBC knows them (odbcinst
# -q -d), a bare file name being looked up in the driver folders of this
# machine's architecture; else by file name in those folders. Tests write
# their own odbcinst.ini, so they need the full path.
#   KEL_SQLITE_ODBC_DRIVER, KEL_POSTGRES_ODBC_DRIVER (cache; set them to override)

set(kel_odbc_driver_folders)
if(CMAKE_LIBRARY_ARCHITECTURE)
  list(APPEND kel_odbc_driver_folders /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
list(APPEND kel_odbc_driver_folders /usr/lib64/odbc /usr/lib/odbc /usr/local/lib/odbc /usr/lib64 /usr/lib /usr/local/lib)

find_program(KEL_ODBCINST_PROGRAM odbcinst)

# kel_find_odbc_driver(<variable> <file name> <driver name>...)
function(kel_find_odbc_driver variable file)
  if(${variable} AND EXISTS "${${variable}}")
    return()
  endif()
  set(found)
  if(KEL_ODBCINST_PROGRAM)
    foreach(driver ${ARGN})
      execute_process(COMMAND ${KEL_ODBCINST_PROGRAM} -q -d -n "${driver}"
        OUTPUT_VARIABLE section ERROR_QUIET RESULT_VARIABLE failed)
      if(NOT failed AND section MATCHES "\n[ \t]*Driver[ \t]*=[ \t]*([^\n]+)")
        string(STRIP "${CMAKE_MATCH_1}" path)
        if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
          set(found ${path})
        elseif(NOT IS_ABSOLUTE "${path}")
          find_file(candidate_${variable} ${path} PATHS ${kel_odbc_driver_folders} NO_DEFAULT_PATH NO_CACHE)
          if(candidate_${variable})
            set(found ${candidate_${variable}})
          endif()
        endif()
      endif()
      if(found)
        break()
      endif()
    endforeach()
  endif()
  if(NOT found)
    find_file(candidate_${variable} ${file} PATHS ${kel_odbc_driver_folders} NO_DEFAULT_PATH NO_CACHE)
    if(candidate_${variable})
      set(found ${candidate_${variable}})
    endif()
  endif()
  if(found)
    message(STATUS "ODBC driver for tests: ${found}")
  else()
    message(WARNING "ODBC driver ${file} not found; tests that load it fail (install it: scripts/setup.sh)")
    set(found ${file}-NOTFOUND)
  endif()
  set(${variable} ${found} CACHE FILEPATH "ODBC driver the tests load" FORCE)
endfunction()

kel_find_odbc_driver(KEL_SQLITE_ODBC_DRIVER libsqlite3odbc.so "SQLite3" "SQLite3 ODBC Driver")
kel_find_odbc_driver(KEL_POSTGRES_ODBC_DRIVER psqlodbcw.so "PostgreSQL Unicode")

# The two paths as compile definitions, for tests and benchmarks.
add_library(KelOdbcTestDrivers INTERFACE)
target_compile_definitions(KelOdbcTestDrivers INTERFACE
  KEL_SQLITE_ODBC_DRIVER="${KEL_SQLITE_ODBC_DRIVER}"
  KEL_POSTGRES_ODBC_DRIVER="${KEL_POSTGRES_ODBC_DRIVER}")
