# Removes the line and branch counts that earlier runs left in the build tree,
# so that the coverage report is of this run's tests alone. Called by CTest
# with TREE set to the build tree.

cmake_minimum_required(VERSION 3.25)

if(NOT TREE)
    message(FATAL_ERROR "usage: cmake -D TREE=<build tree> -P coverage-reset.cmake")
endif()
# The tree's own [, ], * and ? are pattern characters, so each is matched as itself.
string(REGEX REPLACE "([][*?])" "[\\1]" tree "${TREE}")

file(GLOB_RECURSE counts "${tree}/*.gcda")
if(counts)
    file(REMOVE ${counts})
endif()
