# 64-bit Windows, built with Debian's MinGW-w64 g++ and run through wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The C++ runtime goes into the .exe, so that it runs with no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# wine keeps its Windows in a prefix of the build's own; its own chatter and its
# offers to install .NET and a browser engine stay out of what a run prints,
# and its menus, which it would make in the user's home, stay unmade.
# Debian's wine finds the prefix's server under TMPDIR, which a case may clear:
# set here, every run reaches the same one, inside the prefix, so that the
# server's folder is left in no /tmp. wine reaches its socket from inside that
# folder, so a long path does not matter. Its Windows user is the cases'
# learner, whoever builds: wine names the user, the user's folders and TEMP
# from USER, as the prefix is made and as each program starts.
set(wine_environment WINEPREFIX=${CMAKE_BINARY_DIR}/wine TMPDIR=${CMAKE_BINARY_DIR}/wine/tmp WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= USER=learner)
set(CMAKE_CROSSCOMPILING_EMULATOR env ${wine_environment} wine)
# Configuring tries what the cases can have through wine already.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/wine/tmp")

# Debian's wine server quits as soon as no program of its prefix runs, as it
# often does between two cases; the next case then starts another, and
# Windows' own processes with it, or meets the old one on its way out. The
# tests' first run starts one that stays until nothing has run for 10 s, for
# concurrent runs of the tree too (status 2: one runs already); it cannot
# start before the prefix's folder is there. What that run, the server and the
# Windows processes that it starts write goes to a file: on CTest's pipe,
# CTest would wait for them to end.
set(emulator_setup env ${wine_environment} sh -c [[
mkdir -p "$WINEPREFIX" "$TMPDIR" || exit
log=$WINEPREFIX/setup.txt
wineserver -p10 </dev/null >/dev/null 2>"$log"
started=$?
if [ $started != 0 ] && [ $started != 2 ] || ! wine "$@" </dev/null >"$log" 2>&1
then cat "$log" >&2
exit 1
fi]] sh)
# The tests' last run stops the server, and waits for it, so that nothing of
# wine runs on to write in the tree after them; its folder goes with it. A
# test run of the tree beside this one then has its next case start another.
set(emulator_cleanup env ${wine_environment} sh -c [[
wineserver -k 2>/dev/null
wineserver -w && rm -rf "$TMPDIR"]])

# wine's preloader keeps a few fixed addresses free for wine before anything
# else loads. Without it (Debian ships it apart), the heap, placed at random,
# lies on one now and then, about once in 5000 runs, and wine ends the run at
# once with status 1, saying nothing under WINEDEBUG=-all. Only the tests run
# the programs; try_compile reads this file again.
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile AND (BUILD_TESTING OR NOT DEFINED BUILD_TESTING))
    find_program(wine_preloader wine64-preloader PATHS /usr/lib/wine NO_CACHE)
    if(NOT wine_preloader)
        message(FATAL_ERROR "The tests run through wine, which needs wine64-preloader (Debian's "
            "package wine64-preloader), found neither on the PATH nor in /usr/lib/wine.")
    endif()
endif()
