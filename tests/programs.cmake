# What the cases run besides the shipped program: builds of its own source
# with parts of it replaced, and the probe that the runner's self-test runs.
# The helpers that a condition needs are made where it is decided
# (tests/needs.cmake).

set(source "${PROJECT_SOURCE_DIR}/src/distance_report.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
file(READ "${source}" source_text)

# A learner may change the source, as the README's lesson invites: configuring
# goes on, the cases that run the program say what it now does differently,
# and the test source-as-shipped (shipped.cmake) says what differs from the
# program as shipped and how to put it back.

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
# Its headers, read once for it, for every build below and for the helpers
# that share its options: reading them is most of each compile. The
# program's own target reads them as the source says, so a missing #include
# still fails there.
target_precompile_headers(distance-report-objects PRIVATE <iostream> <stdexcept>)
target_precompile_headers(quick-exit REUSE_FROM distance-report-objects)

# program_about(<target> <words>...)
#
# Says what the program <target> is, which path of the source it takes and
# what it changes, in a failure's report of a case that runs it, as
# program_variant() does of its builds.
function(program_about target)
    # From ARGV<n>, each as given, as ARGN would part them at a ;.
    set(about "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last})
        string(APPEND about "${ARGV${index}}")
    endforeach()
    set_property(TARGET ${target} PROPERTY distance_report_about "${about}")
endfunction()
# As the source is now, which a learner's edit of the lesson may have changed.
program_about(distance-report "src/distance_report.cpp as it is now, which as shipped echoes the refused time -10, "
    "throws the message, and catch (const char* ex) prints it")

# replace_once(<text> <regex> <replacement> <out>)
#
# Sets <out> to <text> with the one match of <regex> replaced, as
# string(REGEX REPLACE) takes <replacement>, or to "" where it matches other
# than once.
function(replace_once text regex replacement out)
    set(${out} "" PARENT_SCOPE)
    string(REGEX MATCH "${regex}" first "${text}")
    if(first STREQUAL "")
        return()
    endif()
    string(FIND "${text}" "${first}" at)
    string(LENGTH "${first}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${text}" ${after} -1 rest)
    string(REGEX MATCH "${regex}" second "${rest}")
    if(NOT second STREQUAL "")
        return()
    endif()
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX REPLACE "${regex}" "${replacement}" replaced "${first}")
    set(${out} "${before}${replaced}${rest}" PARENT_SCOPE)
endfunction()

# program_variant(<name> <about> <part> <regex> <replacement> [<part> <regex> <replacement>]...)
#
# Builds distance-report-<name>, which <about> says in words, from the
# program's source with each <part>, the one match of its <regex>, replaced.
# Each regex finds its part whatever a learner's edit of the lesson left
# there, so that these builds go on taking their paths. #line keeps
# diagnostics and coverage on the real file; a replacement may use
# <stdexcept> and distance_report_end_at_once() from quick_exit.cpp, declared
# ahead of it. Where a part is not there once, the build is a program that
# says so and fails, in case a run was configured before the edit, and its
# cases are not run: tests/needs.cmake makes that the need shipped-source.
# Each argument is taken as it is, since a list would split one at its ;.
function(program_variant name about)
    set(variant "${source_text}")
    set(missing "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 2 ${last} 3)
        math(EXPR regex "${index} + 1")
        math(EXPR replacement "${index} + 2")
        replace_once("${variant}" "${ARGV${regex}}" "${ARGV${replacement}}" replaced)
        if(replaced STREQUAL "")
            list(APPEND missing "${ARGV${index}}")
        else()
            set(variant "${replaced}")
        endif()
    endforeach()
    set(program distance-report-${name})
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/${name}/distance_report.cpp")
    if(missing)
        set_property(GLOBAL APPEND PROPERTY programs_not_made ${program})
        set_property(GLOBAL APPEND PROPERTY programs_not_made_parts ${missing})
        list(JOIN missing " and " missing)
        string(CONCAT why "${program} is not made: src/distance_report.cpp no longer holds ${missing}.\n"
            "Configure again, or put the source as shipped back: git checkout src/distance_report.cpp")
        string(REGEX REPLACE "([\\\"])" "\\\\\\1" quoted "${why}")
        string(REPLACE "\n" "\\n" quoted "${quoted}")
        string(CONCAT variant "#include <cstdio>\n\nint main()\n{\n"
            "    std::fputs(\"${quoted}\\n\", stderr);\n    return 1;\n}\n")
    else()
        set(variant "#include <stdexcept>\nvoid distance_report_end_at_once();\n#line 1 \"${source_quoted}\"\n${variant}")
    endif()
    # Replaced only when it differs, so that an unchanged copy is not compiled again.
    file(WRITE "${copy}.new" "${variant}")
    file(COPY_FILE "${copy}.new" "${copy}" ONLY_IF_DIFFERENT)
    file(REMOVE "${copy}.new")
    test_program(${program} "${copy}")
    target_precompile_headers(${program}-objects REUSE_FROM distance-report-objects)
    set_property(TARGET ${program} PROPERTY distance_report_about "${about}")
    # The source is linted in the program's own build; here the linters would
    # only find fault with the replacement.
    set_target_properties(${program}-objects PROPERTIES CXX_CLANG_TIDY "" CXX_CPPCHECK "")
endfunction()

# The parts that the builds replace: each operand's value, up to the end of
# its line; the throw, at the start of a line, as a comment may name one; and
# the first text written in the try block, the label.
set(speed "a single speed = <value>")
set(speed_regex "[ \t]speed[ \t]*=[^=\n][^\n]*")
set(time "a single time = <value>")
set(time_regex "[ \t]time[ \t]*=[^=\n][^\n]*")
set(throw "a single throw at the start of a line")
set(throw_regex "(\n[ \t]*)throw ")
set(label "a text that its try block writes first")
set(label_regex "(try {[^\"]*<< )(\"[^\"]*\")")

# Times that the rule allows, far from its edge and at it, and the refused
# time nearest the edge. 90 * 4000 needs more than 16 bits, and has a thousands
# place for a locale to group.
program_variant(time-4000 "the program with speed 90 and time 4000, which the rule allows: it prints the product, and no handler runs"
    "${speed}" "${speed_regex}" " speed = 90;" "${time}" "${time_regex}" " time = 4000;")
# A product of nine digits, which neither 16 bits nor a float's default
# formatting hold.
program_variant(time-2000000 "the program with speed 90 and time 2000000, which the rule allows: it prints the nine-digit product"
    "${speed}" "${speed_regex}" " speed = 90;" "${time}" "${time_regex}" " time = 2000000;")
program_variant(time-0 "the program with speed 90 and time 0, the rule's edge, which it allows: it prints 0"
    "${speed}" "${speed_regex}" " speed = 90;" "${time}" "${time_regex}" " time = 0;")
program_variant(time-minus-one "the program with speed 90 and time -1, the refused time nearest the edge, for catch (const char* ex) to print"
    "${speed}" "${speed_regex}" " speed = 90;" "${time}" "${time_regex}" " time = -1;")
# The speed's sign is no part of the rule: a negative speed with a time that
# the rule allows gives a negative product, and a zero speed with a refused
# time is refused all the same, and echoed.
program_variant(speed-minus-90 "the program with speed -90 and time 4000, which the rule allows: it prints the negative product"
    "${speed}" "${speed_regex}" " speed = -90;" "${time}" "${time_regex}" " time = 4000;")
program_variant(speed-0 "the program with speed 0 and time -10, which the rule refuses, for catch (const char* ex) to print"
    "${speed}" "${speed_regex}" " speed = 0;" "${time}" "${time_regex}" " time = -10;")
# The raise ends the process before any handler runs, so only what was
# flushed before it is out; whatever it raises.
program_variant(raise-ends "the program with speed 90 and time -10, ending the process as it raises, before any handler runs"
    "${speed}" "${speed_regex}" " speed = 90;" "${time}" "${time_regex}" " time = -10;"
    "${throw}" "${throw_regex}" "\\1distance_report_end_at_once(), throw ")
target_link_libraries(distance-report-raise-ends PRIVATE quick-exit)
# A standard exception, which only the catch-all handler takes, raised as the
# label is written: the label is inside the guarded region.
program_variant(raise-other "the program raising a std::runtime_error as it writes its label, to reach catch (...)"
    "${label}" "${label_regex}" "\\1(throw std::runtime_error(\"other\"), \\2)")
# And one that is no standard exception at all.
program_variant(raise-int "the program raising the int 42 as it writes its label, to reach catch (...)"
    "${label}" "${label_regex}" "\\1(throw 42, \\2)")

# The runner's self-test runs this in place of the program.
test_program(probe probe.cpp)
program_about(probe "the probe (tests/probe.cpp), the runner's stand-in for the program, doing what its arguments say")
helper(probe-objects)
quick_exit_program(probe)
if(MSVC)
    # Its getenv is safe: one thread, and the value is written out at once.
    target_compile_definitions(probe-objects PRIVATE _CRT_SECURE_NO_WARNINGS)
endif()
