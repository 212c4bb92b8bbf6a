# Run after a test program is linked: writes the program's test suites, one a
# line, for the ctest file that runs each suite as one test.
#   cmake -D PROGRAM=<test program> -D OUTPUT=<suite list> -P ListSuites.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# A suite is a line that starts at the margin and ends with its dot (typed and
# parameterised suites add a comment after it); its cases are indented.
string(REGEX MATCHALL "\n[A-Za-z_][A-Za-z0-9_/]*\\." heads "\n${listing}")
set(suites "")
foreach(head IN LISTS heads)
    string(REGEX REPLACE "^\n(.*)\\.$" "\\1" suite "${head}")
    string(APPEND suites "${suite}\n")
endforeach()
if(suites STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} lists no test suites")
endif()

# Only a changed list touches the file, so ctest and the build see no change
# when a program is relinked with the same suites.
set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL suites)
    file(WRITE "${OUTPUT}" "${suites}")
endif()
