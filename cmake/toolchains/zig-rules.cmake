# What x86_64-linux-musl.cmake has CMake read after its own rules for the
# compiler: zig 0.11's linker takes neither the -v that CMake 3.29 and later
# pass it as they detect the compiler's ABI, nor the --dependency-file that
# they would have it write.
unset(CMAKE_CXX_VERBOSE_LINK_FLAG)
set(CMAKE_LINK_DEPENDS_USE_LINKER FALSE)
