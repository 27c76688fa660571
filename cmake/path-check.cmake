# Stops configuring where the source or build folder's path holds a character that
# CMake or the build tool reads as syntax, before anything acts on the
# misread path. A \ never gets here: CMake turns it into / in both paths.

function(refuse_path character why)
    message(FATAL_ERROR "This folder cannot be built: its path holds ${character}, which ${why}.\n"
        "  source: ${CMAKE_SOURCE_DIR}\n  build:  ${CMAKE_BINARY_DIR}")
endfunction()

function(refuse_pattern pattern character why)
    if(source MATCHES "${pattern}" OR build MATCHES "${pattern}")
        refuse_path("${character}" "${why}")
    endif()
endfunction()

block()
    # A drive's colon, as in C:/, is no character of its own.
    string(REGEX REPLACE "^[A-Za-z]:" "" source "${CMAKE_SOURCE_DIR}")
    string(REGEX REPLACE "^[A-Za-z]:" "" build "${CMAKE_BINARY_DIR}")

    # Each of these fails with Ninja, Ninja Multi-Config and Unix Makefiles.
    refuse_pattern(";" ";" "CMake reads as a list separator")
    refuse_pattern("\"" "\"" "ends a string in the code that CMake writes and reads back")
    refuse_pattern("\\$(ENV|CACHE)?[{]" "\${, $ENV\{ or $CACHE\{"
        "starts a variable in the code that CMake writes and reads back")
    refuse_pattern("\\$<[^>]*>" "$<...>" "CMake evaluates as a generator expression")
    refuse_pattern("\\$\\([A-Za-z_]*\\)" "$(NAME)" "the build tool expands as a variable")
    refuse_pattern("[|]" "|" "Make and Ninja take for a break in a rule's inputs")
    refuse_pattern("[\n\r]" "a line break" "ends a line in the files that CMake writes")
    # A list keeps each ; between a [ and its ] inside one item.
    foreach(path IN ITEMS source build)
        string(REGEX REPLACE "[^[]" "" opens "${${path}}")
        string(REGEX REPLACE "[^]]" "" closes "${${path}}")
        string(LENGTH "${opens}" opens)
        string(LENGTH "${closes}" closes)
        if(NOT opens EQUAL closes)
            refuse_path("a [ or ] without its pair" "keeps CMake from splitting a list of paths")
        endif()
    endforeach()

    if(CMAKE_GENERATOR STREQUAL "Unix Makefiles")
        set(ninja "; Ninja takes it: use -G Ninja or CMAKE_GENERATOR=Ninja")
        refuse_pattern(":" ":" "ends a rule's target for Make${ninja}")
        refuse_pattern("#" "#" "starts a comment for Make${ninja}")
        # Make is told a blank is part of a name, but not a tab.
        refuse_pattern("\t" "a tab" "splits a rule's names for Make${ninja}")
    endif()
    # Ninja builds there, but reads such a path in a compiler's list of
    # headers as another file, so that nothing is ever up to date.
    if(CMAKE_GENERATOR MATCHES "^Ninja" AND (source MATCHES "['&?^`*<>]" OR build MATCHES "['&?^`*<>]"))
        message(WARNING "This folder's path holds one of ' & ? ^ ` * < >, which Ninja misreads in the "
            "lists of headers that it keeps: every build compiles everything again, and a test run "
            "rebuilds what another test run of the tree is running. Make takes these characters: use "
            "-G \"Unix Makefiles\" where the path holds no : or #.\n"
            "  source: ${CMAKE_SOURCE_DIR}\n  build:  ${CMAKE_BINARY_DIR}")
    endif()
endblock()
