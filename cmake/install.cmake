# Install rules: the filter library (with its versioned SONAME), its header,
# a pkg-config file, a CMake package that exports the imported target
# vs_m11::vs_m11, m11view and its man page. `make install PREFIX=DIR` runs
# them through `cmake --install`.
include(CMakePackageConfigHelpers)

# Always lib, whatever the platform would choose: m11view looks for the
# library in ../lib beside its own directory.
set(VS_M11_INSTALL_LIBDIR lib)
set(VS_M11_INSTALL_CMAKEDIR ${VS_M11_INSTALL_LIBDIR}/cmake/vs_m11)

install(TARGETS vs_m11 EXPORT vs_m11Targets
  LIBRARY DESTINATION ${VS_M11_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vs_m11.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT vs_m11Targets NAMESPACE vs_m11:: DESTINATION ${VS_M11_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vs_m11Config.cmake.in
  ${CMAKE_BINARY_DIR}/install/vs_m11Config.cmake
  INSTALL_DESTINATION ${VS_M11_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/vs_m11ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/install/vs_m11Config.cmake
  ${CMAKE_BINARY_DIR}/install/vs_m11ConfigVersion.cmake
  DESTINATION ${VS_M11_INSTALL_CMAKEDIR})

# The .pc file finds its prefix from where it is installed, so the prefix
# can be chosen at install time.
configure_file(${CMAKE_CURRENT_LIST_DIR}/vs_m11.pc.in ${CMAKE_BINARY_DIR}/install/vs_m11.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/vs_m11.pc DESTINATION ${VS_M11_INSTALL_LIBDIR}/pkgconfig)

if(TARGET m11view)
  install(TARGETS m11view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/m11view.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The conversion library, beside the filter that it loads: its header, a
# pkg-config file and a CMake package that exports m11convert::m11convert.
if(TARGET m11convert)
  get_target_property(M11CONVERT_VERSION m11convert VERSION)
  set(M11CONVERT_INSTALL_CMAKEDIR ${VS_M11_INSTALL_LIBDIR}/cmake/m11convert)
  install(TARGETS m11convert EXPORT m11convertTargets
    LIBRARY DESTINATION ${VS_M11_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/include/m11convert.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT m11convertTargets NAMESPACE m11convert:: DESTINATION ${M11CONVERT_INSTALL_CMAKEDIR})
  configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/m11convertConfig.cmake.in
    ${CMAKE_BINARY_DIR}/install/m11convertConfig.cmake
    INSTALL_DESTINATION ${M11CONVERT_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/m11convertConfigVersion.cmake
    VERSION ${M11CONVERT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES
    ${CMAKE_BINARY_DIR}/install/m11convertConfig.cmake
    ${CMAKE_BINARY_DIR}/install/m11convertConfigVersion.cmake
    DESTINATION ${M11CONVERT_INSTALL_CMAKEDIR})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/m11convert.pc.in ${CMAKE_BINARY_DIR}/install/m11convert.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/install/m11convert.pc DESTINATION ${VS_M11_INSTALL_LIBDIR}/pkgconfig)
endif()

# The shared-mime-info type of Mass 11 documents. Its database is rebuilt
# where the tool is found, for a real install only: a staged one (DESTDIR)
# leaves that to the package's own trigger.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mass11-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vs_m11-mass11.xml)
find_program(VS_M11_UPDATE_MIME_DATABASE update-mime-database)
if(VS_M11_UPDATE_MIME_DATABASE)
  install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      execute_process(COMMAND \"${VS_M11_UPDATE_MIME_DATABASE}\"
        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(WARNING \"update-mime-database failed: run it to name *.m11 files\")
      endif()
    endif()")
endif()
