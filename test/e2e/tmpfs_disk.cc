/*
 * Mounts a size-limited tmpfs on a directory it creates, measures and fills it, and takes both
 * down again, keeping a refused mount as state rather than throwing.
 */
#include "test/e2e/tmpfs_disk.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

#include "test/e2e/scratch_dir.h"

namespace feldo::e2e {

TmpfsDisk::TmpfsDisk(std::string path, std::size_t kib, const std::string& options)
    : path_(std::move(path)) {
  if (mkdir(path_.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path_);
  // 64 and "nr_inodes=2" give "size=64k,nr_inodes=2".
  const std::string all =
      "size=" + std::to_string(kib) + "k" + (options.empty() ? "" : ",") + options;
  mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, all.c_str()) == 0;
  error_ = mounted_ ? 0 : errno;
}

TmpfsDisk::~TmpfsDisk() {
  // A busy disk refuses umount; detaching it lazily still frees the directory for rmdir.
  if (mounted_ && umount(path_.c_str()) != 0) umount2(path_.c_str(), MNT_DETACH);
  rmdir(path_.c_str());
}

std::size_t TmpfsDisk::capacity() const {
  struct statvfs st;
  if (statvfs(path_.c_str(), &st) != 0) return 0;
  // f_blocks counts units of f_frsize bytes, not of f_bsize.
  return static_cast<std::size_t>(st.f_blocks) * st.f_frsize;
}

std::size_t TmpfsDisk::freeBytes() const {
  struct statvfs st;
  if (statvfs(path_.c_str(), &st) != 0) return 0;
  return static_cast<std::size_t>(st.f_bavail) * st.f_frsize;
}

void TmpfsDisk::fill(const std::string& name, std::size_t bytes) {
  writeFile(*this / name, std::string(bytes, 'f'));
}

bool TmpfsDisk::makeReadOnly() {
  // The kernel refuses this while a file on the disk is open for writing.
  return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace feldo::e2e
