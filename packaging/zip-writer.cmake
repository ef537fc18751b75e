# feldo_write_zip(ARCHIVE FOLDER MEMBERS EPOCH) writes ARCHIVE anew of the
# files MEMBERS (names relative to FOLDER) with Info-ZIP's zip, so that the
# same files give the same bytes: members in the order given, no folder
# entries, no owner or further time fields (-X), every time EPOCH as a DOS
# time in UTC. Shared by the Windows archive (zip.cmake) and the DOS one
# (dos-zip.cmake); included in script mode.
function(feldo_write_zip archive folder members epoch)
  find_program(FELDO_ZIP zip)
  if(NOT FELDO_ZIP)
    message(FATAL_ERROR "zip is needed for the release archives (sh tools/install-deps.sh windows, or dos)")
  endif()
  set(ENV{TZ} UTC0)
  execute_process(COMMAND touch -d "@${epoch}" ${members}
    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "touch could not date the files of ${archive}: ${result}")
  endif()
  file(REMOVE "${archive}")
  execute_process(COMMAND "${FELDO_ZIP}" -X -D -9 -q "${archive}" ${members}
    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "zip could not write ${archive}: ${result}")
  endif()
endfunction()
