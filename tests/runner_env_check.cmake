# cmake -P runner_env_check.cmake
#
# An entry of the runner's self-test (runner_test.cmake) that no probe can
# show, as a shell drops a variable whose name is none of its own before the
# probe could see it: a CMake started with such names among its variables,
# as a caller may have them, clears its environment as a run does, and none
# is left. First names that the list of the variables that the process began
# with cannot hold whole, as a CMake list would split one (;) or join it to
# the next ([, ]), so that env lists them; then names that it reads whole,
# with a \, the % of the runner's own stand-ins, or a blank at either end.
# Each time a valid name comes last, which a joined name would keep.

cmake_minimum_required(VERSION 3.25)

if(DEFINED NAMES)
    include(${CMAKE_CURRENT_LIST_DIR}/runner/environment.cmake)
    clear_env()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E environment OUTPUT_VARIABLE left)
    if(NOT left STREQUAL "")
        message(FATAL_ERROR "Clearing the environment, with names that ${NAMES}, left:\n${left}")
    endif()
    return()
endif()

# clears(<what the names are>): a CMake started with the names set now.
function(clears names)
    execute_process(COMMAND "${CMAKE_COMMAND}" -D "NAMES=${names}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "The runner leaves the caller's variables above, whose names ${names}.")
    endif()
endfunction()

# Each set alone, as a list would part them.
set("ENV{PROBE;SPLIT}" set)
set("ENV{PROBE[}" set)
set("ENV{PROBE]}" set)
set(ENV{PROBE_AFTER} set)
clears("a list splits or joins")
unset("ENV{PROBE;SPLIT}")
unset("ENV{PROBE[}")
unset("ENV{PROBE]}")
set("ENV{PROBE\\}" set)
set("ENV{PROBE\\X}" set)
set("ENV{PROBE%}" set)
set("ENV{PROBE%p}" set)
set("ENV{ PROBE_BLANK}" set)
set("ENV{PROBE_BLANK }" set)
clears("hold a \\, a % or a blank at either end")
message(STATUS "Clearing the environment leaves no variable, whatever its name holds.")
