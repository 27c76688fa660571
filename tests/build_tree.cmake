# cmake -D TREE=<build tree> -D CONFIG=<configuration> -P build_tree.cmake
#
# The first test, which every case needs: builds the tree, so that a case run
# alone tests the source as it is now. Two test runs of one tree at once take
# turns, so that neither runs a program that the other is still linking.

cmake_minimum_required(VERSION 3.25)

if(NOT TREE OR NOT CONFIG)
    message(FATAL_ERROR "usage: cmake -D TREE=<build tree> -D CONFIG=<configuration> -P build_tree.cmake")
endif()
file(LOCK "${TREE}/tests/build.lock" GUARD PROCESS TIMEOUT 600)
# Every target at once, as Make checks one at a time whether it is up to date.
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${TREE}" --config "${CONFIG}" --parallel
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The tree could not be built, so no case runs: the lines above say why.")
endif()
