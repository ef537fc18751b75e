# The version a build carries and the time it is dated, both read off
# CHANGELOG.md, so that the program, the manual page, the Debian package and
# its changelog, and feldo.exe's version resource say the same:
#
# - The newest "## VERSION - YYYY-MM-DD" section must be the version in
#   project(). With nothing under "## Unreleased" a build is that version;
#   with entries there it is the next patch version as a pre-release,
#   1.0.0 giving 1.0.1~dev: every build of the work towards the next
#   release says so, and Debian orders 1.0.0 < 1.0.1~dev < 1.0.1 < 1.1.0.
# - The time is that section's date at 00:00:00 UTC, as SOURCE_DATE_EPOCH
#   (the date the Debian changelog gives its newest entry), unless the
#   environment sets SOURCE_DATE_EPOCH. File times in the packages are
#   that time.
#
# Included by CMakeLists.txt, it sets FELDO_VERSION, FELDO_VERSION_NUMBERS
# ("1,0,1,0", for Windows), FELDO_PRERELEASE (TRUE or FALSE),
# and FELDO_SOURCE_DATE_EPOCH. Included in script mode, it defines the
# functions alone.

# The pre-release that follows RELEASE (MAJOR.MINOR.PATCH).
function(feldo_prerelease_version release out)
  if(NOT release MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "version '${release}' is not MAJOR.MINOR.PATCH")
  endif()
  math(EXPR patch "${CMAKE_MATCH_3} + 1")
  set(${out} "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${patch}~dev" PARENT_SCOPE)
endfunction()

# Seconds from 1970-01-01 to the start of ISO (YYYY-MM-DD), in UTC: the days
# counted in 400-year eras of years that begin on 1 March, so that a leap
# day ends its year.
function(feldo_epoch_of_date iso out)
  if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "'${iso}' is not a date YYYY-MM-DD")
  endif()
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  if(year LESS 1970 OR month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "'${iso}' is not a date from 1970 on")
  endif()
  if(month LESS 3)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
    "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR seconds "${days} * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# Reads CHANGELOG (whose form packaging/changelog.cmake checks in full) for
# a project of version RELEASE, and sets in the caller the variables named
# above.
function(feldo_version_from_changelog changelog release)
  # Windows numbers a version in four parts, the fourth always 0 here.
  if(NOT release MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "the project's version '${release}' is not MAJOR.MINOR.PATCH")
  endif()
  file(READ "${changelog}" text)
  set(text "\n${text}")
  string(REGEX MATCHALL "\n## [^\n]*" headings "${text}")
  set(newest "")
  foreach(heading IN LISTS headings)
    if(heading MATCHES "^\n## ([0-9][0-9A-Za-z.+~]*) - ([^ ]+)$" AND newest STREQUAL "")
      set(newest "${CMAKE_MATCH_1}")
      set(date "${CMAKE_MATCH_2}")
    elseif(heading STREQUAL "\n## Unreleased" AND NOT newest STREQUAL "")
      message(FATAL_ERROR "${changelog}: Unreleased must be the first section")
    endif()
  endforeach()
  if(newest STREQUAL "")
    message(FATAL_ERROR "${changelog}: no section for a version")
  endif()
  if(NOT newest STREQUAL release)
    message(FATAL_ERROR "${changelog}: the newest version is ${newest}, "
      "but the project's is ${release}: give it a section")
  endif()

  # An Unreleased section with anything but blanks up to the next heading.
  set(prerelease FALSE)
  string(FIND "${text}" "\n## Unreleased\n" start)
  if(start GREATER_EQUAL 0)
    math(EXPR start "${start} + 14")
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "\n## " end)
    string(SUBSTRING "${rest}" 0 ${end} unreleased)
    if(unreleased MATCHES "[^ \n]")
      set(prerelease TRUE)
    endif()
  endif()
  if(prerelease)
    feldo_prerelease_version("${release}" version)
  else()
    set(version "${release}")
  endif()
  string(REGEX REPLACE "~.*$" "" numbers "${version}")
  string(REPLACE "." "," numbers "${numbers},0")

  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(NOT epoch MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
    endif()
  else()
    feldo_epoch_of_date("${date}" epoch)
  endif()

  set(FELDO_VERSION "${version}" PARENT_SCOPE)
  set(FELDO_VERSION_NUMBERS "${numbers}" PARENT_SCOPE)
  set(FELDO_PRERELEASE ${prerelease} PARENT_SCOPE)
  set(FELDO_SOURCE_DATE_EPOCH ${epoch} PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
  feldo_version_from_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION})
  # A changed changelog can change the version: configure again then.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  message(STATUS "feldo ${FELDO_VERSION}, dated ${FELDO_SOURCE_DATE_EPOCH} (SOURCE_DATE_EPOCH)")
endif()
