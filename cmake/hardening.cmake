# Hardening as Debian builds its packages (what dpkg-buildflags gives, with
# immediate binding added): fortified library calls, a stack protector,
# position-independent executables and read-only relocations bound at start.
# On every build but the sanitizer and fuzzer ones, so that the tests run the
# code as it ships. Those do without: the sanitizers' run-times do not check
# the fortified (_chk) variants of the library calls, so fortifying would
# hide the very calls they watch, and they catch what a stack protector
# would. For Windows, what mingw-w64 has of the same.
option(FELDO_HARDEN "Build hardened, as Debian builds its packages (not with sanitizers or fuzzers)" ON)
set(FELDO_HARDENED FALSE)
if(NOT FELDO_HARDEN OR FELDO_SANITIZE OR FELDO_FUZZ)
  return()
endif()
set(FELDO_HARDENED TRUE)

# Fortified calls need the optimizer (glibc warns without it, and the build
# treats warnings as errors), so not in Debug builds. A level given in the
# flags already, as a distribution's build does, is left as it is.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_compile_options(-fstack-protector-strong)

if(WIN32)
  # mingw-w64's fortified calls and the stack protector's check live in
  # libssp, which the compiler driver links (statically here) when it sees
  # the option on the link line as well. The image may be loaded anywhere
  # (with 64-bit entropy) and its data is not executable.
  add_link_options(-fstack-protector-strong
    LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
else()
  # -fPIE rather than CMake's POSITION_INDEPENDENT_CODE, which compiles the
  # static library with -fPIC: code for a shared object, whose functions
  # another module could replace, so the compiler would not inline them
  # into one another.
  add_compile_options(-fPIE)
  add_link_options(-pie LINKER:-z,relro LINKER:-z,now)
endif()
