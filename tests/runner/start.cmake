# How run_case.cmake starts a program: as the row says, with its streams, in
# a folder of its own, under strace where the run is traced. A side is one
# run of the case: the program's, or the plain program's that it is
# compared with, each in the folder of its name.
#
#   program_as_started(<out>)
#       sets <out> to what starts the program: its own path; or, with START,
#       a copy, by its own name found through the PATH, or named otherwise
#   start_program(<side> <program> <arg>...)
#       runs it in the folder <side> of the run, with its output in
#       <side>-stdout.txt and <side>-stderr.txt and its calls, where they are
#       traced, in <side>-calls.txt; sets <side>_status, the exit status or
#       the signal that ended it, by its name, such as SIGABRT, or as
#       "signal <number>", and <side>_command, the short line that runs it
#       again from the run's folder, once keep_scripts() has written its
#       script
#   keep_scripts()
#       for a run that is kept, writes each side's environment and command,
#       as it last started, to the script <side>.sh in the run's folder,
#       which a shell runs as the run ran (<side>.cmd, for cmd, on a Windows
#       host)
#   start_failure(<side> <out>)
#       sets <out> to what pty-run, strace or a valgrind in PREFIX could not
#       do in that run, in its own words, or to "" where each did its part
#   valgrind_failure(<side> <out> [COUNTED])
#       sets <out> to what valgrind said of its own failure in that run, or
#       to "": a line that it starts with "valgrind: ", and, in a run that
#       it counted, where -q leaves it nothing else to say, any of its lines;
#       a line that heads another, with it
#
# It reads the row's keywords, PREFIX, WINDOWS, NO_CORE_SH, traced and
# run_dir; as it is included, it sets the input and the redirections that a
# shell makes. A row that needs a shell (NEEDS) is started through one: a
# condition that only a shell can make adds to its script.

macro(program_as_started out)
    set(${out} "${PROGRAM}")
    if(START)
        cmake_path(GET PROGRAM FILENAME name)
        if(START STREQUAL "renamed")
            cmake_path(GET PROGRAM EXTENSION LAST_ONLY suffix)
            set(name "report${suffix}")
        endif()
        file(MAKE_DIRECTORY "${run_dir}/bin")
        file(COPY_FILE "${PROGRAM}" "${run_dir}/bin/${name}")
        set(${out} "${run_dir}/bin/${name}")
        if(START STREQUAL "path")
            set(${out} "${name}")
            # Relative, as the build folder may hold a colon; every search
            # starts from the program's folder.
            if("$ENV{PATH}" STREQUAL "")
                set_env(PATH ../bin)
            else()
                set_env(PATH "../bin:$ENV{PATH}")
            endif()
        endif()
    endif()
endmacro()

# The runner's own input is never the program's.
if(CMAKE_HOST_WIN32)
    set(input NUL)
else()
    set(input /dev/null)
endif()
set(shell_redirects "")
# wine cannot be handed a closed descriptor: closed-streams closes the
# stream for a Windows program.
set(closed_streams "")
if(STDIN STREQUAL "closed" AND WINDOWS)
    list(APPEND closed_streams stdin)
elseif(STDIN STREQUAL "closed")
    string(APPEND shell_redirects " <&-")
elseif(STDIN STREQUAL "open")
    string(APPEND shell_redirects " <../stdin")
elseif(STDIN)
    set(input "${STDIN}")
endif()
if(STDOUT STREQUAL "closed" AND WINDOWS)
    list(APPEND closed_streams stdout)
elseif(STDOUT STREQUAL "closed")
    string(APPEND shell_redirects " >&-")
endif()

# A word as a shell takes it, quoted where it holds a character of its own.
function(shell_quote word out)
    string(REPLACE "\n" "; " word "${word}")
    if(word MATCHES "[^A-Za-z0-9_./:=,+@%-]" OR word STREQUAL "")
        string(REPLACE "'" "'\\''" word "${word}")
        set(word "'${word}'")
    endif()
    set(${out} "${word}" PARENT_SCOPE)
endfunction()

function(start_program side)
    # An empty argument, which ARGS holds as <empty>, only a shell passes on,
    # as execute_process drops it: the shell's script holds the arguments.
    set(command ${PREFIX})
    if(closed_streams)
        list(APPEND command "${CLOSED_STREAMS}" ${closed_streams})
    endif()
    list(APPEND command ${ARGV1})
    set(arguments ${ARGN})
    list(POP_FRONT arguments)
    set(shell_arguments "")
    if("<empty>" IN_LIST arguments)
        foreach(word IN LISTS arguments)
            if(word STREQUAL "<empty>")
                set(word "")
            endif()
            shell_quote("${word}" word)
            string(APPEND shell_arguments " ${word}")
        endforeach()
    else()
        list(APPEND command ${arguments})
    endif()
    # Innermost, so that only the program (and a launcher) is traced: every
    # call whole (-s) and every string in hex (-xx), so that each byte can be
    # read back.
    if(traced)
        set(inject "")
        if(FAIL_WRITE)
            # A C library writes with either.
            set(inject -e "inject=write,writev:error=ENOSPC:when=${FAIL_WRITE}")
        endif()
        set(command "${STRACE}" -f -qq -s 65536 -xx ${inject} -o "../${side}-calls.txt" ${command})
    endif()
    # Only a shell can start a program with a stream closed or held open. Its
    # script's lines are parted by line feeds, as a ; would part the list.
    if(STDIN STREQUAL "open")
        if(NOT EXISTS "${run_dir}/stdin")
            execute_process(COMMAND "${MKFIFO}" "${run_dir}/stdin" COMMAND_ERROR_IS_FATAL ANY)
        endif()
        # The shell holds the pipe's writing end until the program ends and
        # writes nothing, so that a read waits, as at a terminal where nobody
        # types. It sees a program that a signal ended as one that exited
        # with 128 and the signal's number, and ends itself by that signal,
        # so that the run ends as the program did; what it would say of that
        # on the program's standard error it says to the null device.
        string(CONCAT script "\"$@\"${shell_arguments}${shell_redirects} & exec 3>../stdin 2>/dev/null\n"
            "wait $!\nend=$?\n[ $end -le 128 ] || kill -$((end - 128)) $$\nexit $end")
        set(command "${SH}" -c "${script}" sh ${command})
    elseif("shell" IN_LIST NEEDS)
        # A shell finds a program on the PATH as a user's does, from the
        # folder that it runs in.
        set(command "${SH}" -c "exec \"$@\"${shell_arguments}${shell_redirects}" sh ${command})
    endif()
    if(TERMINAL)
        set(command "${PTY_RUN}" ${command})
    elseif(STDOUT STREQUAL "broken-pipe")
        set(command "${BROKEN_PIPE}" ${command})
    endif()
    # A side that a signal ends leaves no core dump in its folder, nor
    # valgrind's vgcore, whatever limit and pattern the machine sets: many
    # containers keep no limit and a pattern of a plain "core".
    if(NO_CORE_SH)
        set(command "${NO_CORE_SH}" -c "ulimit -c 0 && exec \"$@\"" sh ${command})
    endif()
    set(redirects INPUT_FILE "${input}")
    shell_quote("${input}" shown_input)
    set(shown_redirects " <${shown_input}")
    if(STDERR STREQUAL "/dev/full")
        list(APPEND redirects ERROR_FILE /dev/full)
        string(APPEND shown_redirects " 2>/dev/full")
    else()
        list(APPEND redirects ERROR_FILE "${run_dir}/${side}-stderr.txt")
        string(APPEND shown_redirects " 2>../${side}-stderr.txt")
    endif()
    if(STDOUT STREQUAL "/dev/full")
        list(APPEND redirects OUTPUT_FILE /dev/full)
        string(APPEND shown_redirects " >/dev/full")
    elseif(STDOUT STREQUAL "broken-pipe")
        # What the helper itself writes, which is nothing unless it fails.
        list(APPEND redirects OUTPUT_FILE "${run_dir}/${side}-stdout.txt")
    elseif(STDOUT STREQUAL "pipe")
        # What execute_process reads, it reads through a pipe.
        list(APPEND redirects OUTPUT_VARIABLE output)
        string(APPEND shown_redirects " | cat >../${side}-stdout.txt")
    elseif(NOT STDOUT)
        list(APPEND redirects OUTPUT_FILE "${run_dir}/${side}-stdout.txt")
        string(APPEND shown_redirects " >../${side}-stdout.txt")
    endif()
    # Each side's home is its working folder, where anything that it leaves
    # is seen.
    if(DEFINED ENV{HOME})
        set_env(HOME "${run_dir}/${side}")
    endif()
    if(WATCH_ENV)
        # The one process of the run that the library watches.
        set_env(WATCH_ENV_OF "${ARGV1}")
    endif()
    file(MAKE_DIRECTORY "${run_dir}/${side}")
    execute_process(COMMAND ${command} ${redirects} WORKING_DIRECTORY "${run_dir}/${side}"
        TIMEOUT ${TIMEOUT} RESULT_VARIABLE status)
    if(STDOUT STREQUAL "pipe")
        file(WRITE "${run_dir}/${side}-stdout.txt" "${output}")
    endif()

    # A signal that ended it by its name: CMake gives a few a text of their
    # own, and one that it has no name for as "Signal <number>".
    string(REGEX REPLACE "^Signal ([0-9]+)$" "signal \\1" status "${status}")
    foreach(signal IN ITEMS "Subprocess aborted=SIGABRT" "Segmentation fault=SIGSEGV" "Subprocess killed=SIGKILL"
            "Subprocess terminated=SIGTERM" "User interrupt=SIGINT" "Bus error=SIGBUS"
            "Floating-point exception=SIGFPE" "Illegal instruction=SIGILL")
        string(REGEX MATCH "^([^=]*)=(.*)$" signal "${signal}")
        if(status STREQUAL CMAKE_MATCH_1)
            set(status ${CMAKE_MATCH_2})
        endif()
    endforeach()
    set(${side}_status "${status}" PARENT_SCOPE)
    # Its script is written only where the run is kept (keep_scripts()), as
    # most runs are not; the environment is as it is now.
    env_words(words)
    set_property(GLOBAL APPEND PROPERTY sides_started ${side})
    foreach(part IN ITEMS status shown_redirects words command)
        set_property(GLOBAL PROPERTY ${side}_kept_${part} "${${part}}")
    endforeach()
    if(CMAKE_HOST_WIN32)
        set(${side}_command "${side}.cmd" PARENT_SCOPE)
    else()
        set(${side}_command "sh ${side}.sh" PARENT_SCOPE)
    endif()
endfunction()

function(keep_scripts)
    get_property(sides GLOBAL PROPERTY sides_started)
    list(REMOVE_DUPLICATES sides)
    foreach(side IN LISTS sides)
        foreach(part IN ITEMS status shown_redirects words command)
            get_property(${part} GLOBAL PROPERTY ${side}_kept_${part})
        endforeach()
        keep_script(${side} "${status}" "${shown_redirects}" "${words}" ${command})
    endforeach()
endfunction()

# keep_script(<side> <status> <redirects> <env words> <command>...): writes
# the side's script. A Windows host has no shell: there it is for cmd.
function(keep_script side status redirects words)
    set(command ${ARGN})
    if(words)
        list(GET command 0 first)
        # env would take a first word with a = in it for a variable.
        if(first MATCHES "=")
            list(APPEND words sh -c "exec \"$0\" \"$@\"")
        endif()
    endif()
    set(ended "with status ${status}")
    if(status MATCHES "^(SIG|signal )")
        set(ended "by ${status}")
    elseif(NOT status MATCHES "^[0-9]+$")
        set(ended "when the runner ended it: ${status}")
    endif()
    if(CMAKE_HOST_WIN32)
        set(script "@rem ${NAME}: the run in ${side}\\, which ended ${ended}.\n@setlocal\n"
            "@cd /d \"%~dp0${side}\"\n")
        foreach(word IN LISTS words)
            if(word MATCHES "^([^=]+)=(.*)$")
                string(APPEND script "@set \"${word}\"\n")
            endif()
        endforeach()
        set(line "")
        foreach(word IN LISTS command)
            if(word MATCHES "[ &|<>^%()\"]" OR word STREQUAL "")
                string(REPLACE "\"" "\\\"" word "${word}")
                set(word "\"${word}\"")
            endif()
            string(APPEND line " ${word}")
        endforeach()
        string(REPLACE "/" "\\" redirects "${redirects}")
        string(STRIP "${line}" line)
        string(APPEND script "${line}${redirects}\n")
        file(WRITE "${run_dir}/${side}.cmd" "${script}")
        return()
    endif()
    # One variable a line, then the command.
    set(lines "")
    foreach(word IN LISTS words)
        if(word MATCHES "^[A-Za-z_][A-Za-z0-9_]*=")
            string(APPEND lines " \\\n   ")
        endif()
        shell_quote("${word}" word)
        string(APPEND lines " ${word}")
    endforeach()
    set(line "")
    foreach(word IN LISTS command)
        shell_quote("${word}" word)
        string(APPEND line " ${word}")
    endforeach()
    string(STRIP "${lines}" lines)
    string(STRIP "${line}" line)
    if(lines)
        set(line "${lines} \\\n    ${line}")
    endif()
    string(STRIP "${line}" line)
    # Started by exec, as a shell that waits would say on the program's
    # standard error how a signal ended it. A pipeline ends with its last
    # command's status: the program's is handed out on descriptor 3, which
    # the program does not get.
    if(STDOUT STREQUAL "pipe")
        string(REGEX MATCH " [|] cat (>[^ ]+)$" output "${redirects}")
        string(REPLACE "${output}" "" redirects "${redirects}")
        set(output "${CMAKE_MATCH_1}")
        set(line "end=$( { { (exec ${line}${redirects} 3>&-)\necho $? >&3\n} | cat ${output}\n} 3>&1 )\nexit \"$end\"")
    else()
        set(line "exec ${line}${redirects}")
    endif()
    file(WRITE "${run_dir}/${side}.sh" "# ${NAME}: the run in ${side}/, which ended ${ended}.\n"
        "# Run from this folder: sh ${side}.sh\ncd \"$(dirname -- \"$0\")/${side}\" || exit\n${line}\n")
endfunction()

# pty-run's own failure is on its standard error, the program's being the
# terminal, with its status 2. A run that strace traced starts its trace with
# the exec of what it started, which a tracer that is denied the tracing (in
# a container, or under another tracer) never writes; it says why where the
# program's standard error goes.
function(start_failure side out)
    if(PREFIX MATCHES "(^|[/;])valgrind(;|$)")
        valgrind_failure(${side} own)
        if(own)
            set(${out} "${own}" PARENT_SCOPE)
            return()
        endif()
    endif()
    set(said "${run_dir}/${side}-stderr.txt")
    if(TERMINAL)
        file(STRINGS "${said}" own REGEX "^pty-run: ")
        if(own AND "${${side}_status}" STREQUAL "2")
            list(GET own -1 own)
            string(STRIP "${own}" own)
            set(${out} "pty-run could not run the program at a terminal (${own})" PARENT_SCOPE)
            return()
        endif()
        set(said "${run_dir}/${side}-stdout.txt")
    endif()
    set(start "")
    if(traced AND EXISTS "${run_dir}/${side}-calls.txt")
        file(STRINGS "${run_dir}/${side}-calls.txt" start LIMIT_COUNT 1)
    endif()
    if(NOT traced OR start MATCHES "^[0-9]+ +execve\\(")
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    set(why "")
    if(EXISTS "${said}")
        # strace names itself by the path that it was started by.
        file(STRINGS "${said}" why REGEX "strace: ")
    endif()
    if(why)
        # A terminal ends its lines with CR LF.
        list(GET why -1 why)
        string(STRIP "${why}" why)
    else()
        set(why "it wrote no trace, and the status is ${${side}_status}")
    endif()
    set(${out} "strace could not trace this run (${why})" PARENT_SCOPE)
endfunction()

# valgrind says where the program's standard error goes, which a terminal
# takes; its own lines start with its process id as ==<id>==.
function(valgrind_failure side out)
    set(said "${run_dir}/${side}-stderr.txt")
    if(TERMINAL)
        set(said "${run_dir}/${side}-stdout.txt")
    endif()
    set(own "")
    if(EXISTS "${said}")
        set(lines "^valgrind: ")
        if(ARGV2 STREQUAL "COUNTED")
            set(lines "^(valgrind: |==[0-9]+== )")
        endif()
        file(STRINGS "${said}" own REGEX "${lines}")
    endif()
    if(NOT own)
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    # The first line says why, the others what followed; but a first line
    # that ends in a colon is a heading over the one that says why.
    list(TRANSFORM own REPLACE "^(valgrind: |==[0-9]+== )" "")
    list(TRANSFORM own STRIP)
    list(LENGTH own count)
    list(GET own 0 why)
    if(why MATCHES ":$" AND count GREATER 1)
        list(GET own 1 next)
        string(APPEND why " ${next}")
    endif()
    if(ARGV2 STREQUAL "COUNTED")
        set(${out} "valgrind could not count this run's instructions (${why})" PARENT_SCOPE)
    else()
        set(${out} "valgrind could not run the program (${why})" PARENT_SCOPE)
    endif()
endfunction()
