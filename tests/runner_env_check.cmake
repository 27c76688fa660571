# env -i PATH=<folders> cmake -P runner_env_check.cmake
#
# An entry of the runner's self-test (runner_test.cmake) on the caller's
# variables whose names are no shell's: the shell that starts each run may
# drop them (dash does), so that no probe would show one that is left. A
# CMake started with such names clears its environment as a run does, and
# must be left with none. The first names are those that a CMake list would
# split (;) or join to the next ([, ]), so that env lists them; the others
# are read whole from the list that the process began with: a \, the
# runner's own stand-ins, a blank at either end. Each time a valid name
# comes last, which a name joined to the next would keep.

cmake_minimum_required(VERSION 3.25)

if(DEFINED NAMES)
    include(${CMAKE_CURRENT_LIST_DIR}/runner/environment.cmake)
    # Each name must be there to be cleared, else the entry shows nothing:
    # in hex, which a list cannot misread, and found at a byte's start.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E environment OUTPUT_VARIABLE listed)
    string(HEX "\n${listed}" listed)
    foreach(name IN LISTS NAMES)
        string(FIND "${listed}" "0a${name}3d" at)
        math(EXPR odd "${at} % 2")
        if(at EQUAL -1 OR NOT odd EQUAL 0)
            message(FATAL_ERROR "A variable whose name ${WHAT} is not there to be cleared: ${name}, in hex.")
        endif()
    endforeach()
    clear_env()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E environment OUTPUT_VARIABLE left RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "The cleared environment could not be listed: ${status}")
    elseif(NOT left STREQUAL "")
        message(FATAL_ERROR "Clearing the environment, with names that ${WHAT}, left:\n${left}")
    endif()
    return()
endif()

# probe_set(<name>): sets the variable, and keeps its name, in hex, for the check.
set(names "")
function(probe_set name)
    set("ENV{${name}}" set)
    string(HEX "${name}" hex)
    set(names ${names} ${hex} PARENT_SCOPE)
endfunction()

# clears(<what the names hold>): a CMake started with the names set now.
function(clears what)
    execute_process(COMMAND "${CMAKE_COMMAND}" -D "NAMES=${names}" -D "WHAT=${what}"
        -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "The runner is not shown to clear the caller's variables whose names ${what}.")
    endif()
endfunction()

# Apart, as one name that a list misreads has env list every variable.
probe_set("PROBE;SPLIT")
probe_set("PROBE[")
probe_set("PROBE]")
probe_set(PROBE_AFTER)
clears("a list splits or joins")
unset("ENV{PROBE;SPLIT}")
unset("ENV{PROBE[}")
unset("ENV{PROBE]}")
unset(ENV{PROBE_AFTER})
set(names "")
probe_set("PROBE\\")
probe_set("PROBE\\X")
probe_set("PROBE%")
probe_set("PROBE%p")
probe_set("PROBE%s")
probe_set(" PROBE_BLANK")
probe_set("PROBE_BLANK ")
probe_set(PROBE_AFTER)
clears("hold a \\, a % or a blank at either end")
message(STATUS "Clearing the environment leaves no variable, whatever its name holds.")
