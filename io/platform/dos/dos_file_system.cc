#include "io/platform/dos/dos_file_system.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "io/failure.h"
#include "io/platform/dos/dos_console_device.h"
#include "io/platform/dos/dos_errors.h"
#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_hooks.h"
#include "io/platform/dos/dos_platform.h"
#include "io/platform/dos/dos_services.h"
#include "io/platform/safe_point.h"
#include "io/text_format.h"

namespace feldo::dos {

namespace {

// The most one INT 21h transfer is handed: CX counts to 65,535, and no
// buffer here is larger than a segment less a paragraph.
constexpr std::size_t kLargestTransfer = 0xFFF0;
// A block smaller than this is not worth one of its own.
constexpr std::size_t kSmallestFileBlock = 4 * 1024;
// IOCTL's device information for a character device: the console's input
// (the keyboard), the null device.
constexpr uint16_t kConsoleInputDevice = 0x01;
constexpr uint16_t kNullDevice = 0x04;
// For a disk file: its drive, 0 for A:.
constexpr uint16_t kDriveBits = 0x3F;
// The byte a Ctrl-C typed at the console gives.
constexpr char kCtrlC = 0x03;

// Whether a full name ("C:\\BBS\\PRN.TXT") is the printer's (PRN, LPT1 to
// LPT3, in any directory and with any extension, as DOS takes them): an
// output device, which gives a program that reads it nothing of its own.
// (DOSBox answers as NUL would, with the buffer as it was, again and again.)
bool namesPrinter(const std::string& name) {
  std::string_view part = name;
  part.remove_prefix(part.find_last_of('\\') + 1);
  part = part.substr(0, part.find('.'));
  return part == "PRN" ||
         (part.size() == 4 && part.substr(0, 3) == "LPT" && part[3] >= '1' && part[3] <= '3');
}

// Whether standard output was redirected to the file the handle reaches
// (`> OUT.CAT`, opened by the shell before the program ran). Only a disk
// file on the same drive is asked after: DOSBox 0.74 fails on the question
// for a file on a disk image.
bool writesStandardOutput(Handle handle) {
  const Result output = deviceInformation(kStandardOutput);
  const Result file = deviceInformation(handle);
  if (!output.ok() || !file.ok() || ((output.value | file.value) & kCharacterDevice) != 0 ||
      (output.value & kDriveBits) != (file.value & kDriveBits)) {
    return false;
  }
  const std::optional<OpenFileKey> key = openFileKey(handle);
  return key && key == openFileKey(kStandardOutput);
}

// Why DOS refused to open a catalog for writing as access denied: what the
// name is, by its attributes. A drive's root directory has none on DOS.
const char* whyNotWritable(const std::string& name) {
  const Result attributes = fileAttributes(name.c_str());
  if (!attributes.ok()) return name.back() == '\\' ? "a directory" : "";
  if ((attributes.value & kDirectoryAttribute) != 0) return "a directory";
  if ((attributes.value & kReadOnlyAttribute) != 0) return "a read-only file";
  return "";
}

// "C:/BBS/FILES.LST" as DOS spells it.
std::string dosName(const std::string& path) {
  std::string name = path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// A directory as AH=47h gives it ("BBS\FILES", empty at the root) in the
// form of paths here ("C:/BBS/FILES").
std::optional<std::string> directoryOf(uint8_t drive) {
  char directory[kDirectoryBytes];
  if (!dos::currentDirectory(drive, directory).ok()) return std::nullopt;
  std::string path = "?:/";
  path.front() = static_cast<char>('A' + (drive == 0 ? currentDrive() : drive - 1));
  for (const char* c = directory; *c != '\0'; ++c) path += *c == '\\' ? '/' : *c;
  return path;
}

// A catalog written beside the file it is to replace: the new file's name,
// the old one's, and what the old one was, to be given to the new.
struct Replacement {
  std::string beside;
  std::string target;
  bool targetExists = false;
  uint16_t attributes = 0;
};

// A disk file's transfers go through a block beyond the data group, which
// DOS fills or empties a block at a time: a read-ahead for a file read, a
// write-behind for one written. A write-behind takes the bytes as the
// disk would, and what the disk then does with them is told at the next
// transfer or at the close: the bytes that reached the disk are the same,
// and a full disk, met up to a block later, is a short write all the same.
class DosFileHandle : public FileHandle {
 public:
  DosFileHandle(Handle handle, FileKind kind, FileIdentity identity, uint32_t size, bool writing,
                Replacement replacement, bool typedAtConsole)
      : handle_(handle),
        kind_(kind),
        identity_(identity),
        size_(size),
        writing_(writing),
        replacement_(std::move(replacement)),
        typedAtConsole_(typedAtConsole) {
    if (kind_ == FileKind::diskFile) takeBlock();
  }
  ~DosFileHandle() override { close().ignore(); }
  DosFileHandle(const DosFileHandle&) = delete;
  DosFileHandle& operator=(const DosFileHandle&) = delete;

  FileKind kind() const override { return kind_; }
  FileIdentity identity() const override { return identity_; }
  std::uint64_t sizeAtOpen() const override { return size_; }
  std::size_t preferredBufferSize() const override {
    return writing_ ? kWriteBufferBytes : kReadBufferBytes;
  }

  Expected<std::size_t> read(char* buffer, std::size_t size) override {
    // NUL gives no bytes; DOSBox's would give the buffer back as it was.
    if (kind_ == FileKind::nullDevice) return std::size_t{0};
    if (typedAtConsole_) return readTyped(buffer, size);
    if (block_.segment == 0) return readDirect(buffer, size);
    if (next_ == end_) {
      takeCriticalError();
      const Result count = readFileFar(handle_, block_.at(0), blockBytes_);
      if (!count.ok()) return failureOfDosCall(count.error, FileOperation::transfer, false, "read");
      next_ = 0;
      end_ = count.value;
      if (count.value == 0) return std::size_t{0};
    }
    const auto count =
        static_cast<uint16_t>(std::min<std::size_t>(size, static_cast<std::size_t>(end_ - next_)));
    copyFromFar(buffer, block_.at(next_), count);
    next_ = static_cast<uint16_t>(next_ + count);
    return std::size_t{count};
  }

  // Cuts the file where nothing has been written yet: at its start.
  Status truncate() override {
    if (kind_ != FileKind::diskFile) return Status();
    if (Status status = moveTo(0); !status.ok()) return status;
    takeCriticalError();
    const Result cut = truncateFile(handle_);
    if (!cut.ok()) return failureOfDosCall(cut.error, FileOperation::transfer, false, "truncate");
    return Status();
  }

  // A file written beside another goes, and the other stays as it was.
  Status close() override {
    Status closed = closeHandle();
    if (writesInPlaceOfAnother()) {
      deleteFile(replacement_.beside.c_str());
      replacement_.beside.clear();
    }
    return closed;
  }

  bool writesInPlaceOfAnother() const override { return !replacement_.beside.empty(); }

  // DOS renames no file over another: the old catalog is deleted first, and
  // the new one takes its name and its attributes. Should the rename fail
  // after that, the new file stays under its own name, as it is the only
  // catalog left.
  Status commit() override {
    Status status = closeHandle();
    if (!writesInPlaceOfAnother()) return status;
    Replacement& r = replacement_;
    bool oldOneGone = false;
    if (status.ok()) {
      takeCriticalError();
      uint16_t error = kNoError;
      if (r.targetExists) {
        error = deleteFile(r.target.c_str()).error;
        if (error == kFileNotFound) error = kNoError;
        oldOneGone = error == kNoError;
      }
      if (error == kNoError) error = renameFile(r.beside.c_str(), r.target.c_str()).error;
      if (error == kNoError) {
        r.beside.clear();
        if (r.attributes != kArchiveAttribute) {
          setFileAttributes(r.target.c_str(), r.attributes | kArchiveAttribute);
        }
        return Status();
      }
      status = failureOfDosCall(error, FileOperation::transfer, false, "commit");
    }
    if (oldOneGone) {
      return Failure(status.failure().number(), "commit", "the new catalog is " + r.beside);
    }
    close().ignore();
    return status;
  }

 protected:
  Written writeOnce(const char* data, std::size_t size) override {
    if (block_.segment == 0) return writeDirect(data, size);
    // The disk took fewer bytes of the block written last.
    if (diskFull_) return {0, Status()};
    if (end_ == blockBytes_) {
      Status status = writeBehind("write");
      if (!status.ok()) return {0, std::move(status)};
      if (diskFull_) return {0, Status()};
    }
    const auto count = static_cast<uint16_t>(
        std::min<std::size_t>(size, static_cast<std::size_t>(blockBytes_ - end_)));
    copyToFar(block_.at(end_), data, count);
    end_ = static_cast<uint16_t>(end_ + count);
    return {count, Status()};
  }

 private:
  // The bytes behind are written first. The handle and the block go even
  // when DOS reports an error, so neither is given back twice.
  Status closeHandle() {
    Status written;
    if (open_ && writing_ && block_.segment != 0) {
      written = writeBehind("close");
      if (written.ok() && diskFull_) written = Failure(kDiskFull, "close");
    }
    if (block_.segment != 0) {
      freeFar(block_);
      block_ = FarBlock{};
    }
    if (!open_) return Status();
    open_ = false;
    takeCriticalError();
    const Result closed = closeFile(handle_);
    if (!written.ok()) return written;
    if (!closed.ok()) {
      return failureOfDosCall(closed.error, FileOperation::transfer, isCharacterDevice(), "close");
    }
    return Status();
  }

  // As large a block as DOS has, up to kFileBlockBytes; none when it has
  // too little, and the file is transferred straight from the caller's
  // buffer.
  void takeBlock() {
    for (std::size_t bytes = kFileBlockBytes; bytes >= kSmallestFileBlock; bytes /= 2) {
      const FarAllocation block = allocateFar(static_cast<uint32_t>(bytes));
      if (block.ok()) {
        block_ = block.block;
        blockBytes_ = static_cast<uint16_t>(bytes);
        return;
      }
    }
  }

  // Writes the bytes behind; fewer taken marks the disk full, and a refusal
  // loses them.
  Status writeBehind(const char* place) {
    const uint16_t count = end_;
    end_ = 0;
    if (count == 0 || diskFull_) return Status();
    takeCriticalError();
    const Result written = writeFileFar(handle_, block_.at(0), count);
    if (!written.ok())
      return failureOfDosCall(written.error, FileOperation::transfer, false, place);
    if (written.value < count) diskFull_ = true;
    return Status();
  }

  Written writeDirect(const char* data, std::size_t size) {
    takeCriticalError();
    const Result written =
        writeFile(handle_, data, static_cast<uint16_t>(std::min(size, kLargestTransfer)));
    if (!written.ok()) {
      return {0, failureOfDosCall(written.error, FileOperation::transfer, isCharacterDevice(),
                                  "write")};
    }
    return {written.value, Status()};
  }

  // A list typed at the console ends at a Ctrl-Z, as COPY CON's does, and
  // the rest of its line (the Enter that sent it) goes with it. DOS hands
  // a Ctrl-C typed there to INT 23h, whose note ends the run at the next
  // safe point; DOSBox hands it over as a byte, which ends the run there.
  Expected<std::size_t> readTyped(char* buffer, std::size_t size) {
    if (endedAtMark_) return std::size_t{0};
    beginTypedLine();
    Expected<std::size_t> count = readDirect(buffer, size);
    endTypedLine();
    if (!count.ok()) return count;
    for (std::size_t i = 0; i < *count; ++i) {
      if (buffer[i] == kCtrlC) {
        requestInterrupt(kInterruptSignal);
        return actAtSafePoint();
      }
      if (buffer[i] == kEndOfFileMark) {
        endedAtMark_ = true;
        if (std::memchr(buffer + i, '\r', *count - i) == nullptr) skipToLineEnd();
        return i;
      }
    }
    return count;
  }

  void skipToLineEnd() {
    beginTypedLine();
    char byte = 0;
    while (byte != '\r') {
      const Result count = readFile(handle_, &byte, 1);
      if (!count.ok() || count.value == 0) break;
    }
    endTypedLine();
  }

  Expected<std::size_t> readDirect(char* buffer, std::size_t size) {
    takeCriticalError();
    const Result count =
        readFile(handle_, buffer, static_cast<uint16_t>(std::min(size, kLargestTransfer)));
    if (!count.ok()) {
      return failureOfDosCall(count.error, FileOperation::transfer, isCharacterDevice(), "read");
    }
    return std::size_t{count.value};
  }

  Status moveTo(std::uint64_t offset) {
    takeCriticalError();
    const SeekResult moved =
        seekFile(handle_, static_cast<int32_t>(static_cast<uint32_t>(offset)), SeekOrigin::start);
    if (!moved.ok()) return failureOfDosCall(moved.error, FileOperation::transfer, false, "seek");
    return Status();
  }

  const Handle handle_;
  const FileKind kind_;
  const FileIdentity identity_;
  const uint32_t size_;
  const bool writing_;
  bool open_ = true;
  FarBlock block_;
  uint16_t blockBytes_ = 0;
  // Reading: the bytes of the block not yet handed out, [next_, end_).
  // Writing: the bytes waiting in it, [0, end_).
  uint16_t next_ = 0;
  uint16_t end_ = 0;
  // Writing: the disk took fewer bytes than it was handed.
  bool diskFull_ = false;
  Replacement replacement_;
  // Reading the keyboard (CON); and a Ctrl-Z has ended what was typed.
  const bool typedAtConsole_;
  bool endedAtMark_ = false;
};

std::optional<FileIdentity> identityOfName(const std::string& name) {
  char canonical[kTrueNameBytes];
  if (!trueName(name.c_str(), canonical).ok()) return std::nullopt;
  return identityOfTrueName(canonical);
}

// Takes over an open handle: what IOCTL says it is, and for a disk file its
// length and which file it is (the one it replaces, for a file written
// beside another).
Expected<std::unique_ptr<FileHandle>> handleFor(Handle handle, const std::string& name,
                                                bool writing, const char* place,
                                                Replacement replacement = {},
                                                bool givesNothing = false) {
  const Result information = deviceInformation(handle);
  FileKind kind = FileKind::diskFile;
  if (information.ok() && (information.value & kCharacterDevice) != 0) {
    const bool null = (information.value & kNullDevice) != 0 || givesNothing;
    kind = null ? FileKind::nullDevice : FileKind::device;
  }
  uint32_t size = 0;
  // A device is the same as no other file: the handle stands for it.
  FileIdentity identity{~std::uint64_t{0}, handle};
  if (kind == FileKind::diskFile) {
    const SeekResult end = seekFile(handle, 0, SeekOrigin::end);
    const SeekResult start = seekFile(handle, 0, SeekOrigin::start);
    if (!end.ok() || !start.ok()) {
      const uint16_t error = end.ok() ? start.error : end.error;
      Failure failure = failureOfDosCall(error, FileOperation::transfer, false, place);
      closeFile(handle);
      if (!replacement.beside.empty()) deleteFile(replacement.beside.c_str());
      return failure;
    }
    size = end.position;
    if (std::optional<FileIdentity> known = identityOfName(name)) identity = *known;
  }
  return std::unique_ptr<FileHandle>(std::make_unique<DosFileHandle>(
      handle, kind, identity, size, writing, std::move(replacement),
      !writing && kind == FileKind::device && (information.value & kConsoleInputDevice) != 0));
}

}  // namespace

// The error code is the reason where its number is only the operation's
// default.
Failure failureOfDosCall(uint16_t error, FileOperation operation, bool characterDevice,
                         const char* place) {
  const CriticalError critical = takeCriticalError();
  if (critical.kind != CriticalKind::none) {
    return Failure(failureNumberForCriticalError(critical.code, characterDevice), place);
  }
  std::string reason;
  if (!hasRowForDosError(error)) reason = "DOS error " + std::to_string(error);
  // A transfer to or from a device fails as a device does, whatever DOS
  // said (its critical errors aside).
  if (characterDevice && operation == FileOperation::transfer) {
    return Failure(kDeviceIoError, place, std::move(reason));
  }
  return Failure(failureNumberForDosError(error, operation), place, std::move(reason));
}

FileIdentity identityOfTrueName(std::string_view trueName) {
  // FNV-1a, and a multiplicative hash beside it with another seed.
  std::uint64_t fnv = 0xcbf29ce484222325u;
  std::uint64_t other = 0x84222325cbf29ce4u;
  for (const char c : trueName) {
    const auto byte = static_cast<unsigned char>(c);
    fnv = (fnv ^ byte) * 0x100000001b3u;
    other = (other + byte) * 0x9e3779b97f4a7c15u;
  }
  return {other, fnv};
}

std::optional<std::string> DosFileSystem::currentDirectory() {
  return directoryOf(0);
}

std::optional<std::string> DosFileSystem::driveDirectory(char letter) {
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return directoryOf(static_cast<uint8_t>(letter - 'A' + 1));
}

Expected<std::vector<std::string>> DosFileSystem::entriesFor(const std::string&,
                                                             const std::string& part) {
  return std::vector<std::string>{part};
}

std::optional<FileIdentity> DosFileSystem::identityOf(const std::string& path) {
  return identityOfName(dosName(path));
}

Expected<std::unique_ptr<FileHandle>> DosFileSystem::openForReading(const std::string& path) {
  static constexpr const char* kPlace = "openForReading";
  const std::string name = dosName(path);
  takeCriticalError();
  const Result opened = openFile(name.c_str(), Access::read);
  if (!opened.ok())
    return failureOfDosCall(opened.error, FileOperation::openForReading, false, kPlace);
  return handleFor(opened.value, name, false, kPlace, {}, namesPrinter(name));
}

Expected<std::unique_ptr<FileHandle>> DosFileSystem::openForWriting(const std::string& path) {
  static constexpr const char* kPlace = "openForWriting";
  const std::string name = dosName(path);
  // The catalog itself is opened first, for DOS's refusals (a directory, a
  // read-only file) and to tell a device, which is written itself.
  takeCriticalError();
  const Result opened = openFile(name.c_str(), Access::write);
  if (!opened.ok() && opened.error != kFileNotFound) {
    Failure failure = failureOfDosCall(opened.error, FileOperation::openForWriting, false, kPlace);
    const char* why = opened.error == kAccessDenied ? whyNotWritable(name) : "";
    if (*why != '\0') failure.addToReason(why);
    return failure;
  }
  Replacement replacement{{}, name, opened.ok(), kArchiveAttribute};
  if (opened.ok()) {
    const Result information = deviceInformation(opened.value);
    if (information.ok() && (information.value & kCharacterDevice) != 0) {
      return handleFor(opened.value, name, true, kPlace);
    }
    const bool isStandardOutput = writesStandardOutput(opened.value);
    closeFile(opened.value);
    if (isStandardOutput) return sameFileAsStandardOutput(kPlace);
    const Result attributes = fileAttributes(name.c_str());
    replacement.attributes = attributes.ok() ? attributes.value : kArchiveAttribute;
  }
  // The new catalog: FELDO$00.$$$ in the catalog's directory, or the first
  // of FELDO$01.$$$ to FELDO$99.$$$ that no file has, as one left by a run
  // that was cut off (by a reset, a power cut) stays until it is deleted.
  replacement.beside = name.substr(0, name.find_last_of("\\:") + 1) + "FELDO$00.$$$";
  char* number = &replacement.beside[replacement.beside.size() - 6];
  Result created;
  for (int n = 0; n < 100; ++n) {
    number[0] = static_cast<char>('0' + n / 10);
    number[1] = static_cast<char>('0' + n % 10);
    takeCriticalError();
    created = createNewFile(replacement.beside.c_str());
    // DOS 2 creates a file with AH=3Ch only, which would empty one that is
    // there: the name is tried first.
    if (created.error == kInvalidFunction) {
      const Result there = openFile(replacement.beside.c_str(), Access::read);
      if (there.ok()) {
        closeFile(there.value);
        created.error = kFileExists;
      } else if (there.error == kFileNotFound) {
        created = createFile(replacement.beside.c_str());
      } else {
        created.error = there.error;
      }
    }
    if (created.error != kFileExists) break;
  }
  // A directory without a free entry (the root's are counted) refuses the
  // new file as access denied.
  if (created.error == kAccessDenied || created.error == kFileExists) {
    return Failure(kTooManyFiles, kPlace);
  }
  if (!created.ok())
    return failureOfDosCall(created.error, FileOperation::openForWriting, false, kPlace);
  return handleFor(created.value, name, true, kPlace, std::move(replacement));
}

}  // namespace feldo::dos
