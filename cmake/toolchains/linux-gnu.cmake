# Debian's cross g++ for the CPU that the including file names, with the
# programs it builds run through qemu-user against the same target's libraries.
if(NOT CMAKE_SYSTEM_PROCESSOR OR NOT qemu)
    message(FATAL_ERROR "linux-gnu.cmake is included by a CPU's toolchain file, which sets "
        "CMAKE_SYSTEM_PROCESSOR and qemu")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(triple ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/${triple})
