# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compiler (the
# posix thread model, which std::thread and GoogleTest need), linking the C
# and C++ runtimes statically so the programs need no DLLs beside them.
# Programs built here run on Linux under Wine, which CMake uses to run them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VI36_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VI36_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VI36_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VI36_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW tree only, never from the host's
# /usr/include or /usr/lib; programs (compilers, generators) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VI36_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CLI11 is header-only; its Debian package config would put all of the host's
# /usr/include on the include path, so a config of our own exposes CLI/ alone.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw-w64 CACHE PATH "CLI11 for the MinGW build")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs the test programs (and whatever CMake must run at build time).
find_program(VI36_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VI36_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VI36_WINE})
endif()
