# cmake -D SOURCE=<src/distance_report.cpp> -P shipped.cmake
#
# The test source-as-shipped. The README's lesson invites the learner to
# change the program's source, and the cases expect the program as shipped:
# where a part that the lesson names differs, this fails, saying in the
# learner's words what the part holds now and as shipped, and how to put the
# source back. The cases that run the program say what it now does
# differently; the test-only builds go on being made where they can
# (programs.cmake).

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE)
    message(FATAL_ERROR "usage: cmake -D SOURCE=<src/distance_report.cpp> -P shipped.cmake")
endif()

# shipped(<id> <what> <regex> <as shipped>)
#
# A part of the source, <what> in the learner's words: the first match of
# <regex>, whose first group is what the part holds, as it is <as shipped>.
# A function, as a macro would read the escapes in the regex again.
set(parts "")
function(shipped id what regex as_shipped)
    set(parts ${parts} ${id} PARENT_SCOPE)
    set(what_${id} "${what}" PARENT_SCOPE)
    set(regex_${id} "${regex}" PARENT_SCOPE)
    set(shipped_${id} "${as_shipped}" PARENT_SCOPE)
endfunction()
shipped(speed "the speed" "[ \t]speed[ \t]*=[ \t]*([^;\n]*)" "90")
shipped(time "the time" "[ \t]time[ \t]*=[ \t]*([^;\n]*)" "-10")
shipped(rule "the rule" "try {[^}]*if[ \t]*\\(([^\n]*)\\)" "time < 0")
shipped(raise "the raise" "\n[ \t]*(throw [^;\n]*)" "throw \"Time must be creater or equal to 0!\"")
shipped(label "the label" "try {[^\"]*<< (\"[^\"]*\")" "\"Speed multiply by time (meter) = \"")
shipped(text "the line that catch (const char* ex) writes first" "catch \\(const char\\* ex\\) {[^\"}]*<< (\"[^\"]*\")"
    "\"\\nError: \"")
shipped(other "the line that catch (...) writes" "catch \\(\\.\\.\\.\\) {[^\"}]*<< (\"[^\"]*\")"
    "\"Something else has gone wrong!\"")

file(READ "${SOURCE}" text)
set(differences "")
foreach(part IN LISTS parts)
    string(REGEX MATCH "${regex_${part}}" found "${text}")
    set(now "${CMAKE_MATCH_1}")
    if(found STREQUAL "")
        set(now "not there")
    endif()
    if(NOT now STREQUAL shipped_${part})
        string(APPEND differences "  ${what_${part}}\n    now         ${now}\n    as shipped  ${shipped_${part}}\n")
    endif()
endforeach()
if(differences STREQUAL "")
    message(STATUS "src/distance_report.cpp holds the lesson's parts as shipped")
    return()
endif()

message(NOTICE "src/distance_report.cpp is not the program as shipped, whose runs the cases expect:\n"
    "${differences}"
    "The quick start builds and runs the program as it is now, and the cases that fail say\n"
    "what it does differently. To run the tests on the program as shipped, put it back,\n"
    "then run them again:\n\n"
    "    git checkout src/distance_report.cpp\n\n"
    "or, with Git 2.23 or newer, git restore src/distance_report.cpp.")
# CMake 3.29 and newer end a script with a status alone; an older one adds
# where it stopped.
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    cmake_language(EXIT 1)
endif()
message(FATAL_ERROR "The cases expect the program as shipped.")
