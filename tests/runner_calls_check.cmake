# cmake -D WORK=<folder> -P runner_calls_check.cmake
#
# An entry of the runner's self-test (runner_test.cmake) that no probe can
# make at will: the calls of two runs as strace writes them, one whose
# process id has 4 digits and one whose has 5, as on a busy machine between
# the program's run and the plain program's. strace pads the id and each call
# to a column, so that the blanks differ where the digits do: the runner must
# read the two as the same calls, and a third, with a call more, as others;
# a writev, which a C library may make in place of a write, as the write of
# its pieces; and two terminals of one kind, as runs at once each have their
# own, as the same, the first numbered 0, which strace writes as 0, not 0x0.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/runner/traces.cmake)

# A run that aborts, as strace -f writes it of process <id>, with <extra>
# among its calls.
function(write_trace file id extra)
    set(calls "execve(\"\\x2e\\x2f\\x70\", [\"\\x70\"], 0x7ffd /* 3 vars */)=0" "gettid()=${id}"
        "getpid()=${id}" ${extra} "tgkill(${id}, ${id}, SIGABRT)=0")
    set(trace "")
    foreach(call IN LISTS calls)
        string(REGEX MATCH "^(.*)=([^=]*)$" call "${call}")
        set(text "${CMAKE_MATCH_1}")
        set(result "${CMAKE_MATCH_2}")
        string(LENGTH "${id}" id_length)
        string(LENGTH "${text}" text_length)
        set(id_pad "")
        if(id_length LESS 5)
            math(EXPR count "5 - ${id_length}")
            string(REPEAT " " ${count} id_pad)
        endif()
        set(text_pad "")
        if(text_length LESS 39)
            math(EXPR count "39 - ${text_length}")
            string(REPEAT " " ${count} text_pad)
        endif()
        string(APPEND trace "${id}${id_pad} ${text}${text_pad} = ${result}\n")
    endforeach()
    string(APPEND trace "${id} --- SIGABRT {si_signo=SIGABRT, si_code=SI_TKILL, si_pid=${id}, si_uid=0} ---\n"
        "${id} +++ killed by SIGABRT +++\n")
    file(WRITE "${file}" "${trace}")
endfunction()

file(MAKE_DIRECTORY "${WORK}")
write_trace("${WORK}/short-calls.txt" 9998 "")
write_trace("${WORK}/long-calls.txt" 10002 "")
write_trace("${WORK}/other-calls.txt" 10002 "openat(AT_FDCWD, \"\\x6d\", O_RDONLY)=-1 ENOENT (No such file or directory)")
write_trace("${WORK}/write-calls.txt" 9998 "write(1, \"\\x61\\x62\", 2)=2")
write_trace("${WORK}/writev-calls.txt" 10002
    "writev(1, [{iov_base=\"\\x61\", iov_len=1}, {iov_base=\"\\x62\", iov_len=1}], 2)=2")
foreach(terminal IN ITEMS 0 0x3)
    write_trace("${WORK}/terminal-${terminal}-calls.txt" 9998
        "newfstatat(0, \"\", {st_mode=S_IFCHR|0620, st_rdev=makedev(0x88, ${terminal}), ...}, AT_EMPTY_PATH)=0")
    calls_in_trace("${WORK}/terminal-${terminal}-calls.txt" "${WORK}" terminal_${terminal})
endforeach()
calls_in_trace("${WORK}/short-calls.txt" "${WORK}" short)
calls_in_trace("${WORK}/long-calls.txt" "${WORK}" long)
calls_in_trace("${WORK}/other-calls.txt" "${WORK}" other)
calls_in_trace("${WORK}/write-calls.txt" "${WORK}" write)
calls_in_trace("${WORK}/writev-calls.txt" "${WORK}" writev)
if(NOT short STREQUAL long)
    message(FATAL_ERROR "The runner reads the calls of a run with a 4-digit process id as other than "
        "those of one with 5:\n  ${short}\n  ${long}")
endif()
if(other STREQUAL long)
    message(FATAL_ERROR "The runner reads a run's calls as the same with a call more:\n  ${other}")
endif()
if(write STREQUAL short OR NOT write STREQUAL writev)
    message(FATAL_ERROR "The runner reads a write as no call, or a writev as other than the write of its "
        "pieces:\n  ${write}\n  ${writev}")
endif()
if(NOT terminal_0 STREQUAL terminal_0x3)
    message(FATAL_ERROR "The runner reads the calls at two terminals of one kind as others:\n  ${terminal_0}\n"
        "  ${terminal_0x3}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "The calls of runs whose process ids differ in length match; a call more is seen; a writev is "
    "the write of its pieces; terminals of one kind match.")
