# x86-64 Linux with musl in place of the GNU C library, built by zig's clang
# and its own musl and libc++. The program needs no C library of the host's,
# so an x86-64 Linux host runs it as it is.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
if(CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(CMAKE_CROSSCOMPILING FALSE)
endif()
# On the PATH, as every other toolchain's compiler is; -DZIG=<path> names
# another. Handed to try_compile, which reads this file again.
find_program(ZIG zig DOC "zig, whose c++ builds for musl")
if(NOT ZIG)
    message(FATAL_ERROR "x86_64-linux-musl.cmake needs zig, which is not on the PATH: put it there, "
        "or set ZIG to its path")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZIG)
set(CMAKE_CXX_COMPILER "${ZIG}" c++ -target x86_64-linux-musl)
set(CMAKE_USER_MAKE_RULES_OVERRIDE_CXX ${CMAKE_CURRENT_LIST_DIR}/zig-rules.cmake)
# zig links musl statically anyway; said here, so that the build tree tells.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# zig's c++ makes no precompiled header, so each source reads its own.
set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
