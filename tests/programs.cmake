# What the cases run and load besides the shipped program.

# Builds of the program's own source with a time that the rule allows, so that
# the path that computes is run for real. Only the time's value is changed;
# #line keeps diagnostics and coverage on the real file.
set(source ${PROJECT_SOURCE_DIR}/src/distance_report.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
file(READ ${source} text)
set(shipped "const std::int32_t time = -10;")
string(FIND "${text}" "${shipped}" found)
if(found EQUAL -1)
    message(FATAL_ERROR "${source} no longer holds `${shipped}`, which the tests replace")
endif()
# The path as a C string; the folder's name may hold any sign.
string(REGEX REPLACE "([\\\"])" "\\\\\\1" quoted "${source}")
foreach(time IN ITEMS 0 7)
    string(REPLACE "${shipped}" "const std::int32_t time = ${time};" variant "${text}")
    # Written as it is, and replaced only when it differs, so that an
    # unchanged copy is not compiled again.
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/time-${time}/distance_report.cpp)
    file(WRITE ${copy}.new "#line 1 \"${quoted}\"\n${variant}")
    file(COPY_FILE ${copy}.new ${copy} ONLY_IF_DIFFERENT)
    add_executable(distance-report-time-${time} ${copy})
    target_link_libraries(distance-report-time-${time} PRIVATE distance_report_options)
    # The source is linted in the program's own build; here the linters would
    # only find the replaced time always allowed.
    set_target_properties(distance-report-time-${time} PROPERTIES CXX_CLANG_TIDY "" CXX_CPPCHECK "")
endforeach()

# Libraries that a case preloads into the program: other-exception turns its
# raise of a text into one of another type, so that the catch-all handler is
# run for real; no-exit-flush ends the process as main returns, so that a line
# not flushed when it ends is lost. Not under an emulator: that is a host
# program, and a library for the target, preloaded, would be loaded into it.
set(preload_libraries other-exception no-exit-flush)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    add_library(other-exception MODULE other_exception.cpp)
    add_library(no-exit-flush MODULE no_exit_flush.cpp)
    foreach(library IN LISTS preload_libraries)
        target_link_libraries(${library} PRIVATE distance_report_options ${CMAKE_DL_LIBS})
    endforeach()
endif()
