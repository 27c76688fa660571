# The runner's self-test: run_case.cmake on the probe, a stand-in whose runs
# are right or wrong as each entry below chooses. A right run must pass; a
# wrong one must fail the one check that it breaks, by the runner's own
# report, so that a runner that errors or a check that fails for another
# reason never passes. Each condition is shown to reach the probe. Entries
# that need what this build lacks are named and skipped, as the cases are.
# GROUP chooses the entries under one group() line, so that the groups can
# run at once.
#
# cmake -D GROUP=<group> -D RUNNER=<run_case.cmake> -D WORK=<folder> -D PROBE=<probe>
#       -D PROBE_QUICK_EXIT=<probe-quick-exit> -D "CAN=<what the build gives>"
#       [-D WATCH_ENV=<library>] [-D STDIN_FILE=<file>] [<the cases' -D>...]
#       -P runner_test.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT GROUP OR NOT RUNNER OR NOT WORK OR NOT PROBE)
    message(FATAL_ERROR "usage: cmake -D GROUP=<group> -D RUNNER=<run_case.cmake> -D WORK=<folder> -D PROBE=<probe> "
        "[-D <variable>=<value>...] -P runner_test.cmake")
endif()

# What every run of the runner is given, as the cases are.
set(shared "")
foreach(variable IN ITEMS PREFIX LINE_END STRACE SH MKFIFO PTY_RUN LOCALES REPLAY)
    string(REPLACE ";" "\\;" value "${${variable}}")
    list(APPEND shared -D "${variable}=${value}")
endforeach()

set(runs 0)
set(skipped "")
set(wrong "")

# expect(<failed checks, or none> [NEEDS <need>...] [PROBE <action>...]
#        [OUTPUT <text>] [STDERR <text>] [WRITES <write>...]
#        [SET <keyword>=<value>[|<value>...]...])
#
# Runs the runner on the probe with those actions, the expected bytes given,
# and the row's keywords set, and checks which checks its report says failed.
function(expect checks)
    if(NOT group STREQUAL GROUP)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 entry "" "OUTPUT;STDERR" "NEEDS;PROBE;WRITES;SET")
    set(entry "${checks} from probe ${entry_PROBE} ${entry_SET}")
    foreach(need IN LISTS entry_NEEDS)
        if(NOT need IN_LIST CAN)
            set(skipped "${skipped}\n  ${entry} (needs ${need})" PARENT_SCOPE)
            return()
        endif()
    endforeach()

    math(EXPR index "${runs} + 1")
    set(runs ${index} PARENT_SCOPE)
    set(files "${WORK}/${index}")
    file(MAKE_DIRECTORY "${files}")
    set(defines -D "WORK=${files}/runs" -D "PROGRAM=${PROBE}")
    foreach(expected IN ITEMS OUTPUT STDERR)
        if(DEFINED entry_${expected})
            file(WRITE "${files}/${expected}.txt" "${entry_${expected}}")
            list(APPEND defines -D "EXPECT_${expected}=${files}/${expected}.txt")
        endif()
    endforeach()
    if(DEFINED entry_WRITES)
        list(JOIN entry_WRITES "\n" writes)
        file(WRITE "${files}/writes.txt" "${writes}\n")
        list(APPEND defines -D "EXPECT_WRITES=${files}/writes.txt")
    endif()
    # A | in a setting separates the items of a list.
    foreach(setting IN LISTS entry_SET)
        string(REPLACE "|" "\\;" setting "${setting}")
        list(APPEND defines -D "${setting}")
    endforeach()
    string(REPLACE ";" "\\;" actions "${entry_PROBE}")
    list(APPEND defines -D "ARGS=${actions}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" ${shared} ${defines} -P "${RUNNER}"
        RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)

    set(reported none)
    if(report MATCHES "failed checks: ([a-z, ]+)")
        set(reported "${CMAKE_MATCH_1}")
    endif()
    # A right run ends the runner with 0 and no report; a wrong one, as
    # FATAL_ERROR ends it, with 1 and exactly its checks.
    set(right FALSE)
    if(checks STREQUAL "none" AND result STREQUAL "0" AND reported STREQUAL "none")
        set(right TRUE)
    elseif(NOT checks STREQUAL "none" AND result STREQUAL "1" AND reported STREQUAL checks)
        set(right TRUE)
    endif()
    if(NOT right)
        string(STRIP "${report}" report)
        # Indented, so that CMake does not wrap the entry.
        set(wrong "${wrong}\n  ${entry}\nended the runner with ${result}, reporting ${reported}:\n${report}\n"
            PARENT_SCOPE)
    else()
        file(REMOVE_RECURSE "${files}")
    endif()
endfunction()

macro(group name)
    set(group ${name})
endmacro()

group(checks)
# Right runs, with every expectation given, pass.
expect(none PROBE out:right\\n OUTPUT "right\n")
expect(none PROBE out:x err:said\\n status:10 OUTPUT x STDERR "said\n" SET EXPECT_STATUS=10)
expect(none NEEDS writes PROBE out:a out:b OUTPUT ab WRITES a b)
expect(none NEEDS calls PROBE out:x err:y status:3 OUTPUT x STDERR y SET SAME_CALLS=ON EXPECT_STATUS=3)

# Each wrong run fails the check that it breaks, alone.
expect(stdout PROBE out:righ OUTPUT right)
expect(stdout PROBE out:right\\n OUTPUT right)
expect(stderr PROBE err:said)
expect(stderr PROBE err:sai STDERR said)
expect(status PROBE status:10)
expect(status PROBE status:10 SET EXPECT_STATUS=1)
expect(status PROBE SET EXPECT_STATUS=10)
# Long enough to end well within the runner's usual timeout.
expect(timeout PROBE sleep:2 SET TIMEOUT=0.5)
expect(folder PROBE file:N)
expect(folder PROBE folder:left)
expect(writes NEEDS writes PROBE out:ab OUTPUT ab WRITES a b)
expect(calls NEEDS calls PROBE look:missing SET SAME_CALLS=ON)

group(conditions)
# Each condition reaches the probe, the default input being empty.
expect(none PROBE args a b OUTPUT "3\n")
expect(none PROBE stdin OUTPUT "end\n")
expect(none PROBE stdin OUTPUT "45\n" SET "STDIN=${STDIN_FILE}")
expect(none NEEDS shell PROBE stdin OUTPUT "closed\n" SET STDIN=closed)
expect(none NEEDS shell PROBE stdin OUTPUT "waiting\n" SET STDIN=open)
expect(none PROBE stdout OUTPUT "file\n")
expect(none PROBE stdout OUTPUT "pipe\n" SET STDOUT=pipe)
expect(none NEEDS dev-full PROBE out:x check STDERR "not written\n" SET STDOUT=/dev/full)
expect(none NEEDS shell PROBE out:x check STDERR "not written\n" SET STDOUT=closed)
# Standard error is the terminal too.
expect(none NEEDS terminal PROBE stdin stdout err:e\\n OUTPUT "terminal\nterminal\ne\n" SET TERMINAL=ON)
expect(none PROBE env:PROBE_SET OUTPUT "set\n" SET ENV=PROBE_SET=set)
expect(none NEEDS empty-env PROBE env:PROBE_SET OUTPUT "unset\n" SET "ENV=PROBE_SET=set|empty")
expect(none NEEDS preload PROBE env:PROBE_SET OUTPUT "set\n" STDERR "watch-env: the program asked for PROBE_SET\n"
    SET ENV=PROBE_SET=set "PRELOAD=${WATCH_ENV}")
expect(none NEEDS locale PROBE separator OUTPUT ",\n" SET LOCALE=ON)
expect(none PROBE unflushed:lost OUTPUT "" SET "PROGRAM=${PROBE_QUICK_EXIT}")

if(skipped)
    message(STATUS "Not run in this build:${skipped}")
endif()
if(wrong)
    message(FATAL_ERROR "The runner went wrong on the probe:${wrong}")
endif()
if(runs EQUAL 0)
    message(FATAL_ERROR "No entry is in the group ${GROUP}")
endif()
message(STATUS "The runner did as expected on ${runs} runs of the probe")
