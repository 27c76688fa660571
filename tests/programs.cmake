# What the cases run besides the shipped program: builds of its own source
# with one text replaced, and the probe that the runner's self-test runs. The
# helpers that a condition needs are made where it is decided
# (tests/needs.cmake).

set(source "${PROJECT_SOURCE_DIR}/src/distance_report.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
file(READ "${source}" source_text)

# The cases expect the built-in values. The quick start builds and runs any
# others; the tests say first, in plain words, how to put them back.
set(built_in "")
foreach(operand IN ITEMS speed time)
    string(REGEX MATCH " ${operand} = ([^;]*);" found "${source_text}")
    if(found)
        list(APPEND built_in "${operand} ${CMAKE_MATCH_1}")
    else()
        list(APPEND built_in "no ${operand}")
    endif()
endforeach()
if(NOT built_in STREQUAL "speed 90;time -10")
    list(JOIN built_in " and " now)
    message(NOTICE "The tests expect the program's built-in values, speed 90 and time -10,\n"
        "but src/distance_report.cpp now holds ${now}.\n"
        "The quick start builds and runs any values. To run the tests, put the\n"
        "built-in values back, then run the tests again:\n\n"
        "    git checkout src/distance_report.cpp\n\n"
        "or, with Git 2.23 or newer, git restore src/distance_report.cpp.\n")
    message(FATAL_ERROR "The tests expect speed 90 and time -10.")
endif()
# The path as a C string; the folder's name may hold any character.
string(REGEX REPLACE "([\\\"])" "\\\\\\1" source_quoted "${source}")

# linked_program(<name> <object library>...)
#
# Builds the program <name> from the objects of other targets alone. Xcode
# builds no target without a source of its own, so there it has an empty one.
function(linked_program name)
    add_executable(${name})
    target_link_libraries(${name} PRIVATE ${ARGN})
    if(CMAKE_GENERATOR STREQUAL "Xcode")
        set(empty "${CMAKE_CURRENT_BINARY_DIR}/xcode-source.cpp")
        file(CONFIGURE OUTPUT "${empty}" CONTENT "// For Xcode, which builds no target without a source.\n")
        target_sources(${name} PRIVATE "${empty}")
    endif()
endfunction()

# test_program(<name> <source>...)
#
# Builds the program <name> from its objects, <name>-objects, which its
# quick-exit build links too.
function(test_program name)
    add_library(${name}-objects OBJECT ${ARGN})
    target_link_libraries(${name}-objects PUBLIC distance_report_options)
    linked_program(${name} ${name}-objects)
endfunction()

# helper(<target>)
#
# Names a helper of the cases for the lint gate, which checks its sources.
macro(helper target)
    set_property(GLOBAL APPEND PROPERTY distance_report_helpers ${target})
endmacro()

# quick_exit_program(<name>)
#
# Builds <name>-quick-exit: the objects of <name> with quick_exit.cpp, which
# ends the process at once as main returns or calls exit, before the streams
# are flushed.
add_library(quick-exit OBJECT quick_exit.cpp)
target_link_libraries(quick-exit PRIVATE distance_report_options)
helper(quick-exit)
function(quick_exit_program name)
    if(NOT TARGET ${name}-quick-exit)
        linked_program(${name}-quick-exit ${name}-objects quick-exit)
    endif()
endfunction()

# The program's own source, for its quick-exit build; the program's own
# target lints it.
add_library(distance-report-objects OBJECT "${source}")
target_link_libraries(distance-report-objects PUBLIC distance_report_options)
set_target_properties(distance-report-objects PROPERTIES CXX_CLANG_TIDY "" CXX_CPPCHECK "")

# program_about(<target> <words>...)
#
# Says what the program <target> is, which path of the source it takes and
# what it changes, in a failure's report of a case that runs it.
function(program_about target)
    # From ARGV<n>, each as given, as ARGN would part them at a ;.
    set(about "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last})
        string(APPEND about "${ARGV${index}}")
    endforeach()
    set_property(TARGET ${target} PROPERTY distance_report_about "${about}")
endfunction()
program_about(distance-report "the shipped program, which refuses the time -10: it echoes the expression, throws "
    "the message text, and catch (const char* ex) prints it")

# program_variant(<name> <text> <replacement>)
#
# Builds distance-report-<name> from the program's source with <text>, which
# must occur in it once, replaced. #line keeps diagnostics and coverage on the
# real file; a replacement may use <stdexcept> and
# distance_report_end_at_once() from quick_exit.cpp, declared ahead of it.
function(program_variant name text replacement)
    string(FIND "${source_text}" "${text}" first)
    string(FIND "${source_text}" "${text}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${source} no longer holds `${text}` once, which the test-only "
            "program distance-report-${name} replaces")
    endif()
    string(REPLACE "${text}" "${replacement}" variant "${source_text}")
    # Replaced only when it differs, so that an unchanged copy is not compiled again.
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/${name}/distance_report.cpp")
    file(WRITE "${copy}.new" "#include <stdexcept>\nvoid distance_report_end_at_once();\n"
        "#line 1 \"${source_quoted}\"\n${variant}")
    file(COPY_FILE "${copy}.new" "${copy}" ONLY_IF_DIFFERENT)
    file(REMOVE "${copy}.new")
    test_program(distance-report-${name} "${copy}")
    # The source is linted in the program's own build; here the linters would
    # only find fault with the replacement.
    set_target_properties(distance-report-${name}-objects PROPERTIES CXX_CLANG_TIDY "" CXX_CPPCHECK "")
    string(REPLACE "\n" " " change "`${text}` replaced by `${replacement}`")
    program_about(distance-report-${name} "a test-only build of src/distance_report.cpp with ${change}")
endfunction()

# Times that the rule allows, far from its edge and at it, and the refused
# time nearest the edge. 90 * 4000 needs more than 16 bits, and has a thousands
# place for a locale to group.
program_variant(time-4000 "time = -10;" "time = 4000;")
program_about(distance-report-time-4000 "a test-only build with time = 4000, which the rule allows: it prints the product, "
    "360000, and no handler runs")
# A product of nine digits, which neither 16 bits nor a float's default
# formatting hold.
program_variant(time-2000000 "time = -10;" "time = 2000000;")
program_about(distance-report-time-2000000 "a test-only build with time = 2000000, which the rule allows: it prints the "
    "product, 180000000, and no handler runs")
program_variant(time-0 "time = -10;" "time = 0;")
program_about(distance-report-time-0 "a test-only build with time = 0, the rule's edge, which it allows: it prints the "
    "product, 0, and no handler runs")
program_variant(time-minus-one "time = -10;" "time = -1;")
program_about(distance-report-time-minus-one "a test-only build with time = -1, the refused time nearest the edge: "
    "it echoes the expression and throws the message text, which catch (const char* ex) prints")
# The raise ends the process before any handler runs, so only what was
# flushed before it is out.
program_variant(raise-ends "throw \"" "distance_report_end_at_once(), throw \"")
target_link_libraries(distance-report-raise-ends PRIVATE quick-exit)
program_about(distance-report-raise-ends "a test-only build that ends the process at once where the throw is, "
    "before any handler runs: only the echo, which was flushed, is out")
# A standard exception, which only the catch-all handler takes, raised as the
# label is written: the label is inside the guarded region.
set(label "\"Speed multiply by time (meter) = \"")
program_variant(raise-other "${label}" "(throw std::runtime_error(\"other\"), ${label})")
program_about(distance-report-raise-other "a test-only build that raises std::runtime_error as the label is written, "
    "to reach catch (...)")
# And one that is no standard exception at all.
program_variant(raise-int "${label}" "(throw 42, ${label})")
program_about(distance-report-raise-int "a test-only build that throws 42, an int, as the label is written, "
    "to reach catch (...)")

# The runner's self-test runs this in place of the program.
test_program(probe probe.cpp)
program_about(probe "the probe (tests/probe.cpp), the runner's stand-in for the program, doing what its arguments say")
helper(probe-objects)
quick_exit_program(probe)
if(MSVC)
    # Its getenv is safe: one thread, and the value is written out at once.
    target_compile_definitions(probe-objects PRIVATE _CRT_SECURE_NO_WARNINGS)
endif()
