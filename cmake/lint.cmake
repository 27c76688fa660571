# The lint gate (DISTANCE_REPORT_LINT, on in the lint presets): clang-tidy and
# cppcheck, which the presets name in CMAKE_CXX_CLANG_TIDY and
# CMAKE_CXX_CPPCHECK, check each of the project's own sources as it compiles,
# and every build has clang-format check them against .clang-format.

# The program, and the tests' helpers that this build makes, which
# tests/programs.cmake names.
# capability.cpp, which configuring builds on its own, gets the format check.
set(linted src/distance_report.cpp tests/capability.cpp)
set(scopes "${PROJECT_SOURCE_DIR}")
get_property(helpers GLOBAL PROPERTY distance_report_helpers)
foreach(helper IN LISTS helpers)
    get_target_property(sources ${helper} SOURCES)
    list(TRANSFORM sources PREPEND tests/)
    list(APPEND linted ${sources})
    list(APPEND scopes "${PROJECT_SOURCE_DIR}/tests")
endforeach()

# The build runs the first two by the names that the presets give, through the
# PATH, where this looks.
set(clang_format clang-format)
foreach(command IN ITEMS CMAKE_CXX_CLANG_TIDY CMAKE_CXX_CPPCHECK clang_format)
    if(NOT ${command})
        message(FATAL_ERROR "The lint gate needs ${command}, the command that checks each source.")
    endif()
    require_tool(${command})
endforeach()

# A source is checked only when it compiles, so it compiles again whenever what
# checks it changes: .clang-tidy, or either command line, kept in a file that
# is replaced only when they differ.
set(commands "${PROJECT_BINARY_DIR}/lint-commands.txt")
file(WRITE "${commands}.new" "${CMAKE_CXX_CLANG_TIDY}\n${CMAKE_CXX_CPPCHECK}\n")
file(COPY_FILE "${commands}.new" "${commands}" ONLY_IF_DIFFERENT)
file(REMOVE "${commands}.new")
set_source_files_properties(${linted} DIRECTORY ${scopes}
    PROPERTIES OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/.clang-tidy;${commands}")

# Out of date on every build, so it always reads .clang-format as it is. The
# gate's proof runs the same command on a misformatted source.
set(format_check ${clang_format} --dry-run -Werror)
add_custom_target(format-check ALL
    COMMAND ${format_check} ${linted}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    VERBATIM)
