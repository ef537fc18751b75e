# Run by CPack on the .zip it has made. CPack's ZIP writer orders the members
# as the staging folder lists them, which differs from one file system to
# another, writes the builder's user and group numbers into each, and their
# DOS times in the local time zone. So the archive is written anew from the
# same staged files by zip-writer.cmake: members in the order of their
# names, every time SOURCE_DATE_EPOCH (packaging/time.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/zip-writer.cmake)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  # file(GLOB) gives the names sorted.
  file(GLOB_RECURSE members RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
  if(NOT members)
    message(FATAL_ERROR "nothing staged in ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
  feldo_write_zip("${package}" "${CPACK_TOPLEVEL_DIRECTORY}" "${members}" "$ENV{SOURCE_DATE_EPOCH}")
endforeach()
