# The manual pages, the shell completion, the package's documents and the Debian package
# (CPack's DEB generator): `./package` builds it from the release preset, as does
# `cmake --build --preset release --target package`.

set(RIDIVARU_PACKAGE_NAME ridivaruvov)
set(RIDIVARU_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${RIDIVARU_PACKAGE_NAME})
find_program(GZIP_PROGRAM gzip REQUIRED)

# gzip -n keeps no name and no time stamp in the file: the package's bytes depend only on
# the sources.
function(ridivaru_gzip_file input output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${GZIP_PROGRAM} -9nc ${input} > ${output}
                     DEPENDS ${input} VERBATIM)
endfunction()

# Manual pages vovsim(1) and RidivaruVov(1), with the version filled in. vovsim's
# synopsis, commands and options and its bash completion's words come from the program's
# table of commands and options, written in by vovsim_docgen, so that they are the
# program's own.
configure_file(docs/man/RidivaruVov.1.in ${CMAKE_BINARY_DIR}/man/RidivaruVov.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/vovsim.1
                   COMMAND vovsim_docgen man ${CMAKE_SOURCE_DIR}/docs/man/vovsim.1.in
                           ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/man/vovsim.1
                   DEPENDS vovsim_docgen ${CMAKE_SOURCE_DIR}/docs/man/vovsim.1.in VERBATIM)
set(RIDIVARU_COMPLETION ${CMAKE_BINARY_DIR}/packaging/vovsim.bash-completion)
add_custom_command(OUTPUT ${RIDIVARU_COMPLETION}
                   COMMAND vovsim_docgen completion
                           ${CMAKE_SOURCE_DIR}/packaging/vovsim.bash-completion.in
                           ${RIDIVARU_COMPLETION}
                   DEPENDS vovsim_docgen ${CMAKE_SOURCE_DIR}/packaging/vovsim.bash-completion.in
                   VERBATIM)
set(RIDIVARU_MAN_OUTPUTS "")
foreach(page vovsim RidivaruVov)
  ridivaru_gzip_file(${CMAKE_BINARY_DIR}/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  list(APPEND RIDIVARU_MAN_OUTPUTS ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()

# The package's changelog; its newest entry must name the version being built.
file(STRINGS packaging/changelog RIDIVARU_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT RIDIVARU_CHANGELOG_HEAD MATCHES "^${RIDIVARU_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()
ridivaru_gzip_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

add_custom_target(ridivaru_docs ALL DEPENDS ${RIDIVARU_MAN_OUTPUTS} ${RIDIVARU_COMPLETION}
                                            ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

install(FILES ${RIDIVARU_MAN_OUTPUTS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RIDIVARU_COMPLETION} RENAME vovsim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${RIDIVARU_DOC_DIR})
# The tour of the device, to run with the installed vovsim.
install(DIRECTORY scenarios/ DESTINATION ${RIDIVARU_DOC_DIR}/examples)

# ---------------------------------------------------------------- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${RIDIVARU_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "RidivaruVov developers")
set(CPACK_PACKAGE_CONTACT "RidivaruVov developers <maintainers@ridivaruvov.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of the Vovororu aquarium controller")
set(CPACK_PACKAGE_DESCRIPTION
    "RidivaruVov runs the Vovororu aquarium controller's own control firmware
on a PC. The firmware and a host layer that stands in for the device's
microcontroller form the shared library FwCore with a C interface.
.
This package contains:
 - RidivaruVov, the device's front panel in a window: the four-digit
   display, the lamps, the keys, the temperatures and a simulated clock;
 - vovsim, a headless runner that plays scripted scenarios in repeatable
   virtual time and reports on them;
 - the library libFwCore.so.1 with its headers, a pkg-config file and a
   CMake package, to drive the firmware from other programs.
.
Example scenarios are in /usr/share/doc/ridivaruvov/examples.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Dependencies are those of the binaries, found by dpkg-shlibdeps; libFwCore.so.1 comes
# with the package and is looked up in the build's own library folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# The font file of the face's pictures is read by path, so its package is a dependency of
# its own (dpkg-shlibdeps adds the libraries' packages to it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${RIDIVARU_FACE_FONT_PACKAGE})
# A shlibs file, so that packages built against libFwCore.so.1 depend on this one.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The loader's cache learns of the library through libc's ldconfig trigger. (CPack also
# writes postinst and postrm scripts that call ldconfig whenever a package holds a
# library in /usr/lib; they are redundant with the trigger but harmless.)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/triggers)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
