# The packages: for Linux, the Debian package and the tarball; for Windows, a ZIP.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The rovnice authors")
set(CPACK_PACKAGE_CONTACT "The rovnice authors <rovnice@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "solve the linear equation a*x + b = 0 at the console")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "rovnice asks for the two coefficients a and b, writes the solution of\n"
  "a*x + b = 0 to two decimals (or says that there is no solution, or that\n"
  "every x is one), waits for one more Enter and exits. Numbers are read and\n"
  "written with a point as the decimal separator whatever the locale. Input\n"
  "that is not a number, or an arithmetic overflow, ends the run with a\n"
  "report on standard error and exit code 1.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_FILE_NAME ${PROJECT_NAME}_${PROJECT_VERSION}_${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})

if(WIN32)
  # rovnice.exe, the README and the licence in one folder.
  set(CPACK_COMPONENTS_ALL program)
else()
  # The Debian package and the tarball: the program in /usr/bin, its manual page compressed, and the
  # copyright file and changelog where Debian keeps them.
  set(package_doc share/doc/${PROJECT_NAME})
  set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

  # gzip -9n: no name or time stamp inside, so the same sources give the same bytes.
  foreach(file man1/rovnice.1 changelog)
    get_filename_component(name ${file} NAME)
    if(file STREQUAL changelog)
      set(source ${packaging_dir}/changelog)
    else()
      set(source ${PROJECT_SOURCE_DIR}/man/${name})
    endif()
    set(compressed ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
      COMMAND gzip -9nc ${source} > ${compressed}
      DEPENDS ${source} VERBATIM)
    list(APPEND compressed_files ${compressed})
  endforeach()
  add_custom_target(package_files ALL DEPENDS ${compressed_files})

  install(FILES ${PROJECT_BINARY_DIR}/packaging/rovnice.1.gz DESTINATION share/man/man1
          COMPONENT package EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz ${packaging_dir}/copyright
          DESTINATION ${package_doc} COMPONENT package EXCLUDE_FROM_ALL)
  install(FILES ${packaging_dir}/lintian-overrides DESTINATION share/lintian/overrides
          RENAME ${PROJECT_NAME} COMPONENT package EXCLUDE_FROM_ALL)

  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # The program and what the package adds; the uncompressed manual page is for `cmake --install`.
  set(CPACK_COMPONENTS_ALL program package)
  set(CPACK_DEB_COMPONENT_INSTALL ON)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
endif()

include(CPack)
