# require_tool(<variable>)
#
# Replaces the program that the command in <variable> starts with its full
# path on the PATH, where the build and the tests would look for it, or stops
# configuring, naming the program and the preset that needs it. The program
# is the command's first word, or, for `env [NAME=VALUE]... <program>`, the
# one that env starts, and env is resolved too. An empty command needs none.

function(require_tool variable)
    set(command "")
    set(resolving TRUE)
    foreach(word IN LISTS ${variable})
        if(resolving AND NOT word MATCHES "^[A-Za-z_][A-Za-z0-9_]*=")
            unset(tool)
            find_program(tool NAMES ${word} PATHS ENV PATH NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH NO_CACHE)
            if(NOT tool)
                set(who "This build")
                if(DISTANCE_REPORT_PRESET)
                    set(who "The ${DISTANCE_REPORT_PRESET} preset")
                endif()
                message(FATAL_ERROR "${who} needs ${word}, which is not on the PATH.")
            endif()
            if(NOT word STREQUAL "env")
                set(resolving FALSE)
            endif()
            set(word ${tool})
        endif()
        list(APPEND command "${word}")
    endforeach()
    set(${variable} "${command}" PARENT_SCOPE)
endfunction()

# program_prefix(<variable>)
#
# Sets <variable> to what starts a test's program: the launcher that the
# build names, then the emulator, each by its full path, so that a run with
# no environment, and so no PATH, finds them.
function(program_prefix variable)
    set(launcher ${DISTANCE_REPORT_TEST_LAUNCHER})
    require_tool(launcher)
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
        require_tool(emulator)
        list(APPEND launcher ${emulator})
    endif()
    set(${variable} "${launcher}" PARENT_SCOPE)
endfunction()
