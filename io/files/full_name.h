#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/platform/file_system.h"

namespace feldo {

// What a name is built for. A file read, and every directory on either
// path, may be named in any letter case; a file written is, where letter
// case tells names apart, the file of exactly the name typed.
enum class NameUse { reading, writing };

// A name made absolute and checked: `text` is the full name that decides
// whether two names are the same file (upper-cased where letter case does
// not tell names apart), `path` the path to open, spelled as the directory
// entries are (or as typed where none is).
struct FullName {
  std::string text;
  std::string path;
};

// Builds the full name from the typed spelling; fails with kBadFileNameOrNumber
// (empty), kFileNotFound (several entries match a part and none exactly),
// kBadFileName (a byte or character no name may hold, a part that breaks
// the rules of MS-DOS's names, a network name without a share, or longer
// than longestFullName(rules)) or kDeviceUnavailable (a device prefix or
// path, a drive that does not exist, an unreadable current directory).
Expected<FullName> buildFullName(std::string_view typed, NameUse use, FileSystem& fs);

// The longest full name that the platform can open, in the units of
// FileSystem::lengthOf, and that the name rules take (fewer on MS-DOS).
std::size_t longestFullName();
std::size_t longestFullName(NameRules rules);

}  // namespace feldo
