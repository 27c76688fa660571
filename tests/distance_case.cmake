# distance_case(), which the table in CMakeLists.txt calls once a case: it
# checks the row, finds what the platform lacks for it, and adds the test that
# runs run_case.cmake. A new condition is a keyword below, its checks in
# case_check_row() and case_find_needs(), its use in run_case.cmake, and a
# reach-* row with a build that reacts to it.

set(case_options TERMINAL)
set(case_values PROGRAM STDIN STDOUT EXIT EXPECT_OUTPUT EXPECT_WRITES WILL_FAIL)
set(case_checks stdout writes stderr status timeout folder)
set(case_lists ARGS ENV PRELOAD)

# The launcher and the emulator are run by their full paths, so that a case
# with no environment, and so no PATH, finds them.
set(case_prefix ${DISTANCE_REPORT_TEST_LAUNCHER})
require_tool(case_prefix)
if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    require_tool(emulator)
    list(APPEND case_prefix ${emulator})
    # An emulator's first run may set itself up and say so on standard error,
    # as wine does, taking some seconds, when it makes its prefix; this run
    # keeps that out of the cases.
    add_test(NAME emulator-setup COMMAND distance-report)
    set_tests_properties(emulator-setup PROPERTIES FIXTURES_SETUP distance-report-setup TIMEOUT 120)
endif()

# A Windows program ends its lines with CR LF.
if(WIN32)
    set(case_line_end CRLF)
else()
    set(case_line_end LF)
endif()

# Looked for on every configure, so that a tool gone since the last one is seen.
find_program(STRACE strace NO_CACHE)
find_program(SH sh NO_CACHE)
find_program(MKFIFO mkfifo NO_CACHE)

# Stops configuring on a mistake in the row; otherwise sets case_PROGRAM, and
# the files that the row names as full paths.
function(case_check_row name)
    set(mistakes "")
    if(NOT name MATCHES "^[a-z0-9]+(-[a-z0-9]+)*$")
        list(APPEND mistakes "its name is not lower-case words joined by hyphens")
    endif()
    foreach(word IN LISTS case_UNPARSED_ARGUMENTS)
        list(APPEND mistakes "${word} is not a keyword")
    endforeach()
    foreach(keyword IN LISTS case_options case_values case_lists)
        set(given ${ARGN})
        list(FILTER given INCLUDE REGEX "^${keyword}$")
        list(LENGTH given count)
        if(count GREATER 1)
            list(APPEND mistakes "${keyword} is given ${count} times")
        elseif(count EQUAL 1 AND NOT keyword IN_LIST case_options AND "${case_${keyword}}" STREQUAL "")
            list(APPEND mistakes "${keyword} has no value")
        endif()
    endforeach()

    foreach(word IN LISTS case_ARGS)
        # execute_process would take such a word for one of its keywords, and
        # drops an empty one; a mistyped keyword of the row also lands here.
        if(word MATCHES "^[A-Z_]*$")
            list(APPEND mistakes "ARGS \"${word}\" cannot be passed: it is empty or in capitals, as a keyword")
        endif()
    endforeach()
    if(NOT DEFINED case_PROGRAM)
        set(case_PROGRAM distance-report)
    elseif(NOT TARGET ${case_PROGRAM})
        list(APPEND mistakes "PROGRAM ${case_PROGRAM} is not a program of the project")
    endif()
    if(DEFINED case_EXIT AND NOT case_EXIT STREQUAL "quick")
        list(APPEND mistakes "EXIT ${case_EXIT} is not EXIT quick")
    endif()
    if(DEFINED case_STDIN AND NOT case_STDIN MATCHES "^(closed|open)$")
        case_file(STDIN tests)
    endif()
    # Devices that only take what is written; never a file that a run could overwrite.
    if(DEFINED case_STDOUT AND NOT case_STDOUT MATCHES "^(closed|/dev/full|/dev/null)$")
        list(APPEND mistakes "STDOUT ${case_STDOUT} is none of closed, /dev/full and /dev/null")
    endif()
    if(case_TERMINAL AND (DEFINED case_STDIN OR DEFINED case_STDOUT))
        list(APPEND mistakes "TERMINAL is standard input and output; STDIN and STDOUT cannot change them")
    endif()
    foreach(variable IN LISTS case_ENV)
        if(NOT variable MATCHES "^(empty|[A-Za-z_][A-Za-z0-9_]*=.*)$")
            list(APPEND mistakes "ENV ${variable} is neither empty nor NAME=value")
        endif()
    endforeach()
    foreach(library IN LISTS case_PRELOAD)
        if(NOT library IN_LIST case_preloads)
            list(JOIN case_preloads ", " known)
            list(APPEND mistakes "PRELOAD ${library} is not one of: ${known}")
        endif()
    endforeach()
    if(DEFINED case_WILL_FAIL AND NOT case_WILL_FAIL IN_LIST case_checks)
        list(JOIN case_checks ", " checks)
        list(APPEND mistakes "WILL_FAIL ${case_WILL_FAIL} is not one of: ${checks}")
    endif()
    if((case_WILL_FAIL STREQUAL "writes" AND NOT DEFINED case_EXPECT_WRITES)
            OR (case_WILL_FAIL STREQUAL "stdout" AND DEFINED case_STDOUT))
        list(APPEND mistakes "WILL_FAIL ${case_WILL_FAIL} names a check that this row does not make")
    endif()
    if(DEFINED case_STDOUT AND DEFINED case_EXPECT_OUTPUT)
        list(APPEND mistakes "EXPECT_OUTPUT is not compared when STDOUT sends it elsewhere")
    elseif(NOT DEFINED case_STDOUT AND NOT DEFINED case_EXPECT_OUTPUT)
        set(case_EXPECT_OUTPUT rejected.txt)
    endif()
    foreach(keyword IN ITEMS EXPECT_OUTPUT EXPECT_WRITES)
        if(DEFINED case_${keyword})
            case_file(${keyword} tests/expected)
        endif()
    endforeach()

    if(mistakes)
        list(JOIN mistakes "\n  " mistakes)
        message(FATAL_ERROR "Test ${name} in the table of cases:\n  ${mistakes}")
    endif()
    foreach(keyword IN ITEMS PROGRAM STDIN EXPECT_OUTPUT EXPECT_WRITES)
        set(case_${keyword} "${case_${keyword}}" PARENT_SCOPE)
    endforeach()
endfunction()

# Sets case_<keyword> to the full path of the file that it names in <folder>
# of the project, or adds a mistake.
macro(case_file keyword folder)
    set(file "${PROJECT_SOURCE_DIR}/${folder}/${case_${keyword}}")
    if(IS_ABSOLUTE "${case_${keyword}}" OR case_${keyword} MATCHES "(^|[/\\])\\.\\.([/\\]|$)")
        list(APPEND mistakes "${keyword} ${case_${keyword}} is not a name inside ${folder}/")
    elseif(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
        set(case_${keyword} "${file}")
    else()
        list(APPEND mistakes "${keyword} ${case_${keyword}}: ${folder}/${case_${keyword}} is not a file")
    endif()
endmacro()

# Sets case_cannot to what no machine of this kind has for the case, and
# case_lacks to the tools that this one is missing.
function(case_find_needs)
    set(cannot "")
    set(lacks "")
    if(case_STDIN MATCHES "^(closed|open)$" OR case_STDOUT STREQUAL "closed")
        if(CMAKE_HOST_WIN32)
            # A Windows program takes its streams from Windows, not from the
            # descriptors that a POSIX shell on the PATH has set.
            list(APPEND cannot "a POSIX host, where a shell can start the program with a stream closed or held open")
        elseif(NOT SH)
            list(APPEND lacks sh)
        endif()
        if(case_STDIN STREQUAL "open" AND NOT MKFIFO)
            list(APPEND lacks mkfifo)
        endif()
    endif()
    if(case_STDOUT MATCHES "^/dev/" AND NOT EXISTS "${case_STDOUT}")
        # Such as /dev/full, which every Linux has and other systems lack.
        if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
            list(APPEND lacks ${case_STDOUT})
        else()
            list(APPEND cannot ${case_STDOUT})
        endif()
    endif()
    if(case_ENV MATCHES "(^|;)empty(;|$)" AND CMAKE_HOST_WIN32)
        list(APPEND cannot "a POSIX host: Windows programs are not started with no environment")
    endif()
    if(case_TERMINAL AND NOT TARGET pty-run)
        list(APPEND cannot "a program run natively on a POSIX host, to start at a pseudo-terminal")
    endif()
    if(case_PRELOAD AND NOT case_can_preload)
        list(APPEND cannot "a native Linux build, to preload libraries into")
    endif()
    if(case_EXPECT_WRITES)
        # Under qemu-user each write of the program is one of the host's; wine
        # writes through descriptors of its own.
        if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
            list(APPEND cannot "a Linux program, whose writes strace sees")
        elseif(NOT STRACE)
            list(APPEND lacks strace)
        endif()
    endif()
    set(case_cannot "${cannot}" PARENT_SCOPE)
    set(case_lacks "${lacks}" PARENT_SCOPE)
endfunction()

# Adds the test that runs the case, shown as not run where it cannot be.
function(case_add_test name)
    set(defines "")
    foreach(keyword IN LISTS case_options case_values case_lists)
        set(value "${case_${keyword}}")
        if(keyword STREQUAL "PROGRAM")
            set(value $<TARGET_FILE:${value}>)
        elseif(keyword STREQUAL "PRELOAD" AND case_can_preload)
            list(TRANSFORM value REPLACE "^(.+)$" "$<TARGET_FILE:\\1>")
        endif()
        # A list reaches the script whole with its separators escaped.
        string(REPLACE ";" "\\;" value "${value}")
        list(APPEND defines -D "${keyword}=${value}")
    endforeach()
    set(line_end ${case_line_end})
    set(pty_run "")
    if(case_TERMINAL AND TARGET pty-run)
        # A terminal shows each line end as CR LF.
        set(line_end CRLF)
        set(pty_run $<TARGET_FILE:pty-run>)
    endif()
    set(asan_options "")
    if(case_EXPECT_WRITES)
        # A sanitizer's leak check cannot run under a tracer; a traced run has
        # the same memory use as an untraced one.
        list(APPEND asan_options detect_leaks=0)
    endif()
    if(case_PRELOAD)
        # The sanitizer's runtime need not be the first library loaded.
        list(APPEND asan_options verify_asan_link_order=0)
    endif()
    list(JOIN asan_options : asan_options)
    string(REPLACE ";" "\\;" prefix "${case_prefix}")
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} ${defines}
            -D "PREFIX=${prefix}"
            -D "LINE_END=${line_end}"
            -D "ASAN_OPTIONS=${asan_options}"
            -D "STRACE=${STRACE}"
            -D "SH=${SH}"
            -D "MKFIFO=${MKFIFO}"
            -D "PTY_RUN=${pty_run}"
            -D "WORK=${CMAKE_CURRENT_BINARY_DIR}/cases/$<CONFIG>/${name}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/run_case.cmake")
    # The runner ends a run that takes too long itself; this ends a runner
    # that would not.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED distance-report-setup TIMEOUT 60)
    if(DEFINED case_WILL_FAIL)
        set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
    endif()
    set(needs ${case_cannot} ${case_lacks})
    if(needs)
        list(JOIN needs ", " needs)
        message(STATUS "Test ${name} is not run here: it needs ${needs}")
        set_tests_properties(${name} PROPERTIES DISABLED TRUE)
    endif()
endfunction()

function(distance_case name)
    cmake_parse_arguments(PARSE_ARGV 1 case "${case_options}" "${case_values}" "${case_lists}")
    case_check_row(${name} ${ARGN})
    if(case_EXIT)
        quick_exit_program(${case_PROGRAM})
        set(case_PROGRAM ${case_PROGRAM}-quick-exit)
    endif()
    case_find_needs()
    if(case_lacks AND DISTANCE_REPORT_EVERY_CASE)
        list(JOIN case_lacks ", " lacks)
        message(FATAL_ERROR "Test ${name} needs ${lacks}, which this machine lacks, and this "
            "build runs every case (DISTANCE_REPORT_EVERY_CASE, set by the ${DISTANCE_REPORT_PRESET} preset).")
    endif()
    # A native Linux build has all that a case can need.
    if(case_cannot AND DISTANCE_REPORT_EVERY_CASE AND CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux"
            AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
        list(JOIN case_cannot ", " cannot)
        message(FATAL_ERROR "Test ${name} is said to need ${cannot}, which a native Linux build has.")
    endif()
    case_add_test(${name})
endfunction()
