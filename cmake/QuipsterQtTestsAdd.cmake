# Run after a Qt Test program is built (see QuipsterQtTests.cmake): writes to
# OUTPUT one add_test for each function PROGRAM lists, named NAME.function,
# run through LAUNCHER when there is one, with PROPERTIES set on it.

# The listing makes the program's application, which needs a platform; it
# runs no test.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${PROGRAM}" -functions
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed (${result}):\n${errors}")
endif()

# Every value as a bracket argument, which nothing in it can end early.
function(quote out)
  set(quoted "")
  foreach(value IN LISTS ARGN)
    string(APPEND quoted " [==[${value}]==]")
  endforeach()
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()
quote(launcher ${LAUNCHER})
quote(properties ${PROPERTIES})

set(tests "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    continue()
  endif()
  set(function "${CMAKE_MATCH_1}")
  set(test "${NAME}.${function}")
  string(APPEND tests "add_test([==[${test}]==]${launcher} [==[${PROGRAM}]==] [==[${function}]==])\n")
  # A function that skipped itself (QSKIP, saying why), with nothing else run
  # but initTestCase and cleanupTestCase, is skipped for CTest too.
  string(APPEND tests "set_tests_properties([==[${test}]==] PROPERTIES SKIP_REGULAR_EXPRESSION "
                      "[==[Totals: [0-2] passed, 0 failed, [1-9][0-9]* skipped]==])\n")
  if(properties)
    string(APPEND tests "set_tests_properties([==[${test}]==] PROPERTIES${properties})\n")
  endif()
endforeach()
if(tests STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} -functions listed no test function:\n${listing}")
endif()
file(WRITE "${OUTPUT}" "${tests}")
