# Tests of what is installed: a C program of its own built against the installed library
# (CMake package and pkg-config), and this build tree installed into a scratch folder,
# checked against the Debian packages' lists in debian/ and run from there (./package
# builds the packages themselves and runs the same checks on them). Neither touches the
# system's own folders. Not under the sanitizers: the installed tree is what users get.
if(NOT FWCORE_SANITIZE STREQUAL "")
  return()
endif()

# Both install this build tree (cmake --install) and so run one after the other.
add_test(NAME consumer_builds_against_installed_library
         COMMAND ${CMAKE_SOURCE_DIR}/tests/consumer/run_consumer.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_COMMAND} ${CMAKE_C_COMPILER} ${CMAKE_INSTALL_LIBDIR})
set_tests_properties(consumer_builds_against_installed_library PROPERTIES
                     LABELS packaging RESOURCE_LOCK build_tree_install SKIP_RETURN_CODE 77)

add_test(NAME install_tree_fills_the_packages_and_runs
         COMMAND ${CMAKE_COMMAND} -E env CMAKE=${CMAKE_COMMAND}
                 ${CMAKE_SOURCE_DIR}/tests/package/check_package.sh --build ${CMAKE_BINARY_DIR})
set_tests_properties(install_tree_fills_the_packages_and_runs PROPERTIES
                     LABELS packaging RESOURCE_LOCK build_tree_install SKIP_RETURN_CODE 77
                     TIMEOUT 300)
