#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/failure.h"

namespace feldo {

// Which file an open handle is, whatever name it was opened by.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// What an open file is, which decides how its text is transferred.
enum class FileKind {
  // A regular file on a disk: its transfers never wait on another program,
  // and a Ctrl-Z ends its text.
  diskFile,
  // A pipe, a FIFO or a socket: read in blocks as a disk file is, but a
  // transfer may wait for the program at the other end.
  pipe,
  // The null device: it takes every byte and gives none, so it is written
  // in blocks, and it is a device in every other respect.
  nullDevice,
  // Any other character device (a terminal, a printer, a serial line): a
  // byte at a time, and a Ctrl-Z is an ordinary byte.
  device,
};

// What a failed system call was doing; it decides the failure number of an
// error that the platform's error table has no row for.
enum class FileOperation { openForReading, openForWriting, transfer };

// That number: kFileNotFound for opening for reading, kTooManyFiles for
// opening for writing, kDeviceIoError for a transfer.
constexpr int defaultFailureFor(FileOperation operation) {
  switch (operation) {
    case FileOperation::openForReading: return kFileNotFound;
    case FileOperation::openForWriting: return kTooManyFiles;
    case FileOperation::transfer: return kDeviceIoError;
  }
  return kDeviceIoError;
}

// One open file of the platform: unbuffered transfers. Every refusal is a
// Failure with the number the platform's error table gives.
class FileHandle {
 public:
  virtual ~FileHandle() = default;

  virtual FileKind kind() const = 0;
  bool isCharacterDevice() const {
    return kind() == FileKind::device || kind() == FileKind::nullDevice;
  }
  virtual FileIdentity identity() const = 0;
  // The file's length when it was opened; 0 for a pipe or a device, which
  // have none.
  virtual std::uint64_t sizeAtOpen() const = 0;
  // Whether it held no bytes when it was opened, and so needs no cut.
  bool startsEmpty() const { return !isCharacterDevice() && sizeAtOpen() == 0; }
  // The buffer a text file above it should read or write through, where
  // the platform has a better size than the text file's own (0): a tuning
  // choice only, as the bytes on the disk come out the same.
  virtual std::size_t preferredBufferSize() const { return 0; }

  // Up to `size` bytes; 0 at the end of the file.
  virtual Expected<std::size_t> read(char* buffer, std::size_t size) = 0;
  // Hands the bytes to the system, the rest again after a partial write,
  // until it has taken them all or says why it takes no more. Gives how
  // many bytes the file took: fewer than `size` only when the disk is full
  // (the caller reports kDiskFull then), or when a transfer to a character
  // device failed (kDeviceIoError, for the reason deviceRefusal() gives);
  // any other refusal is its failure.
  Expected<std::size_t> write(const char* data, std::size_t size);
  // Why the system refused the last write to a character device, in its
  // words; empty where it gave none.
  const std::string& deviceRefusal() const { return deviceRefusal_; }
  // Cuts the file to length 0.
  virtual Status truncate() = 0;
  // Closes the file. One written in another's place (writesInPlaceOfAnother)
  // is removed instead, and the other stays as it was.
  virtual Status close() = 0;
  // Whether the file is a new one beside the file it is to replace
  // (FileSystem::openForWriting), which it replaces at commit().
  virtual bool writesInPlaceOfAnother() const { return false; }
  // The run is done with the file, which holds all it is to hold: closes it,
  // and one written in another's place takes that place now, whole, with
  // the other's permissions. Where that fails, it is removed, and the other
  // stays as it was.
  virtual Status commit() { return close(); }

 protected:
  // One write of the system's: the bytes it took (0: it takes no more), and
  // the failure that refused the rest, if one did.
  struct Written {
    std::size_t taken = 0;
    Status refused;
  };
  virtual Written writeOnce(const char* data, std::size_t size) = 0;

  // The failure of a refused transfer: kDeviceIoError on a character device,
  // whatever the system said; else the number of the platform's table.
  Failure transferFailure(int tableNumber, const char* place, std::string reason) const;

 private:
  std::string deviceRefusal_;
};

// How the platform writes and matches names.
enum class NameRules {
  // One tree, every path beginning with '/'. Letter case tells names apart,
  // so a file is created under exactly the name typed; ".." is left to the
  // system, which takes it from wherever a symbolic link before it leads.
  posix,
  // Drives, each with a current directory of its own; every path begins
  // with its drive's letter and a colon ("C:/DOS/FILES.LST"), or with a
  // network share ("//SERVER/SHARE/FILES.LST"). The file system ignores
  // letter case, and ".." takes away the part before it (never the share).
  drives,
  // MS-DOS: drives as above, and eight-plus-three names: a part of more
  // than eight characters gets a dot before its ninth, an extension keeps
  // three, and the blanks that would pad either are dropped; a part may
  // not begin with a dot or hold a second one, nor hold + , ; = [ ]; ".."
  // may not go above the root; a full name holds 129 characters at most.
  // The system matches each part itself, in the letters the name has.
  dos,
};

// The platform's file services; tests use an in-memory stand-in.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual NameRules nameRules() const = 0;

  // How long `path` is in the units the system's path limit counts
  // (longestFullName()): its bytes, unless the system counts otherwise.
  virtual std::size_t lengthOf(std::string_view path) const { return path.size(); }

  // Where there are drives: whether the system takes full names longer than
  // its usual limit without the literal prefix "\\?\" (on Windows, where
  // long paths are enabled for the program).
  virtual bool takesLongNames() const { return false; }

  // The current directory as an absolute '/'-separated path (after its
  // drive, where there are drives, or its network share "//server/share"),
  // or nothing when it cannot be read.
  virtual std::optional<std::string> currentDirectory() = 0;

  // Where there are drives: the current directory of drive `letter` ('A' to
  // 'Z'), as currentDirectory() gives it; nothing when there is no such
  // drive or its directory cannot be read.
  virtual std::optional<std::string> driveDirectory(char letter) {
    static_cast<void>(letter);
    return std::nullopt;
  }

  // The entries of `directory` that a name part may denote: the part alone
  // when an entry is spelled exactly so, else every entry that matches it
  // without regard to letter case, in byte order; none when nothing matches
  // or the directory cannot be opened. A directory that fails while its
  // entries are read is a failure: what it held past there is unknown.
  virtual Expected<std::vector<std::string>> entriesFor(const std::string& directory,
                                                        const std::string& part) = 0;

  // Which file `path` leads to (through symbolic links), or nothing when it
  // leads to none.
  virtual std::optional<FileIdentity> identityOf(const std::string& path) = 0;

  // The disk file standard output writes to, when it is one (`> tr.txt`);
  // nothing for a terminal, a pipe or a device.
  virtual std::optional<FileIdentity> standardOutputFile() { return std::nullopt; }

  // Opens an existing file for reading.
  virtual Expected<std::unique_ptr<FileHandle>> openForReading(const std::string& path) = 0;
  // Opens a file to write a catalog into. A device, a pipe, or a file that
  // other hard links share is written itself. A disk file, or a name that
  // names none yet, gets a new file beside it, in the same directory and
  // under a name no other file has, which takes its place only at
  // FileHandle::commit(): until the run has succeeded nothing changes, and
  // a run that fails leaves the file as it was, or no file where there was
  // none. The refusals of writing that file (a directory, a read-only file,
  // a directory on the way that does not exist) come first, before anything
  // is made. Never cuts an existing file.
  virtual Expected<std::unique_ptr<FileHandle>> openForWriting(const std::string& path) = 0;
};

// The platform's file system.
std::unique_ptr<FileSystem> makeFileSystem();

// How to give a file list whose line ends lost their CR its CR LF ends
// again with the platform's own tools, as the lines on standard error say
// it.
const char* howToRestoreCarriageReturns();

// Where the program began with a standard stream closed, takes its number,
// so that no file the program opens is given it and taken for that stream;
// the stream still refuses what is asked of it, as a closed one does.
void reserveStandardStreams();

}  // namespace feldo
