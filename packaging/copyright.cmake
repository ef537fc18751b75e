# Writes Debian's machine-readable copyright file from the license, so that
# the license is kept in one place only:
#   cmake -DLICENSE=LICENSE -DOUTPUT=copyright -DNAME=feldo
#         -DCONTACT="Name <address>" -P packaging/copyright.cmake
# The license opens with its name, an empty line, the copyright line and
# another empty line; a license this script does not know fails, rather than
# be labelled wrongly.
cmake_minimum_required(VERSION 3.16)
foreach(variable LICENSE OUTPUT NAME CONTACT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "copyright.cmake: ${variable} is not set")
  endif()
endforeach()

file(READ "${LICENSE}" content)
if(NOT content MATCHES "^([^\n]+)\n\n([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "${LICENSE}: not a name, an empty line, a copyright line, "
    "an empty line and the text")
endif()
set(title "${CMAKE_MATCH_1}")
set(notice "${CMAKE_MATCH_2}")
set(text "${CMAKE_MATCH_3}")

# Debian's short names; "MIT" alone could mean several licenses.
if(title STREQUAL "MIT License")
  set(short_name Expat)
else()
  message(FATAL_ERROR "${LICENSE}: '${title}' has no Debian short name here; add it")
endif()
if(NOT notice MATCHES "^Copyright \\([cC]\\) ([0-9].+)$")
  message(FATAL_ERROR "${LICENSE}: '${notice}' is not 'Copyright (c) YEAR HOLDER'")
endif()
set(holders "${CMAKE_MATCH_1}")

# Each line of the text indented by one blank, an empty one written as ".".
string(REGEX REPLACE "[ \t\n]+$" "" text "${text}")
string(REGEX REPLACE "\n[ \t]*\n[ \t\n]*" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")

file(WRITE "${OUTPUT}"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${NAME}\n"
  "Upstream-Contact: ${CONTACT}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holders}\n"
  "License: ${short_name}\n"
  "\n"
  "License: ${short_name}\n"
  " ${text}\n")
