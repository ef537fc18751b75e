#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "io/failure.h"
#include "io/platform/file_system.h"
#include "io/text_format.h"

namespace feldo {

// A line a TextReader hands out may be read this many bytes past its end
// (bytes that mean nothing): a catalog line's description is copied in one
// piece of this size, which costs less than a copy of its own length.
constexpr std::size_t kLineReadAhead = 64;

// One open sequential text file of the file table: its handle and what it
// is. A file is opened for reading (TextReader) or for writing
// (TextWriter), each a type of its own, so that a call in the wrong mode
// does not compile.
class TextFile {
 public:
  // The buffer of a disk file on a host: a multiple of the 512-byte sector,
  // large enough that a gigabyte costs few transfers (256 KiB took 6 % off
  // the time of a 1 GB list against 64 KiB) and small enough to stay in
  // the processor's second-level cache. The size is a tuning choice only,
  // as the bytes on the disk come out the same. A character device goes
  // byte by byte.
  static constexpr std::size_t kDiskBufferSize = 256 * 1024;

  virtual ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Writes out what waits, when written, and closes, a catalog written in
  // another's place taking that place; nothing once closed. A failure that
  // closing meets is about this file.
  virtual Status close() = 0;
  // The run failed: closes the file. A catalog written in another's place
  // goes, and the other stays as it was; one written itself (a device, a
  // pipe) gets what waits, as at close().
  virtual Status abandon() { return close(); }

  bool isOpen() const { return open_; }
  // The full name it was opened by, and the name as typed, which every
  // failure of the file is about.
  const std::string& fullName() const { return fullName_; }
  const std::string& name() const { return name_; }
  bool isCharacterDevice() const { return characterDevice_; }
  FileIdentity identity() const { return identity_; }
  // How many bytes a refill reads, or the printed bytes that make a flush.
  std::size_t bufferSize() const { return capacity_; }

 protected:
  // `bufferSize` 0 takes the size that suits the file: one byte for a
  // device other than the null one, else the handle's preference, else
  // kDiskBufferSize. Tests pass a small size to make refills and flushes
  // frequent.
  TextFile(std::unique_ptr<FileHandle> handle, std::string fullName, std::string name,
           std::size_t bufferSize);

  // The failure, about this file unless it says what it is about.
  Status about(Status status) const;
  // The buffer: capacity_ bytes and `extra` more; short of memory, half as
  // many again and again, down to kSmallestBuffer, with capacity_ what was
  // had (a smaller buffer costs more transfers, never other bytes). Null
  // where not even that was had, which the file table reports.
  std::unique_ptr<char[]> allocateBuffer(std::size_t extra);
  static constexpr std::size_t kSmallestBuffer = 4 * 1024;
  // Closes the handle, or commits it (FileHandle::commit); the file is
  // closed whatever that reports.
  Status closeHandle();
  Status commitHandle();

  std::unique_ptr<FileHandle> handle_;
  // A device other than the null one is transferred a byte at a time.
  const bool byteAtATime_;
  std::size_t capacity_;

 private:
  const std::string fullName_;
  const std::string name_;
  const bool characterDevice_;
  const FileIdentity identity_;
  bool open_ = true;
};

}  // namespace feldo
