# Run by CPack on the staged files before the archive is made: the programs
# stripped of their symbols and debug information. strip writes a time
# stamp into the PE header, SOURCE_DATE_EPOCH's or else the current time;
# given 0 it leaves none, as the linker does (cmake/reproducible.cmake).
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} 0)
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_FELDO_STRIP}" "${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CPACK_FELDO_STRIP} on ${program} failed: ${result}")
  endif()
endforeach()
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
