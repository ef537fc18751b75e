# What keeps two builds of the same sources the same bytes, in whatever
# folder, at whatever time and under whatever umask they are made
# (tools/test-package.sh and tools/test-windows.sh build twice and compare):
# the source and build folders are written as "." in debug information and
# __FILE__; feldo.exe's PE header gets no time stamp; and the folders that
# `cmake --install` makes are 0755, as install() gives its files their
# modes. The packages take their time and their modes from packaging/.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
