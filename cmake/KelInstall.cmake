# cmake --install <build> --prefix <prefix> lays out the program:
#
#   <prefix>/lib/kel/KelCli                 the program
#   <prefix>/lib/kel/libKelHttpRequest.so   its HTTP request maker, loaded on first use
#   <prefix>/lib/kel/VqOdbcShmServer32      its shared-memory server
#   <prefix>/lib/kel/VqOdbcShmServer64      -> VqOdbcShmServer32
#   <prefix>/lib/kel/Administrator/vql_*    the repository definition files
#   <prefix>/lib/kel/Administrator/Data Type Mappings/
#   <prefix>/lib/kel/Administrator/Function Sets/
#   <prefix>/lib/kel/Application/
#   <prefix>/lib/kel/DocImages/
#   <prefix>/bin/KelCli                     -> ../lib/kel/KelCli
#
# The program finds its server, its library and its install folders beside
# the file it runs from, which the system reports with links resolved; so
# they sit beside the program in a folder of its own, and bin/ holds only a
# link.
# DESTDIR is honoured.


if(TARGET KelCli AND TARGET VqOdbcShmServer32)
  # Everything the program reads beside itself is made with it.
  get_property(kel_program_file_targets GLOBAL PROPERTY KEL_PROGRAM_FILE_TARGETS)
  add_dependencies(KelCli VqOdbcShmServer32 KelHttpRequest ${kel_program_file_targets})
  install(TARGETS KelCli VqOdbcShmServer32 RUNTIME DESTINATION ${KEL_INSTALL_PROGRAM_DIR})
  install(TARGETS KelHttpRequest LIBRARY DESTINATION ${KEL_INSTALL_PROGRAM_DIR})
  foreach(folder "Administrator/Data Type Mappings" "Administrator/Function Sets" "Application" "DocImages")
    install(DIRECTORY DESTINATION "${KEL_INSTALL_PROGRAM_DIR}/${folder}")
  endforeach()

  # The links: relative, so that the installed tree may be moved.
  file(RELATIVE_PATH kel_bin_to_program /bin /${KEL_INSTALL_PROGRAM_DIR}/KelCli)
  install(CODE "
    set(program_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KEL_INSTALL_PROGRAM_DIR}\")
    set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    message(STATUS \"Installing: \${program_dir}/VqOdbcShmServer64\")
    file(REMOVE \"\${program_dir}/VqOdbcShmServer64\")
    file(CREATE_LINK VqOdbcShmServer32 \"\${program_dir}/VqOdbcShmServer64\" SYMBOLIC)
    message(STATUS \"Installing: \${bin_dir}/KelCli\")
    file(MAKE_DIRECTORY \"\${bin_dir}\")
    file(REMOVE \"\${bin_dir}/KelCli\")
    file(CREATE_LINK ${kel_bin_to_program} \"\${bin_dir}/KelCli\" SYMBOLIC)
  ")
endif()
