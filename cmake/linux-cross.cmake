# Cross-builds feldo for another Debian architecture of Linux with Debian's
# cross compiler for FELDO_TARGET, the GNU triplet the preset names
# (aarch64-linux-gnu from g++-aarch64-linux-gnu, arm-linux-gnueabihf,
# s390x-linux-gnu, i686-linux-gnu). The target's libraries (the C and C++
# run-times of the tests, libvterm for the end-to-end tests) come from
# Debian's multiarch packages of that architecture, in /usr/lib/<multiarch
# triplet>; where there are none (s390x), QEMU_LD_PREFIX points qemu at
# the cross compiler's own (the linux-s390x test preset sets it).
#
# The tests run under qemu-user (qemu-user-static), which the kernel also
# starts by itself for the programs the end-to-end tests start, once its
# binfmt_misc entries are enabled (tools/test-cross.sh does that). An
# i686 build runs on an x86-64 host as it is.
if(NOT FELDO_TARGET)
  message(FATAL_ERROR "linux-cross.cmake: set FELDO_TARGET to a GNU triplet, such as aarch64-linux-gnu")
endif()
# The configuration's test programs read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FELDO_TARGET)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${FELDO_TARGET}")
# GoogleTest, built from its sources, asks for a C compiler too.
set(CMAKE_C_COMPILER ${FELDO_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${FELDO_TARGET}-g++)

# Debian names a multiarch folder after the architecture's triplet, but the
# i686 one after i386.
string(REGEX REPLACE "^i686-" "i386-" multiarch "${FELDO_TARGET}")
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${multiarch}/pkgconfig:/usr/share/pkgconfig)

if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL i686)
  find_program(FELDO_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
  if(FELDO_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FELDO_QEMU})
  endif()
endif()
