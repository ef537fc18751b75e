#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace feldo {

// Which file an open handle is, whatever name it was opened by.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// One open file of the platform: unbuffered transfers. Every refusal raises
// a Failure with the number the platform's error table gives.
class FileHandle {
 public:
  virtual ~FileHandle() = default;

  // A character device (a terminal, /dev/null) rather than a disk file.
  virtual bool isCharacterDevice() const = 0;
  // A regular file on a disk, whose transfers never wait on another program
  // (as a pipe's or a terminal's can), so that a helper thread may make them.
  virtual bool isDiskFile() const { return false; }
  virtual FileIdentity identity() const = 0;

  // Up to `size` bytes; 0 at the end of the file.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Returns how many bytes the file took: fewer than `size` only when the
  // disk is full (the caller raises 61 then), or when a transfer to a
  // character device failed (57).
  virtual std::size_t write(const char* data, std::size_t size) = 0;
  // Cuts the file to length 0.
  virtual void truncate() = 0;
  virtual void close() = 0;
};

// The platform's file services; tests use an in-memory stand-in.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Whether the platform has drives. There every path begins with its
  // drive's letter and a colon ("C:/DOS/FILES.LST"), each drive has a
  // current directory of its own, and a name may begin with a drive letter.
  // Elsewhere every path begins with '/'.
  virtual bool hasDrives() const { return false; }

  // The current directory as an absolute '/'-separated path (after its
  // drive, where there are drives), or nothing when it cannot be read.
  virtual std::optional<std::string> currentDirectory() = 0;

  // Where there are drives: the current directory of drive `letter` ('A' to
  // 'Z'), as currentDirectory() gives it; nothing when there is no such
  // drive or its directory cannot be read.
  virtual std::optional<std::string> driveDirectory(char letter) {
    static_cast<void>(letter);
    return std::nullopt;
  }

  // The entry of `directory` that a name part denotes: the part itself when
  // an entry is spelled exactly so, else the first entry in byte order that
  // matches it without regard to letter case, else nothing.
  virtual std::optional<std::string> findEntry(const std::string& directory,
                                               const std::string& part) = 0;

  // Opens an existing file for reading.
  virtual std::unique_ptr<FileHandle> openForReading(const std::string& path) = 0;
  // Opens an existing file for writing, or creates it; never cuts it.
  virtual std::unique_ptr<FileHandle> openForWriting(const std::string& path) = 0;
};

}  // namespace feldo
