# Runs one case of the table in CMakeLists.txt: the program once, in an empty
# folder of this run's own under WORK, under the row's conditions, then checks
# six things: its standard output byte for byte against EXPECT_OUTPUT (each LF
# as CR LF where LINE_END is CRLF), its writes to standard output against
# EXPECT_WRITES, its standard error against nothing, its exit status against
# 0, that it ended within the timeout, and that it left its folder empty. With
# WILL_FAIL, it fails only when that one check fails alone. distance_case.cmake
# sets the variables: the row's keywords, with files as full paths and
# targets as their files; PREFIX, what starts the program (a launcher, an
# emulator); ASAN_OPTIONS for the sanitizer; and the tools STRACE, SH, MKFIFO
# and PTY_RUN, found by full path where a row may need them.

cmake_minimum_required(VERSION 3.25)

if(NOT WORK)
    message(FATAL_ERROR "usage: cmake -D WORK=<folder> [-D <keyword>=<value>...] -P run_case.cmake")
endif()

# A folder for each run, so that runs of one case at once do not meet.
string(RANDOM LENGTH 10 run)
set(run "${WORK}/${run}")
set(folder "${run}/folder")
file(MAKE_DIRECTORY "${folder}")
set(command ${PREFIX} ${PROGRAM} ${ARGS})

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
# The sanitizers' options are the harness's alone, whatever the caller has.
foreach(sanitizer IN ITEMS ASAN LSAN UBSAN)
    unset(ENV{${sanitizer}_OPTIONS})
endforeach()
if(ASAN_OPTIONS)
    set(ENV{ASAN_OPTIONS} "${ASAN_OPTIONS}")
endif()
# Copies beside the run's folder, named from it: the loader splits LD_PRELOAD
# at blanks and colons, which the build folder may hold.
if(PRELOAD)
    set(names "")
    foreach(library IN LISTS PRELOAD)
        cmake_path(GET library FILENAME name)
        file(COPY_FILE "${library}" "${run}/${name}")
        list(APPEND names ../${name})
    endforeach()
    list(JOIN names " " names)
    set(ENV{LD_PRELOAD} "${names}")
    # Every process of the run loads them; the program is the one watched.
    set(ENV{REPORT_LOOKUPS_OF} "${PROGRAM}")
endif()

if(EXPECT_WRITES)
    # Every write whole (-s) and in hex (-xx), so that each byte can be read
    # back. A launcher's own writes to standard output would count as the
    # program's; valgrind writes to standard error.
    set(command "${STRACE}" -f -qq -s 65536 -xx -e trace=write -o "${run}/writes.txt" ${command})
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
set(redirects INPUT_FILE "${input}" ERROR_FILE "${run}/stderr.txt")
if(STDOUT STREQUAL "closed")
    string(APPEND shell_redirects " >&-")
elseif(STDOUT)
    list(APPEND redirects OUTPUT_FILE "${STDOUT}")
else()
    list(APPEND redirects OUTPUT_FILE "${run}/stdout.txt")
endif()
# Only a shell can start a program with a stream closed or held open.
if(STDIN STREQUAL "open")
    # The shell holds the pipe's writing end until the program ends and writes
    # nothing, so that a read waits, as at a terminal where nobody types.
    set(command "${SH}" -c "\"$@\"${shell_redirects} & exec 3>../stdin\nwait $!" sh ${command})
elseif(shell_redirects)
    set(command "${SH}" -c "exec \"$@\"${shell_redirects}" sh ${command})
endif()
if(TERMINAL)
    set(command "${PTY_RUN}" ${command})
endif()

# The program ends at once; a few seconds are enough under valgrind or an
# emulator, and a program that waits for input fails here instead of hanging.
execute_process(COMMAND ${command} ${redirects} WORKING_DIRECTORY "${folder}" TIMEOUT 10
    RESULT_VARIABLE status)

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

# The text of every failed check, and the checks' names.
set(failures "")
set(failed "")

if(EXPECT_OUTPUT)
    read_bytes("${EXPECT_OUTPUT}" expected)
    if(LINE_END STREQUAL "CRLF")
        list(TRANSFORM expected REPLACE "^0a$" "0d;0a")
    endif()
    read_bytes("${run}/stdout.txt" actual)
    if(NOT "${actual}" STREQUAL "${expected}")
        escape("${expected}" expected)
        escape("${actual}" actual)
        string(APPEND failures "stdout:\n  expected \"${expected}\"\n  actual   \"${actual}\"\n")
        list(APPEND failed stdout)
    endif()
endif()

if(EXPECT_WRITES)
    file(STRINGS "${EXPECT_WRITES}" expected)
    set(actual "")
    file(STRINGS "${run}/writes.txt" calls REGEX "write\\(1, \"")
    foreach(call IN LISTS calls)
        string(REGEX MATCH "write\\(1, \"([^\"]*)\"" call "${call}")
        string(REPLACE "\\x" ";" bytes "${CMAKE_MATCH_1}")
        list(FILTER bytes EXCLUDE REGEX "^$")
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

read_bytes("${run}/stderr.txt" actual)
if(actual)
    escape("${actual}" actual)
    string(APPEND failures "stderr:\n  expected \"\"\n  actual   \"${actual}\"\n")
    list(APPEND failed stderr)
endif()

# A run that timed out has a text for its status.
if(status MATCHES "timeout")
    string(APPEND failures "end:\n  expected within 10 seconds\n  actual   ${status}\n")
    list(APPEND failed timeout)
elseif(NOT "${status}" STREQUAL "0")
    string(APPEND failures "exit status:\n  expected 0\n  actual   ${status}\n")
    list(APPEND failed status)
endif()

# The folder's own [, ], * and ? are signs of a pattern, so each is matched as itself.
string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${folder}")
file(GLOB left RELATIVE "${folder}" "${pattern}/*")
if(left)
    list(JOIN left ", " left)
    string(APPEND failures "working folder:\n  expected empty\n  actual   ${left}\n")
    list(APPEND failed folder)
endif()

# The run's folder is kept, to be looked into, when the case ends otherwise
# than its row expects.
list(JOIN command " " command)
if(WILL_FAIL)
    # CTest counts the case as passed only when this fails, which it does only
    # when the one check that the row names has failed, alone.
    if(failed STREQUAL WILL_FAIL)
        file(REMOVE_RECURSE "${run}")
        message(FATAL_ERROR "${command}\nfailed the ${WILL_FAIL} check alone, as its row expects:\n${failures}")
    endif()
    if(NOT failed)
        set(failed none)
    endif()
    list(JOIN failed ", " failed)
    message(NOTICE "${command}\n  kept in ${run}\nwas to fail the ${WILL_FAIL} check alone, "
        "but failed: ${failed}\n${failures}")
elseif(failures)
    message(FATAL_ERROR "${command}\n  kept in ${run}\n${failures}")
else()
    file(REMOVE_RECURSE "${run}")
endif()
