# Runs the hardening probe in one mode and checks how it ended:
#   cmake -DPROBE=hardening_probe -DMODE=copy -DSTOPPED_BY="buffer overflow" -P expect.cmake
# Without STOPPED_BY the probe must run through and end with status 0.
cmake_minimum_required(VERSION 3.16)
# glibc's fatal messages go to standard error, not to a terminal.
set(ENV{LIBC_FATAL_STDERR_} 1)
execute_process(COMMAND "${PROBE}" "${MODE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(DEFINED STOPPED_BY)
  if(result EQUAL 0 OR NOT errors MATCHES "${STOPPED_BY}")
    message(FATAL_ERROR "probe ${MODE} was not stopped by '${STOPPED_BY}': "
      "result ${result}, output '${output}', errors '${errors}'")
  endif()
elseif(NOT result EQUAL 0 OR NOT output STREQUAL "not stopped\n")
  message(FATAL_ERROR "probe ${MODE} did not run through: "
    "result ${result}, output '${output}', errors '${errors}'")
endif()
message(STATUS "probe ${MODE}: result ${result}, ${errors}")
