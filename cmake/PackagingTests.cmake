# Tests of what is installed: a C program of its own built against the installed library
# (CMake package and pkg-config), and the Debian package of this build tree unpacked into
# a scratch folder, checked by lintian and run from there. Neither touches the system's
# own folders. Not under the sanitizers: the installed tree is what users get.
if(NOT FWCORE_SANITIZE STREQUAL "")
  return()
endif()

# Both install this build tree (cmake --install, cpack) and so run one after the other.
add_test(NAME consumer_builds_against_installed_library
         COMMAND ${CMAKE_SOURCE_DIR}/tests/consumer/run_consumer.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_COMMAND} ${CMAKE_C_COMPILER} ${CMAKE_INSTALL_LIBDIR})
set_tests_properties(consumer_builds_against_installed_library PROPERTIES
                     LABELS packaging RESOURCE_LOCK build_tree_install SKIP_RETURN_CODE 77)

add_test(NAME package_installs_and_runs_unpacked
         COMMAND ${CMAKE_COMMAND} -E env CPACK=${CMAKE_CPACK_COMMAND}
                 ${CMAKE_SOURCE_DIR}/tests/package/check_package.sh --build ${CMAKE_BINARY_DIR})
set_tests_properties(package_installs_and_runs_unpacked PROPERTIES
                     LABELS packaging RESOURCE_LOCK build_tree_install SKIP_RETURN_CODE 77
                     TIMEOUT 300)
