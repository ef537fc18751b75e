# Run by CPack on the staged files before the package is made, to leave them
# as Debian's own tools would: manual pages and the changelog compressed
# with gzip -9n (no name, no time stamp, so the same bytes every time), and
# the compiler's notes (.comment, .note) taken out of the program, which
# CPack's strip keeps; and lintian's overrides put in, which belong to the
# package alone.
file(GLOB_RECURSE staged_pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1")
file(GLOB_RECURSE staged_changelogs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/*/changelog")
foreach(file IN LISTS staged_pages staged_changelogs)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip -9nf ${file} failed: ${result}")
  endif()
endforeach()

file(GLOB_RECURSE staged_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(file IN LISTS staged_programs)
  execute_process(COMMAND "${CPACK_FELDO_OBJCOPY}" --remove-section=.comment
    --remove-section=.note "${file}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CPACK_FELDO_OBJCOPY} on ${file} failed: ${result}")
  endif()
endforeach()

set(overrides "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
configure_file("${CPACK_FELDO_LINTIAN_OVERRIDES}" "${overrides}/${CPACK_PACKAGE_NAME}" COPYONLY)
