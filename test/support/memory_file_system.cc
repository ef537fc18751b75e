/*
 * Keeps a tree of shared nodes under root_ and answers the file-system calls from it. A handle
 * holds the node it was opened on, not the path, so giving a name to another node leaves an open
 * handle on the old bytes. Opening a plain file with a single name for writing yields a handle on
 * a new node beside it: commit puts that node under the target's name, while a close or
 * destruction without a commit drops it. In between, replacing_ leads from the target's path to
 * the new node, so that limits and refusals set by a test reach the file being written. Handles
 * report to the file system's journal and its count of open handles.
 */
#include "test/support/memory_file_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "io/failure.h"
#include "io/files/letter_case.h"

namespace feldo {

// One file, device or directory, whatever names lead to it. A device keeps its input and its
// output in separate strings, so writing to it does not change what it gives to readers. A failure
// number of 0 means no refusal, whereas a sizeLimit of 0 is a real limit under which writes take
// nothing; only an empty optional means no limit.
struct MemoryFileSystem::Node {
  Kind kind;
  std::uint64_t inode;
  std::string bytes;    // a file's content, or the input a device gives
  std::string written;  // what was written to a device
  std::map<std::string, std::shared_ptr<Node>> entries;  // a directory's, in byte order
  std::optional<std::size_t> sizeLimit;
  int readFailure = 0;
  int writeFailure = 0;
  int links = 0;  // the directory entries that name it
};

namespace {

// Empty parts are dropped, so "//a/b/" gives "a" and "b", and "/" gives none. "." and ".." are
// kept as parts, for the callers that walk the path to interpret.
std::vector<std::string> partsOf(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t stop = path.find('/', start);
    if (stop == std::string::npos) stop = path.size();
    if (stop > start) parts.push_back(path.substr(start, stop - start));
    start = stop + 1;
  }
  return parts;
}

// Cuts the text at its last slash without walking it: "/a/b" gives "/a", and "/a" gives "/",
// because a slash at position 0 is the root itself and not an end to cut at.
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// A test that asks for what cannot be: it is wrong, not the program.
[[noreturn]] void misuse(const std::string& what) {
  std::fprintf(stderr, "MemoryFileSystem: %s\n", what.c_str());
  std::abort();
}

std::string lastPartOf(const std::string& path) {
  const std::vector<std::string> parts = partsOf(path);
  return parts.empty() ? "" : parts.back();
}

}  // namespace

// An open file or device, with one position for reading and writing. With a replacement_ its node
// is the new file beside the target, and the handle ends in one of two ways: commit enters the
// node under the target's name, or removeReplacement erases it. The `done` flag sees to it that
// only one of them happens.
class MemoryFileSystem::Handle : public FileHandle {
  // What a file written in the place of another knows of it.
  struct Replacement {
    std::shared_ptr<Node> directory;
    std::string name;        // the new file's, in the directory
    std::string target;      // the name it takes
    std::string targetPath;  // the same as a path
    std::optional<FileIdentity> targetIdentity;
    bool done;  // taken its place, or gone
  };

 public:
  Handle(MemoryFileSystem& fs, std::shared_ptr<Node> node, std::string path)
      : fs_(fs),
        node_(std::move(node)),
        path_(std::move(path)),
        kind_(node_->kind == Kind::characterDevice ? FileKind::device
              : node_->kind == Kind::nullDevice    ? FileKind::nullDevice
                                                   : FileKind::diskFile),
        size_(node_->kind == Kind::file ? node_->bytes.size() : 0) {
    ++fs_.openHandles_;
    fs_.journal_.push_back("open " + path_);
  }
  // A handle dropped while open still lowers the count, but leaves no "close" in the journal; a
  // replacement that was not committed is journalled as "discard".
  ~Handle() override {
    if (open_) --fs_.openHandles_;
    if (replacement_ && !replacement_->done) removeReplacement();
  }

  // Written in the place of the file `target` names in `directory` (its
  // node, or null where there is none yet), as the new file `name` beside it.
  void replace(std::shared_ptr<Node> directory, std::string name, std::string target,
               std::string targetPath, const std::shared_ptr<Node>& old) {
    replacement_ = Replacement{};
    replacement_->done = false;
    replacement_->directory = std::move(directory);
    replacement_->name = std::move(name);
    replacement_->target = std::move(target);
    replacement_->targetPath = std::move(targetPath);
    if (old) replacement_->targetIdentity = FileIdentity{1, old->inode};
  }

  FileKind kind() const override { return kind_; }
  FileIdentity identity() const override {
    // The new file has an inode of its own, so the target's is reported instead: until the commit
    // this equals what identityOf gives for the path. Where there was no target yet, the new
    // file's own identity is given.
    if (replacement_ && replacement_->targetIdentity) return *replacement_->targetIdentity;
    return {1, node_->inode};
  }
  bool writesInPlaceOfAnother() const override { return replacement_.has_value(); }
  std::uint64_t sizeAtOpen() const override { return size_; }

  Expected<std::size_t> read(char* buffer, std::size_t size) override {
    if (node_->readFailure != 0) return Failure(node_->readFailure, "read");
    // The inner min keeps the unsigned subtraction from wrapping when the position lies past the
    // end, as it can after truncate. With 5 bytes, position 3 and size 10, count is 5 - 3 = 2; at
    // position 5 or beyond it is 0, the end of the input.
    std::size_t count =
        std::min(size, node_->bytes.size() - std::min(position_, node_->bytes.size()));
    if (fs_.readChunk_ != 0) count = std::min(count, fs_.readChunk_);
    if (count != 0) std::memcpy(buffer, node_->bytes.data() + position_, count);
    position_ += count;
    // The size asked for is recorded, not the count given, so short reads do not change the
    // journal. A refused read has returned before this and leaves no entry.
    note("read", size);
    return count;
  }

  Written writeOnce(const char* data, std::size_t size) override {
    // A refusal comes before the journal entry, so refused writes do not show in transfers().
    if (node_->writeFailure != 0) return {0, Failure(node_->writeFailure, "write")};
    note("write", size);
    if (kind_ == FileKind::nullDevice) return {size, Status()};
    std::string& target = isCharacterDevice() ? node_->written : node_->bytes;
    // A device's output is appended to, whatever has been read from it: position_ counts only its
    // input.
    const std::size_t position = isCharacterDevice() ? target.size() : position_;
    std::size_t taken = size;
    // A full disk shows as a short count with an ok status, not as a failure. With a limit of 10,
    // position 8 and size 5, taken is min(5, 10 - 8) = 2, and the next write takes 0. The inner
    // min again prevents wrapping when the position is past the limit.
    if (node_->sizeLimit)
      taken = std::min(size, *node_->sizeLimit - std::min(position, *node_->sizeLimit));
    // Growing first makes the replace below valid, since it would throw for a position past the
    // end. A gap is filled with zero bytes: after a truncate at position 4, a write of 2 bytes
    // gives 4 zeros and then the 2 bytes.
    if (target.size() < position + taken) target.resize(position + taken);
    target.replace(position, taken, data, taken);
    if (!isCharacterDevice()) position_ += taken;
    return {taken, Status()};
  }

  // The position stays where it was, so the next write does not start at 0 unless nothing was read
  // or written before.
  Status truncate() override {
    node_->bytes.clear();
    fs_.journal_.push_back("truncate " + path_);
    return Status();
  }

  Status close() override {
    // A second close does nothing, so the count goes down once and the journal holds one "close"
    // for the handle.
    if (!open_) return Status();
    open_ = false;
    --fs_.openHandles_;
    fs_.journal_.push_back("close " + path_);
    // Closing without a commit gives the new file up: the target keeps its old contents, and a
    // later commit finds `done` set and changes nothing.
    if (replacement_ && !replacement_->done) removeReplacement();
    return Status();
  }

  // Closes first and then takes the target's place, so the journal shows "close" before "replace".
  // Without a replacement, or once it is settled, this is a plain close.
  Status commit() override {
    if (!replacement_ || replacement_->done) return close();
    const bool wasOpen = open_;
    // Must be set before close(), which would otherwise discard the very file that is to take the
    // place.
    replacement_->done = true;  // nothing to remove at the close
    if (Status closed = close(); !closed.ok() || !wasOpen) return closed;
    Replacement& r = *replacement_;
    // The node moves from its temporary name to the target's, so its link count stays 1 while the
    // old node loses one. The entry is null when the target did not exist. Handles still open on
    // the old node keep it alive and go on reading the old bytes.
    r.directory->entries.erase(r.name);
    std::shared_ptr<Node>& entry = r.directory->entries[r.target];
    if (entry) --entry->links;
    entry = node_;
    fs_.replacing_.erase(r.targetPath);
    fs_.journal_.push_back("replace " + path_);
    return Status();
  }

 private:
  void removeReplacement() {
    replacement_->done = true;
    replacement_->directory->entries.erase(replacement_->name);
    fs_.replacing_.erase(replacement_->targetPath);
    fs_.journal_.push_back("discard " + path_);
  }

  void note(const char* transfer, std::size_t count) {
    fs_.journal_.push_back(std::string(transfer) + " " + path_ + " " + std::to_string(count));
  }

  MemoryFileSystem& fs_;
  std::shared_ptr<Node> node_;
  std::string path_;
  std::size_t position_ = 0;  // where a file is read and written; a device's input read so far
  const FileKind kind_;
  const std::uint64_t size_;
  bool open_ = true;
  std::optional<Replacement> replacement_;
};

MemoryFileSystem::MemoryFileSystem() : root_(newNode(Kind::directory)) {}

MemoryFileSystem::~MemoryFileSystem() = default;

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::newNode(Kind kind) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->inode = ++lastInode_;
  return node;
}

// Walks the path as a system does: ".." leads to the directory above the
// one reached so far (and stays at the root), and only from a directory.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::find(const std::string& path) const {
  // The whole chain of directories is kept because nodes hold no pointer to their parent: ".."
  // pops the last one, and the root is never popped.
  std::vector<std::shared_ptr<Node>> walked = {root_};
  for (const std::string& part : partsOf(path)) {
    // Checked before "." and ".." too, so "/file/.." finds nothing instead of leading back to the
    // root.
    if (walked.back()->kind != Kind::directory) return nullptr;
    if (part == ".") continue;
    if (part == "..") {
      if (walked.size() > 1) walked.pop_back();
      continue;
    }
    auto entry = walked.back()->entries.find(part);
    if (entry == walked.back()->entries.end()) return nullptr;
    walked.push_back(entry->second);
  }
  return walked.back();
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::existing(const std::string& path) const {
  std::shared_ptr<Node> node = find(path);
  if (!node) misuse("nothing at " + path);
  return node;
}

// The last part gets the node even when the name is taken: the old node loses a link and the name
// leads to the new one, while handles open on the old node keep it.
void MemoryFileSystem::link(const std::string& path, std::shared_ptr<Node> node) {
  const std::vector<std::string> parts = partsOf(path);
  if (parts.empty()) misuse("the root is there already");
  std::vector<std::shared_ptr<Node>> walked = {root_};
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      if (walked.size() > 1) walked.pop_back();
      continue;
    }
    // Indexing makes a null entry for a missing name, which is filled at once so that no null node
    // stays in the tree.
    std::shared_ptr<Node>& entry = walked.back()->entries[parts[i]];
    if (!entry) entry = newNode(Kind::directory);
    if (entry->kind != Kind::directory) misuse(parts[i] + " is no directory");
    walked.push_back(entry);
  }
  std::shared_ptr<Node>& entry = walked.back()->entries[parts.back()];
  if (entry) --entry->links;
  entry = std::move(node);
  ++entry->links;
}

void MemoryFileSystem::setCurrentDirectory(std::optional<std::string> path) {
  if (path && !find(*path)) addDirectory(*path);
  currentDirectory_ = std::move(path);
}

void MemoryFileSystem::setDriveDirectory(char letter, std::optional<std::string> path) {
  if (path && !find(*path)) addDirectory(*path);
  // An empty path is stored as well, so the drive counts as given and nameRules() turns to drives.
  // A path such as "C:/WORK" is walked like others, with "C:" as a directory in the root.
  driveDirectories_[letter] = std::move(path);
}

void MemoryFileSystem::addDirectory(const std::string& path) {
  if (std::shared_ptr<Node> node = find(path); node && node->kind == Kind::directory) return;
  link(path, newNode(Kind::directory));
}

void MemoryFileSystem::addFile(const std::string& path, std::string bytes) {
  std::shared_ptr<Node> node = newNode(Kind::file);
  node->bytes = std::move(bytes);
  link(path, std::move(node));
}

void MemoryFileSystem::addCharacterDevice(const std::string& path, std::string input) {
  std::shared_ptr<Node> node = newNode(Kind::characterDevice);
  node->bytes = std::move(input);
  link(path, std::move(node));
}

void MemoryFileSystem::addNullDevice(const std::string& path) {
  link(path, newNode(Kind::nullDevice));
}

void MemoryFileSystem::addHardLink(const std::string& existingPath, const std::string& linkPath) {
  link(linkPath, existing(existingPath));
}

// Replacements are looked up by the exact text of the path they were opened by; another spelling
// of the same path reaches the old file. Looking here first also lets a test limit a file that has
// no node under its own name before the commit.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::inPlaceOf(const std::string& path) const {
  auto replacing = replacing_.find(path);
  return replacing != replacing_.end() ? replacing->second : existing(path);
}

void MemoryFileSystem::setStandardOutputFile(const std::string& path) {
  // The identity is taken now and not looked up again: if another file later takes the place at
  // `path`, standard output still counts as the old one, as with a descriptor that is already
  // open.
  standardOutput_ = FileIdentity{1, existing(path)->inode};
}

bool MemoryFileSystem::exists(const std::string& path) const {
  return find(path) != nullptr;
}

std::string MemoryFileSystem::contents(const std::string& path) const {
  std::shared_ptr<Node> node = existing(path);
  return node->kind == Kind::file ? node->bytes : node->written;
}

void MemoryFileSystem::limitSize(const std::string& path, std::size_t bytes) {
  inPlaceOf(path)->sizeLimit = bytes;
}

void MemoryFileSystem::refuseReads(const std::string& path, int failureNumber) {
  inPlaceOf(path)->readFailure = failureNumber;
}

void MemoryFileSystem::refuseWrites(const std::string& path, int failureNumber) {
  inPlaceOf(path)->writeFailure = failureNumber;
}

std::vector<std::size_t> MemoryFileSystem::transfers(const std::string& kind,
                                                     const std::string& path) const {
  std::vector<std::size_t> sizes;
  // The space at the end keeps "/a" from matching entries of "/ab": "read /a 3" matches the prefix
  // "read /a " and leaves "3" to be parsed.
  const std::string prefix = kind + " " + path + " ";
  for (const std::string& entry : journal_) {
    if (entry.rfind(prefix, 0) == 0) sizes.push_back(std::stoul(entry.substr(prefix.size())));
  }
  return sizes;
}

void MemoryFileSystem::setReadChunk(std::size_t bytes) {
  readChunk_ = bytes;
}

std::optional<std::string> MemoryFileSystem::currentDirectory() {
  return currentDirectory_;
}

std::optional<std::string> MemoryFileSystem::driveDirectory(char letter) {
  const auto drive = driveDirectories_.find(letter);
  // An unknown drive and one whose directory cannot be read both give an empty result.
  return drive == driveDirectories_.end() ? std::nullopt : drive->second;
}

Expected<std::vector<std::string>> MemoryFileSystem::entriesFor(const std::string& directory,
                                                                const std::string& part) {
  std::shared_ptr<Node> node = find(directory);
  // A missing directory is no failure here, just a directory without matches.
  if (!node || node->kind != Kind::directory) return std::vector<std::string>();
  // An exact name wins alone, even when others differ from it only in letter case, and it is found
  // without listing the directory. That is why the refusal of reads is tested after it.
  if (node->entries.count(part) != 0) return std::vector<std::string>{part};
  if (node->readFailure != 0) return Failure(node->readFailure, "entriesFor");
  std::vector<std::string> matches;
  for (const auto& entry : node->entries) {
    if (sameIgnoringLetterCase(entry.first, part)) matches.push_back(entry.first);
  }
  return matches;
}

std::optional<FileIdentity> MemoryFileSystem::identityOf(const std::string& path) {
  std::shared_ptr<Node> node = find(path);
  if (!node) return std::nullopt;
  return FileIdentity{1, node->inode};
}

Expected<std::unique_ptr<FileHandle>> MemoryFileSystem::openForReading(const std::string& path) {
  std::shared_ptr<Node> directory = find(parentOf(path));
  // The parent is looked at first to tell the two failures apart: for "/x/f" a missing "/x" is
  // kPathNotFound, while a missing "f" in an existing "/x" is kFileNotFound.
  if (!directory || directory->kind != Kind::directory) return Failure(kPathNotFound, "open");
  std::shared_ptr<Node> node = find(path);
  if (!node) return Failure(kFileNotFound, "open");
  if (node->kind == Kind::directory) return Failure(kPathFileAccessError, "open");
  return std::unique_ptr<FileHandle>(std::make_unique<Handle>(*this, std::move(node), path));
}

Expected<std::unique_ptr<FileHandle>> MemoryFileSystem::openForWriting(const std::string& path) {
  std::shared_ptr<Node> directory = find(parentOf(path));
  if (!directory || directory->kind != Kind::directory) return Failure(kPathNotFound, "open");
  std::shared_ptr<Node> node = find(path);
  if (node && node->kind == Kind::directory) return Failure(kPathFileAccessError, "open");
  // A device, or a file other names share: written itself.
  if (node && (node->kind != Kind::file || node->links > 1)) {
    // A replacement would move only this one name to a new node and leave the other hard links on
    // the old bytes. Opening does not empty the file; that takes a truncate.
    return std::unique_ptr<FileHandle>(std::make_unique<Handle>(*this, std::move(node), path));
  }
  // A new file beside it, which takes its place at the commit; the limits
  // and refusals set for the file hold for the one written in its place.
  std::shared_ptr<Node> fresh = newNode(Kind::file);
  if (node) {
    fresh->sizeLimit = node->sizeLimit;
    fresh->writeFailure = node->writeFailure;
  }
  const std::string target = lastPartOf(path);
  std::string name;
  // The empty name forces a first pass; then the number rises until the name is free. For "OUT"
  // this gives ".OUT.feldo-1", or ".OUT.feldo-2" while the first is taken.
  for (int attempt = 1; name.empty() || directory->entries.count(name) != 0; ++attempt) {
    name = "." + target + ".feldo-" + std::to_string(attempt);
  }
  // The new file is a real entry of the directory until the commit or discard, so exists() and
  // entriesFor() can see it under its temporary name.
  directory->entries[name] = fresh;
  fresh->links = 1;
  replacing_[path] = fresh;
  // Its transfers go in the journal under the name it is to take.
  auto handle = std::make_unique<Handle>(*this, fresh, path);
  // Must come before the handle is given out: without it, commit would only close, and the
  // temporary entry would stay in the directory.
  handle->replace(directory, name, target, path, node);
  return std::unique_ptr<FileHandle>(std::move(handle));
}

// `writing` only decides whether a missing file is made or the test is aborted; the handle itself
// reads and writes either way. Having no replacement, its writes show in the file at once and need
// no commit.
std::unique_ptr<FileHandle> MemoryFileSystem::open(const std::string& path, bool writing) {
  std::shared_ptr<Node> node = find(path);
  if (!node) {
    if (!writing) misuse("cannot open " + path);
    addFile(path);
    node = existing(path);
  }
  return std::make_unique<Handle>(*this, std::move(node), path);
}

}  // namespace feldo
