# Each gate's proof of itself. A gate's preset names in
# DISTANCE_REPORT_GATE_CATCHES the faults that the gate is there to catch; for
# each, a test, gate-catches-<fault>, meets a stand-in from tests/faults/ that
# holds the fault under the gate's own flags, and passes only when the gate's
# tool stops it with its own report (gate-caught.cmake). So a slip in those
# flags fails the gate, though the program is right. Beside each, the test
# gate-refuses-<fault> hands the same proof a stand-in that the tool passes,
# tests/faults/clean.cpp, and passes only when that is not counted as caught:
# a proof that would take any failure, or any output, for the tool's report
# fails there or at the two tests below. The stand-ins build as the
# project's targets do, and only a proof lints or format-checks one.

set(gate_faults leak use-after-scope caught-after-handler signed-overflow warning gone-in-cxx26
    misformat tidy-finding cppcheck-finding uncovered)
set(who "This build")
if(DISTANCE_REPORT_PRESET)
    set(who "The ${DISTANCE_REPORT_PRESET} preset")
endif()
foreach(fault IN LISTS DISTANCE_REPORT_GATE_CATCHES)
    if(NOT fault IN_LIST gate_faults)
        list(JOIN gate_faults ", " known)
        message(FATAL_ERROR "${who} names ${fault} in DISTANCE_REPORT_GATE_CATCHES, which is none of ${known}.")
    endif()
endforeach()
if(NOT BUILD_TESTING)
    message(FATAL_ERROR "${who} shows what it catches in tests, which need BUILD_TESTING on.")
endif()

set(faults "${PROJECT_SOURCE_DIR}/tests/faults")
set(caught -P "${CMAKE_CURRENT_LIST_DIR}/gate-caught.cmake" --)
set(refused -D REFUSE=ON ${caught})

# gate_twin(<kind> <source>)
#
# For the proof gate-<kind>-<fault>, catches or refuses: sets stand_in, the
# source in tests/faults/ that it meets, <source> or clean.cpp, and script,
# how it judges what the tool said.
macro(gate_twin kind source)
    set(stand_in ${source})
    set(script ${caught})
    if("${kind}" STREQUAL "refuses")
        set(stand_in clean.cpp)
        set(script ${refused})
    endif()
endmacro()

# And a command that prints a report's very words but succeeds, as a tool
# that only tells of a finding does, is not counted as caught either.
add_test(NAME gate-refuses-words
    COMMAND "${CMAKE_COMMAND}" -D "EXPECT=ERROR: the fault" ${refused} "${CMAKE_COMMAND}" -E echo "ERROR: the fault")
# And a command that fails with no report, as a build's clean stand-in never
# does: a gate whose proofs are all builds would otherwise not see a proof
# that took any failure for the tool's.
add_test(NAME gate-refuses-failure
    COMMAND "${CMAKE_COMMAND}" -D "EXPECT=ERROR: the fault" ${refused} "${CMAKE_COMMAND}" -E false)

# What starts a run-time stand-in: what starts the program in every case.
program_prefix(launcher)

# gate_program(<name> <source>)
#
# A stand-in built with the tree, as the project's programs are, and linted
# by no gate.
function(gate_program name source)
    if(NOT TARGET ${name})
        add_executable(${name} "${faults}/${source}")
        target_link_libraries(${name} PRIVATE distance_report_options)
        set_target_properties(${name} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/faults" CXX_CLANG_TIDY "" CXX_CPPCHECK "")
    endif()
endfunction()

# gate_run_proof(<fault> <source> <report>)
#
# The stand-in is built with the tree, and the proof runs it as the cases run
# the program, with none of the caller's options for the sanitizers. The
# clean stand-in is given an argument, so that it fails with a status of its
# own and no report.
function(gate_run_proof fault source report)
    gate_program(fault-${fault} ${source})
    gate_program(fault-clean clean.cpp)
    add_test(NAME gate-catches-${fault}
        COMMAND "${CMAKE_COMMAND}" -D "EXPECT=${report}" ${caught} ${launcher} $<TARGET_FILE:fault-${fault}>)
    add_test(NAME gate-refuses-${fault}
        COMMAND "${CMAKE_COMMAND}" -D "EXPECT=${report}" ${refused} ${launcher} $<TARGET_FILE:fault-clean> fail)
    set_tests_properties(gate-catches-${fault} gate-refuses-${fault} PROPERTIES
        FIXTURES_REQUIRED distance-report-setup
        ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=unset:;LSAN_OPTIONS=unset:;UBSAN_OPTIONS=unset:")
endfunction()

# gate_build_proof(<fault> <source> <report> [<property> <value>...])
#
# The stand-in is left out of the tree's build, and the proof builds it alone,
# one job, taking turns with the build test (tests/build_tree.cmake) by its
# lock, as two builds of one tree must. The property is the tool's, given to
# the clean stand-in too.
function(gate_build_proof fault source report)
    foreach(kind IN ITEMS catches refuses)
        gate_twin(${kind} ${source})
        set(target fault-${fault})
        if(kind STREQUAL "refuses")
            set(target fault-${fault}-clean)
        endif()
        add_library(${target} OBJECT EXCLUDE_FROM_ALL "${faults}/${stand_in}")
        target_link_libraries(${target} PRIVATE distance_report_options)
        set_target_properties(${target} PROPERTIES CXX_CLANG_TIDY "" CXX_CPPCHECK "")
        if(ARGN)
            set_property(TARGET ${target} PROPERTY ${ARGN})
        endif()
        add_test(NAME gate-${kind}-${fault}
            COMMAND "${CMAKE_COMMAND}" -D "EXPECT=${report}" -D "LOCK=${PROJECT_BINARY_DIR}/tests/build.lock"
                -D "OBJECTS=$<TARGET_OBJECTS:${target}>" ${script}
                "${CMAKE_COMMAND}" --build "${PROJECT_BINARY_DIR}" --config $<CONFIG> --target ${target} --parallel 1)
    endforeach()
endfunction()

# Each stand-in ends with status 0 of its own, so a failure is the tool's;
# only a full leak check names each block lost.
if("leak" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_run_proof(leak leak.cpp "are definitely lost in loss record")
endif()
if("use-after-scope" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_run_proof(use-after-scope use_after_scope.cpp "ERROR: AddressSanitizer: stack-use-after-scope")
endif()
if("caught-after-handler" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_run_proof(caught-after-handler caught_after_handler.cpp "ERROR: AddressSanitizer: heap-use-after-free")
endif()
if("signed-overflow" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_run_proof(signed-overflow signed_overflow.cpp "runtime error: signed integer overflow")
endif()
# The warning as an error, as each front end shows it.
if("warning" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
        gate_build_proof(warning warning.cpp "error C2220|error C4189")
    else()
        gate_build_proof(warning warning.cpp "error: unused variable")
    endif()
endif()
# Only a build at C++26 with a library that takes it away fails so.
if("gone-in-cxx26" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_build_proof(gone-in-cxx26 gone_in_cxx26.cpp "error: too few arguments to function call")
endif()
if("misformat" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    if(NOT DEFINED format_check)
        message(FATAL_ERROR "${who} names misformat in DISTANCE_REPORT_GATE_CATCHES, which the format "
            "check of the lint gate catches, but DISTANCE_REPORT_LINT is off.")
    endif()
    foreach(kind IN ITEMS catches refuses)
        gate_twin(${kind} misformatted.cpp)
        add_test(NAME gate-${kind}-misformat
            COMMAND "${CMAKE_COMMAND}" -D "EXPECT=error: code should be clang-formatted" ${script}
                ${format_check} tests/faults/${stand_in}
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
    endforeach()
endif()
# clang-tidy as the presets give it, and no other linter, so that the failure
# is clang-tidy's; cppcheck likewise.
if("tidy-finding" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_build_proof(tidy-finding tidy_finding.cpp "readability-braces-around-statements,-warnings-as-errors"
        CXX_CLANG_TIDY "${CMAKE_CXX_CLANG_TIDY}")
endif()
if("cppcheck-finding" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_build_proof(cppcheck-finding cppcheck_finding.cpp "\\[redundantInitialization\\]"
        CXX_CPPCHECK "${CMAKE_CXX_CPPCHECK}")
endif()
# gcovr as the coverage report runs it, on the counts of one run of the
# stand-in alone, which leaves a line unrun; the clean one leaves none.
if("uncovered" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    if(NOT DEFINED coverage_check)
        message(FATAL_ERROR "${who} names uncovered in DISTANCE_REPORT_GATE_CATCHES, which the coverage "
            "gate catches, but DISTANCE_REPORT_COVERAGE is off.")
    endif()
    foreach(kind IN ITEMS catches refuses)
        gate_twin(${kind} uncovered.cpp)
        string(REGEX REPLACE "[.]cpp$" "" stand_in "${stand_in}")
        gate_program(fault-${stand_in} ${stand_in}.cpp)
        add_test(NAME gate-${kind}-uncovered
            COMMAND "${CMAKE_COMMAND}" -D "EXPECT=failed minimum line coverage" -D BEFORE=$<TARGET_FILE:fault-${stand_in}>
                ${script} ${coverage_check} --root . --filter "tests/faults/${stand_in}\\.cpp"
                "$<PATH:GET_PARENT_PATH,$<TARGET_OBJECTS:fault-${stand_in}>>"
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
        set_tests_properties(gate-${kind}-uncovered PROPERTIES FIXTURES_REQUIRED distance-report-setup)
    endforeach()
endif()
