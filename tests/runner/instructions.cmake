# The work that a run costs, for run_case.cmake, as the instructions that
# valgrind counts, the same however loaded the machine is.
#
#   compare_instructions()
#       makes the instructions check: runs the program again under valgrind,
#       as the side "counted", and REPLAY ending as it did and making no
#       writes, as "counted_plain", and fails where the program takes more
#       than 1.5 times the plain program's instructions and 100000 more: the
#       plain program raises nothing, and a raise and its unwinding take some
#       tens of thousands, which a statically linked program's short start
#       does not hide; or where the plain program could not end as the
#       program did, as a run of it uncounted shows first. Each count under
#       valgrind takes longer than the rest of a case, so the plain program's
#       is kept beside it, in replay-counted/, named by its build, its end
#       and the run's conditions, for every case after that ends alike; one
#       counted in another case's folder may differ by a few instructions, as
#       the length of HOME moves the stack

# instructions(<side> <out>): the count that callgrind wrote for the side.
function(instructions side out)
    set(count "")
    if(EXISTS "${run_dir}/${side}-instructions.txt")
        file(STRINGS "${run_dir}/${side}-instructions.txt" count REGEX "^summary: [0-9]+$")
        string(REGEX REPLACE "^summary: " "" count "${count}")
    endif()
    set(${out} "${count}" PARENT_SCOPE)
endfunction()

macro(compare_instructions)
    check_made(instructions)
    # Each side untraced and under valgrind in place of the row's own start,
    # for this check alone.
    block(PROPAGATE failed failures)
        set(traced OFF)
        set(PREFIX "${VALGRIND}" --tool=callgrind -q --vgdb=no "--callgrind-out-file=../counted-instructions.txt")
        start_program(counted "${started}" ${ARGS})
        instructions(counted program_instructions)
        set(PREFIX "${VALGRIND}" --tool=callgrind -q --vgdb=no "--callgrind-out-file=../counted_plain-instructions.txt")
        # Whatever changes the plain program's start names its count: its
        # build, how it is counted, its end, its environment, but for the
        # run's own folder, and its streams. The writes are the program's to
        # pay for within the margin, as they differ by case.
        file(SHA1 "${REPLAY}" build)
        env_words(environment)
        string(REPLACE "${run_dir}" "<run>" environment "${environment}")
        string(SHA1 kept
            "${build};${PREFIX};${program_status};${environment};${STDIN};${STDOUT};${STDERR};${TERMINAL};${NEEDS}")
        set(kept "${REPLAY}-counted/${kept}")
        set(plain_instructions "")
        set(locked "")
        if("${counted_status}" STREQUAL "${program_status}")
            # Cases that start at once take turns, so that one counts. With
            # no timeout the lock is taken as soon as it is let go; a case
            # that is ended lets go of it.
            file(LOCK "${kept}.lock" GUARD PROCESS RESULT_VARIABLE locked)
            if(locked EQUAL 0 AND EXISTS "${kept}.txt")
                file(READ "${kept}.txt" plain_instructions)
                set(counted_plain_status "${program_status}")
            endif()
        endif()
        if(NOT plain_instructions)
            # Whether it can end so is seen first in a run of its own, which
            # takes a fraction of a counted one's time.
            set(counting "${PREFIX}")
            set(PREFIX "")
            start_program(counted_plain "${REPLAY}" ${program_status})
            if("${counted_plain_status}" STREQUAL "${program_status}")
                set(PREFIX "${counting}")
                start_program(counted_plain "${REPLAY}" ${program_status})
                instructions(counted_plain plain_instructions)
            endif()
            if(locked EQUAL 0 AND plain_instructions AND "${counted_plain_status}" STREQUAL "${program_status}")
                # Whole or not at all, should the case be ended as it writes.
                file(WRITE "${kept}.new" "${plain_instructions}")
                file(RENAME "${kept}.new" "${kept}.txt")
            endif()
        endif()
        if(locked EQUAL 0)
            file(LOCK "${kept}.lock" RELEASE)
        endif()
        if(NOT "${counted_plain_status}" STREQUAL "${counted_status}")
            # Its count is then that of its own failure.
            check_failed(instructions "the instructions are not compared: the plain program, told to end as the run did "
                "(${counted_status}), ended with ${counted_plain_status}; from the run's folder, "
                "${counted_plain_command} runs it again")
        elseif(NOT program_instructions OR NOT plain_instructions)
            check_failed(instructions "valgrind counted no instructions; from the run's folder, ${counted_command} "
                "runs it again")
        else()
            math(EXPR allowed "${plain_instructions} * 3 / 2 + 100000")
            if(program_instructions GREATER allowed)
                check_failed(instructions "the run took ${program_instructions} instructions, more than 1.5 times the "
                    "${plain_instructions} of the plain program ending as it did, and 100000 more; from the run's "
                    "folder, ${counted_command} runs it again")
            endif()
        endif()
    endblock()
endmacro()
