#include "io/files/full_name.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/files/letter_case.h"

namespace feldo {

namespace {

constexpr const char* kPlace = "buildFullName";

// The platform's path limit, which counts the terminating NUL.
#ifdef PATH_MAX
constexpr std::size_t kPathLimit = PATH_MAX;
#else
constexpr std::size_t kPathLimit = 260;
#endif
// An MS-DOS full name: drive, colon, path and name.
constexpr std::size_t kDosNameLimit = 129;
// Where there are drives, the longest full name past the usual limit: the
// system's 32,767 UTF-16 units, its terminating NUL and the literal prefix
// "\\?\" counted.
constexpr std::size_t kLongNameLimit = 32767 - 1 - 4;
// The fields of an eight-plus-three name.
constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// "LPT1:" and the like name channels this program does not offer, where
// there are drives.
bool startsWithDevicePrefix(std::string_view name) {
  static constexpr std::string_view kDevices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                  "LPT1", "LPT2", "LPT3", "PIPE"};
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string prefix = upperCased(name.substr(0, 4));
  return std::find(std::begin(kDevices), std::end(kDevices), prefix) != std::end(kDevices);
}

// "NUL:", "CON:", "PRN:", "AUX:", "COM1:" to "COM9:" and "LPT1:" to
// "LPT9:", in any letter case: a device, where there are drives, written
// with the colon MS-DOS allows after a device's name.
bool isDeviceWithColon(std::string_view name) {
  if (name.size() < 4 || name.size() > 5 || name.back() != ':') return false;
  const bool numbered = name.size() == 5;
  if (numbered && (name[3] < '1' || name[3] > '9')) return false;
  // Three letters each, then a digit for the numbered ones.
  for (const char* device = numbered ? "COMLPT" : "NULCONPRNAUX"; *device != '\0'; device += 3) {
    if (upperCased(name[0]) == device[0] && upperCased(name[1]) == device[1] &&
        upperCased(name[2]) == device[2]) {
      return true;
    }
  }
  return false;
}

// A name may not hold what would change what it does (wildcards,
// redirection, quoting) or what no file system here can hold. Where there
// are drives a colon may follow a drive letter alone, which the caller has
// taken off; elsewhere it is an ordinary character. MS-DOS's names hold
// none of the characters that separate its commands' words and switches.
Status checkCharacters(std::string_view name, NameRules rules) {
  const char* const refused = rules == NameRules::posix    ? "*?<>|"
                              : rules == NameRules::drives ? "*?<>|:"
                                                           : "*?<>|:+,;=[]";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) {
      return Failure(kBadFileName, kPlace, "a name may not hold control characters");
    }
    if (c == '"') return Failure(kBadFileName, kPlace, "a name may not hold a double quote");
    if (std::strchr(refused, c) != nullptr) {
      return Failure(kBadFileName, kPlace, std::string("a name may not hold \"") + c + '"');
    }
  }
  return Status();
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

// The parts of a current directory from `start` on.
void appendCurrentParts(const std::string& directory, std::size_t start, std::vector<Part>& parts) {
  while (start < directory.size()) {
    std::size_t stop = directory.find('/', start);
    if (stop == std::string::npos) stop = directory.size();
    if (stop > start) parts.push_back({directory.substr(start, stop - start), true});
    start = stop + 1;
  }
}

// Where there are drives, the end of the root of a current directory on a
// network share ("//SERVER/SHARE/WORK"): the separator after the share, or
// the end; npos for any other directory.
std::size_t shareRootEnd(const std::string& directory) {
  if (directory.size() < 5 || directory[0] != '/' || directory[1] != '/') return std::string::npos;
  const std::size_t server = directory.find('/', 2);
  if (server == std::string::npos || server == 2 || server + 1 == directory.size()) {
    return std::string::npos;
  }
  const std::size_t share = directory.find('/', server + 1);
  return share == std::string::npos ? directory.size() : share;
}

// A current directory as the file system gives it: "/HOME/BOB", or
// "C:/WORK" (or "//SERVER/SHARE/WORK") where there are drives.
Expected<Location> locationOf(const std::optional<std::string>& directory, bool drives) {
  std::size_t rootEnd = directory ? directory->find('/') : std::string::npos;
  if (!drives) {
    if (rootEnd != 0) rootEnd = std::string::npos;
  } else if (rootEnd == 0) {
    rootEnd = shareRootEnd(*directory);
  } else if (rootEnd != 2 || (*directory)[1] != ':') {
    rootEnd = std::string::npos;
  }
  if (rootEnd == std::string::npos) {
    return Failure(kDeviceUnavailable, kPlace, "the current directory cannot be read");
  }
  Location location{directory->substr(0, rootEnd), {}};
  appendCurrentParts(*directory, rootEnd + 1, location.parts);
  return location;
}

// Where there are drives, the system's prefix "\\?\" hands a name over as
// it is: before "UNC\" it stands for the "\\" of a network name.
constexpr std::string_view kLiteralPrefix = "\\\\?\\";

// Where there are drives: where the server of a network name begins
// ("\\server\share\x", or "\\?\UNC\server\share\x"); npos for any other name.
std::size_t networkServerStart(std::string_view typed) {
  if (typed.size() >= 8 && typed.substr(0, 4) == kLiteralPrefix &&
      upperCased(typed.substr(4, 4)) == "UNC\\") {
    return 8;
  }
  if (typed.size() >= 2 && isSeparator(typed[0]) && isSeparator(typed[1])) return 2;
  return std::string_view::npos;
}

// A network name starts at its share, the root "//server/share"; `typed`
// is left with what follows the share.
Expected<Location> networkStartOf(std::string_view& typed, std::size_t serverStart) {
  std::size_t serverEnd = serverStart;
  while (serverEnd < typed.size() && !isSeparator(typed[serverEnd])) ++serverEnd;
  std::size_t shareEnd = std::min(serverEnd + 1, typed.size());
  while (shareEnd < typed.size() && !isSeparator(typed[shareEnd])) ++shareEnd;
  const std::string_view server = typed.substr(serverStart, serverEnd - serverStart);
  const std::string_view share =
      shareEnd > serverEnd ? typed.substr(serverEnd + 1, shareEnd - serverEnd - 1) : "";
  // "\\.\" opens the system's devices by their own names.
  if (server == ".") {
    return Failure(kDeviceUnavailable, kPlace, "\"\\\\.\\\" names a device");
  }
  if (server.empty() || share.empty()) {
    return Failure(kBadFileName, kPlace, "a network name needs a server and a share");
  }
  if (Status status = checkCharacters(server, NameRules::drives); !status.ok()) return status;
  if (Status status = checkCharacters(share, NameRules::drives); !status.ok()) return status;
  Location location{"//" + std::string(server) + "/" + std::string(share), {}};
  typed.remove_prefix(shareEnd);
  return location;
}

// Where the typed name starts: its drive (given, or the current one) and,
// unless it begins with a separator, that drive's current directory; or
// the share of a network name. The current directory is asked for only
// when the name needs it.
Expected<Location> startOf(std::string_view& typed, FileSystem& fs) {
  if (fs.nameRules() == NameRules::posix) {
    if (Status status = checkCharacters(typed, NameRules::posix); !status.ok()) return status;
    if (isSeparator(typed.front())) return Location{};
    return locationOf(fs.currentDirectory(), false);
  }
  // Network names and the literal prefix are Windows's; MS-DOS has neither.
  if (fs.nameRules() == NameRules::drives) {
    // "\\?\C:\x" is "C:\x".
    if (typed.size() >= 6 && typed.substr(0, 4) == kLiteralPrefix && typed[5] == ':') {
      typed.remove_prefix(4);
    }
    const std::size_t serverStart = networkServerStart(typed);
    if (serverStart != std::string_view::npos) {
      Expected<Location> location = networkStartOf(typed, serverStart);
      if (!location.ok()) return location;
      if (Status status = checkCharacters(typed, NameRules::drives); !status.ok()) return status;
      return location;
    }
  }
  const bool driveGiven = typed.size() >= 2 && typed[1] == ':';
  std::optional<std::string> directory;
  if (driveGiven) {
    directory = fs.driveDirectory(upperCased(typed.front()));
    if (!directory) {
      return Failure(kDeviceUnavailable, kPlace,
                     std::string("there is no drive ") + typed.front() + ':');
    }
    typed.remove_prefix(2);
  }
  if (Status status = checkCharacters(typed, fs.nameRules()); !status.ok()) return status;
  Expected<Location> location = locationOf(driveGiven ? directory : fs.currentDirectory(), true);
  if (location.ok() && !typed.empty() && isSeparator(typed.front())) location->parts.clear();
  return location;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A part as an eight-plus-three name: more than eight characters before
// the extension's dot get a dot before the ninth, and the extension keeps
// three. Blanks at the end of either field go, as a directory entry pads
// its fields with blanks: "CATALOG.TXT " is CATALOG.TXT, "FILE." FILE.
Expected<std::string> eightPlusThree(std::string_view part) {
  if (part.front() == '.') {
    return Failure(kBadFileName, kPlace, "an MS-DOS name may not begin with a dot");
  }
  std::size_t dot = part.find('.');
  if (dot == std::string_view::npos && part.size() > kBaseLength) dot = kBaseLength;
  std::string_view base = part.substr(0, dot);
  std::string_view extension;
  if (dot < part.size()) extension = part.substr(part[dot] == '.' ? dot + 1 : dot);
  if (base.size() > kBaseLength || extension.find('.') != std::string_view::npos) {
    return Failure(kBadFileName, kPlace,
                   "an MS-DOS name holds one dot, with at most eight characters before it");
  }
  base = withoutTrailingBlanks(base);
  extension = withoutTrailingBlanks(extension.substr(0, kExtensionLength));
  if (base.empty()) return Failure(kBadFileName, kPlace, "an MS-DOS name of blanks");
  std::string name(base);
  if (!extension.empty()) {
    name += '.';
    name += extension;
  }
  return name;
}

// Appends the parts the user typed. An empty part (two separators in a row)
// is skipped and "." dropped, as the system does. Where there are drives,
// ".." takes away the part before it, and stays at the root (on MS-DOS it
// may not go above it); elsewhere it is kept for the system to follow.
Status appendTypedParts(std::string_view typed, NameRules rules, std::vector<Part>& parts) {
  std::size_t start = 0;
  while (start <= typed.size()) {
    std::size_t stop = start;
    while (stop < typed.size() && !isSeparator(typed[stop])) ++stop;
    const std::string_view part = typed.substr(start, stop - start);
    if (part == ".." && rules != NameRules::posix) {
      if (!parts.empty()) {
        parts.pop_back();
      } else if (rules == NameRules::dos) {
        return Failure(kBadFileName, kPlace, "\"..\" above the root directory");
      }
    } else if (!part.empty() && part != "." && rules == NameRules::dos) {
      Expected<std::string> name = eightPlusThree(part);
      if (!name.ok()) return name.takeStatus();
      parts.push_back({std::move(*name), false});
    } else if (!part.empty() && part != ".") {
      parts.push_back({std::string(part), false});
    }
    start = stop + 1;
  }
  return Status();
}

std::size_t pathLength(const Location& location, bool endsWithSeparator, const FileSystem& fs) {
  std::size_t length = fs.lengthOf(location.root);
  if (location.parts.empty()) return length + 1;
  for (const Part& part : location.parts) length += 1 + fs.lengthOf(part.spelling);
  return length + (endsWithSeparator ? 1 : 0);
}

// The one entry a part denotes: the exact spelling, else the only one that
// matches in another letter case; nothing when none does. Several that
// differ in letter case alone, none of them exact, are not guessed between.
Expected<std::optional<std::string>> entryFor(FileSystem& fs, const std::string& directory,
                                              const std::string& part) {
  Expected<std::vector<std::string>> entries = fs.entriesFor(directory, part);
  if (!entries.ok()) return entries.takeStatus();
  if (entries->empty()) return std::optional<std::string>();
  if (entries->size() > 1) {
    return Failure(kFileNotFound, kPlace,
                   "several names differ from \"" + part + "\" in letter case alone");
  }
  return std::optional<std::string>(std::move(entries->front()));
}

}  // namespace

std::size_t longestFullName() {
  return kPathLimit - 1;
}

std::size_t longestFullName(NameRules rules) {
  return rules == NameRules::dos ? kDosNameLimit : longestFullName();
}

Expected<FullName> buildFullName(std::string_view typed, NameUse use, FileSystem& fs) {
  if (typed.empty()) return Failure(kBadFileNameOrNumber, kPlace);
  const NameRules rules = fs.nameRules();
  if (rules != NameRules::posix && isDeviceWithColon(typed)) typed.remove_suffix(1);
  if (rules != NameRules::posix && startsWithDevicePrefix(typed)) {
    return Failure(kDeviceUnavailable, kPlace,
                   "\"" + std::string(typed.substr(0, 5)) + "\" names a DOS device");
  }
  // The literal prefix asks for the long names the system takes with it.
  const bool longNames =
      rules == NameRules::drives &&
      (typed.substr(0, kLiteralPrefix.size()) == kLiteralPrefix || fs.takesLongNames());
  const std::size_t limit = longNames ? kLongNameLimit : longestFullName(rules);
  std::string_view rest = typed;
  Expected<Location> start = startOf(rest, fs);
  if (!start.ok()) return start.takeStatus();
  Location& location = *start;
  // A name that ends in a separator names a directory: every part is one.
  const bool endsWithSeparator = !rest.empty() && isSeparator(rest.back());
  if (Status status = appendTypedParts(rest, rules, location.parts); !status.ok()) return status;
  // Where there are drives the system is handed the full name; elsewhere
  // the system takes a full name of any depth a stretch at a time, and the
  // name as typed is what must fit one call.
  const std::size_t length =
      rules == NameRules::posix ? fs.lengthOf(typed) : pathLength(location, endsWithSeparator, fs);
  if (length > limit) {
    // Where there are drives, a name's characters are what the limit counts.
    return Failure(kBadFileName, kPlace,
                   "longer than " + std::to_string(limit) +
                       (rules == NameRules::drives ? " characters" : " bytes"));
  }

  // Each typed part spelled as the entry it matches, or as typed from the
  // first part that matches nothing on; MS-DOS matches them itself.
  const bool lookUp = rules != NameRules::dos;
  const bool exactFile = use == NameUse::writing && rules == NameRules::posix && !endsWithSeparator;
  FullName result;
  std::string& path = result.path;
  path = location.root;
  bool directoryExists = true;
  for (std::size_t i = 0; i < location.parts.size(); ++i) {
    const Part& part = location.parts[i];
    std::string spelling = part.spelling;
    const std::string directory = path.empty() || path == location.root ? path + '/' : path;
    const bool isFile = i + 1 == location.parts.size() && !endsWithSeparator;
    // A file written where letter case tells names apart is the file of
    // exactly the typed name.
    if (lookUp && !(exactFile && isFile) && !part.fromCurrentDirectory && directoryExists &&
        spelling != "..") {
      Expected<std::optional<std::string>> entry = entryFor(fs, directory, spelling);
      if (!entry.ok()) return entry.takeStatus();
      if (*entry) {
        spelling = std::move(**entry);
      } else {
        directoryExists = false;
      }
    }
    path += '/';
    path += spelling;
  }
  if (location.parts.empty() || endsWithSeparator) path += '/';
  // Where letter case tells names apart, it tells files apart too.
  result.text = rules == NameRules::posix ? path : upperCased(path);
  if (!lookUp) path = result.text;
  return result;
}

}  // namespace feldo
