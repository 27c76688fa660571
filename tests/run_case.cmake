# Runs one case of the table in CMakeLists.txt, or of the runner's self-test:
# the program once, in an empty folder of this run's own under WORK, under the
# row's conditions, then checks it. distance_case.cmake sets the variables:
# NAME, the row's keywords, with files as full paths and targets as their
# files; SAME_CALLS where the calls are compared; PREFIX, what starts the
# program (a launcher, an emulator); LINE_END; and the tools and files STRACE,
# SH, MKFIFO, PTY_RUN, LOCALES and REPLAY, by full path, where a row may need
# them. TIMEOUT is the seconds that a run may take.
#
# The checks, by the names that a report gives them:
#   stdout   standard output, byte for byte, against EXPECT_OUTPUT (each LF as
#            CR LF where LINE_END is CRLF)
#   writes   each write to standard output against EXPECT_WRITES
#   stderr   standard error against EXPECT_STDERR, or nothing
#   status   the exit status against EXPECT_STATUS, or 0
#   timeout  an end within TIMEOUT
#   folder   the working folder left empty
#   preload  with PRELOAD, the library loaded into the program
#   calls    with SAME_CALLS, the system calls against those of REPLAY, a
#            plain C++ program making the same writes under the same
#            conditions; calls that only manage memory are not compared
# A run always ends with status 0 and the line "checked: <check>, ...". A
# failed one first says "<NAME>: failed checks: <check>, ...", which CTest
# takes as the case's failure, and keeps the run's folder. A mistake of the
# caller's ends it with an error.

cmake_minimum_required(VERSION 3.25)

if(NOT WORK OR NOT PROGRAM)
    message(FATAL_ERROR "usage: cmake -D WORK=<folder> -D PROGRAM=<program> [-D <keyword>=<value>...] -P run_case.cmake")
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
if(SAME_CALLS AND NOT REPLAY)
    message(FATAL_ERROR "SAME_CALLS needs REPLAY, the plain program to compare the calls with")
endif()

# A folder for each run, so that runs of one case at once do not meet.
string(RANDOM LENGTH 10 run)
set(run "${WORK}/${run}")
set(folder "${run}/folder")
file(MAKE_DIRECTORY "${folder}")

# The run's whole environment: the caller's, or none, with the row's values
# in their order, and then the harness's own. What changes is kept as env
# would be told it, so that the command shown runs the case again.
set(env_cleared "")
set(env_removed "")
set(env_set "")
macro(set_env name value)
    set(ENV{${name}} "${value}")
    list(FILTER env_set EXCLUDE REGEX "^${name}=")
    list(REMOVE_ITEM env_removed ${name})
    string(REPLACE ";" "\\;" shown_value "${value}")
    list(APPEND env_set "${name}=${shown_value}")
endmacro()
macro(unset_env name)
    unset(ENV{${name}})
    list(FILTER env_set EXCLUDE REGEX "^${name}=")
    if(NOT env_cleared)
        list(APPEND env_removed ${name})
    endif()
endmacro()
foreach(variable IN LISTS ENV)
    if(variable STREQUAL "empty")
        execute_process(COMMAND "${CMAKE_COMMAND}" -E environment OUTPUT_VARIABLE variables)
        string(REGEX MATCHALL "(^|\n)[^=\n]+" names "${variables}")
        foreach(name IN LISTS names)
            string(STRIP "${name}" name)
            unset(ENV{${name}})
        endforeach()
        set(env_cleared TRUE)
        set(env_removed "")
        set(env_set "")
    elseif(variable MATCHES "^([^=]+)=(.*)$")
        set_env(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    else()
        unset_env(${variable})
    endif()
endforeach()
# A terminal says what it is, and that it takes escape codes.
if(TERMINAL)
    set_env(TERM xterm)
endif()
if(LOCALE)
    # A locale that groups thousands, made in the build tree, and linked
    # beside the run's folder: LOCPATH splits at colons, which the build
    # folder may hold.
    file(CREATE_LINK "${LOCALES}" "${run}/locales" SYMBOLIC)
    set_env(LOCPATH ../locales)
    set_env(LANG en_US)
    set_env(LC_ALL en_US)
endif()
# The sanitizers' options are the harness's alone, whatever the caller has. A
# leak check cannot run under a tracer, and a traced run uses memory as an
# untraced one does; a preloaded library comes before the sanitizer's runtime.
foreach(sanitizer IN ITEMS ASAN LSAN UBSAN)
    if(DEFINED ENV{${sanitizer}_OPTIONS})
        unset_env(${sanitizer}_OPTIONS)
    endif()
endforeach()
set(traced "")
set(asan_options "")
if(EXPECT_WRITES OR SAME_CALLS OR FAIL_WRITE)
    set(traced TRUE)
    list(APPEND asan_options detect_leaks=0)
endif()
if(PRELOAD)
    list(APPEND asan_options verify_asan_link_order=0)
    # Copies beside the run's folder, named from it: the loader splits
    # LD_PRELOAD at blanks and colons, which the build folder may hold.
    set(names "")
    foreach(library IN LISTS PRELOAD)
        cmake_path(GET library FILENAME name)
        file(COPY_FILE "${library}" "${run}/${name}")
        list(APPEND names ../${name})
    endforeach()
    list(JOIN names " " names)
    set_env(LD_PRELOAD "${names}")
    # The same name from both folders of the run, so that the plain program's
    # calls match.
    set_env(WATCH_ENV_SEEN ../watched)
endif()
if(asan_options)
    list(JOIN asan_options : asan_options)
    set_env(ASAN_OPTIONS "${asan_options}")
endif()

# Started as the row says: by its own name, found through the PATH, as an
# installed program is; or by the full path of a copy named otherwise.
set(started "${PROGRAM}")
if(START)
    cmake_path(GET PROGRAM FILENAME name)
    if(START STREQUAL "renamed")
        cmake_path(GET PROGRAM EXTENSION LAST_ONLY suffix)
        set(name "report${suffix}")
    endif()
    file(MAKE_DIRECTORY "${run}/bin")
    file(COPY_FILE "${PROGRAM}" "${run}/bin/${name}")
    set(started "${run}/bin/${name}")
    if(START STREQUAL "path")
        set(started "${name}")
        # Relative, as the build folder may hold a colon; every search starts
        # from the run's folder.
        if("$ENV{PATH}" STREQUAL "")
            set_env(PATH ../bin)
        else()
            set_env(PATH "../bin:$ENV{PATH}")
        endif()
    endif()
endif()

# The runner's own input is never the program's.
if(CMAKE_HOST_WIN32)
    set(input NUL)
else()
    set(input /dev/null)
endif()
set(shell_redirects "")
if(STDIN STREQUAL "closed")
    string(APPEND shell_redirects " <&-")
elseif(STDIN STREQUAL "open")
    execute_process(COMMAND "${MKFIFO}" "${run}/stdin" COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND shell_redirects " <../stdin")
elseif(STDIN)
    set(input "${STDIN}")
endif()
if(STDOUT STREQUAL "closed")
    string(APPEND shell_redirects " >&-")
endif()

# A word as a shell takes it, quoted where it holds a sign of its own.
function(shell_quote word out)
    string(REPLACE "\n" "; " word "${word}")
    if(word MATCHES "[^A-Za-z0-9_./:=,+@%-]" OR word STREQUAL "")
        string(REPLACE "'" "'\\''" word "${word}")
        set(word "'${word}'")
    endif()
    set(${out} "${word}" PARENT_SCOPE)
endfunction()

# run(<name> <program> <arg>...)
#
# Runs the program as the row says, in the folder <name> of the run, with its
# output in <name>-stdout.txt and <name>-stderr.txt and its calls, where they
# are traced, in <name>-calls.txt; sets <name>_status and <name>_command, the
# command as a shell would take it.
function(run name)
    # Innermost, so that only the program (and a launcher) is traced: every
    # call whole (-s) and every string in hex (-xx), so that each byte can be
    # read back.
    set(command ${PREFIX} ${ARGN})
    if(traced)
        set(inject "")
        if(FAIL_WRITE)
            # A C library writes with either.
            set(inject -e "inject=write,writev:error=ENOSPC:when=${FAIL_WRITE}")
        endif()
        set(command "${STRACE}" -f -qq -s 65536 -xx ${inject} -o "../${name}-calls.txt" ${command})
    endif()
    # Only a shell can start a program with a stream closed or held open. A
    # script's lines are parted by line feeds: a ; would part the list.
    if(STDIN STREQUAL "open")
        # The shell holds the pipe's writing end until the program ends and
        # writes nothing, so that a read waits, as at a terminal where nobody
        # types.
        set(command "${SH}" -c "\"$@\"${shell_redirects} & exec 3>../stdin\nwait $!" sh ${command})
    elseif(shell_redirects OR START STREQUAL "path")
        # A shell finds a program on the PATH as a user's does, from the
        # folder that it runs in.
        set(command "${SH}" -c "exec \"$@\"${shell_redirects}" sh ${command})
    endif()
    if(TERMINAL)
        set(command "${PTY_RUN}" ${command})
    endif()
    set(redirects INPUT_FILE "${input}")
    shell_quote("${input}" shown_input)
    set(shown_redirects " <${shown_input}")
    if(STDERR STREQUAL "/dev/full")
        list(APPEND redirects ERROR_FILE /dev/full)
        string(APPEND shown_redirects " 2>/dev/full")
    elseif(NOT STDERR)
        list(APPEND redirects ERROR_FILE "${run}/${name}-stderr.txt")
        string(APPEND shown_redirects " 2>../${name}-stderr.txt")
    endif()
    if(STDOUT STREQUAL "/dev/full")
        list(APPEND redirects OUTPUT_FILE /dev/full)
        string(APPEND shown_redirects " >/dev/full")
    elseif(STDOUT STREQUAL "pipe")
        # What execute_process reads, it reads through a pipe.
        list(APPEND redirects OUTPUT_VARIABLE output)
        string(APPEND shown_redirects " | cat >../${name}-stdout.txt")
    elseif(NOT STDOUT)
        list(APPEND redirects OUTPUT_FILE "${run}/${name}-stdout.txt")
        string(APPEND shown_redirects " >../${name}-stdout.txt")
    endif()
    if(PRELOAD)
        # The one process of the run that the library watches.
        set_env(WATCH_ENV_OF "${ARGV1}")
    endif()
    file(MAKE_DIRECTORY "${run}/${name}")
    execute_process(COMMAND ${command} ${redirects} WORKING_DIRECTORY "${run}/${name}"
        TIMEOUT ${TIMEOUT} RESULT_VARIABLE status)
    if(STDOUT STREQUAL "pipe")
        file(WRITE "${run}/${name}-stdout.txt" "${output}")
    endif()
    # As a shell would take it, with the environment that env is told.
    set(words ${command})
    if(env_cleared OR env_removed OR env_set)
        set(options "")
        if(env_cleared)
            set(options -i)
        endif()
        foreach(removed IN LISTS env_removed)
            list(APPEND options -u ${removed})
        endforeach()
        list(GET command 0 first)
        # env would take a first word with a = in it for a variable.
        if(first MATCHES "=")
            list(PREPEND words sh -c "exec \"$0\" \"$@\"")
        endif()
        set(words env ${options} ${env_set} ${words})
    endif()
    set(shown "")
    foreach(word IN LISTS words)
        shell_quote("${word}" word)
        string(APPEND shown " ${word}")
    endforeach()
    string(STRIP "${shown}" shown)
    set(${name}_command "${shown}${shown_redirects}" PARENT_SCOPE)
    set(${name}_status "${status}" PARENT_SCOPE)
endfunction()

run(folder "${started}" ${ARGS})
set(watched FALSE)
if(EXISTS "${run}/watched")
    set(watched TRUE)
    file(REMOVE "${run}/watched")
endif()

# A file's bytes in hex, two digits a byte: read as text, CMake would drop
# the CR of every CR LF.
function(read_hex file out)
    file(READ "${file}" hex HEX)
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# Bytes in hex as text, with \n, \r, \\, \" and \xNN for those that are not
# plain, the list separator ; among them.
function(escape hex out)
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(text "")
    foreach(byte IN LISTS bytes)
        if(byte STREQUAL "0a")
            string(APPEND text "\\n")
        elseif(byte STREQUAL "0d")
            string(APPEND text "\\r")
        elseif(byte STREQUAL "5c")
            string(APPEND text "\\\\")
        elseif(byte STREQUAL "22")
            string(APPEND text "\\\"")
        elseif(byte MATCHES "^([2-6][0-9a-f]|7[0-9a-e])$" AND NOT byte STREQUAL "3b")
            math(EXPR code "0x${byte}")
            string(ASCII ${code} char)
            string(APPEND text "${char}")
        else()
            string(APPEND text "\\x${byte}")
        endif()
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A write, or a writev, which is one write of all its pieces, as
# write(<descriptor>, "<hex>").
function(read_write call out)
    string(REGEX MATCH "writev?\\(([0-9]+), " prefix "${call}")
    set(descriptor ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "\"[^\"]*\"" pieces "${call}")
    string(REPLACE "\\x" "" hex "${pieces}")
    string(REGEX REPLACE "[\";]" "" hex "${hex}")
    set(${out} "write(${descriptor}, \"${hex}\")" PARENT_SCOPE)
endfunction()

# The writes in a trace to the descriptors given, each as <descriptor>:<hex>.
function(read_writes trace descriptors out)
    file(STRINGS "${trace}" calls REGEX "^[0-9]+ +writev?\\((${descriptors}), ")
    set(writes "")
    foreach(call IN LISTS calls)
        read_write("${call}" call)
        string(REGEX REPLACE "^write\\(([0-9]+), \"([0-9a-f]*)\"\\)$" "\\1:\\2" write "${call}")
        list(APPEND writes "${write}")
    endforeach()
    set(${out} "${writes}" PARENT_SCOPE)
endfunction()

# The calls in a trace, sorted, each with its descriptors, files, requests
# and flags, less the program's own start, the calls that only manage memory
# and what differs between any two runs: addresses, results, random bytes. A
# writev is shown as the write of all its pieces, and the folder that it ran
# in as "<folder>".
function(read_calls trace folder out)
    string(HEX "${folder}" folder)
    string(HEX "<folder>" shown)
    file(STRINGS "${trace}" lines)
    list(POP_FRONT lines)
    set(calls "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[0-9]+ +" "" line "${line}")
        if(line MATCHES "^(brk|mmap|munmap|mprotect|madvise|mremap|futex)\\(")
            continue()
        endif()
        string(REGEX REPLACE " = .*$" "" line "${line}")
        if(line MATCHES "^writev?\\(")
            read_write("${line}" line)
        endif()
        string(REPLACE "\\x" "" line "${line}")
        string(REPLACE "${folder}" "${shown}" line "${line}")
        string(REGEX REPLACE "^getrandom\\(\"[^\"]*\"" "getrandom(\"\"" line "${line}")
        string(REGEX REPLACE "0x[0-9a-f]+" "0x?" line "${line}")
        # Which terminal of its kind, as runs at once each have their own.
        string(REGEX REPLACE "makedev\\([^)]*\\)" "makedev(?)" line "${line}")
        # CMake would read a [ or ] as list syntax; strings are in hex.
        string(REPLACE "[" "(" line "${line}")
        string(REPLACE "]" ")" line "${line}")
        list(APPEND calls "${line}")
    endforeach()
    list(SORT calls)
    set(${out} "${calls}" PARENT_SCOPE)
endfunction()

# A call as a failure shows it, every string in it escaped.
function(show_call call out)
    string(REGEX MATCHALL "\"[0-9a-f]*\"" strings "${call}")
    foreach(string IN LISTS strings)
        string(REPLACE "\"" "" hex "${string}")
        escape("${hex}" text)
        string(REPLACE "${string}" "\"${text}\"" call "${call}")
    endforeach()
    set(${out} "${call}" PARENT_SCOPE)
endfunction()

# The items of <list> that <other> lacks, one for each time more.
function(list_less list other out)
    foreach(item IN LISTS other)
        list(FIND list "${item}" index)
        if(NOT index EQUAL -1)
            list(REMOVE_AT list ${index})
        endif()
    endforeach()
    set(${out} "${list}" PARENT_SCOPE)
endfunction()

# Where two texts in hex first differ, as cmp counts: sets <out> to "byte
# <n>, line <n>", or to where one ends that is a prefix of the other, and
# <out>_expected and <out>_actual to the line of each at that place.
function(first_difference expected actual out)
    string(REGEX MATCHALL ".." want "${expected}")
    string(REGEX MATCHALL ".." got "${actual}")
    list(LENGTH want want_count)
    list(LENGTH got got_count)
    set(index 0)
    set(line 1)
    set(start 0)
    while(index LESS want_count AND index LESS got_count)
        list(GET want ${index} byte)
        list(GET got ${index} other)
        if(NOT byte STREQUAL other)
            break()
        endif()
        math(EXPR index "${index} + 1")
        if(byte STREQUAL "0a")
            math(EXPR line "${line} + 1")
            set(start ${index})
        endif()
    endwhile()
    if(index EQUAL got_count AND index LESS want_count)
        set(place "the end of the actual bytes, after byte ${index}")
    elseif(index EQUAL want_count AND index LESS got_count)
        set(place "the end of the expected bytes, after byte ${index}")
    else()
        math(EXPR byte "${index} + 1")
        set(place "byte ${byte}, line ${line}")
    endif()
    foreach(side IN ITEMS want got)
        list(LENGTH ${side} count)
        set(text "")
        set(at ${start})
        while(at LESS count)
            list(GET ${side} ${at} byte)
            string(APPEND text "${byte}")
            math(EXPR at "${at} + 1")
            if(byte STREQUAL "0a")
                break()
            endif()
        endwhile()
        escape("${text}" ${side})
    endforeach()
    set(${out} "${place}" PARENT_SCOPE)
    set(${out}_expected "${want}" PARENT_SCOPE)
    set(${out}_actual "${got}" PARENT_SCOPE)
endfunction()

# The text of every failed check, the checks' names, and the checks made.
set(failures "")
set(failed "")
set(checked "")

# The bytes of an expected file in hex, each LF as CR LF where the line ends
# are so.
function(read_expected file crlf out)
    set(hex "")
    if(file)
        read_hex("${file}" hex)
    endif()
    if(crlf)
        string(REGEX MATCHALL ".." bytes "${hex}")
        set(hex "")
        foreach(byte IN LISTS bytes)
            if(byte STREQUAL "0a")
                string(APPEND hex "0d")
            endif()
            string(APPEND hex "${byte}")
        endforeach()
    endif()
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()
set(crlf FALSE)
if(LINE_END STREQUAL "CRLF")
    set(crlf TRUE)
endif()

# compare_bytes(<check> <what> <expected file, or "" for none> <crlf> <actual file>)
macro(compare_bytes check what expected_file expected_crlf actual_file)
    list(APPEND checked ${check})
    read_expected("${expected_file}" ${expected_crlf} expected)
    read_hex("${actual_file}" actual)
    if(NOT actual STREQUAL expected)
        first_difference("${expected}" "${actual}" place)
        set(kept "${actual_file}")
        cmake_path(GET kept FILENAME kept)
        set(expected_name "${expected_file}")
        if(NOT expected_name)
            set(expected_name "nothing")
        endif()
        string(APPEND failures "  ${what} differs from ${expected_name} at ${place}:\n"
            "    expected \"${place_expected}\"\n    actual   \"${place_actual}\"\n"
            "    (all of it in ${kept})\n")
        list(APPEND failed ${check})
    endif()
endmacro()

if(EXPECT_OUTPUT)
    # CMake reads a pipe as text, dropping each CR before an LF; a terminal
    # ends every line with CR LF.
    set(output_crlf ${crlf})
    if(STDOUT STREQUAL "pipe")
        set(output_crlf FALSE)
    elseif(TERMINAL)
        set(output_crlf TRUE)
    endif()
    compare_bytes(stdout "standard output" "${EXPECT_OUTPUT}" ${output_crlf} "${run}/folder-stdout.txt")
endif()

if(EXPECT_WRITES)
    list(APPEND checked writes)
    file(STRINGS "${EXPECT_WRITES}" expected)
    read_writes("${run}/folder-calls.txt" 1 writes)
    set(actual "")
    foreach(write IN LISTS writes)
        string(REGEX REPLACE "^[0-9]+:" "" write "${write}")
        escape("${write}" write)
        list(APPEND actual "${write}")
    endforeach()
    if(NOT "${actual}" STREQUAL "${expected}")
        list(LENGTH expected expected_count)
        list(LENGTH actual actual_count)
        set(first 0)
        foreach(write IN LISTS expected)
            if(first EQUAL actual_count)
                break()
            endif()
            list(GET actual ${first} other)
            if(NOT write STREQUAL other)
                break()
            endif()
            math(EXPR first "${first} + 1")
        endforeach()
        math(EXPR first "${first} + 1")
        list(JOIN expected "\"\n      \"" expected)
        list(JOIN actual "\"\n      \"" actual)
        string(APPEND failures "  the writes to standard output differ from ${EXPECT_WRITES} at write ${first}:\n"
            "    expected ${expected_count}\n      \"${expected}\"\n"
            "    actual ${actual_count}\n      \"${actual}\"\n")
        list(APPEND failed writes)
    endif()
endif()

if(NOT STDERR)
    compare_bytes(stderr "standard error" "${EXPECT_STDERR}" ${crlf} "${run}/folder-stderr.txt")
endif()

# A run that timed out has a text for its status.
list(APPEND checked timeout status)
if(folder_status MATCHES "timeout")
    string(APPEND failures "  the run did not end within ${TIMEOUT} seconds: ${folder_status}\n")
    list(APPEND failed timeout)
elseif(NOT "${folder_status}" STREQUAL "${EXPECT_STATUS}")
    string(APPEND failures "  the exit status is ${folder_status}, not ${EXPECT_STATUS}\n")
    list(APPEND failed status)
endif()

# The folder's own [, ], * and ? are signs of a pattern, so each is matched as
# itself; a name is never read as a truth value.
list(APPEND checked folder)
string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${folder}")
file(GLOB left RELATIVE "${folder}" "${pattern}/*")
list(LENGTH left count)
if(count GREATER 0)
    list(JOIN left ", " left)
    string(APPEND failures "  the working folder is left with: ${left}\n")
    list(APPEND failed folder)
endif()

if(PRELOAD)
    list(APPEND checked preload)
    if(NOT watched)
        string(APPEND failures "  ${PRELOAD} was not loaded into the program, so it watched nothing\n")
        list(APPEND failed preload)
    endif()
endif()

if(SAME_CALLS AND NOT folder_status MATCHES "timeout")
    list(APPEND checked calls)
    read_writes("${run}/folder-calls.txt" "1|2" writes)
    run(replay "${REPLAY}" ${folder_status} ${writes})
    file(REMOVE "${run}/watched")
    read_calls("${run}/folder-calls.txt" "${run}/folder" program)
    read_calls("${run}/replay-calls.txt" "${run}/replay" plain)
    list_less("${program}" "${plain}" extra)
    list_less("${plain}" "${program}" missing)
    if(extra OR missing OR NOT "${replay_status}" STREQUAL "${folder_status}")
        string(APPEND failures "  the system calls differ from those of the plain program, run as\n"
            "      ${replay_command}\n")
        foreach(part IN ITEMS extra missing)
            set(shown "")
            foreach(call IN LISTS ${part})
                show_call("${call}" call)
                string(APPEND shown "\n      ${call}")
            endforeach()
            set(${part} "${shown}")
        endforeach()
        string(APPEND failures "    made only by the program:${extra}\n"
            "    made only by the plain program:${missing}\n")
        list(APPEND failed calls)
    endif()
endif()

list(JOIN checked ", " checked)
if(failed)
    list(JOIN failed ", " failed)
    message(NOTICE "${NAME}: failed checks: ${failed}\n${failures}"
        "  The run, kept in ${run}/, from its folder folder/:\n"
        "    ${folder_command}\n"
        "checked: ${checked}")
    return()
endif()
file(REMOVE_RECURSE "${run}")
message(STATUS "checked: ${checked}")
