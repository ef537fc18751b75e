# Writes the documents of the Windows archive into OUTPUT_DIR, as text files
# with CR LF line ends, which every Windows editor shows as lines:
# LICENSE.txt, README.md, CHANGELOG.md, and MANUAL.txt, the manual page
# made plain text by groff (no bold, underlining or escape sequences):
#   cmake -DSOURCE_DIR=. -DMANUAL=build/windows/man/feldo.1 -DGROFF=groff
#         -DOUTPUT_DIR=build/windows/doc -P packaging/windows-docs.cmake
cmake_minimum_required(VERSION 3.16)
foreach(variable SOURCE_DIR MANUAL GROFF OUTPUT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "windows-docs.cmake: ${variable} is not set")
  endif()
endforeach()

function(write_with_crlf text name)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUTPUT_DIR}/${name}" "${text}")
endfunction()

foreach(name LICENSE README.md CHANGELOG.md)
  file(READ "${SOURCE_DIR}/${name}" text)
  if(name STREQUAL LICENSE)
    set(name LICENSE.txt)  # a name Windows opens
  endif()
  write_with_crlf("${text}" ${name})
endforeach()

# The page as the C locale renders it, the same in every build.
set(ENV{LC_ALL} C)
execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -ww "${MANUAL}"
  OUTPUT_VARIABLE manual ERROR_VARIABLE warnings RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff could not render ${MANUAL} (${result}): ${warnings}")
endif()
write_with_crlf("${manual}" MANUAL.txt)
