// Building the full name of a typed name, held against the name rules of a
// POSIX system: an empty name fails with 52; an unreadable current
// directory (for a relative name) with 68; a control byte, a double quote,
// a wildcard, '<', '>' or '|', or a typed name longer than the platform
// takes in one call with 64 (a colon is an ordinary character; the full
// name may be longer, the system taking it a stretch at a time); a part
// that matches several entries in other letter case and none exactly with
// 53. Anything else gives the absolute name, empty and "." parts dropped
// and ".." kept for the system, spelled as the entries are: the same as the
// model's in other letter case only, and the on-disk path itself, as
// letter case tells files apart.
//
// Input: byte 0 picks the current directory (bits 0-2) and may put a long
// run of parts (bits 4-5) before the name, of a length near the limit that
// byte 1 trims; the rest is the name as typed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "io/failure.h"
#include "io/files/full_name.h"
#include "io/files/letter_case.h"
#include "test/support/memory_file_system.h"

namespace feldo::fuzz {
namespace {

using feldo::upperCased;

std::vector<std::string> splitAt(std::string_view text, std::string_view separators) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
      parts.emplace_back(text.substr(from, i - from));
      from = i + 1;
    }
  }
  return parts;
}

// The directories of the file system the fuzzer builds, by path, with
// their entries; a path that is no key is a file or nothing.
class ModelTree {
 public:
  void add(const std::string& path) {
    std::string directory = "/";
    for (const std::string& part : splitAt(path, "/")) {
      if (part.empty()) continue;
      entries_[directory].insert(part);
      directory = directory == "/" ? "/" + part : directory + "/" + part;
    }
  }
  void addDirectory(const std::string& path) {
    add(path);
    entries_[path.empty() ? "/" : path];
  }
  // The entries of `directory` in any letter case; null when it is none.
  const std::set<std::string>* entries(const std::string& directory) const {
    const auto found = entries_.find(directory);
    return found == entries_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, std::set<std::string>> entries_;
};

// The full name's text by the rules, or the failure number.
struct ModelName {
  std::string text;
  int failure = 0;
};

ModelName modelNameOf(const std::string& typed, const std::optional<std::string>& cwd,
                      const ModelTree& tree) {
  if (typed.empty()) return {"", feldo::kBadFileNameOrNumber};
  for (const char c : typed) {
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\"*?<>|", c) != nullptr) {
      return {"", feldo::kBadFileName};
    }
  }
  std::vector<std::string> parts;  // as typed, or as the current directory has them
  std::vector<bool> typedPart;
  std::string rest = typed;
  if (typed[0] != '/' && typed[0] != '\\') {
    if (!cwd) return {"", feldo::kDeviceUnavailable};
    for (const std::string& part : splitAt(*cwd, "/")) {
      if (!part.empty()) {
        parts.push_back(part);
        typedPart.push_back(false);
      }
    }
  }
  for (const std::string& part : splitAt(rest, "/\\")) {
    if (part.empty() || part == ".") continue;
    parts.push_back(part);
    typedPart.push_back(true);
  }
  const bool endsWithSeparator = typed.back() == '/' || typed.back() == '\\';
  if (typed.size() > feldo::longestFullName()) return {"", feldo::kBadFileName};

  // The walk of the lookups: where the system stands, while it stands anywhere.
  std::vector<std::string> at;
  bool exists = true;
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    text += "/" + upperCased(part);
    std::string here;
    for (const std::string& name : at) here += "/" + name;
    if (here.empty()) here = "/";
    if (!exists) continue;
    if (part == "..") {
      if (tree.entries(here) == nullptr) {
        exists = false;
      } else if (!at.empty()) {
        at.pop_back();
      }
      continue;
    }
    const std::set<std::string>* entries = tree.entries(here);
    std::vector<std::string> matches;
    if (entries != nullptr) {
      for (const std::string& entry : *entries) {
        if (feldo::sameIgnoringLetterCase(entry, part)) matches.push_back(entry);
      }
    }
    if (std::find(matches.begin(), matches.end(), part) != matches.end()) {
      at.push_back(part);
    } else if (matches.size() == 1) {
      at.push_back(matches.front());
    } else if (matches.size() > 1 && typedPart[i]) {
      return {"", feldo::kFileNotFound};
    } else {
      exists = false;
    }
  }
  if (parts.empty() || endsWithSeparator) text += "/";
  return {text, 0};
}

// A current directory made of the input's bytes, as a system could report
// it: absolute, parts of any bytes but '/' and NUL, none of them "." or "..".
std::string directoryFrom(std::string_view bytes) {
  std::string cwd;
  for (const std::string& part : splitAt(bytes, std::string_view("/\0", 2))) {
    if (part.empty() || part == "." || part == "..") continue;
    cwd += "/" + part;
  }
  return cwd.empty() ? "/" : cwd;
}

}  // namespace

// libFuzzer's entry point: C linkage makes it the global one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string typed(reinterpret_cast<const char*>(data + 2), size - 2);
  std::optional<std::string> cwd;
  switch (data[0] & 7u) {
    case 0: break;  // unreadable
    case 1: cwd = "/"; break;
    case 2: cwd = "/home/bob/work"; break;
    case 3: cwd = "/srv/.cache/v1.2.3/a+b"; break;
    case 4: cwd = "/Mixed/Case"; break;
    default: {
      // The name's first bytes, up to a NUL, are the directory.
      const std::size_t nul = typed.find('\0');
      cwd = directoryFrom(std::string_view(typed).substr(0, nul));
      typed.erase(0, nul == std::string::npos ? typed.size() : nul + 1);
    }
  }
  const unsigned longRun = (data[0] >> 4) & 3u;
  if (longRun != 0) {
    const std::size_t length = feldo::longestFullName() - 40 + data[1] % 64;
    std::string run = longRun == 1 ? "/" : "";
    while (run.size() < length) run += longRun == 3 ? "y" : "abcdefg/";
    typed = run.substr(0, length) + typed;
  }

  feldo::MemoryFileSystem fs;
  ModelTree tree;
  fs.setCurrentDirectory(cwd);
  if (cwd) tree.addDirectory(*cwd);
  for (const char* file : {"/home/bob/work/FILES.LST", "/home/bob/work/Sub/notes.txt",
                           "/Mixed/Case/List.Lst", "/Mixed/Case/LIST.LST"}) {
    fs.addFile(file);
    tree.add(file);
  }
  fs.addDirectory("/MIXED/CASE");
  tree.addDirectory("/MIXED/CASE");
  tree.addDirectory("/home/bob/work/Sub");
  tree.addDirectory("/Mixed/Case");

  const ModelName want = modelNameOf(typed, cwd, tree);
  feldo::Expected<feldo::FullName> built = feldo::buildFullName(typed, feldo::NameUse::reading, fs);
  const int failure = built.ok() ? 0 : built.failure().number();
  FUZZ_CHECK(failure == want.failure,
             "failure " << failure << " for " << shown(typed) << ", expected " << want.failure);
  if (failure != 0) return 0;
  const feldo::FullName& got = *built;

  FUZZ_CHECK(upperCased(got.text) == want.text,
             "full name " << shown(got.text) << ", expected " << shown(want.text));
  // What holds of every full name, whatever the model says.
  FUZZ_CHECK(got.text.front() == '/', "not absolute");
  const std::string_view inner =
      std::string_view(got.text).substr(1, got.text.size() - (got.text.back() == '/' ? 2 : 1));
  if (!inner.empty()) {
    for (const std::string& part : splitAt(inner, "/")) {
      FUZZ_CHECK(!part.empty() && part != ".",
                 "a part " << shown(part) << " in " << shown(got.text));
    }
  }
  FUZZ_CHECK(got.path == got.text, "path " << shown(got.path) << " is not the full name");
  return 0;
}

}  // namespace feldo::fuzz
