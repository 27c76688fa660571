# Runs one case of the table in CMakeLists.txt, or of the runner's self-test:
# the program once, in an empty folder of this run's own under WORK, under the
# row's conditions, then checks it. distance_case.cmake sets the variables:
# the row's keywords, with files as full paths and targets as their files;
# PREFIX, what starts the program (a launcher, an emulator); LINE_END; and the
# tools and files STRACE, SH, MKFIFO, PTY_RUN, LOCALES and REPLAY, by full
# path, where a row may need them. TIMEOUT is the seconds that a run may take.
#
# The checks, by the names that a failure gives them:
#   stdout   standard output, byte for byte, against EXPECT_OUTPUT (each LF as
#            CR LF where LINE_END is CRLF)
#   writes   each write to standard output against EXPECT_WRITES
#   stderr   standard error against EXPECT_STDERR, or nothing
#   status   the exit status against EXPECT_STATUS, or 0
#   timeout  an end within TIMEOUT
#   folder   the working folder left empty
#   calls    with SAME_CALLS, the system calls against those of REPLAY, a
#            plain C++ program making the same writes under the same
#            conditions; calls that only manage memory are not compared
# A failure names the run's folder, which is kept, and ends with the line
# "failed checks: <check>, ...".

cmake_minimum_required(VERSION 3.25)

if(NOT WORK OR NOT PROGRAM)
    message(FATAL_ERROR "usage: cmake -D WORK=<folder> -D PROGRAM=<program> [-D <keyword>=<value>...] -P run_case.cmake")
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
# in their order, and then the harness's own.
foreach(variable IN LISTS ENV)
    if(variable STREQUAL "empty")
        execute_process(COMMAND "${CMAKE_COMMAND}" -E environment OUTPUT_VARIABLE variables)
        string(REGEX MATCHALL "(^|\n)[^=\n]+" names "${variables}")
        foreach(name IN LISTS names)
            string(STRIP "${name}" name)
            unset(ENV{${name}})
        endforeach()
    else()
        string(REGEX MATCH "^([^=]+)=(.*)$" variable "${variable}")
        set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    endif()
endforeach()
if(LOCALE)
    # A locale that groups thousands, made in the build tree, and linked
    # beside the run's folder: LOCPATH splits at colons, which the build
    # folder may hold.
    file(CREATE_LINK "${LOCALES}" "${run}/locales" SYMBOLIC)
    set(ENV{LOCPATH} ../locales)
    set(ENV{LANG} en_US.UTF-8)
    set(ENV{LC_ALL} en_US.UTF-8)
endif()
# The sanitizers' options are the harness's alone, whatever the caller has. A
# leak check cannot run under a tracer, and a traced run uses memory as an
# untraced one does; a preloaded library comes before the sanitizer's runtime.
foreach(sanitizer IN ITEMS ASAN LSAN UBSAN)
    unset(ENV{${sanitizer}_OPTIONS})
endforeach()
set(traced "")
set(asan_options "")
if(EXPECT_WRITES OR SAME_CALLS)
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
    set(ENV{LD_PRELOAD} "${names}")
    # Every process of the run loads them; the program is the one watched.
    set(ENV{WATCH_ENV_OF} "${PROGRAM}")
endif()
if(asan_options)
    list(JOIN asan_options : asan_options)
    set(ENV{ASAN_OPTIONS} "${asan_options}")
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

# run(<name> <program> <arg>...)
#
# Runs the program as the row says, in the folder <name> of the run, with its
# output in <name>-stdout.txt and <name>-stderr.txt and its calls, where they
# are traced, in <name>-calls.txt; sets <name>_status.
function(run name)
    # Innermost, so that only the program (and a launcher) is traced: every
    # call whole (-s) and every string in hex (-xx), so that each byte can be
    # read back.
    set(command ${PREFIX} ${ARGN})
    if(traced)
        set(command "${STRACE}" -f -qq -s 65536 -xx -o "${run}/${name}-calls.txt" ${command})
    endif()
    # Only a shell can start a program with a stream closed or held open.
    if(STDIN STREQUAL "open")
        # The shell holds the pipe's writing end until the program ends and
        # writes nothing, so that a read waits, as at a terminal where nobody types.
        set(command "${SH}" -c "\"$@\"${shell_redirects} & exec 3>../stdin\nwait $!" sh ${command})
    elseif(shell_redirects)
        set(command "${SH}" -c "exec \"$@\"${shell_redirects}" sh ${command})
    endif()
    if(TERMINAL)
        set(command "${PTY_RUN}" ${command})
    endif()
    set(redirects INPUT_FILE "${input}" ERROR_FILE "${run}/${name}-stderr.txt")
    if(STDOUT STREQUAL "/dev/full")
        list(APPEND redirects OUTPUT_FILE /dev/full)
    elseif(STDOUT STREQUAL "pipe")
        # What execute_process reads, it reads through a pipe.
        list(APPEND redirects OUTPUT_VARIABLE output)
    elseif(NOT STDOUT)
        list(APPEND redirects OUTPUT_FILE "${run}/${name}-stdout.txt")
    endif()
    file(MAKE_DIRECTORY "${run}/${name}")
    execute_process(COMMAND ${command} ${redirects} WORKING_DIRECTORY "${run}/${name}"
        TIMEOUT ${TIMEOUT} RESULT_VARIABLE status)
    if(STDOUT STREQUAL "pipe")
        file(WRITE "${run}/${name}-stdout.txt" "${output}")
    endif()
    # As a shell would take it on one line, each word with a sign of its own quoted.
    set(shown "")
    foreach(word IN LISTS command)
        string(REPLACE "\n" "; " word "${word}")
        if(word MATCHES "[^A-Za-z0-9_./:=,+@%-]" OR word STREQUAL "")
            string(REPLACE "'" "'\\''" word "${word}")
            set(word "'${word}'")
        endif()
        string(APPEND shown " ${word}")
    endforeach()
    string(STRIP "${shown}" shown)
    set(${name}_command "${shown}" PARENT_SCOPE)
    set(${name}_status "${status}" PARENT_SCOPE)
endfunction()

run(folder "${PROGRAM}" ${ARGS})

# A file's bytes as a list of two-digit hex codes: read as text, CMake would
# drop the CR of every CR LF.
function(read_bytes file out)
    file(READ "${file}" hex HEX)
    string(REGEX MATCHALL ".." bytes "${hex}")
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# Bytes as text, with \n, \r, \\, \" and \xNN for those that are not plain, the
# list separator ; among them.
function(escape bytes out)
    set(text "")
    foreach(byte IN LISTS bytes)
        math(EXPR code "0x${byte}")
        if(byte STREQUAL "0a")
            string(APPEND text "\\n")
        elseif(byte STREQUAL "0d")
            string(APPEND text "\\r")
        elseif(byte STREQUAL "5c" OR byte STREQUAL "22")
            string(ASCII ${code} char)
            string(APPEND text "\\${char}")
        elseif(code GREATER_EQUAL 32 AND code LESS 127 AND NOT byte STREQUAL "3b")
            string(ASCII ${code} char)
            string(APPEND text "${char}")
        else()
            string(APPEND text "\\x${byte}")
        endif()
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The writes in a trace to the descriptor given, each as <descriptor>:<hex>.
function(read_writes trace descriptors out)
    file(STRINGS "${trace}" calls REGEX "^[0-9]+ +write\\((${descriptors}), \"")
    set(writes "")
    foreach(call IN LISTS calls)
        string(REGEX MATCH "write\\(([0-9]+), \"([^\"]*)\"" call "${call}")
        string(REPLACE "\\x" "" hex "${CMAKE_MATCH_2}")
        list(APPEND writes "${CMAKE_MATCH_1}:${hex}")
    endforeach()
    set(${out} "${writes}" PARENT_SCOPE)
endfunction()

# The calls in a trace, sorted, each with its descriptors, files, requests
# and flags, less the program's own start, the calls that only manage memory
# and what differs between any two runs: addresses, results, random bytes.
function(read_calls trace out)
    file(STRINGS "${trace}" lines)
    list(POP_FRONT lines)
    set(calls "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[0-9]+ +" "" line "${line}")
        if(line MATCHES "^(brk|mmap|munmap|mprotect|madvise|mremap|futex)\\(")
            continue()
        endif()
        string(REGEX REPLACE " = .*$" "" line "${line}")
        string(REGEX REPLACE "^getrandom\\(\"[^\"]*\"" "getrandom(\"\"" line "${line}")
        string(REGEX REPLACE "0x[0-9a-f]+" "0x?" line "${line}")
        # Which terminal of its kind, as runs at once each have their own.
        string(REGEX REPLACE "makedev\\([^)]*\\)" "makedev(?)" line "${line}")
        # Shown as text; CMake would read a [ or ] as list syntax.
        string(REGEX MATCHALL "\"[^\"]*\"" quoted "${line}")
        foreach(hex IN LISTS quoted)
            string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${hex}")
            escape("${bytes}" text)
            string(REPLACE "${hex}" "\"${text}\"" line "${line}")
        endforeach()
        string(REPLACE "[" "(" line "${line}")
        string(REPLACE "]" ")" line "${line}")
        list(APPEND calls "${line}")
    endforeach()
    list(SORT calls)
    set(${out} "${calls}" PARENT_SCOPE)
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

# The text of every failed check, and the checks' names.
set(failures "")
set(failed "")

# The bytes of an expected file, each LF as CR LF where the line ends are so.
function(read_expected file crlf out)
    read_bytes("${file}" bytes)
    if(crlf)
        list(TRANSFORM bytes REPLACE "^0a$" "0d;0a")
    endif()
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()
set(crlf FALSE)
if(LINE_END STREQUAL "CRLF")
    set(crlf TRUE)
endif()

if(EXPECT_OUTPUT)
    # CMake reads a pipe as text, dropping each CR before an LF; a terminal
    # ends every line with CR LF.
    set(output_crlf ${crlf})
    if(STDOUT STREQUAL "pipe")
        set(output_crlf FALSE)
    elseif(TERMINAL)
        set(output_crlf TRUE)
    endif()
    read_expected("${EXPECT_OUTPUT}" ${output_crlf} expected)
    read_bytes("${run}/folder-stdout.txt" actual)
    if(NOT "${actual}" STREQUAL "${expected}")
        escape("${expected}" expected)
        escape("${actual}" actual)
        string(APPEND failures "stdout:\n  expected \"${expected}\"\n  actual   \"${actual}\"\n")
        list(APPEND failed stdout)
    endif()
endif()

if(EXPECT_WRITES)
    file(STRINGS "${EXPECT_WRITES}" expected)
    read_writes("${run}/folder-calls.txt" 1 writes)
    set(actual "")
    foreach(write IN LISTS writes)
        string(REGEX REPLACE "^[0-9]+:" "" write "${write}")
        string(REGEX MATCHALL ".." bytes "${write}")
        escape("${bytes}" write)
        list(APPEND actual "${write}")
    endforeach()
    if(NOT "${actual}" STREQUAL "${expected}")
        list(JOIN expected "\"\n    \"" expected)
        list(JOIN actual "\"\n    \"" actual)
        string(APPEND failures
            "writes to stdout:\n  expected\n    \"${expected}\"\n  actual\n    \"${actual}\"\n")
        list(APPEND failed writes)
    endif()
endif()

set(expected "")
if(EXPECT_STDERR)
    read_expected("${EXPECT_STDERR}" ${crlf} expected)
endif()
read_bytes("${run}/folder-stderr.txt" actual)
if(NOT "${actual}" STREQUAL "${expected}")
    escape("${expected}" expected)
    escape("${actual}" actual)
    string(APPEND failures "stderr:\n  expected \"${expected}\"\n  actual   \"${actual}\"\n")
    list(APPEND failed stderr)
endif()

# A run that timed out has a text for its status.
if(folder_status MATCHES "timeout")
    string(APPEND failures "end:\n  expected within ${TIMEOUT} seconds\n  actual   ${folder_status}\n")
    list(APPEND failed timeout)
elseif(NOT "${folder_status}" STREQUAL "${EXPECT_STATUS}")
    string(APPEND failures "exit status:\n  expected ${EXPECT_STATUS}\n  actual   ${folder_status}\n")
    list(APPEND failed status)
endif()

# The folder's own [, ], * and ? are signs of a pattern, so each is matched as
# itself; a name is never read as a truth value.
string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${folder}")
file(GLOB left RELATIVE "${folder}" "${pattern}/*")
list(LENGTH left count)
if(count GREATER 0)
    list(JOIN left ", " left)
    string(APPEND failures "working folder:\n  expected empty\n  actual   ${left}\n")
    list(APPEND failed folder)
endif()

if(SAME_CALLS AND NOT folder_status MATCHES "timeout")
    read_writes("${run}/folder-calls.txt" "1|2" writes)
    run(replay "${REPLAY}" ${folder_status} ${writes})
    read_calls("${run}/folder-calls.txt" program)
    read_calls("${run}/replay-calls.txt" plain)
    list_less("${program}" "${plain}" extra)
    list_less("${plain}" "${program}" missing)
    if(extra OR missing OR NOT "${replay_status}" STREQUAL "${folder_status}")
        string(APPEND failures "system calls, against ${replay_command}:\n")
        foreach(part IN ITEMS extra missing)
            list(JOIN ${part} "\n    " ${part})
        endforeach()
        string(APPEND failures "  made only by the program\n    ${extra}\n"
            "  made only by the plain program\n    ${missing}\n")
        list(APPEND failed calls)
    endif()
endif()

if(failed)
    list(JOIN failed ", " failed)
    # Indented, so that CMake does not wrap the command.
    message(FATAL_ERROR "The run\n  ${folder_command}\nkept in\n  ${run}\n${failures}failed checks: ${failed}")
endif()
file(REMOVE_RECURSE "${run}")
