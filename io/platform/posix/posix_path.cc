#include "io/platform/posix/posix_path.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace feldo {

namespace {

// Where a call on a path starts: the current directory (for a path short
// enough for one call) or a directory opened on the way, and the rest.
class StartedPath {
 public:
  explicit StartedPath(const std::string& path) {
    std::string rest = path;
    while (rest.size() >= PATH_MAX) {
      // The longest stretch that ends at a separator and fits one call; a
      // part of PATH_MAX bytes or more is too long whatever is done.
      const std::size_t slash = rest.find_last_of('/', PATH_MAX - 1);
      if (slash == std::string::npos || slash == 0) {
        fail(ENAMETOOLONG);
        return;
      }
      const int next =
          ::openat(directory_, rest.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) {
        fail(errno);
        return;
      }
      closeDirectory();
      directory_ = next;
      rest.erase(0, slash + 1);
    }
    rest_ = std::move(rest);
  }
  ~StartedPath() { closeDirectory(); }
  StartedPath(const StartedPath&) = delete;
  StartedPath& operator=(const StartedPath&) = delete;

  // Whether the way there is open; errno says why not.
  bool ok() const {
    if (error_ != 0) errno = error_;
    return error_ == 0;
  }
  int directory() const { return directory_; }
  const char* rest() const { return rest_.c_str(); }

 private:
  void fail(int error) {
    closeDirectory();
    error_ = error;
  }
  void closeDirectory() {
    if (directory_ >= 0) ::close(directory_);
    directory_ = AT_FDCWD;
  }

  int directory_ = AT_FDCWD;
  std::string rest_;
  int error_ = 0;
};

}  // namespace

int openPath(const std::string& path, int flags, mode_t mode) {
  const StartedPath at(path);
  return at.ok() ? ::openat(at.directory(), at.rest(), flags, mode) : -1;
}

int statPath(const std::string& path, struct stat& status) {
  const StartedPath at(path);
  return at.ok() ? ::fstatat(at.directory(), at.rest(), &status, 0) : -1;
}

int linkStatPath(const std::string& path, struct stat& status) {
  const StartedPath at(path);
  return at.ok() ? ::fstatat(at.directory(), at.rest(), &status, AT_SYMLINK_NOFOLLOW) : -1;
}

int renamePath(const std::string& from, const std::string& to) {
  const StartedPath source(from);
  if (!source.ok()) return -1;
  const StartedPath target(to);
  if (!target.ok()) return -1;
  return ::renameat(source.directory(), source.rest(), target.directory(), target.rest());
}

int unlinkPath(const std::string& path) {
  const StartedPath at(path);
  return at.ok() ? ::unlinkat(at.directory(), at.rest(), 0) : -1;
}

DIR* openDirectoryPath(const std::string& path) {
  const int fd = openPath(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* directory = ::fdopendir(fd);
  if (directory == nullptr) ::close(fd);
  return directory;
}

std::string readLinkPath(const std::string& path) {
  const StartedPath at(path);
  if (!at.ok()) return "";
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(at.directory(), at.rest(), target.data(), target.size());
    if (length < 0) return "";
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace feldo
