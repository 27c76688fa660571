# The work that a run costs, for run_case.cmake, as the instructions that
# valgrind counts, the same however loaded the machine is.
#
#   compare_instructions()
#       makes the instructions check: runs the program, then REPLAY making its
#       writes, each again under valgrind, as the sides "counted" and
#       "counted_plain", and fails where the program takes more than 1.5 times
#       the plain program's instructions and 100000 more: the plain program
#       raises nothing, and a raise and its unwinding take some tens of
#       thousands, which a statically linked program's short start does not
#       hide; or where the plain program could not end as the program did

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
        writes_in_trace("${run_dir}/program-calls.txt" "1|2" writes)
        set(traced OFF)
        set(PREFIX "${VALGRIND}" --tool=callgrind -q --vgdb=no "--callgrind-out-file=../counted-instructions.txt")
        start_program(counted "${started}" ${ARGS})
        set(PREFIX "${VALGRIND}" --tool=callgrind -q --vgdb=no "--callgrind-out-file=../counted_plain-instructions.txt")
        start_program(counted_plain "${REPLAY}" ${program_status} ${writes})
        instructions(counted program_instructions)
        instructions(counted_plain plain_instructions)
        if(NOT "${counted_plain_status}" STREQUAL "${counted_status}")
            # Its count is then that of its own failure.
            check_failed(instructions "the instructions are not compared: the plain program, told to end as the run did "
                "(${counted_status}), ended with ${counted_plain_status}, run as\n"
                "      ${counted_plain_command}")
        elseif(NOT program_instructions OR NOT plain_instructions)
            check_failed(instructions "valgrind counted no instructions, run as\n      ${counted_command}")
        else()
            math(EXPR allowed "${plain_instructions} * 3 / 2 + 100000")
            if(program_instructions GREATER allowed)
                check_failed(instructions "the run took ${program_instructions} instructions, more than 1.5 times the "
                    "${plain_instructions} of the plain program making the same writes, and 100000 more, run as\n"
                    "      ${counted_command}")
            endif()
        endif()
    endblock()
endmacro()
