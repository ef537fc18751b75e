# Cross-builds feldo for MS-DOS on a 386 or later, in real mode: clang's
# 16-bit code (-m16: 32-bit operations with operand prefixes), linked by
# ld.lld with the project's own linker script, start-up and run time
# (io/platform/dos/); see cmake/dos-build.cmake.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(FELDO_DOS ON)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)

# No C library or start files of the host's: nothing links until the
# project's linker script is given, so the compiler is tried on a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
