# distance_case(), which the table in CMakeLists.txt calls once a case, and
# case_command() and case_add_test(), which it and the runner's self-test
# share: they check a row against tests/keywords.cmake, find what the build
# lacks for it in tests/needs.cmake, and make the command that runs
# run_case.cmake. report_unmet_needs() ends the table.

include(keywords.cmake)

# The declaration, split as cmake_parse_arguments takes it.
set(row_options "")
set(row_values "")
set(row_lists "")
foreach(keyword IN LISTS row_keywords)
    if(row_takes_${keyword} STREQUAL "")
        list(APPEND row_options ${keyword})
    elseif(row_takes_${keyword} MATCHES "[.][.][.]$")
        list(APPEND row_lists ${keyword})
    else()
        list(APPEND row_values ${keyword})
    endif()
endforeach()

# The builds that every condition meets, each the program that takes one
# path of the source.
set(case_build_rejected distance-report)
set(case_build_product distance-report-time-4000)
set(case_build_catch-all distance-report-raise-other)

if(CMAKE_CROSSCOMPILING_EMULATOR)
    # An emulator's first run may set itself up and say so on standard error,
    # as wine does, taking some seconds, when it makes its prefix; this run
    # keeps that out of the cases. A toolchain may name the command that makes
    # this run, given the program's path, as wine's does.
    set(setup_command distance-report)
    if(emulator_setup)
        set(setup_command ${emulator_setup} $<TARGET_FILE:distance-report>)
    endif()
    add_test(NAME emulator-setup COMMAND ${setup_command})
    set_tests_properties(emulator-setup PROPERTIES FIXTURES_SETUP distance-report-setup DEPENDS build TIMEOUT 120)
    # And one may name what stops it after the last case, as wine's does.
    if(emulator_cleanup)
        add_test(NAME emulator-cleanup COMMAND ${emulator_cleanup})
        set_tests_properties(emulator-cleanup PROPERTIES FIXTURES_CLEANUP distance-report-setup TIMEOUT 60)
    endif()
endif()

# row_value(<keyword> <value> <out>)
#
# Sets <out> to the value, a file as its full path, if it is one that
# <keyword> takes; otherwise appends a mistake to the caller's `mistakes`.
function(row_value keyword value out)
    string(REGEX REPLACE "[.][.][.]$" "" takes "${row_takes_${keyword}}")
    string(REPLACE "|" ";" alternatives "${takes}")
    set(why "")
    set(kinds "")
    foreach(alternative IN LISTS alternatives)
        set(how "")
        if(alternative MATCHES "^<.*>$")
            string(MAKE_C_IDENTIFIER "${alternative}" id)
            set(how "${row_kind_test${id}}")
            if(NOT how STREQUAL "FILE")
                list(APPEND kinds "${alternative} is ${row_kind_detail${id}}")
            endif()
        endif()
        if(NOT alternative MATCHES "^<.*>$")
            if(value STREQUAL alternative)
                set(${out} "${value}" PARENT_SCOPE)
                return()
            endif()
        elseif(how STREQUAL "FILE")
            set(file "${row_kind_detail${id}}/${value}")
            cmake_path(RELATIVE_PATH row_kind_detail${id} BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE shown)
            if(IS_ABSOLUTE "${value}" OR value MATCHES "(^|[/\\])\\.\\.([/\\]|$)")
                set(why ": it is not a name inside ${shown}/")
            elseif(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
                set(${out} "${file}" PARENT_SCOPE)
                return()
            else()
                set(why ": ${shown}/${value} is not a file")
            endif()
        elseif(how STREQUAL "TARGET")
            if(TARGET "${value}")
                set(${out} "${value}" PARENT_SCOPE)
                return()
            endif()
        elseif(value MATCHES "${how}")
            set(${out} "${value}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    if(kinds AND NOT why)
        list(JOIN kinds "; " kinds)
        set(why " (${kinds})")
    endif()
    # Its ; escaped, so that the list of mistakes keeps it in one piece.
    set(mistake "${keyword} \"${value}\" is none of ${takes}${why}; ${keyword} is ${row_about_${keyword}}")
    string(REPLACE ";" "\\;" mistake "${mistake}")
    list(APPEND mistakes "${mistake}")
    set(mistakes "${mistakes}" PARENT_SCOPE)
endfunction()

# Stops configuring on a mistake in the row; otherwise sets each case_<keyword>
# as the runner takes it: files as full paths, and the program and the
# expectations that its build implies.
macro(case_check_row name)
    set(mistakes "")
    if(NOT name MATCHES "^[a-z0-9]+(-[a-z0-9]+)*$")
        list(APPEND mistakes "its name is not lower-case words joined by hyphens")
    endif()
    foreach(word IN LISTS case_UNPARSED_ARGUMENTS)
        list(APPEND mistakes "${word} is not a keyword")
    endforeach()
    foreach(keyword IN LISTS row_keywords)
        set(times ${ARGN})
        list(FILTER times INCLUDE REGEX "^${keyword}$")
        list(LENGTH times count)
        if(count GREATER 1)
            list(APPEND mistakes "${keyword} is given ${count} times")
        elseif(keyword IN_LIST case_KEYWORDS_MISSING_VALUES)
            list(APPEND mistakes "${keyword} has no value")
        elseif(DEFINED case_${keyword} AND NOT keyword IN_LIST row_options)
            set(values "")
            foreach(value IN LISTS case_${keyword})
                row_value(${keyword} "${value}" value)
                list(APPEND values "${value}")
            endforeach()
            set(case_${keyword} "${values}")
        endif()
    endforeach()

    # What one keyword means for another.
    if(DEFINED case_PROGRAM AND DEFINED case_BUILD)
        list(APPEND mistakes "PROGRAM and BUILD both name the program")
    elseif(NOT DEFINED case_PROGRAM)
        if(NOT DEFINED case_BUILD)
            set(case_BUILD rejected)
        endif()
        set(case_PROGRAM ${case_build_${case_BUILD}})
    endif()
    if(case_TERMINAL AND (DEFINED case_STDIN OR DEFINED case_STDOUT OR DEFINED case_STDERR))
        list(APPEND mistakes "TERMINAL is standard input, output and error, which STDIN, STDOUT and STDERR cannot change")
    endif()
    set(sent_away FALSE)
    if(case_STDOUT IN_LIST row_sent_away)
        set(sent_away TRUE)
    endif()
    if(sent_away AND DEFINED case_EXPECT_OUTPUT)
        list(APPEND mistakes "EXPECT_OUTPUT is not compared when STDOUT sends it elsewhere")
    endif()
    if(DEFINED case_STDERR AND DEFINED case_EXPECT_STDERR)
        list(APPEND mistakes "EXPECT_STDERR is not compared when STDERR sends it elsewhere")
    endif()
    # A build's own output is expected where it is written whole, and the
    # writes beside any output that is.
    if(DEFINED case_BUILD AND NOT sent_away AND NOT DEFINED case_FAIL_WRITE AND NOT DEFINED case_EXPECT_OUTPUT)
        row_value(EXPECT_OUTPUT "${case_BUILD}.txt" case_EXPECT_OUTPUT)
    elseif(NOT DEFINED case_EXPECT_OUTPUT AND NOT sent_away)
        list(APPEND mistakes "its output is not compared: it needs EXPECT_OUTPUT")
    endif()
    set(case_EXPECT_WRITES "")
    if(NOT mistakes AND case_EXPECT_OUTPUT AND NOT DEFINED case_FAIL_WRITE AND NOT case_ANY_WRITES)
        string(REGEX REPLACE "[.]txt$" "" stem "${case_EXPECT_OUTPUT}")
        set(case_EXPECT_WRITES "${stem}-writes.txt")
        if(case_TERMINAL AND EXISTS "${stem}-terminal-writes.txt")
            set(case_EXPECT_WRITES "${stem}-terminal-writes.txt")
        endif()
        if(NOT EXISTS "${case_EXPECT_WRITES}")
            cmake_path(RELATIVE_PATH case_EXPECT_WRITES BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE shown)
            list(APPEND mistakes "its writes are not compared: it needs ${shown}, or ANY_WRITES")
        endif()
    endif()

    if(mistakes)
        list(JOIN mistakes "\n  " mistakes)
        message(FATAL_ERROR "Test ${name} in the table of cases:\n  ${mistakes}")
    endif()
endmacro()

# Sets case_NEEDS to the needs of the row, from each keyword's declared
# needs, and case_needs_unmet to those that the build has not met.
macro(case_find_needs)
    set(case_NEEDS "")
    set(case_needs_unmet "")
    foreach(keyword IN LISTS row_keywords)
        if(NOT DEFINED case_${keyword} OR (keyword IN_LIST row_options AND NOT case_${keyword}))
            continue()
        endif()
        foreach(need IN LISTS row_needs_${keyword})
            if(need MATCHES "^(.*):([^:]*)$")
                set(need ${CMAKE_MATCH_2})
                if(NOT CMAKE_MATCH_1 IN_LIST case_${keyword})
                    continue()
                endif()
            endif()
            if(NOT need IN_LIST needs_decided)
                message(FATAL_ERROR "${keyword} needs ${need}, which tests/needs.cmake never decides")
            endif()
            list(APPEND case_NEEDS ${need})
            if(NOT need IN_LIST needs_met)
                list(APPEND case_needs_unmet ${need})
            endif()
        endforeach()
    endforeach()
    if(NOT case_made)
        list(APPEND case_NEEDS shipped-source)
        list(APPEND case_needs_unmet shipped-source)
    endif()
    # Where nothing else keeps the case from running; a gate that stops for
    # it says how long its folder would be.
    if(windows_folder_most AND NOT case_needs_unmet)
        windows_folder_length("${work}" length)
        if(length GREATER windows_folder_most)
            list(APPEND case_NEEDS short-folder)
            list(APPEND case_needs_unmet short-folder)
            string(APPEND need_short-folder_why ", where its own would be ${length}")
        endif()
    endif()
    list(REMOVE_DUPLICATES case_NEEDS)
    list(REMOVE_DUPLICATES case_needs_unmet)
endmacro()

set(every_case_set_by "")
if(DISTANCE_REPORT_PRESET)
    set(every_case_set_by ", set by the ${DISTANCE_REPORT_PRESET} preset")
endif()

# require_needs(<what> <need>...)
#
# Stops configuring, in a gate that runs every case, where this machine lacks
# a tool for <what>, where the source or the build folder is not as it needs,
# or where a native Linux build would not run it.
function(require_needs what)
    if(NOT DISTANCE_REPORT_EVERY_CASE)
        return()
    endif()
    foreach(need IN LISTS ARGN)
        if(need_${need}_by STREQUAL "MACHINE")
            message(FATAL_ERROR "${what} needs ${need_${need}_why}, which this machine lacks, and this build "
                "runs every case (DISTANCE_REPORT_EVERY_CASE${every_case_set_by}).")
        elseif(need_${need}_by MATCHES "^(SOURCE|FOLDER)$")
            message(FATAL_ERROR "${what} needs ${need_${need}_why}, and this build runs every case "
                "(DISTANCE_REPORT_EVERY_CASE${every_case_set_by}).")
        elseif(expect_every_need)
            message(FATAL_ERROR "${what} is said to need ${need_${need}_why}, which a native Linux build has.")
        endif()
    endforeach()
endfunction()

# case_command(<name> <variable> <row>...)
#
# Checks the row and sets <variable> to the command that runs it, and
# case_needs_unmet to what this build lacks for it. Its runs are in
# cases/<configuration>/<name>/, or in case_work where the caller sets it.
function(case_command name variable)
    cmake_parse_arguments(PARSE_ARGV 2 case "${row_options}" "${row_values}" "${row_lists}")
    set(work "${CMAKE_CURRENT_BINARY_DIR}/cases/$<CONFIG>/${name}")
    if(case_work)
        set(work "${case_work}")
    endif()
    case_check_row(${name} ${ARGN})
    # A test-only build that the source as it is now cannot make.
    get_property(not_made GLOBAL PROPERTY programs_not_made)
    set(case_made TRUE)
    if(case_PROGRAM IN_LIST not_made)
        set(case_made FALSE)
    endif()
    # What the build is, in words, for a failure's report.
    get_target_property(about ${case_PROGRAM} distance_report_about)
    if(NOT about)
        set(about "the program ${case_PROGRAM}, built by the project")
    endif()
    if(case_QUICK_EXIT)
        string(APPEND about ", with quick_exit.cpp linked in, which ends it as main returns, before the streams are flushed")
        quick_exit_program(${case_PROGRAM})
        set(case_PROGRAM ${case_PROGRAM}-quick-exit)
    endif()
    case_find_needs()
    require_needs("Test ${name}" ${case_needs_unmet})

    string(REPLACE ";" "\\;" about "${about}")
    set(defines -D "NAME=${name}" -D "ABOUT_PROGRAM=${about}")
    foreach(keyword IN LISTS row_keywords ITEMS EXPECT_WRITES NEEDS)
        set(value "${case_${keyword}}")
        if(keyword STREQUAL "PROGRAM")
            set(value $<TARGET_FILE:${value}>)
        elseif(keyword STREQUAL "ARGS")
            # cmake -D takes a value '' for an empty one.
            list(TRANSFORM value REPLACE "^''$" "<empty>")
        endif()
        # A list reaches the script whole with its separators escaped.
        string(REPLACE ";" "\\;" value "${value}")
        list(APPEND defines -D "${keyword}=${value}")
    endforeach()
    # Joined in quotes, which keep the escapes that an unquoted list would lose.
    set(${variable} "${CMAKE_COMMAND};${defines};${runner_defines};-D;WORK=${work};-P;${CMAKE_CURRENT_SOURCE_DIR}/run_case.cmake"
        PARENT_SCOPE)
    set(case_needs_unmet ${case_needs_unmet} PARENT_SCOPE)
    set(case_COUNT_INSTRUCTIONS ${case_COUNT_INSTRUCTIONS} PARENT_SCOPE)
endfunction()

# case_add_test(<name> <variable>)
#
# Adds the test that runs the command in <variable>, shown as not run where
# the build has not met case_needs_unmet. The command is read from the
# variable, as passing it on in arguments would lose the escapes of its lists.
function(case_add_test name variable)
    add_test(NAME ${name} COMMAND ${${variable}})
    # The runner ends a run that takes too long itself; this ends a runner
    # that would not.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED distance-report-setup TIMEOUT 60)
    # The longest first, so that the others run beside them.
    if(case_COUNT_INSTRUCTIONS)
        set_tests_properties(${name} PROPERTIES COST 100)
    endif()
    if(case_needs_unmet)
        set_tests_properties(${name} PROPERTIES DISABLED TRUE)
        set_property(GLOBAL APPEND PROPERTY case_needs_unmet ${case_needs_unmet})
    endif()
endfunction()

function(distance_case name)
    case_command(${name} command ${ARGN})
    case_add_test(${name} command)
endfunction()

# report_unmet_needs()
#
# Adds, for each need that a case lacks here and each check that the build
# cannot make, a test that is shown as not run, named with the reason, so
# that the end of the run says what was left out.
function(report_unmet_needs)
    get_property(unmet GLOBAL PROPERTY case_needs_unmet)
    list(REMOVE_DUPLICATES unmet)
    foreach(check IN LISTS needs_that_are_checks)
        if(NOT check IN_LIST needs_met)
            require_needs("Comparing ${check}" ${check})
            set(test "${check}-not-compared: needs ${need_${check}_why}")
            add_test(NAME "${test}" COMMAND "${CMAKE_COMMAND}" -E true)
            set_tests_properties("${test}" PROPERTIES DISABLED TRUE)
            message(STATUS "The ${check} of a run are not compared in this build: it needs ${need_${check}_why}")
        endif()
        list(REMOVE_ITEM unmet ${check})
    endforeach()
    foreach(need IN LISTS unmet)
        set(test "${need}-cases-not-run: need ${need_${need}_why}")
        add_test(NAME "${test}" COMMAND "${CMAKE_COMMAND}" -E true)
        set_tests_properties("${test}" PROPERTIES DISABLED TRUE)
        message(STATUS "The cases that need ${need} are not run in this build: they need ${need_${need}_why}")
    endforeach()
endfunction()
