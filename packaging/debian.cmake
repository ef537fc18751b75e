# The Debian package: `cpack -G DEB` in a configured build directory (the
# release preset's, build/release) writes feldo_<version>_<arch>.deb there.

set(FELDO_MAINTAINER "feldo maintainers <feldo@example.org>"
  CACHE STRING "Maintainer and contact named in the package")

set(CPACK_PACKAGE_NAME feldo)
set(CPACK_PACKAGE_VENDOR "feldo maintainers")
set(CPACK_PACKAGE_CONTACT "${FELDO_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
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
# The dependencies (libc6, libstdc++6, libgcc-s1) are read off the binary by
# dpkg-shlibdeps, from the dpkg-dev package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Debian keeps its manual pages compressed: compress the staged page before
# the package is made. `cmake --install` alone leaves it as feldo.1.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress-manual.cmake)

include(CPack)
