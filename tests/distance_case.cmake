# distance_case(), which the table in CMakeLists.txt calls once a case, and
# case_command(), which it and the runner's self-test share: they check a
# row, find what the build lacks for it, and make the command that runs
# run_case.cmake. HACKING.md says how to add a condition.

set(case_options TERMINAL LOCALE ANY_CALLS)
set(case_values BUILD PROGRAM STDIN STDOUT STDERR START EXIT FAIL_WRITE TIMEOUT
    EXPECT_OUTPUT EXPECT_WRITES EXPECT_STDERR EXPECT_STATUS)
set(case_lists ARGS ENV PRELOAD)

# The builds that every condition meets, each the program that takes one
# path of the source; a row of one expects the files expected/<build>.txt,
# and <build>-writes.txt, or <build>-terminal-writes.txt at a terminal.
set(case_build_rejected distance-report)
set(case_build_product distance-report-time-4000)
set(case_build_catch-all distance-report-raise-other)

# The folder whose files a row's expectations name.
set(case_expected "${PROJECT_SOURCE_DIR}/tests/expected")

if(CMAKE_CROSSCOMPILING_EMULATOR)
    # An emulator's first run may set itself up and say so on standard error,
    # as wine does, taking some seconds, when it makes its prefix; this run
    # keeps that out of the cases.
    add_test(NAME emulator-setup COMMAND distance-report)
    set_tests_properties(emulator-setup PROPERTIES FIXTURES_SETUP distance-report-setup DEPENDS build TIMEOUT 120)
endif()

# What every run of the runner is given: what starts the program, its line
# ends, and the tools and files that a condition may need, by full path.
if(WIN32)
    set(line_end CRLF)
else()
    set(line_end LF)
endif()
string(REPLACE ";" "\\;" prefix "${case_prefix}")
set(case_runner_defines -D "PREFIX=${prefix}" -D "LINE_END=${line_end}" -D "STRACE=${STRACE}"
    -D "SH=${SH}" -D "MKFIFO=${MKFIFO}" -D "LOCALES=${case_locales}")
if(TARGET pty-run)
    list(APPEND case_runner_defines -D "PTY_RUN=$<TARGET_FILE:pty-run>")
endif()
if("calls" IN_LIST case_can)
    list(APPEND case_runner_defines -D "REPLAY=$<TARGET_FILE:replay>")
endif()

# Stops configuring on a mistake in the row; otherwise sets case_PROGRAM, the
# expectations that its build implies, and the files that the row names as
# full paths.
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
    set(build_files FALSE)
    if(DEFINED case_PROGRAM AND DEFINED case_BUILD)
        list(APPEND mistakes "PROGRAM and BUILD both name the program")
    elseif(DEFINED case_PROGRAM)
        if(NOT TARGET ${case_PROGRAM})
            list(APPEND mistakes "PROGRAM ${case_PROGRAM} is not a program of the project")
        endif()
    else()
        if(NOT DEFINED case_BUILD)
            set(case_BUILD rejected)
        endif()
        if(DEFINED case_build_${case_BUILD})
            set(case_PROGRAM ${case_build_${case_BUILD}})
            set(build_files TRUE)
        else()
            list(APPEND mistakes "BUILD ${case_BUILD} is none of rejected, product and catch-all")
        endif()
    endif()
    if(DEFINED case_EXIT AND NOT case_EXIT STREQUAL "quick")
        list(APPEND mistakes "EXIT ${case_EXIT} is not EXIT quick")
    endif()
    if(DEFINED case_STDIN AND NOT case_STDIN MATCHES "^(closed|open)$")
        case_file(STDIN "${PROJECT_SOURCE_DIR}/tests")
    endif()
    # Devices that only take what is written; never a file that a run could overwrite.
    if(DEFINED case_STDOUT AND NOT case_STDOUT MATCHES "^(closed|/dev/full|pipe)$")
        list(APPEND mistakes "STDOUT ${case_STDOUT} is none of closed, /dev/full and pipe")
    endif()
    if(DEFINED case_STDERR AND NOT case_STDERR STREQUAL "/dev/full")
        list(APPEND mistakes "STDERR ${case_STDERR} is not /dev/full")
    endif()
    if(case_TERMINAL AND (DEFINED case_STDIN OR DEFINED case_STDOUT OR DEFINED case_STDERR))
        list(APPEND mistakes "TERMINAL is standard input, output and error, which STDIN, STDOUT and STDERR cannot change")
    endif()
    if(DEFINED case_START AND NOT case_START MATCHES "^(path|renamed)$")
        list(APPEND mistakes "START ${case_START} is neither path nor renamed")
    endif()
    if(DEFINED case_FAIL_WRITE AND NOT case_FAIL_WRITE MATCHES "^[1-9][0-9]*$")
        list(APPEND mistakes "FAIL_WRITE ${case_FAIL_WRITE} is not the number of a write")
    endif()
    if(DEFINED case_TIMEOUT AND (NOT case_TIMEOUT MATCHES "^[0-9]*[.]?[0-9]+$" OR case_TIMEOUT MATCHES "^[0.]*$"))
        list(APPEND mistakes "TIMEOUT ${case_TIMEOUT} is not a number of seconds above 0")
    endif()
    foreach(variable IN LISTS case_ENV)
        if(NOT variable MATCHES "^[A-Za-z_][A-Za-z0-9_]*(=.*)?$")
            list(APPEND mistakes "ENV ${variable} is none of empty, NAME and NAME=value")
        endif()
    endforeach()
    foreach(library IN LISTS case_PRELOAD)
        if(NOT library STREQUAL "watch-env")
            list(APPEND mistakes "PRELOAD ${library} is not watch-env")
        endif()
    endforeach()
    if(DEFINED case_EXPECT_STATUS AND NOT case_EXPECT_STATUS MATCHES "^[1-9][0-9]*$")
        list(APPEND mistakes "EXPECT_STATUS ${case_EXPECT_STATUS} is not a status other than 0")
    endif()

    # A build's own files are expected where its output is written whole.
    set(sent_away FALSE)
    if(case_STDOUT MATCHES "^(closed|/dev/full)$")
        set(sent_away TRUE)
    endif()
    set(written_whole TRUE)
    if(sent_away OR DEFINED case_FAIL_WRITE)
        set(written_whole FALSE)
    endif()
    if(sent_away AND DEFINED case_EXPECT_OUTPUT)
        list(APPEND mistakes "EXPECT_OUTPUT is not compared when STDOUT sends it elsewhere")
    endif()
    if(DEFINED case_STDERR AND DEFINED case_EXPECT_STDERR)
        list(APPEND mistakes "EXPECT_STDERR is not compared when STDERR sends it elsewhere")
    endif()
    if(build_files AND written_whole AND NOT DEFINED case_EXPECT_OUTPUT)
        set(case_EXPECT_OUTPUT ${case_BUILD}.txt)
        if(NOT DEFINED case_EXPECT_WRITES)
            set(case_EXPECT_WRITES ${case_BUILD}-writes.txt)
            if(case_TERMINAL)
                set(case_EXPECT_WRITES ${case_BUILD}-terminal-writes.txt)
            endif()
        endif()
    elseif(NOT DEFINED case_EXPECT_OUTPUT AND NOT sent_away)
        list(APPEND mistakes "its output is not compared: it needs EXPECT_OUTPUT")
    endif()
    foreach(keyword IN ITEMS EXPECT_OUTPUT EXPECT_WRITES EXPECT_STDERR)
        if(DEFINED case_${keyword})
            case_file(${keyword} "${case_expected}")
        endif()
    endforeach()

    if(mistakes)
        list(JOIN mistakes "\n  " mistakes)
        message(FATAL_ERROR "Test ${name} in the table of cases:\n  ${mistakes}")
    endif()
    foreach(keyword IN ITEMS PROGRAM STDIN EXPECT_OUTPUT EXPECT_WRITES EXPECT_STDERR)
        set(case_${keyword} "${case_${keyword}}" PARENT_SCOPE)
    endforeach()
endfunction()

# Sets case_<keyword> to the full path of the file that it names in <folder>,
# or adds a mistake.
macro(case_file keyword folder)
    set(file "${folder}/${case_${keyword}}")
    set(shown "${folder}")
    cmake_path(RELATIVE_PATH shown BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
    if(IS_ABSOLUTE "${case_${keyword}}" OR case_${keyword} MATCHES "(^|[/\\])\\.\\.([/\\]|$)")
        list(APPEND mistakes "${keyword} ${case_${keyword}} is not a name inside ${shown}/")
    elseif(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
        set(case_${keyword} "${file}")
    else()
        list(APPEND mistakes "${keyword} ${case_${keyword}}: ${shown}/${case_${keyword}} is not a file")
    endif()
endmacro()

# Sets case_cannot to what the platform lacks for the case, and case_lacks to
# the tools that this machine is missing, from programs.cmake's case_can; and
# leaves out the checks that the build cannot make.
function(case_find_needs)
    set(needs "")
    if(case_STDIN MATCHES "^(closed|open)$" OR case_STDOUT STREQUAL "closed" OR case_START STREQUAL "path")
        list(APPEND needs shell)
    endif()
    if(case_STDOUT STREQUAL "/dev/full" OR case_STDERR STREQUAL "/dev/full")
        list(APPEND needs dev-full)
    endif()
    if("empty" IN_LIST case_ENV)
        list(APPEND needs empty-env)
    endif()
    if(case_TERMINAL)
        list(APPEND needs terminal)
    endif()
    if(case_PRELOAD)
        list(APPEND needs preload)
    endif()
    if(case_LOCALE)
        list(APPEND needs locale)
    endif()
    if(case_START STREQUAL "path")
        list(APPEND needs path)
    endif()
    if(DEFINED case_FAIL_WRITE)
        list(APPEND needs inject)
    endif()
    # A check that the build cannot make is left out, and the case runs
    # without it; a test of its own says so.
    if(NOT "writes" IN_LIST case_can)
        set(case_EXPECT_WRITES "" PARENT_SCOPE)
    endif()
    set(same_calls "")
    if("calls" IN_LIST case_can AND NOT case_ANY_CALLS)
        set(same_calls ON)
    endif()
    set(case_SAME_CALLS "${same_calls}" PARENT_SCOPE)
    list(REMOVE_DUPLICATES needs)
    set(cannot "")
    set(lacks "")
    foreach(need IN LISTS needs)
        if(NOT need IN_LIST case_can)
            list(APPEND cannot ${case_cannot_${need}})
            list(APPEND lacks ${case_lacks_${need}})
        endif()
    endforeach()
    set(case_cannot "${cannot}" PARENT_SCOPE)
    set(case_lacks "${lacks}" PARENT_SCOPE)
endfunction()

set(every_case_set_by "")
if(DISTANCE_REPORT_PRESET)
    set(every_case_set_by ", set by the ${DISTANCE_REPORT_PRESET} preset")
endif()

# Stops configuring, in a gate that runs every case, where this machine lacks
# a tool for <what>, or where a native Linux build would not run it.
function(case_require_all what lacks cannot)
    if(NOT DISTANCE_REPORT_EVERY_CASE)
        return()
    endif()
    if(lacks)
        list(JOIN lacks ", " lacks)
        message(FATAL_ERROR "${what} needs ${lacks}, which this machine lacks, and this build runs "
            "every case (DISTANCE_REPORT_EVERY_CASE${every_case_set_by}).")
    endif()
    # A native Linux build of a linked program, started by nothing that
    # writes or calls as it does, has all that a case can need.
    if(cannot AND plain_linux)
        list(JOIN cannot ", " cannot)
        message(FATAL_ERROR "${what} is said to need ${cannot}, which a native Linux build has.")
    endif()
endfunction()

# case_command(<name> <variable> <row>...)
#
# Checks the row and sets <variable> to the command that runs it, and
# case_needs to what this build lacks for it, if anything.
function(case_command name variable)
    cmake_parse_arguments(PARSE_ARGV 2 case "${case_options}" "${case_values}" "${case_lists}")
    case_check_row(${name} ${ARGN})
    if(case_EXIT)
        quick_exit_program(${case_PROGRAM})
        set(case_PROGRAM ${case_PROGRAM}-quick-exit)
    endif()
    case_find_needs()
    case_require_all("Test ${name}" "${case_lacks}" "${case_cannot}")

    set(defines -D "NAME=${name}")
    foreach(keyword IN LISTS case_options case_values case_lists ITEMS SAME_CALLS)
        set(value "${case_${keyword}}")
        if(keyword STREQUAL "PROGRAM")
            set(value $<TARGET_FILE:${value}>)
        elseif(keyword STREQUAL "PRELOAD" AND value AND "preload" IN_LIST case_can)
            list(TRANSFORM value REPLACE "^(.+)$" "$<TARGET_FILE:\\1>")
        endif()
        # A list reaches the script whole with its separators escaped.
        string(REPLACE ";" "\\;" value "${value}")
        list(APPEND defines -D "${keyword}=${value}")
    endforeach()
    # Joined in quotes, which keep the escapes that an unquoted list would lose.
    set(work "${CMAKE_CURRENT_BINARY_DIR}/cases/$<CONFIG>/${name}")
    set(${variable} "${CMAKE_COMMAND};${defines};${case_runner_defines};-D;WORK=${work};-P;${CMAKE_CURRENT_SOURCE_DIR}/run_case.cmake"
        PARENT_SCOPE)
    set(case_needs ${case_cannot} ${case_lacks} PARENT_SCOPE)
    set(case_TIMEOUT "${case_TIMEOUT}" PARENT_SCOPE)
endfunction()

# case_add_test(<name> <variable>)
#
# Adds the test that runs the command in <variable>, shown as not run where
# it needs what the build lacks. The command is read from the variable, as
# passing it on in arguments would lose the escapes of its lists.
function(case_add_test name variable)
    add_test(NAME ${name} COMMAND ${${variable}})
    # The runner ends a run that takes too long itself; this ends a runner
    # that would not. A failed check is the runner's report, not an error.
    set(timeout 60)
    if(case_TIMEOUT GREATER 10)
        string(REGEX REPLACE "[.].*" "" whole "${case_TIMEOUT}")
        math(EXPR timeout "${whole} + 51")
    endif()
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED distance-report-setup TIMEOUT ${timeout}
        FAIL_REGULAR_EXPRESSION "failed checks:")
    if(case_needs)
        list(JOIN case_needs ", " needs)
        message(STATUS "Test ${name} is not run here: it needs ${needs}")
        set_tests_properties(${name} PROPERTIES DISABLED TRUE)
    endif()
endfunction()

function(distance_case name)
    case_command(${name} command ${ARGN})
    case_add_test(${name} command)
endfunction()
