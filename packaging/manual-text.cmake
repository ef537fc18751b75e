# Writes the manual of one platform as plain text with CR LF line ends:
#   cmake -DGROFF=groff -DMANUAL=build/ci/man/feldo.1 -DPLATFORM=windows
#         -DOUTPUT=build/ci/MANUAL.txt [-DLINE_LENGTH=200] -P packaging/manual-text.cmake
# (tools/check-manual-text.py renders it wide this way to compare).
cmake_minimum_required(VERSION 3.16)
foreach(variable GROFF MANUAL PLATFORM OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "manual-text.cmake: ${variable} is not set")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)
if(DEFINED LINE_LENGTH)
  feldo_render_manual("${GROFF}" "${MANUAL}" ${PLATFORM} text ${LINE_LENGTH})
else()
  feldo_render_manual("${GROFF}" "${MANUAL}" ${PLATFORM} text)
endif()
feldo_write_crlf("${text}" "${OUTPUT}")
