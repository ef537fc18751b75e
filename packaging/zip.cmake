# Run by CPack on the .zip it has made. CPack's ZIP writer orders the members
# as the staging folder lists them, which differs from one file system to
# another, writes the builder's user and group numbers into each, and their
# DOS times in the local time zone. So the archive is written anew from the
# same staged files by Info-ZIP's zip: members in the order of their names,
# no folder entries, no owner or further time fields (-X), every time
# SOURCE_DATE_EPOCH (packaging/time.cmake) as a DOS time in UTC.
find_program(FELDO_ZIP zip)
if(NOT FELDO_ZIP)
  message(FATAL_ERROR "zip is needed for the Windows archive (sh tools/install-deps.sh windows)")
endif()
set(ENV{TZ} UTC0)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  # file(GLOB) gives the names sorted.
  file(GLOB_RECURSE members RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
  if(NOT members)
    message(FATAL_ERROR "nothing staged in ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
  execute_process(COMMAND touch -d "@$ENV{SOURCE_DATE_EPOCH}" ${members}
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "touch could not date the staged files: ${result}")
  endif()
  file(REMOVE "${package}")
  execute_process(COMMAND "${FELDO_ZIP}" -X -D -9 -q "${package}" ${members}
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "zip could not write ${package}: ${result}")
  endif()
endforeach()
