# Compares the dynamic symbols a shared library defines with a list file.
# cmake -DLIBRARY=<file.so> -DEXPECTED=<list> -DNM=<nm> -P CheckExports.cmake
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
    # "<address> <type> <name>[@version]". Only global types count: the
    # linker may list a local copy of a symbol that a library it links also
    # defines (lower-case types), which nothing outside can bind to.
    if(line MATCHES "^[0-9a-fA-F]+ [A-Zu] ([^@ ]+)")
        list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT exported)

file(STRINGS "${EXPECTED}" expected REGEX "^[^#]")
list(SORT expected)

set(extra ${exported})
list(REMOVE_ITEM extra ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${exported})
if(extra OR missing)
    list(JOIN extra "\n  " extraText)
    list(JOIN missing "\n  " missingText)
    message(FATAL_ERROR "The exports of ${LIBRARY} differ from ${EXPECTED}.\n"
        "Exported but not listed:\n  ${extraText}\nListed but not exported:\n  ${missingText}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exports as listed")
