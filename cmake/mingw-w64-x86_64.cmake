# Cross-building for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BLOCKFALL_MINGW_TRIPLET x86_64-w64-mingw32)

# The posix flavour: its C++ library has std::thread and friends through winpthread.
set(CMAKE_C_COMPILER ${BLOCKFALL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BLOCKFALL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BLOCKFALL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BLOCKFALL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program links its C and C++ runtimes and winpthread statically: it needs no DLL that
# Windows does not ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine (Debian's wine64).
find_program(BLOCKFALL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(BLOCKFALL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BLOCKFALL_WINE})
endif()
