# script_command(<variable>)
#
# For a script run as `cmake ... -P <script> -- <command>...`: sets
# <variable> to the command after the --, each word whole, its own ; kept.
macro(script_command variable)
    set(${variable} "")
    set(script_command_after FALSE)
    math(EXPR script_command_last "${CMAKE_ARGC} - 1")
    foreach(script_command_index RANGE ${script_command_last})
        if(script_command_after)
            string(REPLACE ";" "\\;" script_command_word "${CMAKE_ARGV${script_command_index}}")
            list(APPEND ${variable} "${script_command_word}")
        elseif(CMAKE_ARGV${script_command_index} STREQUAL "--")
            set(script_command_after TRUE)
        endif()
    endforeach()
endmacro()
