# One CTest test for each test function of a Qt Test program, named
# PROGRAM.function, so that a failure names its case and a case can be run
# alone (ctest -R). Each time the program is built it lists its functions
# itself (-functions, on the offscreen platform); CTest reads that list when
# it starts, as it does gtest_discover_tests' lists.
#
#   quipster_discover_qt_tests(TARGET [LAUNCHER COMMAND...] [PROPERTIES NAME VALUE...])
#
# LAUNCHER runs each test's program (a script giving it a display, say);
# PROPERTIES are set on every test, as set_tests_properties takes them.

set(_quipster_qt_tests_lister "${CMAKE_CURRENT_LIST_DIR}/QuipsterQtTestsAdd.cmake")

function(quipster_discover_qt_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LAUNCHER;PROPERTIES")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_qt_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_qt_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${tests_file}"
    COMMAND "${CMAKE_COMMAND}"
            -D "PROGRAM=$<TARGET_FILE:${target}>"
            -D "NAME=${target}"
            -D "LAUNCHER=${arg_LAUNCHER}"
            -D "PROPERTIES=${arg_PROPERTIES}"
            -D "OUTPUT=${tests_file}"
            -P "${_quipster_qt_tests_lister}"
    VERBATIM)
  # A program not built (a build of some targets only) is one test that fails.
  file(WRITE "${include_file}"
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
