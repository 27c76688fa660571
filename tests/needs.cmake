# What this build can give a case, each need decided once, here, with the
# reason where it cannot. A row's keywords name the needs that they take
# (tests/keywords.cmake); the writes and calls checks are needs too, of every
# row. A case whose need is unmet is shown as not run, and the end of the run
# names each unmet need with its reason.
#
#   need_met(<need>)
#   need_unmet(<need> PLATFORM <what the platform would have to be>)
#   need_unmet(<need> MACHINE <tool or file>...)
#   need_unmet(<need> SOURCE <what the source would have to hold>)
#   need_unmet(<need> FOLDER <what the build folder would have to be>)
#   runner_gets(<NAME> <value>)
#
# PLATFORM marks a need that this kind of build never has; MACHINE a tool
# missing from this machine, or one that failed when tried, which stops
# configuring in a gate that runs every case; SOURCE a part of the program's
# source that a test-only build is made from and that a learner's edit has
# changed, which stops it there too; FOLDER the path of the build folder,
# which stops it there too. runner_gets() tells every run of
# run_case.cmake a value, as the tool or file that a met need brings, by full
# path.

set(needs_met "")
set(needs_decided "")
set(runner_defines "")
# The needs that are checks of every row, rather than of a keyword.
set(needs_that_are_checks writes calls)
function(runner_gets name value)
    # A list reaches the script whole with its separators escaped.
    string(REPLACE ";" "\\;" value "${value}")
    list(APPEND runner_defines -D "${name}=${value}")
    set(runner_defines "${runner_defines}" PARENT_SCOPE)
endfunction()
macro(need_met need)
    list(APPEND needs_met ${need})
    list(APPEND needs_decided ${need})
endmacro()
macro(need_unmet need by)
    set(need_${need}_by ${by})
    set(need_${need}_why ${ARGN})
    list(JOIN need_${need}_why ", " need_${need}_why)
    list(APPEND needs_decided ${need})
endmacro()

set(native_linux OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    set(native_linux ON)
endif()
# Looked for on every configure, so that a tool gone since the last one is seen.
find_program(STRACE strace NO_CACHE)

program_prefix(case_prefix)

# A launcher or a sanitizer's runtime writes and makes calls of its own
# beside the program's.
set(extra_runtime OFF)
if(DISTANCE_REPORT_TEST_LAUNCHER OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    set(extra_runtime ON)
endif()

# What a build has is tried, not assumed, on a small program built as the
# project's are: with the target's C library, under the cases' launcher or
# emulator. A Windows host has none of what it tries. Built again only when
# its source or how it is built changes.
set(capability "")
if(NOT CMAKE_HOST_WIN32)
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

# try_capability(<prefix> [ENV <NAME=value>...] [OUTPUT_FILE <file>] COMMAND <command>...)
#
# Runs the command in the tests' build folder with the variables given, and
# sets <prefix>_status, <prefix>_output (unless its output goes to the file),
# <prefix>_error and <prefix>_why, the first line of its error, or its status
# where it says nothing. The variables are set here and put back after, as
# cmake -E env would take a path that holds a = for one of them.
function(try_capability prefix)
    cmake_parse_arguments(PARSE_ARGV 1 try "" "OUTPUT_FILE" "ENV;COMMAND")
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
    set(output "")
    set(to OUTPUT_VARIABLE output)
    if(try_OUTPUT_FILE)
        set(to OUTPUT_FILE "${try_OUTPUT_FILE}")
    endif()
    execute_process(COMMAND ${try_COMMAND} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        RESULT_VARIABLE status ${to} ERROR_VARIABLE error)
    foreach(setting IN LISTS try_ENV)
        string(REGEX MATCH "^[^=]+" name "${setting}")
        if(had_${name})
            set(ENV{${name}} "${old_${name}}")
        else()
            unset(ENV{${name}})
        endif()
    endforeach()
    string(REGEX REPLACE "\n.*" "" why "${error}")
    if(why STREQUAL "")
        set(why "the status is ${status}")
    endif()
    set(${prefix}_status "${status}" PARENT_SCOPE)
    set(${prefix}_output "${output}" PARENT_SCOPE)
    set(${prefix}_error "${error}" PARENT_SCOPE)
    set(${prefix}_why "${why}" PARENT_SCOPE)
endfunction()

# shipped-source: the parts of src/distance_report.cpp that the test-only
# builds are made from (programs.cmake), each there once, as a learner's edit
# of the lesson may leave it otherwise. The cases of a build that it cannot
# make need it.
get_property(not_made GLOBAL PROPERTY programs_not_made)
if(not_made)
    get_property(parts GLOBAL PROPERTY programs_not_made_parts)
    list(REMOVE_DUPLICATES parts)
    list(JOIN parts " and " parts)
    string(CONCAT why "src/distance_report.cpp holding ${parts} (git checkout src/distance_report.cpp)")
    need_unmet(shipped-source SOURCE "${why}")
else()
    need_met(shipped-source)
endif()

# The tests' folder as getcwd names it, through any link.
file(REAL_PATH "${CMAKE_CURRENT_BINARY_DIR}" resolved_binary_dir)

# short-folder: a run's folder that Windows starts a program in, of at most
# 258 characters as Windows names it. The build folder's path and a case's
# name make it long, so case_find_needs() decides it for each case of a
# Windows program, by windows_folder_length().
set(windows_folder_most "")
if(WIN32)
    set(windows_folder_most 258)
    # The longest configuration's name stands for the one that a run has.
    set(windows_config "${CMAKE_BUILD_TYPE}")
    if(multi_config)
        foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES)
            string(LENGTH "${config}" length)
            string(LENGTH "${windows_config}" longest)
            if(length GREATER longest)
                set(windows_config "${config}")
            endif()
        endforeach()
    endif()
    string(CONCAT why "a run folder of at most ${windows_folder_most} characters as Windows names it, the longest "
        "that it starts a program in")
    need_unmet(short-folder FOLDER "${why}")
endif()
# windows_folder_length(<work> <out>): how long a run's folder in <work>, a
# case's WORK, is as Windows names it: <work>/<10 characters>/program. Windows
# keeps the folder as it is given; wine names it Z: and the path that getcwd
# gives, through any link.
function(windows_folder_length work out)
    string(REPLACE "$<CONFIG>" "${windows_config}" folder "${work}/0123456789/program")
    set(drive "")
    if(NOT CMAKE_HOST_WIN32)
        string(REPLACE "${CMAKE_CURRENT_BINARY_DIR}/" "${resolved_binary_dir}/" folder "${folder}")
        set(drive "Z:")
    endif()
    cmake_path(NORMAL_PATH folder)
    string(LENGTH "${drive}${folder}" length)
    set(${out} ${length} PARENT_SCOPE)
endfunction()

# empty-env: a run with no environment at all. A Windows program takes its
# environment from Windows.
if(CMAKE_HOST_WIN32)
    need_unmet(empty-env PLATFORM "a POSIX host: Windows programs are not started with no environment")
else()
    need_met(empty-env)
endif()

# No run leaves a core dump, the program's, an emulator's or a launcher's: on
# a POSIX host a shell starts each with them off, so it is no case's need.
if(NOT CMAKE_HOST_WIN32)
    find_program(SH sh NO_CACHE)
    if(SH)
        runner_gets(NO_CORE_SH "${SH}")
    endif()
endif()

# shell: a stream closed or held open, or an empty argument, which only a
# shell can start a program with: a POSIX host's, wine and the Windows
# program under it too, as a Windows user's console holds its input open.
# wine puts a descriptor of its own in a closed one's place (the working
# folder for input, its server's socket for output, which a write would
# reach): closed-streams starts the Windows program with no handle for it,
# as Windows gives a closed stream.
if(CMAKE_HOST_WIN32)
    need_unmet(shell PLATFORM "a POSIX host, whose shell can start a program with a stream closed or held open")
else()
    find_program(MKFIFO mkfifo NO_CACHE)
    if(SH AND MKFIFO)
        need_met(shell)
        runner_gets(SH "${SH}")
        runner_gets(MKFIFO "${MKFIFO}")
        if(WIN32)
            runner_gets(CLOSED_STREAMS $<TARGET_FILE:closed-streams>)
            add_executable(closed-streams closed_streams.cpp)
            target_link_libraries(closed-streams PRIVATE distance_report_options)
            helper(closed-streams)
        endif()
    else()
        need_unmet(shell MACHINE sh mkfifo)
    endif()
endif()

# signal: a program that a signal ends, which a Windows program, under wine
# too, is not, and whose end nothing else reports: qemu-user says so on
# standard error.
if(WIN32)
    need_unmet(signal PLATFORM "a POSIX program, which a signal can end")
elseif(CMAKE_CROSSCOMPILING_EMULATOR)
    need_unmet(signal PLATFORM "a program run natively, as an emulator writes of the signal that ended it")
else()
    need_met(signal)
endif()

# dev-full: a device that takes no write, for want of space. It must refuse
# the small program's write so, as a container may give a plain file or
# another device in its place.
if(NOT capability OR NOT EXISTS /dev/full)
    if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
        need_unmet(dev-full MACHINE /dev/full)
    else()
        need_unmet(dev-full PLATFORM "/dev/full")
    endif()
else()
    try_capability(full OUTPUT_FILE /dev/full COMMAND ${case_prefix} "${capability}" full)
    if(full_status EQUAL 0)
        need_met(dev-full)
    else()
        need_unmet(dev-full MACHINE "a /dev/full that takes no write for want of space (${full_why})")
    endif()
endif()

# path: a program found through the PATH. An emulator is given the
# program's path; it searches no PATH.
if(CMAKE_HOST_WIN32 OR WIN32 OR CMAKE_CROSSCOMPILING_EMULATOR)
    need_unmet(path PLATFORM "a program that a POSIX system starts itself, to find through the PATH")
else()
    need_met(path)
endif()

# writes: each write to standard output, which strace sees of a Linux
# program, under qemu-user each as one of the host's; wine writes through
# descriptors of its own. It must show the small program's write: a
# container may deny it the tracing.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    need_unmet(writes PLATFORM "a Linux program, whose writes strace sees")
elseif(NOT STRACE)
    need_unmet(writes MACHINE strace)
else()
    set(trace "${CMAKE_CURRENT_BINARY_DIR}/capability/calls.txt")
    try_capability(strace_try ENV ASAN_OPTIONS=detect_leaks=0
        COMMAND "${STRACE}" -f -qq -o "${trace}" ${case_prefix} "${capability}")
    set(write "")
    if(EXISTS "${trace}")
        file(STRINGS "${trace}" write REGEX "writev?\\(1, .*traced")
    endif()
    if(strace_try_status EQUAL 0 AND strace_try_output STREQUAL "traced\n" AND write)
        need_met(writes)
        runner_gets(STRACE "${STRACE}")
    else()
        set(why "${strace_try_why}")
        if(strace_try_error STREQUAL "")
            set(why "its trace shows no write, and ${why}")
        endif()
        need_unmet(writes MACHINE "strace that can trace here (${why})")
    endif()
endif()

# inject: the program's own nth write failed on purpose, which a launcher's
# or a sanitizer's runtime would write among.
if(NOT "writes" IN_LIST needs_met)
    need_unmet(inject ${need_writes_by} "${need_writes_why}")
elseif(extra_runtime)
    need_unmet(inject PLATFORM "a build that writes nothing of its own, to fail one of the program's writes")
else()
    need_met(inject)
endif()

# terminal: a pseudo-terminal, for programs that run on a POSIX host, which
# the small program must open as pty-run does: a container may mount no
# devpts.
if(CMAKE_CROSSCOMPILING OR WIN32)
    need_unmet(terminal PLATFORM "a program run natively on a POSIX host, to start at a pseudo-terminal")
else()
    try_capability(terminal COMMAND "${capability}" terminal)
    if(terminal_status EQUAL 0)
        need_met(terminal)
        runner_gets(PTY_RUN $<TARGET_FILE:pty-run>)
        add_executable(pty-run pty_run.cpp)
        target_link_libraries(pty-run PRIVATE distance_report_options)
        helper(pty-run)
        if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
            target_link_libraries(pty-run PRIVATE util)
        endif()
    else()
        need_unmet(terminal MACHINE "a pseudo-terminal that can be opened here (${terminal_why})")
    endif()
endif()

# broken-pipe: a pipe whose reader has gone, with SIGPIPE ignored, which a
# helper built for the host starts a POSIX program with; a Windows program
# has no such signal.
if(CMAKE_CROSSCOMPILING OR WIN32)
    need_unmet(broken-pipe PLATFORM "a program run natively on a POSIX host, to start with SIGPIPE ignored")
else()
    need_met(broken-pipe)
    runner_gets(BROKEN_PIPE $<TARGET_FILE:broken-pipe>)
    add_executable(broken-pipe broken_pipe.cpp)
    target_link_libraries(broken-pipe PRIVATE distance_report_options)
    helper(broken-pipe)
endif()

# preload: a library preloaded into a native Linux program, which the loader
# must start as linked: it cannot preload into a static one. static-probe:
# a probe that it cannot preload into, for the self-test to show that the
# watch's absence is seen; g++ links one from the libraries that it ships.
if(NOT native_linux)
    need_unmet(preload PLATFORM "a native Linux build, to preload libraries into")
else()
    try_capability(linked ENV LD_TRACE_LOADED_OBJECTS=1 COMMAND "${capability}")
    if(linked_output MATCHES "traced")
        need_unmet(preload PLATFORM "a dynamically linked program, to preload a library into")
    else()
        need_met(preload)
        runner_gets(WATCH_ENV_LIBRARY $<TARGET_FILE:watch-env>)
        add_library(watch-env MODULE watch_env.cpp)
        target_link_libraries(watch-env PRIVATE distance_report_options ${CMAKE_DL_LIBS})
        helper(watch-env)
        # It is loaded into every process of the run, shells and tracers among
        # them, so it needs no sanitizer's runtime. Its statics are made with
        # no guard: libc++abi's asks for the thread's id, a call that a first
        # lookup in the C++ runtime's throw would add to the program's.
        target_compile_options(watch-env PRIVATE -fno-sanitize=all -fno-threadsafe-statics)
    endif()
endif()
if(NOT "preload" IN_LIST needs_met)
    need_unmet(static-probe ${need_preload_by} "${need_preload_why}")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT extra_runtime AND NOT DISTANCE_REPORT_COVERAGE)
    need_met(static-probe)
    linked_program(probe-static probe-objects)
    target_link_options(probe-static PRIVATE -static)
    program_about(probe-static "the probe (tests/probe.cpp), linked statically, doing what its arguments say")
else()
    need_unmet(static-probe PLATFORM "g++ with no sanitizer or coverage, to link a static probe")
endif()

# locale: a locale that groups thousands, made in the tree, so that no
# machine's settings are needed or changed, and tried: a C library may not
# group. Its plain ASCII character map is made in a fraction of UTF-8's time,
# and its characters and their order, POSIX's (en_US.locale), in a fraction
# of en_US's own.
set(locale_source /usr/share/i18n/locales/en_US)
set(locale_made "${CMAKE_CURRENT_SOURCE_DIR}/en_US.locale")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${locale_made}")
if(native_linux)
    find_program(LOCALEDEF localedef NO_CACHE)
endif()
if(NOT native_linux)
    need_unmet(locale PLATFORM "a native Linux build, to make a locale for")
elseif(NOT LOCALEDEF OR NOT EXISTS "${locale_source}")
    need_unmet(locale MACHINE localedef "${locale_source}")
else()
    set(locales "${CMAKE_CURRENT_BINARY_DIR}/locales")
    set(error "")
    if(NOT EXISTS "${locales}/en_US/LC_NUMERIC" OR "${locale_made}" IS_NEWER_THAN "${locales}/en_US/LC_NUMERIC")
        file(REMOVE_RECURSE "${locales}")
        file(MAKE_DIRECTORY "${locales}")
        # Its status may tell of warnings alone; the try below tells if it works.
        execute_process(COMMAND "${LOCALEDEF}" -i "${locale_made}" -f ANSI_X3.4-1968 "${locales}/en_US"
            OUTPUT_VARIABLE error ERROR_VARIABLE error)
    endif()
    if(NOT EXISTS "${locales}/en_US/LC_NUMERIC")
        string(REGEX REPLACE "\n.*" "" error "${error}")
        if(error STREQUAL "")
            set(error "it made no LC_NUMERIC")
        endif()
        need_unmet(locale MACHINE "a localedef that makes en_US (${error})")
        file(REMOVE_RECURSE "${locales}")
    else()
        try_capability(grouped ENV LOCPATH=locales LC_ALL=en_US COMMAND "${capability}" separator)
        if(grouped_output STREQUAL ",\n")
            need_met(locale)
            runner_gets(LOCALES "${locales}")
        else()
            need_unmet(locale PLATFORM "a C library whose locales group thousands")
        endif()
    endif()
endif()

# calls: the system calls of a program, compared with a plain one's, where
# the build adds none of its own: no launcher, sanitizer, coverage or
# emulator.
if(NOT native_linux)
    need_unmet(calls PLATFORM "a native Linux program, whose calls strace sees")
elseif(extra_runtime OR DISTANCE_REPORT_COVERAGE)
    need_unmet(calls PLATFORM "a build that adds no calls of its own")
elseif(NOT "writes" IN_LIST needs_met)
    need_unmet(calls ${need_writes_by} "${need_writes_why}")
else()
    need_met(calls)
    runner_gets(REPLAY $<TARGET_FILE:replay>)
    add_executable(replay replay.cpp)
    target_link_libraries(replay PRIVATE distance_report_options)
    target_precompile_headers(replay REUSE_FROM distance-report-objects)
    helper(replay)
endif()

# instructions: the instructions that a run takes, which valgrind counts
# the same however loaded the machine is, of a native Linux program with no
# runtime but its own, against the plain program that the calls are
# compared with.
find_program(VALGRIND valgrind NO_CACHE)
if(NOT "calls" IN_LIST needs_met)
    need_unmet(instructions ${need_calls_by} "${need_calls_why}")
elseif(NOT VALGRIND)
    need_unmet(instructions MACHINE valgrind)
else()
    # It must count the small program's: it may lack room or a tool here.
    set(counted "${CMAKE_CURRENT_BINARY_DIR}/capability/instructions.txt")
    file(REMOVE "${counted}")
    try_capability(valgrind_try COMMAND "${VALGRIND}" --tool=callgrind -q --vgdb=no
        "--callgrind-out-file=${counted}" "${capability}")
    set(count "")
    if(EXISTS "${counted}")
        file(STRINGS "${counted}" count REGEX "^summary: [0-9]+$")
    endif()
    if(valgrind_try_status EQUAL 0 AND count)
        need_met(instructions)
        runner_gets(VALGRIND "${VALGRIND}")
    else()
        need_unmet(instructions MACHINE "valgrind that can count here (${valgrind_try_why})")
    endif()
endif()

# A native Linux build of a linked program, started by nothing that writes
# or calls as it does and counting nothing, has all that a case can need: a
# gate that runs every case stops on any need unmet there. Which build this
# is comes from how it is made, never from a try above, so that a slip that
# leaves one need unmet cannot also switch this off.
set(expect_every_need OFF)
if(native_linux AND NOT extra_runtime AND NOT DISTANCE_REPORT_COVERAGE
        AND NOT " ${CMAKE_EXE_LINKER_FLAGS} " MATCHES " -static ")
    set(expect_every_need ON)
endif()

# What every run of the runner is given besides: what starts the program,
# whether it is a Windows one, whose line ends are CR LF (crlf, which the
# self-test reads too), and the checks that the build can make.
set(crlf OFF)
if(WIN32)
    set(crlf ON)
endif()
set(checks_possible "")
foreach(check IN LISTS needs_that_are_checks)
    if(check IN_LIST needs_met)
        list(APPEND checks_possible ${check})
    endif()
endforeach()
runner_gets(PREFIX "${case_prefix}")
runner_gets(WINDOWS ${crlf})
runner_gets(CHECKS_POSSIBLE "${checks_possible}")
