# The run's environment, for run_case.cmake: a user's shell's, not the
# caller's (but on a Windows host, beside it), with the row's values in their
# order, then the harness's own.
# Each change is also kept as env would be told it, so that the command that
# a failure shows runs the case again.
#
#   set_env(<name> <value>), unset_env(<name>)
#   row_environment()   makes the environment that ENV, TERMINAL, LOCALE and
#                       WATCH_ENV ask for, a Windows user's for a Windows
#                       program (WINDOWS), with the sanitizers' options and
#                       the temporary folder the harness's own
#   env_words(<out>)    sets <out> to env and the options that make it

set(env_cleared "")
set(env_removed "")
set(env_set "")
macro(set_env name value)
    set(ENV{${name}} "${value}")
    list(FILTER env_set EXCLUDE REGEX "^${name}=")
    list(REMOVE_ITEM env_removed ${name})
    string(REPLACE ";" "\\;" shown_value "${value}")
    list(APPEND env_set "${name}=${shown_value}")
endmacro()
macro(unset_env name)
    unset(ENV{${name}})
    list(FILTER env_set EXCLUDE REGEX "^${name}=")
    if(NOT env_cleared)
        list(APPEND env_removed ${name})
    endif()
endmacro()

# What a user's shell holds, so that a case proves the same whoever runs
# it: a language other than English, colour asked for, and what else
# programs often read. HOME is each side's own folder (start.cmake).
set(user_environment PATH=/usr/local/bin:/usr/bin:/bin HOME=. USER=learner LOGNAME=learner
    SHELL=/bin/sh LANG=de_DE.UTF-8 LANGUAGE=de_DE:de LC_NUMERIC=de_DE.UTF-8 TZ=Europe/Berlin
    TERM=xterm-256color COLORTERM=truecolor CLICOLOR=1 CLICOLOR_FORCE=1 FORCE_COLOR=1
    COLUMNS=40 LINES=12 PAGER=less LESS=-R EDITOR=vi POSIXLY_CORRECT=1)

# What a Windows user's console adds: Windows Terminal's session and
# profile, the colour that other consoles take, and cmd's prompt. The
# system's own, such as USERNAME, USERPROFILE, APPDATA, TEMP, ComSpec,
# PATHEXT, SystemRoot and OS, Windows gives every program, and wine gives
# from its prefix and USER, over any value given here.
set(windows_user_environment WT_SESSION=6f1c2a9e-4b7d-4e3a-9c51-2d8e0b7a4f36
    WT_PROFILE_ID={0caa0dad-35be-5f56-a8ff-afceeeaa6101} TERM_PROGRAM=vscode ConEmuANSI=ON
    "ANSICON=120x1000 (120x30)" PROMPT=$P$G)

# Removes every variable, as env -i does. Linux lists those that the process
# began with in /proc/self/environ, read with no process started, and
# set_env keeps those set since. Elsewhere, or where the strings read from
# that file do not give back its bytes, env lists them, found on the PATH,
# as a second CMake takes longer to start than a run.
set(env_lister "${CMAKE_COMMAND}" -E environment)
if(NOT CMAKE_HOST_WIN32)
    find_program(env_tool env)
    if(env_tool)
        set(env_lister "${env_tool}")
    endif()
endif()
macro(clear_env)
    set(variables "")
    if(EXISTS /proc/self/environ)
        file(READ /proc/self/environ environ_bytes HEX)
        file(STRINGS /proc/self/environ variables LENGTH_MINIMUM 1 ENCODING UTF-8)
        # Whole where the strings, each ended by its NUL, give back every byte.
        set(environ_read "")
        foreach(environ_string IN LISTS variables)
            string(HEX "${environ_string}" environ_string)
            string(APPEND environ_read "${environ_string}00")
        endforeach()
        if(environ_read STREQUAL environ_bytes)
            list(APPEND variables ${env_set})
            list(JOIN variables "\n" variables)
        else()
            set(variables "")
        endif()
    endif()
    if(variables STREQUAL "")
        execute_process(COMMAND ${env_lister} OUTPUT_VARIABLE variables)
    endif()
    # A list splits a name at ; and joins it to the next across [, ] or a
    # last \, so these stand in until each name is whole, blanks and all.
    string(REPLACE "%" "%p" variables "${variables}")
    string(REPLACE "\\" "%b" variables "${variables}")
    string(REPLACE ";" "%s" variables "${variables}")
    string(REPLACE "[" "%o" variables "${variables}")
    string(REPLACE "]" "%c" variables "${variables}")
    string(REGEX MATCHALL "(^|\n)[^=\n]+" names "${variables}")
    list(TRANSFORM names REPLACE "^\n" "")
    foreach(name IN LISTS names)
        if(name MATCHES "%")
            string(REPLACE "%c" "]" name "${name}")
            string(REPLACE "%o" "[" name "${name}")
            string(REPLACE "%s" ";" name "${name}")
            string(REPLACE "%b" "\\" name "${name}")
            string(REPLACE "%p" "%" name "${name}")
        endif()
        unset("ENV{${name}}")
    endforeach()
    set(env_cleared TRUE)
    set(env_removed "")
    set(env_set "")
endmacro()

macro(row_environment)
    # A Windows program needs the system's own variables beside these.
    if(NOT CMAKE_HOST_WIN32)
        clear_env()
    endif()
    set(user_variables ${user_environment})
    if(WINDOWS)
        list(APPEND user_variables ${windows_user_environment})
    endif()
    foreach(variable IN LISTS user_variables)
        string(REGEX MATCH "^([^=]+)=(.*)$" variable "${variable}")
        # A Windows host finds a program's libraries through its own PATH.
        if(NOT (CMAKE_HOST_WIN32 AND CMAKE_MATCH_1 STREQUAL "PATH"))
            set_env(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
        endif()
    endforeach()
    # A temporary folder of the run's own, which valgrind, counting a run,
    # writes in: the machine's may be full, and what a run leaves there goes
    # with the run's folder. A row's ENV may still clear it.
    if(NOT CMAKE_HOST_WIN32)
        file(MAKE_DIRECTORY "${run_dir}/tmp")
        set_env(TMPDIR "${run_dir}/tmp")
    endif()
    foreach(variable IN LISTS ENV)
        if(variable STREQUAL "empty")
            clear_env()
        elseif(variable MATCHES "^([^=]+)=(.*)$")
            set_env(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
        else()
            unset_env(${variable})
        endif()
    endforeach()
    # A terminal says what it is, and that it takes escape codes.
    if(TERMINAL)
        set_env(TERM xterm)
    endif()
    if(LOCALE)
        # A locale that groups thousands, made in the build tree, and linked
        # beside the program's folder: LOCPATH splits at colons, which the
        # build folder may hold.
        file(CREATE_LINK "${LOCALES}" "${run_dir}/locales" SYMBOLIC)
        set_env(LOCPATH ../locales)
        set_env(LANG en_US)
        set_env(LC_ALL en_US)
    endif()
    # The sanitizers' options are the harness's alone, whatever the caller
    # has where the caller's environment stays, on a Windows host. A leak
    # check cannot run under a tracer, and a traced run uses memory as an
    # untraced one does; a preloaded library comes before the sanitizer's
    # runtime.
    foreach(sanitizer IN ITEMS ASAN LSAN UBSAN)
        if(DEFINED ENV{${sanitizer}_OPTIONS})
            unset_env(${sanitizer}_OPTIONS)
        endif()
    endforeach()
    set(asan_options "")
    if(traced)
        list(APPEND asan_options detect_leaks=0)
    endif()
    if(WATCH_ENV)
        list(APPEND asan_options verify_asan_link_order=0)
        # A copy beside the program's folder, named from it: the loader
        # splits LD_PRELOAD at blanks and colons, which the build folder may
        # hold.
        cmake_path(GET WATCH_ENV_LIBRARY FILENAME library)
        file(COPY_FILE "${WATCH_ENV_LIBRARY}" "${run_dir}/${library}")
        set_env(LD_PRELOAD "../${library}")
        # The same name from the folders of both sides, so that the plain
        # program's calls match.
        set_env(WATCH_ENV_SEEN ../watched)
    endif()
    if(asan_options)
        list(JOIN asan_options : asan_options)
        set_env(ASAN_OPTIONS "${asan_options}")
    endif()
endmacro()

function(env_words out)
    set(words "")
    if(env_cleared OR env_removed OR env_set)
        set(words env)
        if(env_cleared)
            list(APPEND words -i)
        endif()
        foreach(removed IN LISTS env_removed)
            list(APPEND words -u ${removed})
        endforeach()
        list(APPEND words ${env_set})
    endif()
    set(${out} "${words}" PARENT_SCOPE)
endfunction()
