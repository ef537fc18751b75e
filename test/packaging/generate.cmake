# Runs one of packaging/'s generators and compares what it wrote with the
# expected file, or checks that it failed with the expected message:
#   cmake -DGENERATOR=packaging/changelog.cmake "-DDEFINES=-DNAME=x;-D..."
#         -DOUTPUT=file (-DEXPECTED=file | -DFAILS_WITH=regex) -P generate.cmake
cmake_minimum_required(VERSION 3.16)
file(REMOVE "${OUTPUT}")
set(arguments "")
foreach(define IN LISTS DEFINES)
  list(APPEND arguments "${define}")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" ${arguments} "-DOUTPUT=${OUTPUT}" -P "${GENERATOR}"
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(DEFINED FAILS_WITH)
  if(result EQUAL 0)
    message(FATAL_ERROR "the generator did not fail (expected '${FAILS_WITH}')")
  endif()
  # CMake wraps its messages: compare with the line breaks and indents as blanks.
  string(REGEX REPLACE "[ \n]+" " " flat_errors "${errors}")
  if(NOT flat_errors MATCHES "${FAILS_WITH}")
    message(FATAL_ERROR "the generator failed otherwise than with '${FAILS_WITH}':\n${errors}")
  endif()
  if(EXISTS "${OUTPUT}")
    message(FATAL_ERROR "the generator failed but left ${OUTPUT}")
  endif()
  return()
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${errors}")
endif()
file(READ "${OUTPUT}" written)
file(READ "${EXPECTED}" expected)
if(NOT written STREQUAL expected)
  message(FATAL_ERROR "${OUTPUT} differs from ${EXPECTED}; it holds:\n${written}")
endif()
