#pragma once

// A fresh temporary directory for one test, removed with everything in it when
// the test is over, and small helpers for the files a test puts there.

#include <string>
#include <string_view>

namespace feldo::e2e {

class ScratchDir {
 public:
  ScratchDir();  // under the system's temporary directory (TMPDIR or its default)
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);  // throws when it cannot be read
bool exists(const std::string& path);

}  // namespace feldo::e2e
