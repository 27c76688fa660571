# What the cases run besides the shipped program: builds of its own source
# with one text replaced, the helpers and the library that a condition needs,
# and case_can, what this build can give a case.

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
# The path as a C string; the folder's name may hold any sign.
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
endfunction()

# Times that the rule allows, far from its edge and at it, and the refused
# time nearest the edge. 90 * 4000 needs more than 16 bits, and has a thousands
# place for a locale to group.
program_variant(time-4000 "time = -10;" "time = 4000;")
program_variant(time-0 "time = -10;" "time = 0;")
program_variant(time-minus-one "time = -10;" "time = -1;")
# The raise ends the process before any handler runs, so only what was
# flushed before it is out.
program_variant(raise-ends "throw \"" "distance_report_end_at_once(), throw \"")
target_link_libraries(distance-report-raise-ends PRIVATE quick-exit)
# A standard exception, which only the catch-all handler takes, raised as the
# label is written: the label is inside the guarded region.
set(label "\"Speed multiply by time (meter) = \"")
program_variant(raise-other "${label}" "(throw std::runtime_error(\"other\"), ${label})")

# The runner's self-test runs this in place of the program.
test_program(probe probe.cpp)
helper(probe-objects)
quick_exit_program(probe)
if(MSVC)
    # Its getenv is safe: one thread, and the value is written out at once.
    target_compile_definitions(probe-objects PRIVATE _CRT_SECURE_NO_WARNINGS)
endif()

# case_can: the names of what this build gives a case. For each that it
# lacks, case_cannot_<name> says what platform it needs, or case_lacks_<name>
# the tools that this machine is missing or that failed when tried. Writes and
# calls are checks: a case runs without one that the build cannot make.
set(case_can "")
foreach(need IN ITEMS shell empty-env dev-full path writes inject terminal preload static-probe locale calls)
    set(case_cannot_${need} "")
    set(case_lacks_${need} "")
endforeach()
set(case_locales "")
macro(case_give need)
    list(APPEND case_can ${need})
endmacro()
set(native_linux OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    set(native_linux ON)
endif()
# Looked for on every configure, so that a tool gone since the last one is seen.
find_program(STRACE strace NO_CACHE)

# The launcher and the emulator are run by their full paths, so that a case
# with no environment, and so no PATH, finds them.
set(case_prefix ${DISTANCE_REPORT_TEST_LAUNCHER})
require_tool(case_prefix)
if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    require_tool(emulator)
    list(APPEND case_prefix ${emulator})
endif()

# What a Linux build gives is tried, not assumed, on a small program built as
# the project's are: with the target's C library, under the cases' launcher
# or emulator. Built again only when its source or how it is built changes.
set(capability "")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(capability "${CMAKE_CURRENT_BINARY_DIR}/capability/capability${CMAKE_EXECUTABLE_SUFFIX}")
    set(capability_source "${CMAKE_CURRENT_SOURCE_DIR}/capability.cpp")
    set(how "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_ARG1} ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
    set(built_how "")
    if(EXISTS "${capability}.how")
        file(READ "${capability}.how" built_how)
    endif()
    if(NOT EXISTS "${capability}" OR "${capability_source}" IS_NEWER_THAN "${capability}"
            OR NOT built_how STREQUAL how)
        try_compile(built "${CMAKE_CURRENT_BINARY_DIR}/capability/tree" SOURCES "${capability_source}"
            CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON COPY_FILE "${capability}" OUTPUT_VARIABLE log)
        if(NOT built)
            message(FATAL_ERROR "The compiler cannot build the small program that tries what the cases "
                "can have:\n${log}")
        endif()
        file(WRITE "${capability}.how" "${how}")
    endif()
endif()

# run_capability(<prefix> [ENV <NAME=value>...] COMMAND <command>...)
#
# Runs the command in the tests' build folder with the variables given, and
# sets <prefix>_status, <prefix>_output and <prefix>_error. They are set here
# and put back after, as cmake -E env would take a path that holds a = for
# one of them.
function(run_capability prefix)
    cmake_parse_arguments(PARSE_ARGV 1 try "" "" "ENV;COMMAND")
    foreach(setting IN LISTS try_ENV)
        string(REGEX MATCH "^([^=]+)=(.*)$" setting "${setting}")
        set(name ${CMAKE_MATCH_1})
        set(had_${name} FALSE)
        if(DEFINED ENV{${name}})
            set(had_${name} TRUE)
            set(old_${name} "$ENV{${name}}")
        endif()
        set(ENV{${name}} "${CMAKE_MATCH_2}")
    endforeach()
    execute_process(COMMAND ${try_COMMAND} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE error)
    foreach(setting IN LISTS try_ENV)
        string(REGEX MATCH "^[^=]+" name "${setting}")
        if(had_${name})
            set(ENV{${name}} "${old_${name}}")
        else()
            unset(ENV{${name}})
        endif()
    endforeach()
    set(${prefix}_status "${status}" PARENT_SCOPE)
    set(${prefix}_output "${output}" PARENT_SCOPE)
    set(${prefix}_error "${error}" PARENT_SCOPE)
endfunction()

# A Windows program takes its streams and its environment from Windows, not
# from a POSIX shell on the PATH; under wine, its streams too.
if(CMAKE_HOST_WIN32)
    set(case_cannot_empty-env "a POSIX host: Windows programs are not started with no environment")
else()
    case_give(empty-env)
endif()
if(CMAKE_HOST_WIN32 OR WIN32)
    set(SH "")
    set(MKFIFO "")
    set(case_cannot_shell "a POSIX program, which a shell can start with a stream closed or held open")
else()
    find_program(SH sh NO_CACHE)
    find_program(MKFIFO mkfifo NO_CACHE)
    if(SH AND MKFIFO)
        case_give(shell)
    else()
        set(case_lacks_shell sh mkfifo)
    endif()
endif()

if(EXISTS /dev/full)
    case_give(dev-full)
elseif(CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
    set(case_lacks_dev-full /dev/full)
else()
    set(case_cannot_dev-full /dev/full)
endif()

# An emulator is given the program's path; it searches no PATH.
if(CMAKE_HOST_WIN32 OR WIN32 OR CMAKE_CROSSCOMPILING_EMULATOR)
    set(case_cannot_path "a program that a POSIX system starts itself, to find through the PATH")
else()
    case_give(path)
endif()

# strace sees a Linux program's writes, under qemu-user each as one of the
# host's; wine writes through descriptors of its own. It must show the small
# program's write: a container may deny it the tracing.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(case_cannot_writes "a Linux program, whose writes strace sees")
elseif(NOT STRACE)
    set(case_lacks_writes strace)
else()
    set(trace "${CMAKE_CURRENT_BINARY_DIR}/capability/calls.txt")
    run_capability(traced ENV ASAN_OPTIONS=detect_leaks=0
        COMMAND "${STRACE}" -f -qq -o "${trace}" ${case_prefix} "${capability}")
    set(write "")
    if(EXISTS "${trace}")
        file(STRINGS "${trace}" write REGEX "writev?\\(1, .*traced")
    endif()
    if(traced_status EQUAL 0 AND traced_output STREQUAL "traced\n" AND write)
        case_give(writes)
    else()
        string(REGEX REPLACE "\n.*" "" error "${traced_error}")
        if(error STREQUAL "")
            set(error "its trace shows no write, and the status is ${traced_status}")
        endif()
        set(case_lacks_writes "strace that can trace here (${error})")
    endif()
endif()

# A write failed on purpose is the nth of the program's own, which a
# launcher's or a sanitizer's runtime would write among.
set(adds_own OFF)
if(DISTANCE_REPORT_TEST_LAUNCHER OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set(adds_own ON)
endif()
if(NOT "writes" IN_LIST case_can)
    set(case_cannot_inject ${case_cannot_writes})
    set(case_lacks_inject ${case_lacks_writes})
elseif(adds_own)
    set(case_cannot_inject "a build that writes nothing of its own, to fail one of the program's writes")
else()
    case_give(inject)
endif()

# Starts a program at a pseudo-terminal: programs that run on a POSIX host.
if(CMAKE_CROSSCOMPILING OR WIN32)
    set(case_cannot_terminal "a program run natively on a POSIX host, to start at a pseudo-terminal")
else()
    case_give(terminal)
    add_executable(pty-run pty_run.cpp)
    target_link_libraries(pty-run PRIVATE distance_report_options)
    helper(pty-run)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_libraries(pty-run PRIVATE util)
    endif()
endif()

# The loader's preloading, the locale files that localedef makes and the
# calls that strace sees are the native Linux build's. The loader tells a
# program that it links, and a static one, which it cannot preload into, runs.
set(plain_linux OFF)
if(native_linux)
    run_capability(linked ENV LD_TRACE_LOADED_OBJECTS=1 COMMAND "${capability}")
    if(linked_output MATCHES "traced")
        set(case_cannot_preload "a dynamically linked program, to preload a library into")
        set(case_cannot_static-probe "a dynamically linked program, to preload a library into")
    else()
        case_give(preload)
        if(NOT adds_own)
            set(plain_linux ON)
        endif()
        add_library(watch-env MODULE watch_env.cpp)
        target_link_libraries(watch-env PRIVATE distance_report_options ${CMAKE_DL_LIBS})
        helper(watch-env)
        # It is loaded into every process of the run, shells and tracers among
        # them, so it needs no sanitizer's runtime.
        target_compile_options(watch-env PRIVATE -fno-sanitize=all)
        # A probe that the loader cannot preload into, for the self-test to
        # show that the watch's absence is seen; g++ links one from the
        # libraries that it ships.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT adds_own AND NOT DISTANCE_REPORT_COVERAGE)
            case_give(static-probe)
            linked_program(probe-static probe-objects)
            target_link_options(probe-static PRIVATE -static)
        else()
            set(case_cannot_static-probe "g++ with no sanitizer or coverage, to link a static probe")
        endif()
    endif()
else()
    set(case_cannot_preload "a native Linux build, to preload libraries into")
    set(case_cannot_static-probe "a native Linux build, to preload libraries into")
endif()

# A locale that groups thousands, made in the tree, so that no machine's
# settings are needed or changed, and tried: a C library may not group. Its
# plain ASCII character map is made in a fraction of UTF-8's time.
set(locale_source /usr/share/i18n/locales/en_US)
if(native_linux)
    find_program(LOCALEDEF localedef NO_CACHE)
endif()
if(NOT native_linux)
    set(case_cannot_locale "a native Linux build, to make a locale for")
elseif(NOT LOCALEDEF OR NOT EXISTS "${locale_source}")
    set(case_lacks_locale localedef "${locale_source}")
else()
    set(locales "${CMAKE_CURRENT_BINARY_DIR}/locales")
    set(error "")
    if(NOT EXISTS "${locales}/en_US/LC_NUMERIC")
        file(REMOVE_RECURSE "${locales}")
        file(MAKE_DIRECTORY "${locales}")
        # Its status may tell of warnings alone; the try below tells if it works.
        execute_process(COMMAND "${LOCALEDEF}" -i en_US -f ANSI_X3.4-1968 "${locales}/en_US"
            OUTPUT_VARIABLE error ERROR_VARIABLE error)
        if(NOT EXISTS "${locales}/en_US/LC_NUMERIC")
            string(REGEX REPLACE "\n.*" "" error "${error}")
            if(error STREQUAL "")
                set(error "it made no LC_NUMERIC")
            endif()
            set(case_lacks_locale "a localedef that makes en_US (${error})")
            file(REMOVE_RECURSE "${locales}")
        endif()
    endif()
    if(NOT case_lacks_locale)
        run_capability(grouped ENV LOCPATH=locales LC_ALL=en_US COMMAND "${capability}" separator)
        if(grouped_output STREQUAL ",\n")
            case_give(locale)
            set(case_locales "${locales}")
        else()
            set(case_cannot_locale "a C library whose locales group thousands")
        endif()
    endif()
endif()

# The system calls of a program are compared with a plain one's where the
# build adds none of its own: no launcher, sanitizer, coverage or emulator.
if(NOT native_linux)
    set(case_cannot_calls "a native Linux program, whose calls strace sees")
elseif(adds_own OR DISTANCE_REPORT_COVERAGE)
    set(case_cannot_calls "a build that adds no calls of its own")
elseif(NOT "writes" IN_LIST case_can)
    set(case_lacks_calls ${case_lacks_writes})
else()
    case_give(calls)
    add_executable(replay replay.cpp)
    target_link_libraries(replay PRIVATE distance_report_options)
    helper(replay)
endif()
