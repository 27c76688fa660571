# clang++ 19 with LLVM's C++ standard library 19 in place of the GNU one, at
# the newest standard that they take. Debian has one libc++ at a time, so
# this is the only gate with it.
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -stdlib=libc++)
# Above the cxx_std_17 that the targets ask for, so every one takes it.
set(CMAKE_CXX_STANDARD 26)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_USER_MAKE_RULES_OVERRIDE_CXX ${CMAKE_CURRENT_LIST_DIR}/cxx26-rules.cmake)
