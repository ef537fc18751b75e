#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/platform/file_system.h"

namespace feldo {

// A file system held in memory, for tests: directories, files with bytes and
// character devices, each with an identity shared by its hard links, and
// ways to make transfers run out of space or refuse. Paths are absolute and
// '/'-separated; their parts are matched exactly, ".." is walked as a POSIX
// system walks it (there are no symbolic links). It must outlive the
// handles it opens.
class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Directories missing on the way are made for all of these.
  void setCurrentDirectory(std::optional<std::string> path);
  // Gives the file system drives, and drive `letter` the current directory
  // `path` ("C:/WORK"), or one that cannot be read.
  void setDriveDirectory(char letter, std::optional<std::string> path);
  void addDirectory(const std::string& path);
  void addFile(const std::string& path, std::string bytes = "");
  // Reading the device gives `input`; what is written to it is kept apart.
  void addCharacterDevice(const std::string& path, std::string input = "");
  // The null device: it takes every byte and gives none.
  void addNullDevice(const std::string& path);
  // A second name for the file or device at `existing`.
  void addHardLink(const std::string& existing, const std::string& link);
  // Standard output writes to the file at `path` (`> path`).
  void setStandardOutputFile(const std::string& path);

  bool exists(const std::string& path) const;
  // A file's bytes, or what was written to a device.
  std::string contents(const std::string& path) const;

  // Writes take no more once the file (or what was written to the device)
  // holds `bytes` bytes, as on a full disk.
  void limitSize(const std::string& path, std::size_t bytes);
  // Every read, or every write, of the file raises `failureNumber`; 0 lifts
  // the refusal. Reading a directory's entries, to match a name in another
  // letter case, is refused so too.
  void refuseReads(const std::string& path, int failureNumber);
  void refuseWrites(const std::string& path, int failureNumber);
  // At most this many bytes per read, so that readers refill often.
  void setReadChunk(std::size_t bytes);

  // One entry per opening, transfer, cut and close, in order: "open /a",
  // "read /a 3" (3 bytes asked for), "write /a 3" (3 bytes handed over),
  // "truncate /a", "close /a", each by the path it was opened by; for a
  // file written in the place of /a, "replace /a" when it takes the place,
  // "discard /a" when it goes.
  const std::vector<std::string>& journal() const { return journal_; }
  // The sizes of the transfers the journal holds for `kind` ("read",
  // "write") of the file opened by `path`.
  std::vector<std::size_t> transfers(const std::string& kind, const std::string& path) const;
  int openHandles() const { return openHandles_; }

  // Names as MS-DOS has them (NameRules::dos), with the drives given.
  void useDosNames() { dosNames_ = true; }
  // Full names longer than the usual limit without the literal prefix.
  void takeLongNames() { longNames_ = true; }
  bool takesLongNames() const override { return longNames_; }

  // Drives once a drive has been given a directory.
  NameRules nameRules() const override {
    if (dosNames_) return NameRules::dos;
    return driveDirectories_.empty() ? NameRules::posix : NameRules::drives;
  }
  std::optional<std::string> currentDirectory() override;
  std::optional<std::string> driveDirectory(char letter) override;
  Expected<std::vector<std::string>> entriesFor(const std::string& directory,
                                                const std::string& part) override;
  std::optional<FileIdentity> identityOf(const std::string& path) override;
  std::optional<FileIdentity> standardOutputFile() override { return standardOutput_; }
  Expected<std::unique_ptr<FileHandle>> openForReading(const std::string& path) override;
  Expected<std::unique_ptr<FileHandle>> openForWriting(const std::string& path) override;
  // openForWriting writes a file in the place of another beside it, named
  // ".NAME.feldo-N", which takes its place at the commit; until then the
  // file's contents are the old ones.
  //
  // The handle of the file itself, which a test says can be opened (made
  // when it is not there, for writing): written in place, whatever kind.
  std::unique_ptr<FileHandle> open(const std::string& path, bool writing);

  struct Node;

 private:
  enum class Kind { directory, file, characterDevice, nullDevice };
  class Handle;

  // The node at `path`, or null.
  std::shared_ptr<Node> find(const std::string& path) const;
  // The node at `path`, which a test says exists.
  std::shared_ptr<Node> existing(const std::string& path) const;
  // The node written in its place, while there is one, else the same.
  std::shared_ptr<Node> inPlaceOf(const std::string& path) const;
  // Enters `node` under `path`, making the directories on the way.
  void link(const std::string& path, std::shared_ptr<Node> node);
  std::shared_ptr<Node> newNode(Kind kind);

  std::shared_ptr<Node> root_;
  std::optional<std::string> currentDirectory_;
  std::map<char, std::optional<std::string>> driveDirectories_;
  bool longNames_ = false;
  std::uint64_t lastInode_ = 0;
  std::optional<FileIdentity> standardOutput_;
  // The files being written in the place of others, by the others' paths.
  std::map<std::string, std::shared_ptr<Node>> replacing_;
  std::size_t readChunk_ = 0;
  bool dosNames_ = false;
  std::vector<std::string> journal_;
  int openHandles_ = 0;
};

}  // namespace feldo
