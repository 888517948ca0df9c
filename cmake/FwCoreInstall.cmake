# Install rules of the library FwCore for programs that build against it: the shared
# library with its SONAME and development link, the two headers, a pkg-config file and a
# CMake package (find_package(FwCore) gives the imported target FwCore::FwCore).
include(CMakePackageConfigHelpers)

set(FWCORE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/FwCore)

install(TARGETS FwCore EXPORT FwCoreTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES fwcore/include/fwcore.h fwcore/include/fwcore_params.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT FwCoreTargets NAMESPACE FwCore:: DESTINATION ${FWCORE_CMAKE_DIR})
configure_package_config_file(packaging/FwCoreConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/packaging/FwCoreConfig.cmake
                              INSTALL_DESTINATION ${FWCORE_CMAKE_DIR})
# Programs built against 1.x run with any later 1.y: the C interface only grows.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/FwCoreConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/FwCoreConfig.cmake
              ${CMAKE_BINARY_DIR}/packaging/FwCoreConfigVersion.cmake
        DESTINATION ${FWCORE_CMAKE_DIR})

# fwcore.pc names the prefix it is installed under, which is known only when installing
# (cmake --install --prefix, or /usr inside the package), so it is written then, straight
# into the destination: two installs of one build tree never share a file.
file(READ packaging/fwcore.pc.in FWCORE_PC_TEMPLATE)
install(CODE "
  set(FWCORE_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(FWCORE_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(FWCORE_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(FWCORE_PC_VERSION \"${PROJECT_VERSION}\")
  set(_pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/fwcore.pc\")
  message(STATUS \"Installing: \${_pc}\")
  file(CONFIGURE OUTPUT \"\${_pc}\" CONTENT [==[${FWCORE_PC_TEMPLATE}]==] @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_pc}\")
")
