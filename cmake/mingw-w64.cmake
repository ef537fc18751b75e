# Cross-builds feldo for 64-bit Windows with mingw-w64 (Debian's
# g++-mingw-w64-x86-64). The -posix compilers have the C++ thread support
# that GoogleTest needs; the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable links its C and C++ run-time libraries in, so it needs
# nothing beyond KERNEL32.dll and msvcrt.dll (and ADVAPI32.dll with the
# stack protector, for the random value of its guard).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests run under wine, in a wine prefix of the build tree's own (made
# on first use), quietly, and without menu entries in the home directory.
find_program(FELDO_WINE wine)
if(FELDO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
    WINEDLLOVERRIDES=winemenubuilder.exe=d ${FELDO_WINE})
endif()
