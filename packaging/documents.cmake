# Functions that make the release archives' text files, shared by the
# Windows and the DOS documents (windows-docs.cmake, dos-docs.cmake) and
# by manual-text.cmake. Included in script mode.

# Writes TEXT into the file PATH with CR LF line ends, which every Windows
# and DOS editor shows as lines.
function(feldo_write_crlf text path)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${path}" "${text}")
endfunction()

# Sets OUT to the manual page PAGE as the plain text of PLATFORM's manual
# ("windows" or "dos"; "linux" is the manual page itself): groff in the C
# locale, so that every build gives the same bytes, with no bold,
# underlining or escape sequences. The page itself takes hyphenation and
# adjustment away for these platforms. LINE_LENGTH, when given, sets the
# lines' length in columns (78 unless told).
function(feldo_render_manual groff page platform out)
  set(options "")
  if(ARGC GREATER 4)
    set(options "-rLL=${ARGV4}n")
  endif()
  set(ENV{LC_ALL} C)
  execute_process(COMMAND "${groff}" -man -Tascii -P-cbou -ww -dplatform=${platform}
      ${options} "${page}"
    OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff could not render ${page} for ${platform} (${result}): ${warnings}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
