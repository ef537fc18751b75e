#include "io/full_name.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "io/failure.h"

namespace feldo {

namespace {

constexpr const char* kPlace = "buildFullName";

// The platform's path limit, which counts the terminating NUL.
#ifdef PATH_MAX
constexpr std::size_t kPathLimit = PATH_MAX;
#else
constexpr std::size_t kPathLimit = 260;
#endif

char upperCased(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upperCased(c);
  return result;
}

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// "LPT1:" and the like name channels this program does not offer.
bool startsWithDevicePrefix(std::string_view name) {
  static constexpr std::string_view kDevices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                  "LPT1", "LPT2", "LPT3", "PIPE"};
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string prefix = upperCased(name.substr(0, 4));
  return std::find(std::begin(kDevices), std::end(kDevices), prefix) != std::end(kDevices);
}

bool isForbidden(unsigned char c) {
  return c < 0x20 || std::strchr("\"+,:;<=>[]|*?", c) != nullptr;
}

void checkTypedPart(std::string_view part) {
  if (std::any_of(part.begin(), part.end(), [](char c) { return isForbidden(c); })) {
    throw Failure(kBadFileName, kPlace);
  }
  if (part == "." || part == "..") return;
  // An empty part comes from two separators in a row or a trailing one.
  if (part.empty() || part.front() == '.' || std::count(part.begin(), part.end(), '.') > 1) {
    throw Failure(kBadFileName, kPlace);
  }
}

struct Part {
  std::string spelling;
  // A part of the current directory: spelled as the system has it, so it
  // needs no lookup.
  bool fromCurrentDirectory;
};

// Where a path starts, and the parts after it: the root is "" where paths
// begin with '/', or the drive ("C:") where there are drives.
struct Location {
  std::string root;
  std::vector<Part> parts;
};

// A current directory as the file system gives it: "/HOME/BOB", or
// "C:/WORK" where there are drives.
Location locationOf(const std::optional<std::string>& directory, bool drives) {
  const std::size_t slash = directory ? directory->find('/') : std::string::npos;
  if (slash != (drives ? 2 : 0) || (drives && (*directory)[1] != ':')) {
    throw Failure(kDeviceUnavailable, kPlace);
  }
  Location location{directory->substr(0, slash), {}};
  std::size_t start = slash + 1;
  while (start < directory->size()) {
    std::size_t stop = directory->find('/', start);
    if (stop == std::string::npos) stop = directory->size();
    if (stop > start) location.parts.push_back({directory->substr(start, stop - start), true});
    start = stop + 1;
  }
  return location;
}

// Where the typed name starts: its drive (given, or the current one) and,
// unless it begins with a separator, that drive's current directory. The
// current directory is asked for only when the name needs it.
Location startOf(std::string_view& typed, FileSystem& fs) {
  const bool driveGiven = typed.size() >= 2 && typed[1] == ':';
  if (!fs.hasDrives()) {
    // A drive letter names a unit that does not exist here.
    if (driveGiven) throw Failure(kDeviceUnavailable, kPlace);
    if (isSeparator(typed.front())) {
      typed.remove_prefix(1);
      return Location{};
    }
    return locationOf(fs.currentDirectory(), false);
  }
  Location location = locationOf(
      driveGiven ? fs.driveDirectory(upperCased(typed.front())) : fs.currentDirectory(), true);
  if (driveGiven) typed.remove_prefix(2);
  if (!typed.empty() && isSeparator(typed.front())) {
    typed.remove_prefix(1);
    location.parts.clear();
  }
  return location;
}

// Appends the parts the user typed, resolving "." and ".." by the letters
// alone, as the name reads.
void appendTypedParts(std::string_view typed, std::vector<Part>& parts) {
  std::size_t start = 0;
  while (true) {
    std::size_t stop = start;
    while (stop < typed.size() && !isSeparator(typed[stop])) ++stop;
    const std::string_view part = typed.substr(start, stop - start);
    checkTypedPart(part);
    if (part == "..") {
      if (parts.empty()) throw Failure(kBadFileName, kPlace);
      parts.pop_back();
    } else if (part != ".") {
      parts.push_back({std::string(part), false});
    }
    if (stop == typed.size()) return;
    start = stop + 1;
  }
}

std::size_t pathLength(const Location& location) {
  std::size_t length = location.root.size();
  if (location.parts.empty()) return length + 1;
  for (const Part& part : location.parts) length += 1 + part.spelling.size();
  return length;
}

// The path to open: each typed part spelled as the directory entry it
// matches, or as typed from the first part that matches nothing on.
std::string spellOnDisk(const Location& location, FileSystem& fs) {
  std::string path = location.root;
  bool directoryExists = true;
  for (const Part& part : location.parts) {
    std::string spelling = part.spelling;
    if (!part.fromCurrentDirectory && directoryExists) {
      const std::string directory = path.size() == location.root.size() ? path + '/' : path;
      if (std::optional<std::string> entry = fs.findEntry(directory, spelling)) {
        spelling = std::move(*entry);
      } else {
        directoryExists = false;
      }
    }
    path += '/';
    path += spelling;
  }
  return location.parts.empty() ? path + '/' : path;
}

}  // namespace

std::size_t longestFullName() {
  return kPathLimit - 1;
}

bool sameIgnoringLetterCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upperCased(x) == upperCased(y);
         });
}

FullName buildFullName(const TypedName& name, FileSystem& fs) {
  const std::string& typed = name.typed;
  if (typed.empty()) throw Failure(kBadFileNameOrNumber, kPlace);
  if (startsWithDevicePrefix(typed)) throw Failure(kDeviceUnavailable, kPlace);

  std::string_view rest = typed;
  Location location = startOf(rest, fs);
  appendTypedParts(rest, location.parts);
  if (pathLength(location) > longestFullName()) throw Failure(kBadFileName, kPlace);

  std::string path = spellOnDisk(location, fs);
  return FullName{upperCased(path), std::move(path)};
}

}  // namespace feldo
