# The MS-DOS build (the dos preset): build/dos/FELDO.EXE and the programs
# its tests and benchmark run in DOSBox, each an MZ executable in the small
# model that io/platform/dos/dos_program.ld lays out.
enable_language(ASM)

set(FELDO_DOS_STACK_BYTES 8192 CACHE STRING "The stack reserved at the top of the DOS data group")
# A DOS program runs in less than a 64 KB data group where DOS has less: at
# least its data, bss and stack and this much heap (FELDO.EXE's two file
# buffers and its small objects; a long line needs more).
set(FELDO_DOS_MIN_HEAP_BYTES 24576 CACHE STRING "The least heap FELDO.EXE runs with")
option(FELDO_DOS_LTO "Link the DOS programs with link-time optimization" ON)

find_program(FELDO_DOS_OBJCOPY NAMES llvm-objcopy objcopy REQUIRED)
find_program(FELDO_DOS_NM NAMES llvm-nm nm REQUIRED)

# Real mode on a 386: no exceptions, RTTI, unwind tables or thread-safe
# statics (failures are values; one thread); code as small as it goes, with
# three arguments in registers, each function and object in a section of
# its own for the linker to drop when unused. Of the i686 C++ library only
# the headers serve; the run time supplies what they leave to the library.
set(FELDO_DOS_COMPILE_OPTIONS
  -Oz -mregparm=3 -fno-pic -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  -fno-threadsafe-statics -ffunction-sections -fdata-sections
  -Wall -Wextra -Wpedantic -Wshadow)
if(FELDO_WERROR)
  list(APPEND FELDO_DOS_COMPILE_OPTIONS -Werror)
endif()
set(FELDO_DOS_SCRIPT ${PROJECT_SOURCE_DIR}/io/platform/dos/dos_program.ld)
set(FELDO_DOS_LINK_OPTIONS
  -nostdlib -static -fuse-ld=lld -Wl,-T,${FELDO_DOS_SCRIPT} -Wl,--gc-sections
  -Wl,--no-check-sections -Wl,--build-id=none -Wl,-z,norelro -Wl,-z,max-page-size=16
  -Wl,--defsym=__dos_stack_size=${FELDO_DOS_STACK_BYTES})
if(FELDO_DOS_LTO)
  list(APPEND FELDO_DOS_COMPILE_OPTIONS -flto)
  list(APPEND FELDO_DOS_LINK_OPTIONS -flto)
endif()

# The run time every DOS program stands on, and the layer over the DOS and
# BIOS services.
set(FELDO_DOS_RUNTIME
  io/platform/dos/dos_start.S
  io/platform/dos/dos_libcalls.cc
  io/platform/dos/dos_runtime.cc)
set(FELDO_DOS_LAYER
  io/platform/dos/dos_far_memory.cc
  io/platform/dos/dos_hooks.S
  io/platform/dos/dos_hooks.cc
  io/platform/dos/dos_services.cc)
# The backend: the platform of io/platform/ on the layer.
set(FELDO_DOS_BACKEND
  io/platform/dos/dos_console_device.cc
  io/platform/dos/dos_errors.cc
  io/platform/dos/dos_file_system.cc
  io/platform/dos/dos_platform.cc)
# What FELDO.EXE is made of: the shared sources, the backend, app/main.cc.
set(FELDO_DOS_SHARED)
foreach(folder IN LISTS FELDO_FOLDERS)
  file(GLOB folder_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cc)
  list(APPEND FELDO_DOS_SHARED ${folder_sources})
endforeach()
list(FILTER FELDO_DOS_SHARED EXCLUDE REGEX "(_test|/main)\\.cc$")
set(FELDO_DOS_SOURCES
  ${FELDO_DOS_RUNTIME}
  ${FELDO_DOS_LAYER}
  ${FELDO_DOS_BACKEND}
  ${FELDO_DOS_SHARED}
  app/main.cc)

# The conversion's loop, with the text files' inline paths that it takes
# for every line, is built for speed: a quarter off the 16-bit work of a
# list in DOSBox for 3.4 KB of code (io/platform/dos/README.md). The build
# without LTO, which is there for the tests of its calls and not for its
# speed, keeps those 3.4 KB of room.
if(FELDO_DOS_LTO)
  set_source_files_properties(convert/file_list_converter.cc PROPERTIES COMPILE_OPTIONS "-O2")
endif()

# The libcalls are looked for only once LTO has made the code: they must be
# in a plain object then (see dos_libcalls.cc), compiled as the functions
# they are rather than as calls to themselves.
set_source_files_properties(io/platform/dos/dos_libcalls.cc PROPERTIES
  COMPILE_OPTIONS "-fno-lto;-ffreestanding")

# feldo_dos_executable(NAME [MIN_HEAP BYTES] source...) builds NAME.EXE: an
# ELF image linked by the script, then its sizes printed and checked against
# the segments, and the header and image copied out as NAME.EXE. DOS loads
# it where it has room for the data group with MIN_HEAP bytes of heap (0
# unless given), and start-up takes up to 64 KB.
function(feldo_dos_executable name)
  cmake_parse_arguments(PARSE_ARGV 1 program "" "MIN_HEAP" "")
  if(NOT DEFINED program_MIN_HEAP)
    set(program_MIN_HEAP 0)
  endif()
  add_executable(${name} ${program_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}.elf SUFFIX ""
    LINK_DEPENDS ${FELDO_DOS_SCRIPT})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${FELDO_DOS_COMPILE_OPTIONS}>)
  target_link_options(${name} PRIVATE ${FELDO_DOS_LINK_OPTIONS}
    -Wl,--defsym=__dos_min_heap=${program_MIN_HEAP})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DELF=$<TARGET_FILE:${name}> -DEXE=${PROJECT_BINARY_DIR}/${name}.EXE
      -DNM=${FELDO_DOS_NM} -DOBJCOPY=${FELDO_DOS_OBJCOPY} -P ${PROJECT_SOURCE_DIR}/cmake/dos-image.cmake
    BYPRODUCTS ${PROJECT_BINARY_DIR}/${name}.EXE
    VERBATIM)
endfunction()

feldo_dos_executable(FELDO MIN_HEAP ${FELDO_DOS_MIN_HEAP_BYTES} ${FELDO_DOS_SOURCES})
# The version every build carries (cmake/version.cmake).
target_compile_definitions(FELDO PRIVATE FELDO_VERSION="${FELDO_VERSION}")
# The programs of tools/test-dos.sh and of the benchmark (bench/dos/run.sh).
feldo_dos_executable(SCRDUMP ${FELDO_DOS_RUNTIME} ${FELDO_DOS_LAYER} tools/dos/screen_dump.cc
  tools/dos/screen_dump_timer.S)
feldo_dos_executable(FAULT ${FELDO_DOS_RUNTIME} ${FELDO_DOS_LAYER} tools/dos/fault.cc
  tools/dos/fault_handler.S)
feldo_dos_executable(RTCHECK ${FELDO_DOS_RUNTIME} ${FELDO_DOS_LAYER} tools/dos/runtime_check.cc)
feldo_dos_executable(TAIL ${FELDO_DOS_RUNTIME} ${FELDO_DOS_LAYER} tools/dos/run_with_tail.cc)
feldo_dos_executable(IOFLOOR ${FELDO_DOS_RUNTIME} ${FELDO_DOS_LAYER} bench/dos/io_floor.cc)
feldo_dos_executable(FARACC ${FELDO_DOS_RUNTIME} ${FELDO_DOS_LAYER} bench/dos/far_access.cc)

# The release archive, build/dos/feldo-<version>-dos.zip (the target
# dos-zip, part of every build): FELDO.EXE with its documents, written by
# packaging/dos-zip.cmake. Its files are made in release/, so that the top
# of the build tree holds the programs and the archive alone.
find_program(FELDO_GROFF groff)
find_program(FELDO_ICONV iconv)
if(NOT FELDO_GROFF OR NOT FELDO_ICONV)
  message(FATAL_ERROR "groff and iconv are needed for the DOS archive (sh tools/install-deps.sh dos)")
endif()
set(FELDO_DOS_RELEASE ${PROJECT_BINARY_DIR}/release)
configure_file(man/feldo.1.in ${PROJECT_BINARY_DIR}/man/feldo.1 @ONLY)
configure_file(packaging/FILE_ID.DIZ.in ${FELDO_DOS_RELEASE}/FILE_ID.DIZ @ONLY)
set(FELDO_DOS_ARCHIVE ${PROJECT_BINARY_DIR}/feldo-${FELDO_VERSION}-dos.zip)
add_custom_command(OUTPUT ${FELDO_DOS_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DEXE=${PROJECT_BINARY_DIR}/FELDO.EXE
    -DMANUAL=${PROJECT_BINARY_DIR}/man/feldo.1 -DFILE_ID=${FELDO_DOS_RELEASE}/FILE_ID.DIZ
    -DGROFF=${FELDO_GROFF} -DICONV=${FELDO_ICONV} -DSTAGE=${FELDO_DOS_RELEASE}/files
    -DARCHIVE=${FELDO_DOS_ARCHIVE} -DEPOCH=${FELDO_SOURCE_DATE_EPOCH}
    -P ${PROJECT_SOURCE_DIR}/packaging/dos-zip.cmake
  DEPENDS FELDO ${PROJECT_BINARY_DIR}/man/feldo.1 ${FELDO_DOS_RELEASE}/FILE_ID.DIZ
    ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    ${PROJECT_SOURCE_DIR}/packaging/dos-zip.cmake ${PROJECT_SOURCE_DIR}/packaging/documents.cmake
    ${PROJECT_SOURCE_DIR}/packaging/zip-writer.cmake
  COMMENT "Making the DOS release archive"
  VERBATIM)
add_custom_target(dos-zip ALL DEPENDS ${FELDO_DOS_ARCHIVE})
