# Traces, for run_case.cmake: what strace -f -xx wrote of a run, read as its
# writes and as its system calls, and compared.
#
#   compare_writes(<expected file>)
#       makes the writes check: each write to standard output, one a line,
#       escaped as bytes.cmake shows them, against the file's lines
#   compare_calls()
#       makes the calls check: runs REPLAY, a plain C++ program, making the
#       program's writes under the same conditions and ending as it did, as
#       the side "control", and fails where either side made a call that the
#       other did not, or where the plain program could not end so; sets
#       tool_failed, as start_failure() words it, where that run failed

# A write, or a writev, which is one write of all its pieces, as
# write(<descriptor>, "<hex>").
function(write_as_hex call out)
    string(REGEX MATCH "writev?\\(([0-9]+), " prefix "${call}")
    set(descriptor ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "\"[^\"]*\"" pieces "${call}")
    string(REPLACE "\\x" "" hex "${pieces}")
    string(REGEX REPLACE "[\";]" "" hex "${hex}")
    set(${out} "write(${descriptor}, \"${hex}\")" PARENT_SCOPE)
endfunction()

# writes_in_trace(<trace> <descriptors regex> <out>): each write to those
# descriptors, in order, as <descriptor>:<hex>.
function(writes_in_trace trace descriptors out)
    file(STRINGS "${trace}" calls REGEX "^[0-9]+ +writev?\\((${descriptors}), ")
    set(writes "")
    foreach(call IN LISTS calls)
        write_as_hex("${call}" call)
        string(REGEX REPLACE "^write\\(([0-9]+), \"([0-9a-f]*)\"\\)$" "\\1:\\2" write "${call}")
        list(APPEND writes "${write}")
    endforeach()
    set(${out} "${writes}" PARENT_SCOPE)
endfunction()

# calls_in_trace(<trace> <folder> <out>): the calls, sorted, each with its
# descriptors, files, requests and flags, less the program's own start, the
# calls that only manage memory and what differs between any two runs:
# addresses, results, random bytes, process and thread ids, and the blanks
# that strace pads a call with to a column, as many as its ids' digits are
# few. A writev is shown as the write of all its pieces, and the folder that
# it ran in as "<folder>", both as written and as the system resolves it
# through links, which is what getcwd gives.
function(calls_in_trace trace folder out)
    # In hex, which holds no character that a list reads; the longer first,
    # as the one may hold the other.
    file(REAL_PATH "${folder}" resolved)
    string(HEX "${folder}" written)
    string(HEX "${resolved}" resolved)
    set(hex_folders ${written} ${resolved})
    string(LENGTH "${written}" written_length)
    string(LENGTH "${resolved}" resolved_length)
    if(resolved_length GREATER written_length)
        set(hex_folders ${resolved} ${written})
    endif()
    string(HEX "<folder>" shown)
    # Each step on every call at once, but for the few writes: a loop over
    # the calls costs more than the run. CMake would read a [ or ] as list
    # syntax; strings are in hex.
    file(STRINGS "${trace}" calls)
    string(REPLACE "[" "(" calls "${calls}")
    string(REPLACE "]" ")" calls "${calls}")
    list(POP_FRONT calls)
    list(TRANSFORM calls REPLACE "^[0-9]+ +" "")
    list(FILTER calls EXCLUDE REGEX "^(brk|mmap|munmap|mprotect|madvise|mremap|futex)\\(")
    list(TRANSFORM calls REPLACE " += .*$" "")
    list(TRANSFORM calls REPLACE " +$" "")
    set(writes ${calls})
    list(FILTER writes INCLUDE REGEX "^writev?\\(")
    list(FILTER calls EXCLUDE REGEX "^writev?\\(")
    foreach(write IN LISTS writes)
        write_as_hex("${write}" write)
        list(APPEND calls "${write}")
    endforeach()
    string(REPLACE "\\x" "" calls "${calls}")
    foreach(one IN LISTS hex_folders)
        string(REPLACE "${one}" "${shown}" calls "${calls}")
    endforeach()
    list(TRANSFORM calls REPLACE "^getrandom\\(\"[^\"]*\"" "getrandom(\"\"")
    string(REGEX REPLACE "0x[0-9a-f]+" "0x?" calls "${calls}")
    # Which process sent a signal, and which process or thread a call
    # names; 0 and -1 name no one process, and stay.
    string(REGEX REPLACE "si_pid=[0-9]+" "si_pid=?" calls "${calls}")
    list(TRANSFORM calls REPLACE "^(kill|tkill|tgkill|wait4|pidfd_open)\\((-?)([1-9][0-9]+|[2-9]),"
        "\\1(\\2?,")
    list(TRANSFORM calls REPLACE "^(tgkill\\(\\?|waitid\\(P_PID), ([1-9][0-9]+|[2-9]),"
        "\\1, ?,")
    # Which terminal of its kind, as runs at once each have their own; the
    # ; keeps the match within its call.
    string(REGEX REPLACE "makedev\\([^);]*\\)" "makedev(?)" calls "${calls}")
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
    # Nothing, at once, where the two are the same, as a right run's sorted
    # calls are.
    if("${list}" STREQUAL "${other}")
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    foreach(item IN LISTS other)
        list(FIND list "${item}" index)
        if(NOT index EQUAL -1)
            list(REMOVE_AT list ${index})
        endif()
    endforeach()
    set(${out} "${list}" PARENT_SCOPE)
endfunction()

macro(compare_writes expected_file)
    check_made(writes)
    file(STRINGS "${expected_file}" expected)
    writes_in_trace("${run_dir}/program-calls.txt" 1 writes)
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
        # Each side's count, then its writes, one a line; no heading over none.
        set(shown "")
        foreach(side IN ITEMS expected actual)
            set(count ${${side}_count})
            set(writes "writes")
            if(count EQUAL 1)
                set(writes "write")
            endif()
            if(count EQUAL 0)
                string(APPEND shown "\n    ${side}: no write")
            else()
                list(JOIN ${side} "\"\n      \"" joined)
                string(APPEND shown "\n    ${side} ${count} ${writes}:\n      \"${joined}\"")
            endif()
        endforeach()
        shown_path("${expected_file}" expected_name)
        check_failed(writes "the writes to standard output differ from ${expected_name} at write ${first}:${shown}")
    endif()
endmacro()

macro(compare_calls)
    check_made(calls)
    writes_in_trace("${run_dir}/program-calls.txt" "1|2" writes)
    # Its side's name is as long as the program's, so that their folders'
    # paths are too: the loader's getcwd grows its buffer at some lengths.
    start_program(control "${REPLAY}" ${program_status} ${writes})
    file(REMOVE "${run_dir}/watched")
    # The plain program's run is traced as the program's was, and may fail as
    # the program's did not.
    start_failure(control tool_failed)
    if(NOT tool_failed AND NOT "${control_status}" STREQUAL "${program_status}")
        # The plain program's calls are then those of its own failure.
        check_failed(calls "the system calls are not compared: the plain program, told to end as the run did "
            "(${program_status}), ended with ${control_status}; from the run's folder, ${control_command} runs it again")
    elseif(NOT tool_failed)
        calls_in_trace("${run_dir}/program-calls.txt" "${run_dir}/program" program_calls)
        calls_in_trace("${run_dir}/control-calls.txt" "${run_dir}/control" plain_calls)
        list_less("${program_calls}" "${plain_calls}" extra)
        list_less("${plain_calls}" "${program_calls}" missing)
        if(extra OR missing)
            # A heading only over calls.
            set(shown "")
            foreach(part IN ITEMS extra missing)
                if(NOT ${part})
                    continue()
                endif()
                if(part STREQUAL "extra")
                    string(APPEND shown "\n    made only by the program:")
                else()
                    string(APPEND shown "\n    made only by the plain program:")
                endif()
                foreach(call IN LISTS ${part})
                    show_call("${call}" call)
                    string(APPEND shown "\n      ${call}")
                endforeach()
            endforeach()
            check_failed(calls "the system calls differ from those of the plain program, which ${control_command} "
                "runs again from the run's folder:${shown}")
        endif()
    endif()
endmacro()
