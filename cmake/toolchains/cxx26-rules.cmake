# What libcxx.cmake has CMake read after its own rules for the compiler:
# CMake 3.25 knows C++26 but no flag of clang's for it, and so would build
# at the compiler's default without a word. A CMake that knows one keeps it.
if(NOT DEFINED CMAKE_CXX26_STANDARD_COMPILE_OPTION)
    set(CMAKE_CXX26_STANDARD_COMPILE_OPTION -std=c++26)
    set(CMAKE_CXX26_EXTENSION_COMPILE_OPTION -std=gnu++26)
endif()
