# The coverage gate (DISTANCE_REPORT_COVERAGE, on in the coverage preset): every
# build of the source counts its lines and branches, the tests run, and the
# coverage-report target has gcovr report on src/, failing below 100% of lines.

set(gcovr gcovr)
require_tool(gcovr)

target_compile_options(distance_report_options INTERFACE --coverage)
target_link_options(distance_report_options INTERFACE --coverage)

# Each run of a counting program adds to the counts that earlier runs left,
# so they are cleared before any case runs, and the report is of this run alone.
if(BUILD_TESTING)
    add_test(NAME coverage-reset
        COMMAND "${CMAKE_COMMAND}" -D "TREE=${PROJECT_BINARY_DIR}" -P "${CMAKE_CURRENT_LIST_DIR}/coverage-reset.cmake")
    set_tests_properties(coverage-reset PROPERTIES FIXTURES_SETUP distance-report-setup DEPENDS build)
endif()

# Counts of every build of the source are merged; the C++ runtime's throw
# paths and branches the compiler proved unreachable are not the program's own.
# The filter is a regular expression, so it is given relative to the source
# folder, whose own name may hold regex syntax.
# The gate's proof runs the same check on a stand-in with a line left unrun.
set(coverage_check ${gcovr}
    --exclude-throw-branches
    --exclude-unreachable-branches
    --print-summary
    --fail-under-line 100)
add_custom_target(coverage-report
    COMMAND ${coverage_check}
        --root .
        --filter src/
        "${PROJECT_BINARY_DIR}"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    VERBATIM)
