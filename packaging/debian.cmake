# The Debian package: `cpack -G DEB` in a configured build directory (the
# release preset's, build/release) writes feldo_<version>_<arch>.deb there.

set(FELDO_MAINTAINER "feldo maintainers <feldo@example.org>"
  CACHE STRING "Maintainer and contact named in the package")

# The copyright file and the changelog, in Debian's forms, made at build
# time from LICENSE and CHANGELOG.md, which stay the only copies kept by
# hand; every installation gets them in share/doc/feldo/.
set(FELDO_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${FELDO_DOC_DIR}/copyright
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
    -DOUTPUT=${FELDO_DOC_DIR}/copyright -DNAME=${PROJECT_NAME}
    -DCONTACT=${FELDO_MAINTAINER} -P ${CMAKE_CURRENT_LIST_DIR}/copyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/copyright.cmake
  COMMENT "Making the copyright file from LICENSE"
  VERBATIM)
add_custom_command(OUTPUT ${FELDO_DOC_DIR}/changelog
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
    -DOUTPUT=${FELDO_DOC_DIR}/changelog -DNAME=${PROJECT_NAME}
    -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${FELDO_MAINTAINER}
    -P ${CMAKE_CURRENT_LIST_DIR}/changelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/changelog.cmake
  COMMENT "Making the Debian changelog from CHANGELOG.md"
  VERBATIM)
add_custom_target(feldo_doc ALL DEPENDS ${FELDO_DOC_DIR}/copyright ${FELDO_DOC_DIR}/changelog)
install(FILES ${FELDO_DOC_DIR}/copyright ${FELDO_DOC_DIR}/changelog
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME feldo)
set(CPACK_PACKAGE_VENDOR "feldo maintainers")
set(CPACK_PACKAGE_CONTACT "${FELDO_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${FELDO_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "feldo reads the file list of a TriBBS bulletin board (files.lst) and writes
a catalog: a plain text file in which every file entry is set off by an
empty line and every description starts in column 17. While it works, the
terminal shows a coloured banner and a progress row.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FELDO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read off the binary by dpkg-shlibdeps, from the
# dpkg-dev package: libc6 alone, as the C++ run-time is linked in
# (FELDO_STATIC_CXX_RUNTIME).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross-build's package is for its target's architecture (arm64 for
# aarch64-linux-gnu), not the build machine's, which CPack would take.
if(CMAKE_CROSSCOMPILING AND FELDO_TARGET)
  execute_process(COMMAND dpkg-architecture -t ${FELDO_TARGET} -q DEB_HOST_ARCH
    OUTPUT_VARIABLE FELDO_DEBIAN_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT FELDO_DEBIAN_ARCH)
    message(FATAL_ERROR "dpkg-architecture (dpkg-dev) names no Debian architecture for ${FELDO_TARGET}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${FELDO_DEBIAN_ARCH})
endif()

# Debian keeps manual pages and changelogs compressed, and its binaries
# without the compiler's notes: the staged files are made so before the
# package is made, and given their modes. `cmake --install` alone leaves
# them as they are. The same sources make the same package: dpkg-deb writes
# it anew from what CPack staged, every file time SOURCE_DATE_EPOCH
# (packaging/time.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/stage.cmake ${CMAKE_CURRENT_LIST_DIR}/modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-remake.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/time.cmake)
set(CPACK_FELDO_SOURCE_DATE_EPOCH ${FELDO_SOURCE_DATE_EPOCH})
set(CPACK_FELDO_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_FELDO_LINTIAN_OVERRIDES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides)

include(CPack)
