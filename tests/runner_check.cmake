# cmake -D EXPECT=<failed checks, or none> -D CHECKED=<check>[,<check>...]
#       [-D SAYS=<text>] -P runner_check.cmake -- <the runner's command>...
#
# One entry of the runner's self-test (runner_test.cmake): runs the runner as
# a row's test would, and checks its report. Right, the runner names the
# checks in EXPECT as failed, or none for none, ends with status 0 for none
# and another for any, says that it made each check in CHECKED, and, with
# SAYS, has that text in its report; or, for EXPECT=strace or valgrind, says
# in one line that the tool could not do its part in the run, with SAYS that
# text there too, and fails. Its report has no line longer than 160
# characters, none ending in a blank and no heading over nothing; each command
# that it shows, run from the folder that it names, does what the run did; and
# the same row with a probe that does nothing does not pass for it, so that an
# entry whose probe never starts, or whose runner runs nothing, fails.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/script-command.cmake)
script_command(command)
if(NOT DEFINED EXPECT OR NOT command)
    message(FATAL_ERROR "usage: cmake -D EXPECT=<checks> -D CHECKED=<checks> [-D SAYS=<text>] -P runner_check.cmake "
        "-- <command>...")
endif()

# The caller's own environment, which no run may see but on a Windows host,
# with a name before it that a CMake list would join to the next.
set("ENV{PROBE_CALLER\\}" set)
set(ENV{PROBE_CALLER} set)

# judge(<out> <command variable>): runs the runner's command; sets <out> to
# what is wrong with its verdict, or to "", and <out>_report, <out>_status.
function(judge out command_variable)
    execute_process(COMMAND ${${command_variable}} RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
    set(${out}_report "${report}" PARENT_SCOPE)
    set(${out}_status "${status}" PARENT_SCOPE)
    if(report MATCHES "[^\n]*; configure again to leave out what needs it[^\n]*")
        set(${out} "it could not run the probe: ${CMAKE_MATCH_0}" PARENT_SCOPE)
        return()
    endif()
    set(reported none)
    if(report MATCHES "failed checks: ([a-z, ]+)")
        set(reported "${CMAKE_MATCH_1}")
    endif()
    set(made "")
    if(report MATCHES "checked: ([a-z, ]+)")
        string(REPLACE ", " ";" made "${CMAKE_MATCH_1}")
    endif()
    string(REPLACE "," ";" required "${CHECKED}")
    set(unmade "")
    foreach(check IN LISTS required)
        if(NOT check IN_LIST made)
            list(APPEND unmade ${check})
        endif()
    endforeach()
    set(unsaid "")
    if(DEFINED SAYS)
        string(FIND "${report}" "${SAYS}" at)
        if(at EQUAL -1)
            set(unsaid "; nor did it say: ${SAYS}")
        endif()
    endif()
    set(should_pass FALSE)
    if(EXPECT STREQUAL "none")
        set(should_pass TRUE)
    endif()
    set(passed FALSE)
    if(status STREQUAL "0")
        set(passed TRUE)
    endif()
    set(wrong "")
    if(NOT should_pass STREQUAL passed OR NOT reported STREQUAL EXPECT OR unmade OR unsaid)
        list(JOIN unmade ", " unmade)
        set(wrong "it ended with ${status}, reporting failed checks ${reported}, and did not make: ${unmade}${unsaid}")
    endif()
    set(${out} "${wrong}" PARENT_SCOPE)
endfunction()

# fail(<what is wrong> <report>)
function(fail wrong report)
    string(STRIP "${report}" report)
    message(FATAL_ERROR "The runner went wrong on the probe: expected failed checks ${EXPECT} and checks made "
        "${CHECKED}; ${wrong}\nIts output:\n${report}")
endfunction()

# The command as given, but with the probe told to do nothing: the same row,
# with no actions, the usual time and no write failed, as what a coverage
# build counts is written as the probe ends, and must be neither cut short
# nor made to fail.
string(REGEX REPLACE "(^|;)ARGS=(\\\\;|[^;])*" "\\1ARGS=" idle "${command}")
string(REGEX REPLACE "(^|;)(TIMEOUT|FAIL_WRITE)=[^;]*" "\\1\\2=" idle "${idle}")
# A tool of the run that failed is all that the runner says, and all that
# this says: the probe's run tells nothing.
set(tool_line "[^\n]*: ${EXPECT} could not [^\n]*; configure again to leave out what needs it")
if(EXPECT MATCHES "^(strace|valgrind)$")
    execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
    set(at 0)
    if(DEFINED SAYS)
        string(FIND "${report}" "${SAYS}" at)
    endif()
    if(status STREQUAL "0" OR NOT report MATCHES "${tool_line}" OR report MATCHES "failed checks:")
        message(FATAL_ERROR "The runner did not name ${EXPECT} alone when it could not do its part, ending with "
            "${status}:\n${report}")
    elseif(at EQUAL -1)
        message(FATAL_ERROR "The runner named ${EXPECT} alone, but did not say: ${SAYS}\n${report}")
    endif()
    return()
endif()

judge(entry command)
if(entry)
    fail("${entry}" "${entry_report}")
endif()
set(report "${entry_report}")

# What a report must be, whoever reads it: no line longer than 160
# characters, counting each of the tree's folders as 40, as a clone's may be
# longer or shorter than this one's; none ending in a blank; no heading (a
# line that ends in a colon) over nothing.
string(REGEX MATCH "(^|;)WORK=[^;]*" work "${command}")
string(REGEX REPLACE "^;?WORK=" "" work "${work}")
string(REGEX REPLACE "/cases/[^/]*/[^/]*$" "" tree "${work}")
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH source)
string(REPEAT "f" 40 folder)
set(misshapen "")
string(REGEX REPLACE "\n$" "" rest "${report}")
set(number 0)
set(heading "")
while(TRUE)
    math(EXPR number "${number} + 1")
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
        set(line "${rest}")
    else()
        string(SUBSTRING "${rest}" 0 ${end} line)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    string(REGEX REPLACE "[^ ].*$" "" indent "${line}")
    string(LENGTH "${indent}" depth)
    if(heading AND NOT depth GREATER heading_depth)
        string(APPEND misshapen "\n  line ${heading}: a heading over nothing")
    endif()
    set(heading "")
    if(line MATCHES ":$")
        set(heading ${number})
        set(heading_depth ${depth})
    endif()
    string(REPLACE "${tree}" "${folder}" measured "${line}")
    string(REPLACE "${source}" "${folder}" measured "${measured}")
    string(LENGTH "${measured}" length)
    if(length GREATER 160)
        string(APPEND misshapen "\n  line ${number}: ${length} characters")
    endif()
    if(line MATCHES " $")
        string(APPEND misshapen "\n  line ${number}: ends in a blank")
    endif()
    if(end EQUAL -1)
        break()
    endif()
endwhile()
if(heading)
    string(APPEND misshapen "\n  line ${heading}: a heading over nothing")
endif()
if(misshapen)
    fail("its report is misshapen:${misshapen}" "${report}")
endif()

# Each command that a failed run's report shows runs as shown, from the run's
# folder that it names, and does what that run did: the same output, error
# and status (a signal's as a shell gives it, 128 and its number). A run that
# the runner ended after its time is not run again; a Windows host has no
# shell.
set(signals SIGHUP=1 SIGINT=2 SIGQUIT=3 SIGILL=4 SIGABRT=6 SIGBUS=7 SIGFPE=8 SIGKILL=9 SIGSEGV=11 SIGPIPE=13
    SIGALRM=14 SIGTERM=15)
set(kept "")
if(report MATCHES "The run is kept in\n    ([^\n]*)/\n")
    set(kept "${CMAKE_MATCH_1}")
endif()
if(NOT EXPECT STREQUAL "none" AND NOT kept)
    fail("its report names no folder that it kept the run in" "${report}")
endif()
if(kept AND NOT CMAKE_HOST_WIN32)
    string(REGEX MATCHALL "[^a-z_]sh [a-z_]+[.]sh[^a-z_]" shown "${report}")
    if(NOT shown)
        fail("its report shows no command that runs the run again" "${report}")
    endif()
    foreach(line IN LISTS shown)
        string(REGEX REPLACE "^.(sh ([a-z_]+)[.]sh).$" "\\1" line "${line}")
        set(side "${CMAKE_MATCH_2}")
        file(STRINGS "${kept}/${side}.sh" ended LIMIT_COUNT 1 REGEX "which ended ")
        if(ended MATCHES "ended with status ([0-9]+)[.]$")
            set(want "${CMAKE_MATCH_1}")
        elseif(ended MATCHES "ended by signal ([0-9]+)[.]$")
            math(EXPR want "128 + ${CMAKE_MATCH_1}")
        elseif(ended MATCHES "ended by (SIG[A-Z]+)[.]$" AND "${signals}" MATCHES "(^|;)${CMAKE_MATCH_1}=([0-9]+)")
            math(EXPR want "128 + ${CMAKE_MATCH_2}")
        else()
            continue()
        endif()
        # A script that names another side's files runs that side; one whose
        # standard error was a file writes it. What it writes goes first, so
        # that a script that names a file and never writes it is seen.
        file(READ "${kept}/${side}.sh" script)
        set(differs "")
        string(REGEX MATCHALL "[.][.]/[a-z_]+-(stdout|stderr|calls)[.]txt" named "${script}")
        list(FILTER named EXCLUDE REGEX "^[.][.]/${side}-")
        if(named)
            list(REMOVE_DUPLICATES named)
            list(JOIN named ", " named)
            string(APPEND differs " ${side}.sh names ${named}")
        endif()
        set(written "")
        foreach(stream IN ITEMS stdout stderr)
            if(NOT EXISTS "${kept}/${side}-${stream}.txt")
                continue()
            elseif(script MATCHES "[.][.]/${side}-${stream}[.]txt")
                file(READ "${kept}/${side}-${stream}.txt" ${stream} HEX)
                file(REMOVE "${kept}/${side}-${stream}.txt")
                list(APPEND written ${stream})
            elseif(stream STREQUAL "stderr")
                string(APPEND differs " ${side}.sh does not write ${side}-stderr.txt")
            endif()
        endforeach()
        execute_process(COMMAND sh -c "${line}" WORKING_DIRECTORY "${kept}" RESULT_VARIABLE status TIMEOUT 30)
        foreach(stream IN LISTS written)
            set(again "nothing")
            if(EXISTS "${kept}/${side}-${stream}.txt")
                file(READ "${kept}/${side}-${stream}.txt" again HEX)
            endif()
            if(NOT again STREQUAL ${stream})
                string(APPEND differs " ${side}-${stream}.txt (${${stream}} then ${again})")
            endif()
        endforeach()
        if(NOT status STREQUAL want)
            string(APPEND differs " the status, ${status} for ${want}")
        endif()
        if(differs)
            fail("its command `${line}`, run in ${kept}/, did not do what the run did:${differs}" "${report}")
        endif()
    endforeach()
endif()

# The same row with a probe that does nothing must not pass for this entry,
# with the same report: else the entry would pass with a runner that starts
# nothing, or a probe that never starts. Its run's folder is named alike.
judge(idle idle)
string(REGEX REPLACE "([][+.*?()^$|\\{}])" "\\\\\\1" work_pattern "${work}")
foreach(said IN ITEMS idle_report report)
    string(REGEX REPLACE "${work_pattern}/[A-Za-z0-9]+/" "${work}/<run>/" ${said}_shown "${${said}}")
endforeach()
if(NOT idle AND idle_report_shown STREQUAL report_shown)
    fail("the probe told to do nothing (no ARGS) gives the same verdict and report, so the entry shows nothing"
        "${idle_report}")
endif()
# The runs of a right entry, and of this one, leave nothing.
foreach(said IN ITEMS idle_report report)
    if(${said} MATCHES "The run is kept in\n    ([^\n]*)/\n")
        file(REMOVE_RECURSE "${CMAKE_MATCH_1}")
    endif()
endforeach()
