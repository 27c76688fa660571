# Runs the program once under the conditions it is given and compares its
# standard output and standard error byte for byte, and its exit status, with
# what is expected. Called by CTest with the variables set in CMakeLists.txt.

set(command ${LAUNCHER} ${PROGRAM} ${ARGS})
if(WRITES)
    set(trace ${WORK}-writes.txt)
    set(command ${STRACE} -f -qq -e trace=write -o ${trace} ${command})
endif()
if(ENV STREQUAL "empty")
    set(command env -i ${command})
endif()

set(redirect "")
set(close "")
if(STDIN STREQUAL "closed")
    string(APPEND close " <&-")
elseif(STDIN)
    list(APPEND redirect INPUT_FILE ${STDIN})
endif()
if(STDOUT STREQUAL "closed")
    string(APPEND close " >&-")
elseif(STDOUT)
    list(APPEND redirect OUTPUT_FILE ${STDOUT})
else()
    list(APPEND redirect OUTPUT_VARIABLE stdout)
endif()
if(close)
    # Only a shell can start a program with a stream closed.
    set(command sh -c "exec \"$@\"${close}" sh ${command})
endif()

execute_process(COMMAND ${command} ${redirect}
    ERROR_VARIABLE stderr
    RESULT_VARIABLE status)

set(failures "")

function(shown text out)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

foreach(stream IN ITEMS stdout stderr)
    string(TOUPPER ${stream} upper)
    if(EXPECT_${upper})
        file(READ ${EXPECT_${upper}} expected)
        if(NOT "${${stream}}" STREQUAL "${expected}")
            shown("${expected}" expected)
            shown("${${stream}}" actual)
            string(APPEND failures "${stream}:\n  expected ${expected}\n  actual   ${actual}\n")
        endif()
    endif()
endforeach()

if(NOT "${status}" STREQUAL "${EXPECT_STATUS}")
    string(APPEND failures "exit status:\n  expected ${EXPECT_STATUS}\n  actual   ${status}\n")
endif()

if(WRITES)
    file(STRINGS ${trace} writes REGEX "write\\(1, ")
    list(LENGTH writes count)
    if(NOT count EQUAL WRITES)
        list(JOIN writes "\n  " writes)
        string(APPEND failures
            "writes to standard output:\n  expected ${WRITES}\n  actual   ${count}\n  ${writes}\n")
    endif()
endif()

if(failures)
    list(JOIN command " " command)
    message(FATAL_ERROR "${command}\n${failures}")
endif()
