# cmake -D EXPECT=<failed checks, or none> -D CHECKED=<check>[,<check>...]
#       [-D SAYS=<text>] -P runner_check.cmake -- <the runner's command>...
#
# One entry of the runner's self-test (runner_test.cmake): runs the runner as
# a row's test would, and checks its report. Right, the runner names the
# checks in EXPECT as failed, or none for none, ends with status 0 for none
# and another for any, says that it made each check in CHECKED, and, with
# SAYS, has that text in its report; or, for EXPECT=strace or valgrind, says
# in one line that the tool could not do its part in the run, and fails.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/script-command.cmake)
script_command(command)
if(NOT DEFINED EXPECT OR NOT command)
    message(FATAL_ERROR "usage: cmake -D EXPECT=<checks> -D CHECKED=<checks> [-D SAYS=<text>] -P runner_check.cmake "
        "-- <command>...")
endif()

# The caller's own environment, which no run may see.
set(ENV{PROBE_CALLER} set)
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
# A tool of the run that failed is all that the runner says, and all that
# this says: the probe's run tells nothing.
set(tool_line "[^\n]*: ${EXPECT} could not [^\n]*; configure again to leave out what needs it")
if(EXPECT MATCHES "^(strace|valgrind)$")
    if(status STREQUAL "0" OR NOT report MATCHES "${tool_line}" OR report MATCHES "failed checks:")
        message(FATAL_ERROR "The runner did not name ${EXPECT} alone when it could not do its part, ending with "
            "${status}:\n${report}")
    endif()
    return()
endif()
if(report MATCHES "[^\n]*; configure again to leave out what needs it[^\n]*")
    message(NOTICE "${CMAKE_MATCH_0}")
    message(FATAL_ERROR "The runner could not run the probe.")
endif()
set(reported none)
if(report MATCHES "failed checks: ([a-z, ]+)")
    set(reported "${CMAKE_MATCH_1}")
endif()
set(made "")
if(report MATCHES "checked: ([a-z, ]+)")
    string(REPLACE ", " ";" made "${CMAKE_MATCH_1}")
endif()
string(REPLACE "," ";" required "${CHECKED}")
set(unmade "")
foreach(check IN LISTS required)
    if(NOT check IN_LIST made)
        list(APPEND unmade ${check})
    endif()
endforeach()

set(unsaid "")
if(DEFINED SAYS)
    string(FIND "${report}" "${SAYS}" at)
    if(at EQUAL -1)
        set(unsaid "; nor did it say: ${SAYS}")
    endif()
endif()

set(should_pass FALSE)
if(EXPECT STREQUAL "none")
    set(should_pass TRUE)
endif()
set(passed FALSE)
if(status STREQUAL "0")
    set(passed TRUE)
endif()
if(NOT should_pass STREQUAL passed OR NOT reported STREQUAL EXPECT OR unmade OR unsaid)
    list(JOIN unmade ", " unmade)
    string(STRIP "${report}" report)
    message(FATAL_ERROR "The runner went wrong on the probe: expected failed checks ${EXPECT} and "
        "checks made ${CHECKED}; it ended with ${status}, reporting failed checks ${reported}, "
        "and did not make: ${unmade}${unsaid}\n"
        "Its output:\n${report}")
endif()
