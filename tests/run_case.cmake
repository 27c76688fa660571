# cmake -D WORK=<folder> -D PROGRAM=<program> [-D <KEYWORD>=<value>...] -P run_case.cmake
#
# Runs one case of the table in CMakeLists.txt, or of the runner's self-test:
# the program once, in an empty folder of this run's own under WORK, under
# the row's conditions, then checks it. distance_case.cmake sets the row's
# keywords (tests/keywords.cmake), each as -D <KEYWORD>=<value>, empty where
# the row has none and TRUE or FALSE for one that stands alone: files as full
# paths, and <empty> for an empty argument in ARGS. It adds NAME; NEEDS, the
# row's needs; EXPECT_WRITES, the writes beside EXPECT_OUTPUT; ABOUT_PROGRAM,
# what the program's build is, in words (tests/programs.cmake); and what
# tests/needs.cmake hands every run with runner_gets(): PREFIX, what starts
# the program (a launcher, an emulator); WINDOWS, for a Windows program,
# whose line ends are CR LF and whose user's environment is another;
# CHECKS_POSSIBLE, the checks of every row that the build can make; and the
# tools and files that the met needs bring, by full path.
#
# The checks, by the names that a report gives them:
#   stdout   standard output, byte for byte, against EXPECT_OUTPUT (each LF as
#            CR LF for a Windows program or a terminal)
#   writes   each write to standard output against EXPECT_WRITES, where the
#            build can trace them; a row whose output is written whole, and
#            that has no EXPECT_WRITES nor ANY_WRITES, fails it
#   stderr   standard error against EXPECT_STDERR, or nothing
#   status   the exit status against EXPECT_STATUS, or 0; a run that a signal
#            ended is said to be, by the signal's name
#   timeout  an end within TIMEOUT seconds, or 10
#   folder   the working folder left empty
#   watch    with WATCH_ENV, the library loaded into the program
#   calls    unless ANY_CALLS, where the build can, the system calls against
#            those of a plain C++ program making the same writes under the
#            same conditions; calls that only manage memory are not compared
#   instructions
#            with COUNT_INSTRUCTIONS, the instructions that the run takes,
#            at most 1.5 times those of that plain program ending as the run
#            did, with no writes, and 100000 more
#
# The report ends with "checked: <check>, ..."; a failed run first says
# "<NAME>: failed checks: <check>, ...", with ABOUT_PROGRAM, the program's
# build in words, and what differs, keeps the run's folder with a script
# that runs it again, and ends with "The case <NAME> failed." and a status
# other than 0, the verdict that CTest reads. No line of it is longer than
# 160 characters or ends in a blank. A run in which pty-run, strace or
# valgrind could not do its part is compared in nothing: it fails with one
# line that names the tool, in its own words, and says to configure again.

cmake_minimum_required(VERSION 3.25)

if(NOT WORK OR NOT PROGRAM)
    message(FATAL_ERROR "usage: cmake -D WORK=<folder> -D PROGRAM=<program> [-D <KEYWORD>=<value>...] -P run_case.cmake")
endif()
if(NOT NAME)
    set(NAME "The run")
endif()
if(NOT TIMEOUT)
    set(TIMEOUT 10)
endif()
if(NOT EXPECT_STATUS)
    set(EXPECT_STATUS 0)
endif()

# The checks made, those failed, and the text of each failure.
set(checked "")
set(failed "")
set(failures "")
macro(check_made check)
    list(APPEND checked ${check})
endmacro()
# A function, as a macro would read the escapes in the text again; its texts
# are joined from ARGV<n>, each as given, as ARGN would part them at a ;.
function(check_failed check)
    list(APPEND failed ${check})
    set(failure "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last})
        string(APPEND failure "${ARGV${index}}")
    endforeach()
    string(APPEND failures "  ${failure}\n")
    set(failed "${failed}" PARENT_SCOPE)
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# report_fits(<text>... <out>): the texts joined, each line that is longer
# than 160 characters broken before a blank where one is, never inside a
# word, and each line's trailing blanks removed, so that a report reads in a
# terminal; its lines are taken by next_line() (runner/bytes.cmake).
function(report_fits)
    math(EXPR last "${ARGC} - 2")
    set(text "")
    foreach(index RANGE 0 ${last})
        string(APPEND text "${ARGV${index}}")
    endforeach()
    math(EXPR last "${ARGC} - 1")
    set(out "${ARGV${last}}")
    set(fitted "")
    while(NOT text STREQUAL "")
        next_line(text line)
        # A broken line goes on deeper than it starts, but never so deep
        # that nothing fits.
        string(REGEX REPLACE "[^ ].*$" "" indent "${line}")
        string(APPEND indent "    ")
        string(SUBSTRING "${indent}" 0 40 indent)
        string(LENGTH "${line}" length)
        while(length GREATER 160)
            string(SUBSTRING "${line}" 0 160 head)
            string(FIND "${head}" " " cut REVERSE)
            string(LENGTH "${indent}" least)
            if(cut LESS_EQUAL least)
                # A word longer than the room, as a deep folder's path is,
                # is never cut, as a part of it would name no folder: the
                # line breaks at the first blank after it, if any.
                string(SUBSTRING "${line}" 160 -1 after)
                string(FIND "${after}" " " cut)
                if(cut EQUAL -1)
                    break()
                endif()
                math(EXPR cut "${cut} + 160")
            endif()
            string(SUBSTRING "${line}" 0 ${cut} head)
            string(SUBSTRING "${line}" ${cut} -1 line)
            string(REGEX REPLACE " +$" "" head "${head}")
            string(REGEX REPLACE "^ +" "" line "${line}")
            string(APPEND fitted "${head}\n")
            set(line "${indent}${line}")
            string(LENGTH "${line}" length)
        endwhile()
        string(REGEX REPLACE " +$" "" line "${line}")
        string(APPEND fitted "${line}\n")
    endwhile()
    string(REGEX REPLACE "\n$" "" fitted "${fitted}")
    set(${out} "${fitted}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/runner/environment.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/runner/start.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/runner/bytes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/runner/traces.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/runner/instructions.cmake)

# Set up: a folder for each run, so that runs of one case at once do not
# meet, and the environment.
string(RANDOM LENGTH 10 run_dir)
set(run_dir "${WORK}/${run_dir}")
file(MAKE_DIRECTORY "${run_dir}/program")
set(compare_writes OFF)
if(EXPECT_WRITES AND "writes" IN_LIST CHECKS_POSSIBLE)
    set(compare_writes ON)
endif()
set(compare_calls OFF)
if(NOT ANY_CALLS AND "calls" IN_LIST CHECKS_POSSIBLE)
    set(compare_calls ON)
endif()
set(traced OFF)
if(compare_writes OR compare_calls OR FAIL_WRITE OR COUNT_INSTRUCTIONS)
    set(traced ON)
endif()
row_environment()

# Start.
program_as_started(started)
start_program(program "${started}" ${ARGS})
set(watched FALSE)
if(EXISTS "${run_dir}/watched")
    set(watched TRUE)
    file(REMOVE "${run_dir}/watched")
endif()

# Compare, unless pty-run or strace failed: such a run tells nothing of the
# program.
start_failure(program tool_failed)
if(NOT tool_failed)
    if(EXPECT_OUTPUT)
        # CMake reads a pipe as text, dropping each CR before an LF; a terminal
        # ends every line with CR LF.
        set(output_crlf ${WINDOWS})
        if(STDOUT STREQUAL "pipe")
            set(output_crlf OFF)
        elseif(TERMINAL)
            set(output_crlf ON)
        endif()
        compare_bytes(stdout "standard output" "${EXPECT_OUTPUT}" ${output_crlf} "${run_dir}/program-stdout.txt")
    endif()

    if(compare_writes)
        compare_writes("${EXPECT_WRITES}")
    elseif("writes" IN_LIST CHECKS_POSSIBLE AND EXPECT_OUTPUT AND NOT FAIL_WRITE AND NOT ANY_WRITES)
        # A row that lost its writes on the way would otherwise pass unseen.
        check_made(writes)
        check_failed(writes "the writes to standard output were not compared, though this build can trace "
            "them: the row reached the runner with no EXPECT_WRITES")
    endif()

    if(NOT STDERR)
        compare_bytes(stderr "standard error" "${EXPECT_STDERR}" ${WINDOWS} "${run_dir}/program-stderr.txt")
    endif()

    # A run that timed out has a text for its status, and one that a signal
    # ended the signal's name, or "signal <number>".
    check_made(timeout)
    check_made(status)
    if(program_status MATCHES "timeout")
        check_failed(timeout "the run did not end within ${TIMEOUT} seconds: ${program_status}")
    elseif(program_status MATCHES "^(SIG[A-Z0-9]+|signal [0-9]+)$")
        check_failed(status "the run ended by ${program_status}, not with status ${EXPECT_STATUS}")
    elseif(NOT "${program_status}" STREQUAL "${EXPECT_STATUS}")
        check_failed(status "the exit status is ${program_status}, not ${EXPECT_STATUS}")
    endif()

    # The folder's own [, ], * and ? are pattern characters, so each is matched
    # as itself; a name is never read as a truth value.
    check_made(folder)
    string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${run_dir}/program")
    file(GLOB left RELATIVE "${run_dir}/program" "${pattern}/*")
    list(LENGTH left count)
    if(count GREATER 0)
        list(JOIN left ", " left)
        check_failed(folder "the working folder is left with: ${left}")
    endif()

    if(WATCH_ENV)
        check_made(watch)
        if(NOT watched)
            check_failed(watch "watch-env was not loaded into the program, so it watched nothing")
        endif()
    endif()

    if(compare_calls AND NOT program_status MATCHES "timeout")
        compare_calls()
    endif()

    if(COUNT_INSTRUCTIONS AND NOT program_status MATCHES "timeout")
        compare_instructions()
        # A valgrind that could not count, as where its temporary folder is
        # full, tells nothing of the program either.
        if("instructions" IN_LIST failed)
            foreach(side IN ITEMS counted counted_plain)
                if(NOT tool_failed)
                    valgrind_failure(${side} tool_failed COUNTED)
                endif()
            endforeach()
        endif()
    endif()
endif()

# Report: the verdict. A tool that failed is named alone, as configuring
# again tries it and leaves out what needs it. The user's environment asks
# for colour, which CMake would give the report too.
unset(ENV{CLICOLOR_FORCE})
list(JOIN checked ", " checked)
if(tool_failed)
    file(REMOVE_RECURSE "${run_dir}")
    message(NOTICE "${NAME}: ${tool_failed}; configure again to leave out what needs it")
elseif(failed)
    keep_scripts()
    list(JOIN failed ", " failed)
    set(about "")
    if(ABOUT_PROGRAM)
        set(about "  The program: ${ABOUT_PROGRAM}.\n")
    endif()
    report_fits("${NAME}: failed checks: ${failed}\n${about}${failures}" report)
    # The kept folder on a line of its own, whole however deep the clone is,
    # as a path broken at one of its blanks would name another folder.
    message(NOTICE "${report}\n"
        "  The run is kept in\n    ${run_dir}/\n"
        "  where this runs it again, in its folder program/, as the runner ran it:\n"
        "    ${program_command}\n"
        "checked: ${checked}")
else()
    file(REMOVE_RECURSE "${run_dir}")
    message(STATUS "checked: ${checked}")
    return()
endif()
# The verdict on a failed case: where CMake can end a script with a status,
# in the case's words alone; before 3.29, as an error, which CMake says is
# its own and at which line.
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    message(NOTICE "The case ${NAME} failed.")
    cmake_language(EXIT 1)
endif()
message(FATAL_ERROR "The case ${NAME} failed.")
