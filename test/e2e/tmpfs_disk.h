#pragma once

// A small disk for one test: a tmpfs of a chosen size mounted on a new
// directory, unmounted (and the directory removed) when the test is over.
// Mounting needs the right to mount (root in CI); where it is refused,
// mounted() is false and error() says why, and the test skips.

#include <cstddef>
#include <string>

namespace feldo::e2e {

class TmpfsDisk {
 public:
  // `kib` KiB of room at `path`, which must not exist yet; `options` are
  // further tmpfs mount options ("nr_inodes=2").
  TmpfsDisk(std::string path, std::size_t kib, const std::string& options = "");
  ~TmpfsDisk();
  TmpfsDisk(const TmpfsDisk&) = delete;
  TmpfsDisk& operator=(const TmpfsDisk&) = delete;

  bool mounted() const { return mounted_; }
  int error() const { return error_; }  // errno of the refused mount
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Bytes the disk holds in all, and bytes still free.
  std::size_t capacity() const;
  std::size_t freeBytes() const;

  // Writes a file of `bytes` bytes on the disk, so that that much less is free.
  void fill(const std::string& name, std::size_t bytes);
  // Mounts the disk again, read-only; false when that is refused.
  bool makeReadOnly();

 private:
  std::string path_;
  bool mounted_ = false;
  int error_ = 0;
};

}  // namespace feldo::e2e
