# The runner's self-test: each entry is a row of tests/probe.cpp, a stand-in
# for the program whose runs are right or wrong as the entry chooses, made
# into the runner's command by the same case_command() as the table's rows
# and added by the same case_add_test(). Its test, runner-<name>, runs that
# command through runner_check.cmake: a right run must pass, a wrong one must
# fail exactly the checks that it breaks, by the runner's own report and its
# status, and each expectation that the entry names must have been compared;
# the report must read at a glance, each command that it shows must run the
# run again, and the same row with a probe that does nothing must not pass
# for the entry.
# Each condition is shown to reach the probe. An entry that needs what this
# build lacks is shown as not run, as a case is.
#
# expect(<name> <failed checks, or none> [PROBE <action>...] [OUTPUT <text>]
#        [ERROR <text>] [WRITES <write>...] [SAME_CALLS] [SAYS <text>]
#        [LOSE_WRITES] [VERDICT] [TRACED] [LINKED] [LENGTHENED] [DEEPEST]
#        [TOO_DEEP]
#        [<row keyword>...])
#
# OUTPUT is "" unless the row sends standard output away. The probe's writes
# are compared only with WRITES, and its calls only with SAME_CALLS, as its
# actions make calls of their own. SAYS is a text that the runner's report
# must hold. LOSE_WRITES drops EXPECT_WRITES from the command on its way to
# the runner, as a slip in the harness would. VERDICT makes the runner's
# command the test itself, as a row's is, so that CTest's verdict is shown to
# be the runner's. TRACED runs the runner under strace, so that the run's own
# strace is denied the tracing, as in a container after configuring. LINKED
# hands the runner its folder through a symbolic link, as a clone reached
# through one is; LENGTHENED one whose run's folder program/ is 128 or a
# multiple of it characters long, resolved, where the loader's getcwd grows
# its buffer. DEEPEST gives a Windows program the longest run's folder that
# the cases take for one, TOO_DEEP one a character longer.

# An empty text given is a text, as CMake 3.31 and later can be told; older
# ones name the keyword among those missing values.
if(POLICY CMP0174)
    cmake_policy(SET CMP0174 NEW)
endif()

set(probe_expected "${CMAKE_CURRENT_BINARY_DIR}/runner-expected")
file(MAKE_DIRECTORY "${probe_expected}")
# Only the calls show a folder's path, and only where they are compared.
if("calls" IN_LIST needs_met)
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/cases")
    file(CREATE_LINK cases "${CMAKE_CURRENT_BINARY_DIR}/cases-linked" SYMBOLIC)
endif()

function(expect name checks)
    # The row's own keywords end the entry's lists, and pass on to the row.
    cmake_parse_arguments(PARSE_ARGV 2 entry
        "SAME_CALLS;VERDICT;LOSE_WRITES;TRACED;LINKED;LENGTHENED;DEEPEST;TOO_DEEP;${row_options}"
        "OUTPUT;ERROR;SAYS;${row_values}" "PROBE;WRITES;${row_lists}")
    foreach(text IN ITEMS OUTPUT ERROR)
        if(text IN_LIST entry_KEYWORDS_MISSING_VALUES)
            set(entry_${text} "")
        endif()
    endforeach()
    if(entry_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "Entry ${name} of the runner's self-test: ${entry_UNPARSED_ARGUMENTS} is not a keyword")
    endif()
    set(row "")
    foreach(keyword IN LISTS row_keywords)
        if(keyword IN_LIST row_options AND entry_${keyword})
            list(APPEND row ${keyword})
        elseif(NOT keyword IN_LIST row_options AND DEFINED entry_${keyword})
            list(APPEND row ${keyword} ${entry_${keyword}})
        endif()
    endforeach()
    if(NOT DEFINED entry_PROGRAM)
        list(APPEND row PROGRAM probe)
    endif()
    if(entry_PROBE)
        list(APPEND row ARGS ${entry_PROBE})
    endif()
    if(NOT entry_SAME_CALLS)
        list(APPEND row ANY_CALLS)
    endif()
    if(NOT DEFINED entry_WRITES)
        list(APPEND row ANY_WRITES)
    endif()
    # The checks that the runner must say it made, and what the build must
    # have to make them.
    set(checked status)
    set(needs "")
    if(NOT DEFINED entry_OUTPUT AND NOT entry_STDOUT IN_LIST row_sent_away)
        set(entry_OUTPUT "")
    endif()
    # The probe's expected files, for the row to find as it finds the table's.
    row_kind(<expected> FILE "${probe_expected}")
    if(DEFINED entry_OUTPUT)
        file(WRITE "${probe_expected}/${name}.txt" "${entry_OUTPUT}")
        list(APPEND row EXPECT_OUTPUT ${name}.txt)
        list(APPEND checked stdout)
    endif()
    if(DEFINED entry_ERROR)
        file(WRITE "${probe_expected}/${name}-stderr.txt" "${entry_ERROR}")
        list(APPEND row EXPECT_STDERR ${name}-stderr.txt)
        list(APPEND checked stderr)
    endif()
    if(DEFINED entry_WRITES)
        list(JOIN entry_WRITES "\n" writes)
        file(WRITE "${probe_expected}/${name}-writes.txt" "${writes}\n")
        list(APPEND checked writes)
        list(APPEND needs writes)
    endif()
    if(entry_SAME_CALLS)
        list(APPEND checked calls)
        list(APPEND needs calls)
    endif()
    if(entry_WATCH_ENV)
        list(APPEND checked watch)
    endif()
    if(entry_COUNT_INSTRUCTIONS)
        list(APPEND checked instructions)
    endif()
    if(entry_PROGRAM STREQUAL "probe-static")
        list(APPEND needs static-probe)
    endif()
    if(entry_TRACED)
        list(APPEND needs writes)
    endif()
    # Only a POSIX program run natively ends by a signal; the core limit and
    # TMPDIR that a run sets are shown there too, as wine keeps its own.
    if(entry_PROBE MATCHES "(^|;)(abort|throw|raise:|core-limit|tmpdir)")
        list(APPEND needs signal)
    endif()

    # What the build lacks of these leaves the entry out before its row is
    # checked, which may name what only a build that has it makes.
    set(case_needs_unmet ${needs})
    list(REMOVE_ITEM case_needs_unmet ${needs_met})
    if(case_needs_unmet)
        set(command "${CMAKE_COMMAND}" -E true)
        case_add_test(runner-${name} command)
        return()
    endif()
    # A run's folder is <folder>/<10 characters>/program. A lengthened one
    # leaves the configuration out, as its name's length is not known here.
    # The deepest is as long as the cases' own test of it lets one be, by a
    # folder below the entry's that stands for a longer path to the tree; one
    # too deep a character longer, which that test must leave out: it runs
    # all the same, to show that wine cannot start a program there, and a
    # gate does not stop for it.
    set(case_work "")
    set(padding 0)
    if(entry_LINKED)
        set(case_work "${CMAKE_CURRENT_BINARY_DIR}/cases-linked/$<CONFIG>/runner-${name}")
    elseif(entry_LENGTHENED)
        set(case_work "${resolved_binary_dir}/cases/runner-${name}-")
        string(LENGTH "${case_work}/0123456789/program" length)
        math(EXPR padding "(128 - ${length} % 128) % 128")
    elseif(entry_DEEPEST OR entry_TOO_DEEP)
        set(case_work "${CMAKE_CURRENT_BINARY_DIR}/cases/$<CONFIG>/runner-${name}/x")
        windows_folder_length("${case_work}" length)
        math(EXPR padding "${windows_folder_most} - ${length}")
        if(entry_TOO_DEEP)
            math(EXPR padding "${padding} + 1")
            set(DISTANCE_REPORT_EVERY_CASE OFF)
        endif()
    endif()
    if(padding GREATER 0)
        string(REPEAT x ${padding} pad)
        string(APPEND case_work "${pad}")
    endif()
    case_command(runner-${name} command ${row})
    # The cases' test leaves it out for its folder where nothing else does,
    # as only then does it test a case's folder.
    if(entry_TOO_DEEP)
        if(NOT case_needs_unmet)
            message(FATAL_ERROR "Entry ${name} of the runner's self-test: its run folder, a character longer than "
                "Windows takes, is not left out as a case's would be")
        endif()
        list(REMOVE_ITEM case_needs_unmet short-folder)
    endif()
    if(entry_LOSE_WRITES)
        string(REGEX MATCH ";-D;EXPECT_WRITES=[^;]+" lost "${command}")
        if(NOT lost)
            message(FATAL_ERROR "Entry ${name} of the runner's self-test: the command has no EXPECT_WRITES to lose")
        endif()
        string(REPLACE "${lost}" "" command "${command}")
    endif()
    if(entry_VERDICT)
        case_add_test(runner-${name} command)
        if(NOT checks STREQUAL "none")
            set_tests_properties(runner-${name} PROPERTIES WILL_FAIL TRUE)
        endif()
        return()
    endif()
    if(entry_TRACED)
        set(command "${STRACE};-f;-o;${CMAKE_CURRENT_BINARY_DIR}/runner-${name}-calls.txt;${command}")
    endif()
    list(JOIN checked "," checked)
    set(check "${CMAKE_COMMAND};-D;EXPECT=${checks};-D;CHECKED=${checked}")
    if(DEFINED entry_SAYS)
        # Its own ; kept, as a list would part the command there.
        string(REPLACE ";" "\\;" says "${entry_SAYS}")
        set(check "${check};-D;SAYS=${says}")
    endif()
    set(check "${check};-P;${CMAKE_CURRENT_SOURCE_DIR}/runner_check.cmake;--;${command}")
    case_add_test(runner-${name} check)
endfunction()

# CTest's verdict on a right run and on a wrong one is the runner's.
expect(verdict-right none VERDICT PROBE out:right\\n OUTPUT "right\n")
expect(verdict-wrong stdout VERDICT PROBE out:wrong\\n OUTPUT "right\n")

# Right runs, with every expectation given, pass.
expect(right-output none PROBE out:right\\n OUTPUT "right\n")
expect(right-all none PROBE out:x err:said\\n status:10 OUTPUT x ERROR "said\n" EXPECT_STATUS 10)
expect(right-writes none PROBE out:a out:b OUTPUT ab WRITES a b)
expect(right-calls none SAME_CALLS PROBE out:x err:y status:3 OUTPUT x ERROR y EXPECT_STATUS 3)

# Each wrong run fails the check that it breaks, alone.
expect(output-short stdout PROBE out:righ OUTPUT right)
expect(output-long stdout PROBE out:right\\n OUTPUT right)
expect(output-unexpected stdout PROBE out:x OUTPUT "")
expect(stderr-unexpected stderr PROBE err:said)
expect(stderr-short stderr PROBE err:sai ERROR said)
expect(status-unexpected status PROBE status:10)
expect(status-other status PROBE status:10 EXPECT_STATUS 1)
expect(status-missing status PROBE out:x OUTPUT x EXPECT_STATUS 10)
# Long enough to end well within the runner's usual timeout.
expect(timeout timeout PROBE sleep:2 TIMEOUT 0.5)
# It waits out its timeout, so it starts first and waits beside the others.
set_tests_properties(runner-timeout PROPERTIES COST 100)
expect(file-left folder PROBE file:N)
expect(folder-left folder PROBE folder:left)
expect(writes-joined writes PROBE out:ab OUTPUT ab WRITES a b)
expect(writes-lost writes PROBE out:a OUTPUT a WRITES a LOSE_WRITES)
# A tracer that fails in a run is named alone, and nothing is blamed on the
# probe, as is a valgrind that cannot write where it is told to.
expect(strace-denied strace TRACED PROBE out:a OUTPUT b WRITES a)
expect(valgrind-failed valgrind PROBE out:a OUTPUT b COUNT_INSTRUCTIONS ENV VALGRIND_OPTS=--log-file=../missing/log)
# Where valgrind starts every program, one that it cannot start is named with
# the words that say why, below valgrind's heading.
if(case_prefix MATCHES "(^|[/;])valgrind(;|$)")
    expect(valgrind-unstarted valgrind PROBE out:a OUTPUT b ENV TMPDIR=../missing
        SAYS "Startup or configuration error: Can't create client cmdline file")
endif()
expect(unwatched watch PROGRAM probe-static PROBE out:x OUTPUT x WATCH_ENV)
# Each side effect that the calls show, and a call made twice where the
# plain program makes it once, and one that it makes and the probe does not.
expect(calls-file-opened calls SAME_CALLS PROBE look:missing)
expect(calls-child calls SAME_CALLS PROBE child)
expect(calls-signal calls SAME_CALLS PROBE signal)
expect(calls-terminal calls SAME_CALLS PROBE terminal TERMINAL)
expect(calls-twice calls SAME_CALLS PROBE stat out:x OUTPUT x)
expect(calls-lacking calls SAME_CALLS PROBE raw:x OUTPUT x)
expect(calls-other-descriptor calls SAME_CALLS PROBE raw-stdin:x)
# The loader asks for its folder, to find the preloaded library: the calls
# match whether the folder is reached through a link or its path is where
# the side with the longer name would need a larger buffer, and a run that
# opens a file is still caught there.
expect(calls-linked none SAME_CALLS PROBE out:x OUTPUT x WATCH_ENV LINKED)
expect(calls-linked-opened calls SAME_CALLS PROBE look:missing WATCH_ENV LINKED)
expect(calls-lengthened none SAME_CALLS PROBE out:x OUTPUT x WATCH_ENV LENGTHENED)
expect(calls-lengthened-opened calls SAME_CALLS PROBE look:missing WATCH_ENV LENGTHENED)
expect(instructions-spent instructions PROBE spin:1 COUNT_INSTRUCTIONS)
# Windows starts a program in a run's folder as long as the cases take, and
# wine, a character longer, starts it elsewhere and says so: a case whose
# folder would be longer is not run.
if(windows_folder_most)
    expect(folder-deepest none PROBE out:x OUTPUT x DEEPEST)
    if(NOT CMAKE_HOST_WIN32)
        expect(folder-too-deep stderr PROBE out:x OUTPUT x TOO_DEEP SAYS "could not open working directory")
    endif()
endif()
# A run that a signal ends fails the status check alone, which names the
# signal, through a shell and at a terminal too: the plain program ends by it
# as well. One that the plain program cannot end so is not compared.
expect(abort status PROBE out:x err:y abort OUTPUT x ERROR y SAYS "ended by SIGABRT,")
expect(abort-calls status SAME_CALLS PROBE out:x err:y abort OUTPUT x ERROR y SAYS "ended by SIGABRT,")
expect(abort-stdin-open status PROBE abort STDIN open SAYS "ended by SIGABRT,")
expect(abort-terminal status PROBE out:x abort OUTPUT x TERMINAL SAYS "ended by SIGABRT,")
expect(signal-unnamed "status, calls" SAME_CALLS PROBE raise:40
    SAYS "; from the run's folder, sh control.sh runs it again")
expect(signal-unnamed-counted "status, instructions" PROBE raise:40 COUNT_INSTRUCTIONS
    SAYS "instructions are not compared")
# A throw that nothing catches, its message written in pieces that each fail,
# as a C library's stream goes on after a failed write.
expect(throw-calls status SAME_CALLS PROBE throw STDERR /dev/full SAYS "ended by SIGABRT,")

# Process ids of 4 and 5 digits, which strace pads to a column, a writev, and
# terminals of one kind.
add_test(NAME runner-calls-padded COMMAND "${CMAKE_COMMAND}"
    -D "WORK=${CMAKE_CURRENT_BINARY_DIR}/cases/$<CONFIG>/runner-calls-padded"
    -P "${CMAKE_CURRENT_SOURCE_DIR}/runner_calls_check.cmake")
# The caller's variables whose names are no shell's, cleared where a run has
# no environment but its own. Started with PATH alone, as a variable of the
# caller's that a list misreads would have env list every variable.
find_program(ENV_TOOL env NO_CACHE)
set(command "${CMAKE_COMMAND}" -P "${CMAKE_CURRENT_SOURCE_DIR}/runner_env_check.cmake")
if(ENV_TOOL)
    set(command "${ENV_TOOL}" -i "PATH=$ENV{PATH}" ${command})
endif()
set(case_needs_unmet empty-env)
list(REMOVE_ITEM case_needs_unmet ${needs_met})
case_add_test(runner-env-names command)

# A wrong run's report names the case's program in words, shows each text
# whole with a ^ under the first byte that differs, in rows where it is long,
# and ends with the case's verdict.
expect(said-program status PROBE out:x OUTPUT x EXPECT_STATUS 3
    SAYS "  The program: the probe (tests/probe.cpp), the runner's stand-in")
# A Windows program ends its lines with CR LF.
set(shown_line_end "\\n")
if(crlf)
    set(shown_line_end "\\r\\n")
endif()
expect(said-whole stderr PROBE err:\\nsaid\\n SAYS "    actual   \"${shown_line_end}said${shown_line_end}\"\n              ^")
expect(said-marked stdout PROBE out:righT OUTPUT right SAYS "    actual   \"righT\"\n                  ^")
string(REPEAT "long " 60 long)
expect(said-rows stdout PROBE "out:${long}\\n${long}" OUTPUT "${long}\n${long}\n" SAYS "The case runner-said-rows failed.")
# Every row of a long text is shown, to its last one, with the ^ under its end.
string(REPEAT "long " 11 last_row)
string(REPEAT " " 73 to_end)
expect(said-rows-last stdout PROBE "out:${long}\\n${long}" OUTPUT "${long}\n${long}\n"
    SAYS "\n             \"${last_row}long\"\n${to_end}^")
# A wrong run's report shows the lines that run it again, which its check
# runs: with words that a shell must be given quoted, streams closed or a
# pipe, a value with blanks and quotes, and the program found on the PATH.
expect(shown-args stdout PROBE args '' "two words" "it's" "a;b" OUTPUT "none\n")
expect(shown-pipe "stdout, status" PROBE out:x status:4 STDOUT pipe OUTPUT y)
expect(shown-stdin-closed stdout PROBE stdin OUTPUT "end\n" STDIN closed)
expect(shown-stdout-closed stderr PROBE out:x check STDOUT closed)
expect(shown-env stdout PROBE env:PROBE_SET OUTPUT "other\n" ENV "PROBE_SET=a b 'c' \"d\"")
expect(shown-start-path stdout PROBE name OUTPUT "other\n" START path)
expect(shown-stdin-open-calls calls SAME_CALLS PROBE look:missing STDIN open)

# Each condition reaches the probe, the default input being empty.
expect(args none PROBE args a b OUTPUT "3\n")
expect(args-empty none PROBE args '' OUTPUT "2\n")
expect(stdin-null none PROBE stdin OUTPUT "end\n")
expect(stdin-file none PROBE stdin OUTPUT "45\n" STDIN stdin.txt)
expect(stdin-closed none PROBE stdin OUTPUT "closed\n" STDIN closed)
expect(stdin-open none PROBE stdin OUTPUT "waiting\n" STDIN open)
expect(stdout-file none PROBE stdout OUTPUT "file\n")
expect(stdout-pipe none PROBE stdout OUTPUT "pipe\n" STDOUT pipe)
expect(stdout-full none PROBE out:x check ERROR "not written\n" STDOUT /dev/full)
expect(stdout-closed none PROBE out:x check ERROR "not written\n" STDOUT closed)
expect(stdout-broken-pipe none PROBE out:x check ERROR "not written\n" STDOUT broken-pipe)
expect(stderr-full none PROBE err:x check-stderr OUTPUT "not written\n" STDERR /dev/full)
expect(write-fails none PROBE out:a out:b check OUTPUT a ERROR "not written\n" FAIL_WRITE 2)
# Standard error is the terminal too.
expect(terminal none PROBE stdin stdout err:e\\n OUTPUT "terminal\nterminal\ne\n" TERMINAL)
# The caller's own variables stay on a Windows host, where a program needs
# the system's own beside the user's.
set(caller_seen unset)
if(CMAKE_HOST_WIN32)
    set(caller_seen set)
endif()
expect(env-user none PROBE env:LANG env:PROBE_CALLER OUTPUT "de_DE.UTF-8\n${caller_seen}\n")
# Every value of the run's environment, each as the runner sets it: HOME is
# the working folder, TMPDIR one beside it; a Windows program has a Windows
# user's console's values too. A Windows program has the system's own PATH
# and temporary folder, and wine hands it no HOME.
function(user_environment_values out)
    include(${CMAKE_CURRENT_SOURCE_DIR}/runner/environment.cmake)
    set(every ${user_environment})
    if(WIN32)
        list(APPEND every ${windows_user_environment})
    endif()
    if(NOT WIN32)
        list(APPEND every TMPDIR=../tmp)
    endif()
    set(${out} "${every}" PARENT_SCOPE)
endfunction()
user_environment_values(user_environment)
set(actions "")
set(values "")
foreach(variable IN LISTS user_environment)
    string(REGEX MATCH "^([^=]+)=(.*)$" variable "${variable}")
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(WIN32 AND (name STREQUAL "PATH" OR (name STREQUAL "HOME" AND NOT CMAKE_HOST_WIN32)))
        continue()
    elseif(name STREQUAL "HOME")
        list(APPEND actions env-folder:HOME)
        string(APPEND values ".\n")
    elseif(name STREQUAL "TMPDIR")
        list(APPEND actions env-folder:TMPDIR)
        string(APPEND values "${value}\n")
    else()
        list(APPEND actions "env:${name}")
        string(APPEND values "${value}\n")
    endif()
endforeach()
expect(env-user-every none PROBE ${actions} OUTPUT "${values}")
expect(env-set none PROBE env:PROBE_SET OUTPUT "set\n" ENV PROBE_SET=set)
expect(env-empty none PROBE env:PROBE_SET OUTPUT "unset\n" ENV PROBE_SET=set empty)
expect(env-removed none PROBE env:PROBE_SET OUTPUT "unset\n" ENV PROBE_SET=set PROBE_SET)
# A Windows program's user's console, and under wine the user whom wine
# names, whoever runs it.
if(WIN32)
    set(windows_user "")
    set(windows_user_said "")
    if(NOT CMAKE_HOST_WIN32)
        set(windows_user env:USERNAME env:USERPROFILE)
        set(windows_user_said "learner\nC:\\users\\learner\n")
    endif()
    expect(env-windows-user none PROBE env:WT_SESSION env:PROMPT ${windows_user}
        OUTPUT "6f1c2a9e-4b7d-4e3a-9c51-2d8e0b7a4f36\n$P$G\n${windows_user_said}")
endif()
expect(watch none PROBE env:PROBE_SET OUTPUT "set\n" ERROR "watch-env: the program asked for PROBE_SET\n"
    ENV PROBE_SET=set WATCH_ENV)
# Each function that watch-env watches.
expect(watch-secure none PROBE secure-env:PROBE_SET OUTPUT "set\n" ERROR "watch-env: the program asked for PROBE_SET\n"
    ENV PROBE_SET=set WATCH_ENV)
# Whatever the caller's own locale is.
expect(locale none PROBE separator OUTPUT ",\n" ENV LC_ALL=C LANG=C LOCALE)
expect(quick-exit none PROBE out:kept unflushed:lost OUTPUT kept QUICK_EXIT)
expect(instructions none PROBE out:x OUTPUT x COUNT_INSTRUCTIONS)
expect(start-path none PROBE name OUTPUT "probe\n" START path)
expect(start-renamed none PROBE name OUTPUT ".../report${CMAKE_EXECUTABLE_SUFFIX}\n" START renamed)
# What the machine sets does not reach the probe: it may make no core dump,
# however the caller's limit is, and has a temporary folder of the run's own.
expect(core-limit none PROBE core-limit OUTPUT "0\n")
expect(tmpdir none PROBE tmpdir OUTPUT "own\n")
