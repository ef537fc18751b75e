# Writes the documents of the Windows archive into OUTPUT_DIR, as text files
# with CR LF line ends, which every Windows editor shows as lines:
# LICENSE.txt, README.md, CHANGELOG.md, and MANUAL.txt, the Windows manual
# made of the manual page as plain text (packaging/documents.cmake):
#   cmake -DSOURCE_DIR=. -DMANUAL=build/windows/man/feldo.1 -DGROFF=groff
#         -DOUTPUT_DIR=build/windows/doc -P packaging/windows-docs.cmake
cmake_minimum_required(VERSION 3.16)
foreach(variable SOURCE_DIR MANUAL GROFF OUTPUT_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "windows-docs.cmake: ${variable} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)

foreach(name LICENSE README.md CHANGELOG.md)
  file(READ "${SOURCE_DIR}/${name}" text)
  if(name STREQUAL LICENSE)
    set(name LICENSE.txt)  # a name Windows opens
  endif()
  feldo_write_crlf("${text}" "${OUTPUT_DIR}/${name}")
endforeach()

feldo_render_manual("${GROFF}" "${MANUAL}" windows manual)
feldo_write_crlf("${manual}" "${OUTPUT_DIR}/MANUAL.txt")
