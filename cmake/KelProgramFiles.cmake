# kel_program_files(<target> <folder> <files...>)
# Files the program reads from a folder beside itself, such as the standard
# set files under "Administrator/...": copied into <folder> of the build
# tree's program folder by the target <target> (built by default), so the
# program and the tests find them there, and installed into <folder> beside
# the installed program. <folder> is relative to the program's folder.
function(kel_program_files target folder)
  set(build_folder "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}")
  set(copies)
  foreach(file IN LISTS ARGN)
    get_filename_component(name "${file}" NAME)
    add_custom_command(OUTPUT "${build_folder}/${name}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${build_folder}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${build_folder}/${name}"
      DEPENDS "${file}" VERBATIM)
    list(APPEND copies "${build_folder}/${name}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
  install(FILES ${ARGN} DESTINATION "${KEL_INSTALL_PROGRAM_DIR}/${folder}")
  kel_program_needs(${target})
endfunction()

# kel_program_needs(<target>...)
# Targets that write files the program reads at run time (definition files,
# set files, the supplied applications) or that the install copies: the
# program depends on each (cmake/KelInstall.cmake), so that building the
# program alone, as scripts/build.sh does, leaves it able to run and to be
# installed.
function(kel_program_needs)
  set_property(GLOBAL APPEND PROPERTY KEL_PROGRAM_FILE_TARGETS ${ARGN})
endfunction()
