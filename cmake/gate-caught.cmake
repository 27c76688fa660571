# cmake -D EXPECT=<regex> [-D LOCK=<file>] [-D OBJECTS=<file>...] [-D BEFORE=<program>]
#       [-D REFUSE=ON] -P gate-caught.cmake -- <command>...
#
# One proof of a gate (gate-proof.cmake): runs the command that meets a
# stand-in's fault under the gate's own flags, a build of the stand-in or a
# run of it, and passes only when the command fails and what it prints holds
# the gate's own report of that fault, which EXPECT matches. A failure of any
# other kind, such as a target or file that is not there, or the stand-in's
# own status, proves nothing.
# LOCK is held while the command runs, so that it never builds beside another
# build of the tree; OBJECTS are removed first, so that the stand-in compiles
# again on every run, whatever changed since the last one. BEFORE, a
# stand-in, runs first and must end well, for a command that reports on its
# run, as gcovr on its counts.
# REFUSE turns the verdict round, for a proof of the proof: the command meets
# a stand-in that the gate's tool passes, and the test passes only when that
# is not counted as caught.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/script-command.cmake)
script_command(command)
if("${EXPECT}" STREQUAL "" OR "${command}" STREQUAL "")
    message(FATAL_ERROR "usage: cmake -D EXPECT=<regex> [-D LOCK=<file>] [-D OBJECTS=<file>...] "
        "[-D BEFORE=<program>] [-D REFUSE=ON] -P gate-caught.cmake -- <command>...")
endif()

if(NOT "${LOCK}" STREQUAL "")
    file(LOCK "${LOCK}" GUARD PROCESS TIMEOUT 600)
endif()
foreach(object IN LISTS OBJECTS)
    file(REMOVE "${object}")
endforeach()
if(NOT "${BEFORE}" STREQUAL "")
    execute_process(COMMAND "${BEFORE}" RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "The stand-in ${BEFORE} ended with ${status}, so the command after it "
            "would report on no run of it.")
    endif()
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

# As it was printed: an error message would wrap its lines.
list(JOIN command " " shown)
message(NOTICE "${shown}\n${output}")
if(status STREQUAL "0")
    set(verdict "The gate let its fault through: the command above succeeded.")
    set(refused "the command succeeded")
elseif(NOT output MATCHES "${EXPECT}")
    string(CONCAT verdict "The command above failed (${status}), but with no report that `${EXPECT}` "
        "matches, so the failure is not the gate's.")
    set(refused "the command failed (${status}) with no report that `${EXPECT}` matches")
else()
    set(verdict "")
    string(REGEX MATCH "[^\n]*(${EXPECT})[^\n]*" report "${output}")
endif()

if(REFUSE)
    if(verdict STREQUAL "")
        message(FATAL_ERROR "A stand-in that the gate's tool passes was counted as caught, by: ${report}")
    endif()
    message(STATUS "not counted as caught, as it should not be: ${refused}")
elseif(NOT verdict STREQUAL "")
    message(FATAL_ERROR "${verdict}")
else()
    message(STATUS "caught: ${report}")
endif()
