# cmake -DTABLES=<folder of the table descriptions> -DOUTPUT=<file> -P KelColumnWidths.cmake
# Writes, from the repository's table descriptions, one line per text column
# of a given width: KEL_COLUMN_WIDTH(L"table", L"column", width). The
# data-access library checks every text it writes against these widths.
file(GLOB descriptions "${TABLES}/*.json")
list(SORT descriptions)
set(lines "// Written at build time from DaoLib/Schema/tables; not to be edited.\n")
foreach(description IN LISTS descriptions)
  file(READ "${description}" json)
  string(JSON table GET "${json}" table)
  string(JSON count LENGTH "${json}" columns)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON type GET "${json}" columns ${i} type)
    if(type STREQUAL "varchar" OR type STREQUAL "char")
      string(JSON name GET "${json}" columns ${i} name)
      string(JSON width GET "${json}" columns ${i} width)
      string(APPEND lines "KEL_COLUMN_WIDTH(L\"${table}\", L\"${name}\", ${width})\n")
    endif()
  endforeach()
endforeach()
# Written only when it changed, so that an unchanged description rebuilds
# nothing.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL lines)
  file(WRITE "${OUTPUT}" "${lines}")
endif()
