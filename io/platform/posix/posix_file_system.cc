#include "io/platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "io/failure.h"
#include "io/files/letter_case.h"
#include "io/platform/posix/posix_errors.h"
#include "io/platform/posix/posix_path.h"
#include "io/platform/safe_point.h"

namespace feldo {

// Lists and catalogs past 2 GiB on 32-bit machines too: the build asks for
// 64-bit file offsets (cmake/large-files.cmake), without which the system
// refuses such a file, and a directory's entries, with EOVERFLOW.
static_assert(sizeof(off_t) >= 8, "a 32-bit off_t: build with -D_FILE_OFFSET_BITS=64");

namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;
constexpr mode_t kCreationMode = 0666;  // narrowed by the umask

// Runs a system call again when a signal cut it short, once the safe point
// has acted on what the signal asked for. Gives the call's result, or the
// failure the safe point reported (an interrupt, the console's output
// refused), which ends the run.
template <typename Call>
auto retryAtSafePoints(Call call) -> Expected<decltype(call())> {
  while (true) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
    if (Status status = actAtSafePoint(); !status.ok()) return status;
  }
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string entryPath(const std::string& directory, const std::string& part) {
  return directory == "/" ? "/" + part : directory + "/" + part;
}

bool isDirectory(const std::string& path) {
  struct stat status;
  return statPath(path, status) == 0 && S_ISDIR(status.st_mode);
}

Failure openingFailure(int error, const std::string& path, FileOperation operation,
                       const char* place) {
  if (error == ENOENT && !isDirectory(parentOf(path))) return Failure(kPathNotFound, place);
  return Failure(failureNumberForErrno(error, operation), place, reasonForErrno(error));
}

// What stat says a file is. The null device is told by its device number,
// which is that of /dev/null wherever the system keeps it.
FileKind kindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return FileKind::diskFile;
  if (!S_ISCHR(status.st_mode)) return FileKind::pipe;
  static const dev_t nullDevice = [] {
    struct stat null;
    return ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) ? null.st_rdev : dev_t(-1);
  }();
  return status.st_rdev == nullDevice ? FileKind::nullDevice : FileKind::device;
}

FileIdentity identityOfStatus(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

class PosixFileHandle : public FileHandle {
 public:
  PosixFileHandle(int fd, const struct stat& status)
      : fd_(fd),
        kind_(kindOf(status)),
        identity_(identityOfStatus(status)),
        size_(kind_ == FileKind::diskFile ? static_cast<std::uint64_t>(status.st_size) : 0) {}
  ~PosixFileHandle() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFileHandle(const PosixFileHandle&) = delete;
  PosixFileHandle& operator=(const PosixFileHandle&) = delete;

  FileKind kind() const override { return kind_; }
  FileIdentity identity() const override { return identity_; }
  std::uint64_t sizeAtOpen() const override { return size_; }

  Expected<std::size_t> read(char* buffer, std::size_t size) override {
    Expected<ssize_t> count = retryAtSafePoints([&] { return ::read(fd_, buffer, size); });
    if (!count.ok()) return count.takeStatus();
    if (*count < 0) return transferFailure(errno, "read");
    return static_cast<std::size_t>(*count);
  }

  // A write cut short by a signal reaches a safe point, and then goes on.
  Written writeOnce(const char* data, std::size_t size) override {
    Expected<ssize_t> count = retryAtSafePoints([&] { return ::write(fd_, data, size); });
    if (!count.ok()) return {0, count.takeStatus()};
    if (*count >= 0) return {static_cast<std::size_t>(*count), Status()};
    return {0, transferFailure(errno, "write")};
  }

  // Only a regular file has a length to cut; a FIFO or a device has none.
  Status truncate() override {
    if (kind_ != FileKind::diskFile) return Status();
    Expected<int> cut = retryAtSafePoints([&] { return ::ftruncate(fd_, 0); });
    if (!cut.ok()) return cut.takeStatus();
    if (*cut != 0) return transferFailure(errno, "truncate");
    return Status();
  }

  // The descriptor is released even when close reports an error, so it is
  // never closed twice; EINTR leaves nothing to retry.
  Status close() override {
    if (fd_ < 0) return Status();
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
      return transferFailure(errno, "close");
    }
    return Status();
  }

 protected:
  // A device's failure is a Device I/O error, which does not say what a
  // full one does: its reason does.
  Failure transferFailure(int error, const char* place) const {
    std::string reason =
        isCharacterDevice() && error == ENOSPC ? std::strerror(error) : reasonForErrno(error);
    return FileHandle::transferFailure(failureNumberForErrno(error, FileOperation::transfer), place,
                                       std::move(reason));
  }

 private:
  int fd_;
  const FileKind kind_;
  const FileIdentity identity_;
  const std::uint64_t size_;
};

// A new file beside the catalog it is to replace: removed at close(), and
// renamed over the catalog at commit(), which rename makes one step, so
// that the catalog is the old one or the new one, whole. It is the
// catalog's identity that the same-file tests see.
class ReplacementHandle : public PosixFileHandle {
 public:
  ReplacementHandle(int fd, const struct stat& status, std::string path, std::string target,
                    std::optional<FileIdentity> targetIdentity)
      : PosixFileHandle(fd, status),
        path_(std::move(path)),
        target_(std::move(target)),
        targetIdentity_(targetIdentity) {}
  ~ReplacementHandle() override { close().ignore(); }

  FileIdentity identity() const override {
    return targetIdentity_ ? *targetIdentity_ : PosixFileHandle::identity();
  }
  bool writesInPlaceOfAnother() const override { return true; }

  Status close() override {
    if (done_) return Status();
    done_ = true;
    PosixFileHandle::close().ignore();
    unlinkPath(path_);
    return Status();
  }

  Status commit() override {
    if (done_) return Status();
    if (Status closed = PosixFileHandle::close(); !closed.ok()) {
      close().ignore();
      return closed;
    }
    if (renamePath(path_, target_) != 0) {
      const int error = errno;
      close().ignore();
      return transferFailure(error, "close");
    }
    done_ = true;
    return Status();
  }

 private:
  const std::string path_;
  const std::string target_;
  const std::optional<FileIdentity> targetIdentity_;
  bool done_ = false;
};

// The name of the new file beside `target`, in the same directory, for the
// `attempt`-th try: ".NAME.feldo-PID", so that a user who finds one after
// a kill knows it, or ".feldo-PID" where a name that long is refused.
std::string besideName(const std::string& target, int attempt, bool shortName) {
  const std::size_t slash = target.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string beside = directory + "." + (shortName ? std::string() : name + ".") + "feldo-" +
                       std::to_string(::getpid());
  if (attempt > 0) beside += "-" + std::to_string(attempt);
  return beside;
}

// Makes the new file that is to replace `target`, with the old catalog's
// permissions and, where the process may set them, its owner and group
// (`old`; null when there is no catalog yet).
Expected<std::unique_ptr<FileHandle>> createBeside(const std::string& target,
                                                   const struct stat* old) {
  static constexpr const char* kPlace = "openForWriting";
  constexpr FileOperation kOperation = FileOperation::openForWriting;
  bool shortName = false;
  for (int attempt = 0;; ++attempt) {
    const std::string path = besideName(target, attempt, shortName);
    Expected<int> fd = retryAtSafePoints([&] {
      return openPath(path, O_WRONLY | O_CREAT | O_EXCL | kOpenFlags,
                      old != nullptr ? 0600 : kCreationMode);
    });
    if (!fd.ok()) return fd.takeStatus();
    if (*fd < 0) {
      const int error = errno;
      // Another run's file, or one that a killed run left: never touched.
      if (error == EEXIST && attempt < 100) continue;
      if (error == ENAMETOOLONG && !shortName) {
        shortName = true;
        attempt = -1;
        continue;
      }
      return openingFailure(error, target, kOperation, kPlace);
    }
    if (old != nullptr) {
      // Ownership first, as a change of owner clears the set-id bits.
      if (::fchown(*fd, old->st_uid, old->st_gid) != 0) {
        // Not the process's to give: the new file stays the process's own.
      }
      ::fchmod(*fd, old->st_mode & 07777);
    }
    struct stat status;
    if (::fstat(*fd, &status) != 0) {
      const int error = errno;
      ::close(*fd);
      unlinkPath(path);
      return Failure(failureNumberForErrno(error, kOperation), kPlace, reasonForErrno(error));
    }
    std::optional<FileIdentity> identity;
    if (old != nullptr) identity = identityOfStatus(*old);
    return std::unique_ptr<FileHandle>(
        std::make_unique<ReplacementHandle>(*fd, status, path, target, identity));
  }
}

// The file a name leads to through its symbolic links, whose place the new
// catalog takes (the links stay); the name itself when it is no link. The
// links are followed as the system follows them, a relative one from its
// own directory, at any depth.
std::string linkTarget(const std::string& path) {
  std::string target = path;
  // As many as the system follows before it gives up (ELOOP).
  constexpr int kMostLinks = 40;
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat status;
    if (linkStatPath(target, status) != 0 || !S_ISLNK(status.st_mode)) return target;
    const std::string leadsTo = readLinkPath(target);
    if (leadsTo.empty()) return target;
    target = leadsTo.front() == '/' ? leadsTo : parentOf(target) + "/" + leadsTo;
  }
  return path;
}

// Takes over an open descriptor; a directory is refused, as no text file
// can be read from or written to it.
Expected<std::unique_ptr<FileHandle>> handleFor(int fd, FileOperation operation,
                                                const char* place) {
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return Failure(failureNumberForErrno(error, operation), place, reasonForErrno(error));
  }
  if (S_ISDIR(status.st_mode)) {
    ::close(fd);
    return Failure(kPathFileAccessError, place, reasonForErrno(EISDIR));
  }
  return std::unique_ptr<FileHandle>(std::make_unique<PosixFileHandle>(fd, status));
}

// A symbolic link whose target does not exist.
bool isDanglingLink(const std::string& path) {
  struct stat status;
  return linkStatPath(path, status) == 0 && S_ISLNK(status.st_mode) &&
         statPath(path, status) != 0 && errno == ENOENT;
}

// Creates the file a dangling symbolic link names; a directory on the way
// there that does not exist is a path not found.
Expected<std::unique_ptr<FileHandle>> createThroughLink(const std::string& path) {
  static constexpr const char* kPlace = "openForWriting";
  Expected<int> fd = retryAtSafePoints(
      [&] { return openPath(path, O_WRONLY | O_CREAT | kOpenFlags, kCreationMode); });
  if (!fd.ok()) return fd.takeStatus();
  if (*fd >= 0) return handleFor(*fd, FileOperation::openForWriting, kPlace);
  if (errno == ENOENT) return Failure(kPathNotFound, kPlace, "the symbolic link leads nowhere");
  return openingFailure(errno, path, FileOperation::openForWriting, kPlace);
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

std::optional<std::string> PosixFileSystem::currentDirectory() {
  std::string directory(256, '\0');
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    directory.resize(directory.size() * 2);
  }
  directory.resize(std::strlen(directory.c_str()));
  // Linux reports a directory outside the process's root as "(unreachable)/...".
  if (directory.empty() || directory.front() != '/') return std::nullopt;
  return directory;
}

Expected<std::vector<std::string>> PosixFileSystem::entriesFor(const std::string& directory,
                                                               const std::string& part) {
  struct stat status;
  if (linkStatPath(entryPath(directory, part), status) == 0) return std::vector<std::string>{part};
  std::unique_ptr<DIR, DirectoryCloser> entries(openDirectoryPath(directory));
  if (!entries) return std::vector<std::string>();
  std::vector<std::string> matches;
  // readdir gives null at the end of the directory and when it fails; only
  // a failure sets errno.
  errno = 0;
  while (const dirent* entry = ::readdir(entries.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && sameIgnoringLetterCase(name, part)) {
      matches.emplace_back(name);
    }
    errno = 0;
  }
  if (errno != 0) {
    const int error = errno;
    return Failure(failureNumberForErrno(error, FileOperation::openForReading), "entriesFor",
                   reasonForErrno(error));
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

std::optional<FileIdentity> PosixFileSystem::standardOutputFile() {
  struct stat status;
  if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return identityOfStatus(status);
}

std::optional<FileIdentity> PosixFileSystem::identityOf(const std::string& path) {
  struct stat status;
  if (statPath(path, status) != 0) return std::nullopt;
  return identityOfStatus(status);
}

Expected<std::unique_ptr<FileHandle>> PosixFileSystem::openForReading(const std::string& path) {
  static constexpr const char* kPlace = "openForReading";
  Expected<int> fd = retryAtSafePoints([&] { return openPath(path, O_RDONLY | kOpenFlags); });
  if (!fd.ok()) return fd.takeStatus();
  if (*fd < 0) return openingFailure(errno, path, FileOperation::openForReading, kPlace);
  return handleFor(*fd, FileOperation::openForReading, kPlace);
}

Expected<std::unique_ptr<FileHandle>> PosixFileSystem::openForWriting(const std::string& path) {
  static constexpr const char* kPlace = "openForWriting";
  constexpr FileOperation kOperation = FileOperation::openForWriting;
  // The catalog itself, opened for writing but never cut: what refuses it
  // (a directory, a read-only file or file system) refuses the run before
  // anything is made.
  Expected<int> fd = retryAtSafePoints([&] { return openPath(path, O_WRONLY | kOpenFlags); });
  if (!fd.ok()) return fd.takeStatus();
  if (*fd < 0) {
    const int error = errno;
    if (error != ENOENT) return openingFailure(error, path, kOperation, kPlace);
    if (isDanglingLink(path)) return createThroughLink(path);
    // A name that ends in a separator names a directory, whose file there is none.
    if (!path.empty() && path.back() == '/') {
      return openingFailure(EISDIR, path, kOperation, kPlace);
    }
    return createBeside(path, nullptr);
  }
  struct stat status;
  if (::fstat(*fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink > 1) {
    // A device, a pipe, or a file other names share: written itself, as
    // replacing the last would part it from its other names.
    return handleFor(*fd, kOperation, kPlace);
  }
  Expected<std::unique_ptr<FileHandle>> beside = createBeside(linkTarget(path), &status);
  if (!beside.ok() && beside.failure().number() == kPathFileAccessError) {
    // The directory takes no new file from this user, though the catalog
    // itself may be written (a catalog of the user's in a directory of
    // another's): it is written itself, as it was before the new file
    // beside it was made for it.
    return handleFor(*fd, kOperation, kPlace);
  }
  ::close(*fd);
  return beside;
}

}  // namespace feldo
