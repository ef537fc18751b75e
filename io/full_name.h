#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/file_system.h"

namespace feldo {

// A name as the system holds it (letters a to z upper-cased) beside the
// spelling the user typed; both have the same length.
struct TypedName {
  std::string text;
  std::string typed;
};

// A name made absolute and checked: `text` is the upper-cased full name that
// decides whether two names are the same file, `path` the on-disk path to
// open, spelled as the directory entries are (or as typed where none is).
struct FullName {
  std::string text;
  std::string path;
};

// Builds the full name from the typed spelling; raises 52 (empty), 64 (a
// rule of the name broken, or longer than longestFullName()) or 68 (a device
// prefix, a drive letter of a drive that does not exist, an unreadable
// current directory).
FullName buildFullName(const TypedName& name, FileSystem& fs);

// The longest full name, in bytes, that the platform can open.
std::size_t longestFullName();

// How a name part is matched to a directory entry: letters a to z match
// their capitals; every other byte only itself.
bool sameIgnoringLetterCase(std::string_view a, std::string_view b);

}  // namespace feldo
