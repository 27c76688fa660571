# Removes the line and branch counts that earlier runs left in the build tree,
# so that the coverage report is of this run's tests alone. Called by CTest
# with TREE set to the build tree.

cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE counts "${TREE}/*.gcda")
if(counts)
    file(REMOVE ${counts})
endif()
