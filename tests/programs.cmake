# What the cases run besides the shipped program: builds of its own source
# with one text replaced, and the helpers and the library that a condition
# needs where the platform has them.

set(source "${PROJECT_SOURCE_DIR}/src/distance_report.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
file(READ "${source}" source_text)
# The path as a C string; the folder's name may hold any sign.
string(REGEX REPLACE "([\\\"])" "\\\\\\1" source_quoted "${source}")

# program_variant(<name> <text> <replacement> [<text> <replacement>]...)
#
# Builds distance-report-<name> from the program's source with each <text>,
# which must occur in it once, replaced. #line keeps diagnostics and coverage
# on the real file; a replacement may use the headers and the declaration of
# distance_report_end_at_once() written ahead of it.
function(program_variant name)
    set(variant "${source_text}")
    # By index, as a list would split a replacement at its every ;.
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last} 2)
        math(EXPR next "${index} + 1")
        set(text "${ARGV${index}}")
        set(replacement "${ARGV${next}}")
        string(FIND "${source_text}" "${text}" first)
        string(FIND "${source_text}" "${text}" last REVERSE)
        if(first EQUAL -1 OR NOT first EQUAL last)
            message(FATAL_ERROR "${source} no longer holds `${text}` once, which the test-only "
                "program distance-report-${name} replaces")
        endif()
        string(REPLACE "${text}" "${replacement}" variant "${variant}")
    endforeach()
    # Replaced only when it differs, so that an unchanged copy is not compiled again.
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/${name}/distance_report.cpp")
    file(WRITE "${copy}.new"
        "#include <chrono>\n#include <cstdlib>\n#include <fstream>\n#include <thread>\n"
        "void distance_report_end_at_once();\n"
        "#line 1 \"${source_quoted}\"\n${variant}")
    file(COPY_FILE "${copy}.new" "${copy}" ONLY_IF_DIFFERENT)
    file(REMOVE "${copy}.new")
    add_executable(distance-report-${name} "${copy}")
    target_link_libraries(distance-report-${name} PRIVATE distance_report_options)
    # The source is linted in the program's own build; here the linters would
    # only find fault with the replacement.
    set_target_properties(distance-report-${name} PROPERTIES CXX_CLANG_TIDY "" CXX_CPPCHECK "")
endfunction()

# What ends a process at once, as it exits or when it is called.
add_library(quick-exit OBJECT quick_exit.cpp)
target_link_libraries(quick-exit PRIVATE distance_report_options)

# Times that the rule allows, and the smallest that it refuses.
program_variant(time-0 "time = -10;" "time = 0;")
program_variant(time-7 "time = -10;" "time = 7;")
program_variant(time-minus-1 "time = -10;" "time = -1;")
# The raise ends the process before any handler runs, so only what was
# flushed before it is out.
program_variant(raise-ends "throw \"" "distance_report_end_at_once(), throw \"")
target_link_libraries(distance-report-raise-ends PRIVATE quick-exit)
# A raise of another type, which only the catch-all handler takes.
program_variant(raise-int "throw \"Time must be creater or equal to 0!\"" "throw 0")
# label_variant(<name> <expression>)
#
# A build that evaluates <expression> as it writes the label.
set(label "\"Speed multiply by time (meter) = \"")
macro(label_variant name expression)
    program_variant(${name} "${label}" "(static_cast<void>(${expression}), ${label})")
endmacro()

# Wrong in one way each, for the cases that show a check failing: each does
# its wrong thing as it writes the label, or registers it for exit.
label_variant(status-1 "std::atexit([] { std::_Exit(1); })")
label_variant(stderr "std::cerr << '!'")
label_variant(hangs "std::atexit([] { std::this_thread::sleep_for(std::chrono::hours(1)); })")
label_variant(leaves-file "std::ofstream(\"left.txt\") << '!'")
label_variant(getenv "std::getenv(\"HOME\")")
# Each reacts to a condition of a row, for the cases that show the condition
# reaching the program: ahead of the label they write their count of
# arguments or a variable's value; at exit, the code of their input's first
# byte or a text, or on standard error that a write failed. One line each, so
# that #line still holds.
label_variant(echo-input "std::atexit([] { std::cout << std::cin.peek(); })")
program_variant(echo-args "int main()" "int main(int argc, char**)"
    "${label}" "(std::cout << argc - 1 << ' ', ${label})")
label_variant(echo-env
    "std::cout << [] { const char* value = std::getenv(\"DISTANCE_REPORT_PROBE\"); return value != nullptr ? value : \"\"; }()")
label_variant(writes-at-exit "std::atexit([] { std::cout << \"at exit\"; })")
label_variant(says-write-failed "std::atexit([] { if (!std::cout.flush()) { std::cerr << \"a write failed\"; } })")

# quick_exit_program(<target>)
#
# Builds <target>-quick-exit: <target> with the quick-exit object linked in.
function(quick_exit_program target)
    if(TARGET ${target}-quick-exit)
        return()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(relative ${target} SOURCES)
    set(sources "")
    foreach(file IN LISTS relative)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${folder}")
        list(APPEND sources "${file}")
    endforeach()
    add_executable(${target}-quick-exit ${sources})
    target_link_libraries(${target}-quick-exit PRIVATE quick-exit distance_report_options)
    set_target_properties(${target}-quick-exit PROPERTIES CXX_CLANG_TIDY "" CXX_CPPCHECK "")
endfunction()

# Libraries that a row may preload, where preloading works.
set(case_preloads report-lookups)
set(case_can_preload OFF)

# Helpers that run on the host alongside the program, where it runs natively.
if(NOT CMAKE_CROSSCOMPILING)
    # Starts a program at a pseudo-terminal: POSIX hosts only.
    if(NOT WIN32)
        add_executable(pty-run pty_run.cpp)
        target_link_libraries(pty-run PRIVATE distance_report_options)
        if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
            target_link_libraries(pty-run PRIVATE util)
        endif()
    endif()
    # Reports what the program looks up while its main runs: the loader's
    # preloading and the C library's start are Linux's.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        set(case_can_preload ON)
        add_library(report-lookups MODULE report_lookups.cpp)
        target_link_libraries(report-lookups PRIVATE distance_report_options ${CMAKE_DL_LIBS})
        # It is loaded into every process of the run, shells and tracers
        # among them, so it needs no sanitizer's runtime; unoptimised, the C
        # library's headers define no inline forms of what it stands in for.
        target_compile_options(report-lookups PRIVATE -fno-sanitize=all -O0)
        # Its definitions name their parameters; the C library's reserved
        # names are not for it to take.
        if(CMAKE_CXX_CLANG_TIDY)
            set_target_properties(report-lookups PROPERTIES CXX_CLANG_TIDY
                "${CMAKE_CXX_CLANG_TIDY};--checks=-readability-inconsistent-declaration-parameter-name")
        endif()
    endif()
endif()
