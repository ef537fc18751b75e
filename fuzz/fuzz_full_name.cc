// Building the full name of a typed name, held against the name rules: an
// empty name fails with 52; a device prefix, a drive letter or an unreadable
// current directory (for a relative name) with 68; a forbidden byte, a
// wildcard, an empty part, a part that begins with a dot or holds two, ".."
// above the root, or a full name longer than the platform takes with 64.
// Anything else gives the absolute, upper-cased name with "." and ".."
// resolved, and an on-disk path that differs from it in letter case only.
//
// Input: byte 0 picks the current directory (bits 0-2) and may put a long
// run of parts (bits 4-5) before the name, of a length near the limit that
// byte 1 trims; the rest is the name as typed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "io/failure.h"
#include "io/full_name.h"
#include "io/memory_file_system.h"

namespace {

std::string UpperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::vector<std::string> Split(std::string_view text, std::string_view separators) {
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

// The full name's text by the rules, or the failure number.
struct ModelName {
  std::string text;
  int failure = 0;
};

ModelName Model(const std::string& typed, const std::optional<std::string>& cwd) {
  if (typed.empty()) return {"", feldo::kBadFileNameOrNumber};
  static const char* const kDevices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                         "LPT1", "LPT2", "LPT3", "PIPE"};
  if (typed.size() >= 5 && typed[4] == ':') {
    const std::string head = UpperCased(typed.substr(0, 4));
    for (const char* device : kDevices) {
      if (head == device) return {"", feldo::kDeviceUnavailable};
    }
  }
  if (typed.size() >= 2 && typed[1] == ':') return {"", feldo::kDeviceUnavailable};
  std::vector<std::string> parts;
  std::string rest = typed;
  if (typed[0] == '/' || typed[0] == '\\') {
    rest.erase(0, 1);
  } else {
    if (!cwd) return {"", feldo::kDeviceUnavailable};
    for (const std::string& part : Split(*cwd, "/")) {
      if (!part.empty()) parts.push_back(UpperCased(part));
    }
  }
  for (const std::string& part : Split(rest, "/\\")) {
    for (const char c : part) {
      if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\"+,:;<=>[]|*?", c) != nullptr) {
        return {"", feldo::kBadFileName};
      }
    }
    if (part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return {"", feldo::kBadFileName};
      parts.pop_back();
      continue;
    }
    if (part.empty() || part[0] == '.' || std::count(part.begin(), part.end(), '.') > 1) {
      return {"", feldo::kBadFileName};
    }
    parts.push_back(UpperCased(part));
  }
  std::string text;
  for (const std::string& part : parts) text += "/" + part;
  if (text.empty()) text = "/";
  if (text.size() > feldo::longestFullName()) return {"", feldo::kBadFileName};
  return {text, 0};
}

// A current directory made of the input's bytes, as a system could report
// it: absolute, parts of any bytes but '/' and NUL, none of them "." or "..".
std::string DirectoryFrom(std::string_view bytes) {
  std::string cwd;
  for (const std::string& part : Split(bytes, std::string_view("/\0", 2))) {
    if (part.empty() || part == "." || part == "..") continue;
    cwd += "/" + part;
  }
  return cwd.empty() ? "/" : cwd;
}

}  // namespace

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
      cwd = DirectoryFrom(std::string_view(typed).substr(0, nul));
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
  fs.setCurrentDirectory(cwd);
  fs.addFile("/home/bob/work/FILES.LST");
  fs.addFile("/home/bob/work/Sub/notes.txt");
  fs.addFile("/Mixed/Case/List.Lst");
  fs.addFile("/Mixed/Case/LIST.LST");
  fs.addDirectory("/MIXED/CASE");

  const ModelName want = Model(typed, cwd);
  int failure = 0;
  feldo::FullName got;
  try {
    got = feldo::buildFullName(feldo::TypedName{UpperCased(typed), typed}, fs);
  } catch (const feldo::Failure& f) {
    failure = f.number();
  }
  FUZZ_CHECK(failure == want.failure, "failure " << failure << " for " << fuzzfeldo::Shown(typed)
                                                 << ", expected " << want.failure);
  if (failure != 0) return 0;

  FUZZ_CHECK(got.text == want.text, "full name " << fuzzfeldo::Shown(got.text) << ", expected "
                                                 << fuzzfeldo::Shown(want.text));
  // What holds of every full name, whatever the model says.
  FUZZ_CHECK(got.text.size() <= feldo::longestFullName(), "longer than the platform takes");
  FUZZ_CHECK(got.text.front() == '/', "not absolute");
  FUZZ_CHECK(
      std::none_of(got.text.begin(), got.text.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
      "a lower-case letter in " << fuzzfeldo::Shown(got.text));
  if (got.text != "/") {
    for (const std::string& part : Split(std::string_view(got.text).substr(1), "/")) {
      FUZZ_CHECK(!part.empty() && part != "." && part != "..",
                 "a part " << fuzzfeldo::Shown(part) << " in " << fuzzfeldo::Shown(got.text));
    }
  }
  FUZZ_CHECK(UpperCased(got.path) == got.text,
             "path " << fuzzfeldo::Shown(got.path) << " is not the full name in other letters");
  return 0;
}
