# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): every
# file time in the package is SOURCE_DATE_EPOCH, from cpack's environment
# or else the build's, the date of CHANGELOG.md's newest version
# (cmake/version.cmake).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_FELDO_SOURCE_DATE_EPOCH}")
endif()
