# cmake -D EXPECT=<regex> [-D LOCK=<file>] [-D OBJECTS=<file>...]
#       -P gate-caught.cmake -- <command>...
#
# One proof of a gate (gate-proof.cmake): runs the command that meets a
# stand-in's fault under the gate's own flags, a build of the stand-in or a
# run of it, and passes only when the command fails and what it prints holds
# the gate's own report of that fault, which EXPECT matches. A failure of any
# other kind, such as a target or file that is not there, proves nothing.
# LOCK is held while the command runs, so that it never builds beside another
# build of the tree; OBJECTS are removed first, so that the stand-in compiles
# again on every run, whatever changed since the last one.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/script-command.cmake)
script_command(command)
if("${EXPECT}" STREQUAL "" OR "${command}" STREQUAL "")
    message(FATAL_ERROR "usage: cmake -D EXPECT=<regex> [-D LOCK=<file>] [-D OBJECTS=<file>...] "
        "-P gate-caught.cmake -- <command>...")
endif()

if(NOT "${LOCK}" STREQUAL "")
    file(LOCK "${LOCK}" GUARD PROCESS TIMEOUT 600)
endif()
foreach(object IN LISTS OBJECTS)
    file(REMOVE "${object}")
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

# As it was printed: an error message would wrap its lines.
list(JOIN command " " shown)
message(NOTICE "${shown}\n${output}")
if(status STREQUAL "0")
    message(FATAL_ERROR "The gate let its fault through: the command above succeeded.")
endif()
if(NOT output MATCHES "${EXPECT}")
    message(FATAL_ERROR "The command above failed (${status}), but with no report that `${EXPECT}` "
        "matches, so the failure is not the gate's.")
endif()
string(REGEX MATCH "[^\n]*(${EXPECT})[^\n]*" report "${output}")
message(STATUS "caught: ${report}")
