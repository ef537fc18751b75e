# Writes what cmake/version.cmake makes of CHANGELOG for a project of version
# VERSION, on one line: the version, its Windows numbers, whether it is a
# pre-release, and SOURCE_DATE_EPOCH, which the environment gives when EPOCH
# is set and does not otherwise.
#   cmake -DCHANGELOG=file -DVERSION=1.0.0 [-DEPOCH=seconds] -DOUTPUT=file
#         -P version-of.cmake
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/version.cmake)
if(DEFINED EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
else()
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
feldo_version_from_changelog("${CHANGELOG}" "${VERSION}")
file(WRITE "${OUTPUT}"
  "${FELDO_VERSION} ${FELDO_VERSION_NUMBERS} ${FELDO_PRERELEASE} ${FELDO_SOURCE_DATE_EPOCH}\n")
