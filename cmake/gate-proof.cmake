# Each gate's proof of itself. A gate's preset names in
# DISTANCE_REPORT_GATE_CATCHES the faults that the gate is there to catch; for
# each, a test, gate-catches-<fault>, meets a stand-in from tests/faults/ that
# holds the fault under the gate's own flags, and passes only when the gate's
# tool stops it with its own report (gate-caught.cmake). So a slip in those
# flags fails the gate, though the program is right. The stand-ins build as the
# project's targets do, and only a proof lints or format-checks one.

set(gate_faults leak use-after-scope warning misformat tidy-finding)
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

# What starts a run-time stand-in: what starts the program in every case.
program_prefix(launcher)

# gate_run_proof(<fault> <source> <report>)
#
# The stand-in is built with the tree, and the proof runs it as the cases run
# the program, with none of the caller's options for the sanitizers.
function(gate_run_proof fault source report)
    add_executable(fault-${fault} "${faults}/${source}")
    target_link_libraries(fault-${fault} PRIVATE distance_report_options)
    set_target_properties(fault-${fault} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/faults" CXX_CLANG_TIDY "" CXX_CPPCHECK "")
    add_test(NAME gate-catches-${fault}
        COMMAND "${CMAKE_COMMAND}" -D "EXPECT=${report}" ${caught} ${launcher} $<TARGET_FILE:fault-${fault}>)
    set_tests_properties(gate-catches-${fault} PROPERTIES FIXTURES_REQUIRED distance-report-setup
        ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=unset:;LSAN_OPTIONS=unset:;UBSAN_OPTIONS=unset:")
endfunction()

# gate_build_proof(<fault> <source> <report>)
#
# The stand-in is left out of the tree's build, and the proof builds it alone,
# one job, taking turns with the build test (tests/build_tree.cmake) by its
# lock, as two builds of one tree must.
function(gate_build_proof fault source report)
    add_library(fault-${fault} OBJECT EXCLUDE_FROM_ALL "${faults}/${source}")
    target_link_libraries(fault-${fault} PRIVATE distance_report_options)
    set_target_properties(fault-${fault} PROPERTIES CXX_CLANG_TIDY "" CXX_CPPCHECK "")
    add_test(NAME gate-catches-${fault}
        COMMAND "${CMAKE_COMMAND}" -D "EXPECT=${report}" -D "LOCK=${PROJECT_BINARY_DIR}/tests/build.lock"
            -D "OBJECTS=$<TARGET_OBJECTS:fault-${fault}>" ${caught}
            "${CMAKE_COMMAND}" --build "${PROJECT_BINARY_DIR}" --config $<CONFIG> --target fault-${fault} --parallel 1)
endfunction()

# The stand-in ends with status 0 of its own, so a failure is valgrind's; only
# a full leak check names each block lost.
if("leak" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_run_proof(leak leak.cpp "are definitely lost in loss record")
endif()
if("use-after-scope" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_run_proof(use-after-scope use_after_scope.cpp "ERROR: AddressSanitizer: stack-use-after-scope")
endif()
# The warning as an error, as each front end shows it.
if("warning" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
        gate_build_proof(warning warning.cpp "error C2220|error C4189")
    else()
        gate_build_proof(warning warning.cpp "error: unused variable")
    endif()
endif()
if("misformat" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    if(NOT DEFINED format_check)
        message(FATAL_ERROR "${who} names misformat in DISTANCE_REPORT_GATE_CATCHES, which the format "
            "check of the lint gate catches, but DISTANCE_REPORT_LINT is off.")
    endif()
    add_test(NAME gate-catches-misformat
        COMMAND "${CMAKE_COMMAND}" -D "EXPECT=error: code should be clang-formatted" ${caught}
            ${format_check} tests/faults/misformatted.cpp
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
endif()
# clang-tidy as the presets give it, and no other linter, so that the failure
# is clang-tidy's.
if("tidy-finding" IN_LIST DISTANCE_REPORT_GATE_CATCHES)
    gate_build_proof(tidy-finding tidy_finding.cpp "readability-braces-around-statements,-warnings-as-errors")
    set_target_properties(fault-tidy-finding PROPERTIES CXX_CLANG_TIDY "${CMAKE_CXX_CLANG_TIDY}")
endif()
