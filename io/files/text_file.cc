#include "io/files/text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "io/failure.h"
#include "io/platform/safe_point.h"

namespace feldo {

namespace {

// Ends the readable content of a disk file.
constexpr char kEndOfFileMark = 0x1A;
constexpr char kBlanks[kZoneWidth + 1] = "              ";

}  // namespace

TextFile::TextFile(std::unique_ptr<FileHandle> handle, Mode mode, std::string fullName,
                   std::string name, std::size_t bufferSize)
    : handle_(std::move(handle)),
      mode_(mode),
      fullName_(std::move(fullName)),
      name_(std::move(name)),
      kind_(handle_->kind()),
      characterDevice_(handle_->isCharacterDevice()),
      identity_(handle_->identity()),
      byteAtATime_(kind_ == FileKind::device),
      capacity_(byteAtATime_                          ? 1
                : bufferSize != 0                     ? bufferSize
                : handle_->preferredBufferSize() != 0 ? handle_->preferredBufferSize()
                                                      : kDiskBufferSize),
      buffer_(new char[capacity_]),
      // A file that is empty already needs no cut, and so none can fail.
      cutPending_(mode == Mode::writing && !characterDevice_ && !handle_->startsEmpty()) {
  if (mode_ == Mode::writing && !byteAtATime_) useWriteBuffer(buffer_.get());
}

TextFile::~TextFile() {
  // A destructor cannot report; closeAll is where failures are reported.
  close().ignore();
}

Status TextFile::takeFailure() {
  Status failure = std::move(failure_);
  failure_ = Status();
  // Printing goes on where it stopped.
  if (open_ && mode_ == Mode::writing && !byteAtATime_) {
    writeEnd_ = writeStart_ + capacity_;
  }
  return failure;
}

void TextFile::keep(Status status) {
  if (status.ok()) return;
  status.failure().setSubjectIfNone(name_);
  if (failure_.ok()) failure_ = std::move(status);
  // Every print takes the general path, which prints nothing now.
  writeEnd_ = writeNext_;
}

bool TextFile::require(Mode wanted, const char* place) {
  if (!failure_.ok()) return false;
  if (!open_) {
    keep(Failure(kBadFileNameOrNumber, place));
    return false;
  }
  if (mode_ != wanted) {
    keep(Failure(kIllegalFunctionCall, place));
    return false;
  }
  return true;
}

void TextFile::leaveInlinePaths() {
  readNext_ = readEnd_ = nullptr;
  writeStart_ = writeNext_ = writeEnd_ = nullptr;
}

// Reading.

// Called only when every buffered byte is handed out. False once the end of
// the readable content is met, for good, or when the read fails (kept).
bool TextFile::refill() {
  if (!moreData_) return false;
  // A device that never ends a line (endless NULs) still reaches safe points.
  if (Status status = actAtSafePoint(); !status.ok()) {
    keep(std::move(status));
    return false;
  }
  if (!bufferEndsAtMark_) {
    Expected<std::size_t> count = handle_->read(buffer_.get(), capacity_);
    if (!count.ok()) {
      keep(count.takeStatus());
      return false;
    }
    const char* end = buffer_.get() + *count;
    if (!characterDevice_) {
      if (const void* mark = std::memchr(buffer_.get(), kEndOfFileMark, *count)) {
        end = static_cast<const char*>(mark);
        bufferEndsAtMark_ = true;
      }
    }
    readNext_ = buffer_.get();
    readEnd_ = end;
    if (readNext_ < readEnd_) return true;
  }
  moreData_ = false;
  return false;
}

// True when a readable byte waits at readNext_. A NUL counts: it is a byte
// of the file, dropped only when it is gathered into a line.
bool TextFile::byteWaits() {
  return readNext_ < readEnd_ || refill();
}

bool TextFile::atEndAfterRefill() {
  if (!require(Mode::reading, "atEnd")) return true;
  return !byteWaits();
}

bool TextFile::readAnyLine(std::string_view& line) {
  static constexpr const char* kPlace = "readLine";
  if (!require(Mode::reading, kPlace)) return false;
  if (!byteWaits()) {
    if (!failed()) keep(Failure(kInputPastEndOfFile, kPlace, "nothing to read"));
    return false;
  }
  line_.clear();
  LineScanner scanner;
  for (;;) {
    bool ended = false;
    // No further than the bytes that bring the line to the limit, so that
    // its memory never needs to grow past it.
    const std::size_t room = kLineLimit - line_.size();
    const char* const stop =
        static_cast<std::size_t>(readEnd_ - readNext_) > room ? readNext_ + room : readEnd_;
    const char* const next = scanner.scan(readNext_, stop, line_, ended);
    if (next == nullptr) {
      // What memory the line held goes back, so that the failure can be told.
      line_.release();
      keepLineFailure(Failure(kOutOfStringSpace, kPlace));
      return false;
    }
    readNext_ = next;
    // Checked after every stretch, so that a file without line ends never
    // fills memory.
    if (line_.size() >= kLineLimit) {
      keepLineFailure(Failure(kIllegalFunctionCall, kPlace, "a line of 32,767 bytes or more"));
      return false;
    }
    if (ended) {
      // An LF right after the CR belongs to the line end, any other byte
      // begins the next line.
      if (byteWaits()) {
        if (*readNext_ == '\n') ++readNext_;
      } else if (failed()) {
        return false;
      }
      break;
    }
    if (readNext_ == readEnd_ && !refill()) {
      if (failed()) return false;
      // The content ends the line, which has no CR.
      ++linesWithoutCr_;
      if (!line_.empty() && std::memchr(line_.view().data(), '\n', line_.size()) != nullptr) {
        lfWithoutCr_ = true;
      }
      break;
    }
  }
  line = line_.view();
  ++linesRead_;
  return true;
}

void TextFile::keepLineFailure(Failure failure) {
  failure.setLine(linesRead_ + 1);
  keep(std::move(failure));
}

// Writing.

void TextFile::printAnyItem(std::string_view first, std::string_view second, ItemEnd end) {
  static constexpr const char* kPlace = "printItem";
  if (!require(Mode::writing, kPlace)) return;
  const unsigned column =
      end == ItemEnd::zoneSeparator ? fast::columnAfter(column_, first, second) : 0;
  if (!put(first, kPlace) || !put(second, kPlace)) return;
  if (end == ItemEnd::lineEnd) {
    if (put("\r\n", kPlace)) column_ = 0;
    return;
  }
  const std::size_t blanks = fast::kBlanksToNextZone.counts[column];
  if (put(std::string_view(kBlanks, blanks), kPlace)) {
    column_ = static_cast<unsigned char>(column + blanks);
  }
}

bool TextFile::put(std::string_view bytes, const char* place) {
  if (byteAtATime_) return putToDevice(bytes, place);
  while (!bytes.empty()) {
    if (writeNext_ == writeEnd_ && !flush(place)) return false;
    const std::size_t count =
        std::min(bytes.size(), static_cast<std::size_t>(writeEnd_ - writeNext_));
    writeNext_ = fast::append(writeNext_, bytes.substr(0, count));
    bytes.remove_prefix(count);
  }
  return true;
}

bool TextFile::putToDevice(std::string_view bytes, const char* place) {
  for (const char& byte : bytes) {
    if (byte == kEndOfFileMark) continue;  // a device would take it for its end
    Expected<std::size_t> taken = handle_->write(&byte, 1);
    if (!taken.ok()) {
      keep(taken.takeStatus());
      return false;
    }
    if (*taken != 1) {
      closeAfterShortWrite();
      keep(Failure(kDeviceIoError, place));
      return false;
    }
  }
  return true;
}

void TextFile::useWriteBuffer(char* start) {
  writeStart_ = writeNext_ = start;
  writeEnd_ = start + capacity_;
}

// Hands the waiting bytes over, and makes room for more. False when that
// failed (kept).
bool TextFile::flush(const char* place) {
  if (Status status = cutIfPending(); !status.ok()) {
    keep(std::move(status));
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(writeNext_ - writeStart_);
  if (count == 0) return true;
  // A refused write loses these bytes.
  writeNext_ = writeStart_;
  Expected<std::size_t> taken = handle_->write(writeStart_, count);
  if (!taken.ok()) {
    keep(taken.takeStatus());
    return false;
  }
  if (*taken != count) {
    closeAfterShortWrite();
    keep(Failure(characterDevice_ ? kDeviceIoError : kDiskFull, place));
    return false;
  }
  return true;
}

// The old content goes only when new bytes are about to replace it, so a run
// that fails before writing anything leaves an existing file as it was.
Status TextFile::cutIfPending() {
  if (!cutPending_) return Status();
  if (Status status = handle_->truncate(); !status.ok()) return status;
  cutPending_ = false;
  return Status();
}

void TextFile::closeAfterShortWrite() {
  open_ = false;
  leaveInlinePaths();
  // The short write is what the caller learns of.
  handle_->close().ignore();
}

Status TextFile::close() {
  if (!open_) return takeFailure();
  // A failure kept and not taken is reported unless closing fails anew; the
  // bytes printed before it are written all the same.
  Status kept = takeFailure();
  if (mode_ == Mode::writing && !byteAtATime_) flush("close");
  if (failed()) return takeFailure();
  open_ = false;
  leaveInlinePaths();
  Status closed = handle_->close();
  if (!closed.ok()) {
    closed.failure().setSubjectIfNone(name_);
    return closed;
  }
  return kept;
}

}  // namespace feldo
