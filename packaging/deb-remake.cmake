# Run by CPack on the .deb it has made, which depends on more than the
# sources: its Installed-Size adds up the sizes the file system gives the
# staged folders (4096 bytes each on ext4, less on a tmpfs), and its ar
# members carry the modes that CPack's temporary files got from the umask.
# So the package is made anew by dpkg-deb, Debian's own tool, from the same
# staged files and CPack's control and md5sums, with Installed-Size counted
# as dpkg-gencontrol counts it: every file's size in KiB rounded up, 1 for
# every folder. dpkg-deb makes every member and file root's, in the order
# of their names, dated SOURCE_DATE_EPOCH (packaging/time.cmake).
find_program(FELDO_DPKG_DEB dpkg-deb)
if(NOT FELDO_DPKG_DEB)
  message(FATAL_ERROR "dpkg-deb is needed for the Debian package")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(root "${CPACK_TEMPORARY_DIRECTORY}")
  file(REMOVE "${root}/debian-binary" "${root}/control.tar.gz" "${root}/data.tar.gz")
  file(MAKE_DIRECTORY "${root}/DEBIAN")
  file(RENAME "${root}/control" "${root}/DEBIAN/control")
  file(RENAME "${root}/md5sums" "${root}/DEBIAN/md5sums")

  set(size 0)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  list(FILTER entries EXCLUDE REGEX "^DEBIAN(/|$)")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${root}/${entry}")
      math(EXPR size "${size} + 1")
    else()
      file(SIZE "${root}/${entry}" bytes)
      math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()
  file(READ "${root}/DEBIAN/control" control)
  string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${size}" control "${control}")
  string(REGEX REPLACE "\n+$" "\n" control "${control}")
  file(WRITE "${root}/DEBIAN/control" "${control}")

  set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(CHMOD "${root}" "${root}/DEBIAN" PERMISSIONS ${readable} OWNER_EXECUTE GROUP_EXECUTE
    WORLD_EXECUTE)
  file(CHMOD "${root}/DEBIAN/control" "${root}/DEBIAN/md5sums" PERMISSIONS ${readable})
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" . ${entries}
    WORKING_DIRECTORY "${root}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "touch could not date the staged files: ${result}")
  endif()
  file(REMOVE "${package}")
  execute_process(COMMAND "${FELDO_DPKG_DEB}" --root-owner-group -Zgzip --build "${root}" "${package}"
    OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not make ${package}: ${result}")
  endif()
endforeach()
