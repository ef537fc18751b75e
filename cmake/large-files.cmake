# Files past 2 GiB and times past 2038 on every Linux build, the 32-bit
# ones too: 64-bit file offsets (off_t, and the 64-bit calls behind open,
# lseek, fstat and readdir, whose 32-bit forms fail such a file or folder
# entry with EOVERFLOW), and a 64-bit time_t where the C library offers
# one (glibc 2.34 or later). A 64-bit build has both already.
add_compile_definitions(_FILE_OFFSET_BITS=64)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_DEFINITIONS -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64)
check_cxx_source_compiles([[
#include <ctime>
static_assert(sizeof(std::time_t) >= 8, "a 32-bit time_t");
int main() { return 0; }
]] FELDO_HAS_64_BIT_TIME)
unset(CMAKE_REQUIRED_DEFINITIONS)
if(FELDO_HAS_64_BIT_TIME)
  add_compile_definitions(_TIME_BITS=64)
endif()
