#include "io/files/text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "io/failure.h"
#include "io/interrupt.h"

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
      characterDevice_(handle_->isCharacterDevice()),
      identity_(handle_->identity()),
      byteAtATime_(handle_->kind() == FileKind::device),
      capacity_(byteAtATime_      ? 1
                : bufferSize != 0 ? bufferSize
                                  : kDiskBufferSize),
      // A file that is empty already needs no cut, and so none can fail.
      cutPending_(mode == Mode::writing && !characterDevice_ && !handle_->startsEmpty()) {
  if (mode_ == Mode::writing && handle_->kind() == FileKind::diskFile) {
    const std::size_t size = bufferSize != 0 ? bufferSize : kWriteBehindBufferSize;
    try {
      writeBehind_ = std::make_unique<WriteBehind>(*handle_, size, kWriteBehindBuffers);
      capacity_ = size;
    } catch (const std::system_error&) {
      // No thread to be had: the writes are made in place.
    } catch (const std::bad_alloc&) {
      // Nor room for the helper's buffers.
    }
  }
  if (!writeBehind_) buffer_.reset(new char[capacity_]);
  if (mode_ == Mode::writing && !byteAtATime_) {
    useWriteBuffer(writeBehind_ ? writeBehind_->buffer() : buffer_.get());
  }
}

TextFile::~TextFile() {
  try {
    close();
  } catch (...) {
    // A destructor cannot report; closeAll is where failures are raised.
  }
}

template <typename Transfer>
auto TextFile::aboutThisFile(Transfer transfer) -> decltype(transfer()) {
  try {
    return transfer();
  } catch (Failure& failure) {
    failure.setSubjectIfNone(name_);
    throw;
  }
}

void TextFile::require(Mode wanted, const char* place) const {
  if (!open_) throw Failure(kBadFileNameOrNumber, place);
  if (mode_ != wanted) throw Failure(kIllegalFunctionCall, place);
}

void TextFile::leaveInlinePaths() {
  readNext_ = readEnd_ = nextBreak_ = nullptr;
  writeStart_ = writeNext_ = writeEnd_ = nullptr;
}

std::size_t TextFile::columnAfterAny(std::string_view first, std::string_view second) const {
  unsigned char column = column_;
  for (std::string_view part : {first, second}) {
    for (char c : part) {
      if (c == '\r') {
        column = 0;
      } else if (static_cast<unsigned char>(c) >= 0x20) {
        ++column;
      }
    }
  }
  return column;
}

// Reading.

// Called only when every buffered byte is handed out. False once the end of
// the readable content is met, for good.
bool TextFile::refill() {
  if (!moreData_) return false;
  // A device that never ends a line (endless NULs) is still interruptible.
  checkInterrupt();
  if (!bufferEndsAtMark_) {
    const std::size_t count = handle_->read(buffer_.get(), capacity_);
    const char* end = buffer_.get() + count;
    if (!characterDevice_) {
      if (const void* mark = std::memchr(buffer_.get(), kEndOfFileMark, count)) {
        end = static_cast<const char*>(mark);
        bufferEndsAtMark_ = true;
      }
    }
    readNext_ = buffer_.get();
    readEnd_ = end;
    nextBreak_ = findLineBreak(readNext_, readEnd_);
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
  require(Mode::reading, "atEnd");
  return aboutThisFile([&] { return !byteWaits(); });
}

std::string_view TextFile::readAnyLine() {
  require(Mode::reading, "readLine");
  return aboutThisFile([&] { return readAnyLineHere(); });
}

std::string_view TextFile::readAnyLineHere() {
  try {
    if (!byteWaits()) throw Failure(kInputPastEndOfFile, "readLine", "nothing to read");
    line_.clear();
    LineScanner scanner;
    for (;;) {
      if (readNext_ == readEnd_ && !refill()) break;
      bool ended = false;
      readNext_ = scanner.scan(readNext_, readEnd_, line_, ended);
      // Checked after every buffer, so that a file without line ends never
      // fills memory.
      if (line_.size() >= kLineLimit) {
        throw Failure(kIllegalFunctionCall, "readLine", "a line of 32,767 bytes or more");
      }
      if (ended) {
        // An LF right after the CR belongs to the line end, any other byte
        // begins the next line.
        if (readNext_ < readEnd_ || refill()) {
          if (*readNext_ == '\n') ++readNext_;
        }
        break;
      }
    }
    if (readEnd_ != nullptr) nextBreak_ = findLineBreak(readNext_, readEnd_);
    return line_;
  } catch (const std::bad_alloc&) {
    throw Failure(kOutOfStringSpace, "readLine");
  }
}

bool TextFile::readsInBlocks() const {
  return open_ && mode_ == Mode::reading && handle_->kind() == FileKind::diskFile &&
         readEnd_ == nullptr && moreData_;
}

std::size_t TextFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  return handle_->readAt(offset, buffer, size);
}

void TextFile::readOnFrom(std::uint64_t offset) {
  require(Mode::reading, "readLine");
  aboutThisFile([&] { handle_->seek(offset); });
  readNext_ = readEnd_ = nextBreak_ = nullptr;
  moreData_ = true;
  bufferEndsAtMark_ = false;
}

// Writing.

void TextFile::printLines(std::string_view lines, std::size_t& printed) {
  static constexpr const char* kPlace = "printItem";
  require(Mode::writing, kPlace);
  printed = 0;
  aboutThisFile([&] {
    if (byteAtATime_) {
      for (; printed < lines.size(); ++printed) putToDevice(lines.substr(printed, 1), kPlace);
      return;
    }
    while (printed < lines.size()) {
      if (writeNext_ == writeEnd_) flush(kPlace);
      const std::size_t count =
          std::min(lines.size() - printed, static_cast<std::size_t>(writeEnd_ - writeNext_));
      std::memcpy(writeNext_, lines.data() + printed, count);
      writeNext_ += count;
      printed += count;
    }
  });
  column_ = 0;
}

void TextFile::printAnyItem(std::string_view first, std::string_view second, ItemEnd end) {
  require(Mode::writing, "printItem");
  aboutThisFile([&] { printAnyItemHere(first, second, end); });
}

void TextFile::printAnyItemHere(std::string_view first, std::string_view second, ItemEnd end) {
  static constexpr const char* kPlace = "printItem";
  const std::size_t column = end == ItemEnd::zoneSeparator ? columnAfter(first, second) : 0;
  put(first, kPlace);
  put(second, kPlace);
  if (end == ItemEnd::lineEnd) {
    put("\r\n", kPlace);
    column_ = 0;
    return;
  }
  const std::size_t blanks = fast::kBlanksToNextZone.counts[column];
  put(std::string_view(kBlanks, blanks), kPlace);
  column_ = static_cast<unsigned char>(column + blanks);
}

void TextFile::put(std::string_view bytes, const char* place) {
  if (byteAtATime_) {
    putToDevice(bytes, place);
    return;
  }
  while (!bytes.empty()) {
    if (writeNext_ == writeEnd_) flush(place);
    const std::size_t count =
        std::min(bytes.size(), static_cast<std::size_t>(writeEnd_ - writeNext_));
    writeNext_ = fast::append(writeNext_, bytes.substr(0, count));
    bytes.remove_prefix(count);
  }
}

void TextFile::putToDevice(std::string_view bytes, const char* place) {
  for (const char& byte : bytes) {
    if (byte == kEndOfFileMark) continue;  // a device would take it for its end
    if (handle_->write(&byte, 1) != 1) {
      closeAfterShortWrite();
      throw Failure(kDeviceIoError, place);
    }
  }
}

void TextFile::useWriteBuffer(char* start) {
  writeStart_ = writeNext_ = start;
  writeEnd_ = start + capacity_;
}

void TextFile::flush(const char* place) {
  cutIfPending();
  const std::size_t count = static_cast<std::size_t>(writeNext_ - writeStart_);
  if (count == 0) return;
  bool whole;
  if (writeBehind_) {
    // Whatever it reports, the buffer handed over is gone and another one waits.
    try {
      whole = writeBehind_->handOver(count);
    } catch (...) {
      useWriteBuffer(writeBehind_->buffer());
      throw;
    }
    useWriteBuffer(writeBehind_->buffer());
  } else {
    // A refused write raises from the handle and loses these bytes.
    writeNext_ = writeStart_;
    whole = handle_->write(writeStart_, count) == count;
  }
  if (!whole) {
    closeAfterShortWrite();
    throw Failure(characterDevice_ ? kDeviceIoError : kDiskFull, place);
  }
}

// The old content goes only when new bytes are about to replace it, so a run
// that fails before writing anything leaves an existing file as it was.
void TextFile::cutIfPending() {
  if (!cutPending_) return;
  handle_->truncate();
  cutPending_ = false;
}

void TextFile::closeAfterShortWrite() {
  open_ = false;
  leaveInlinePaths();
  writeBehind_.reset();  // the helper is done with the handle once stopped
  try {
    handle_->close();
  } catch (const Failure&) {
    // The short write is what the caller learns of.
  }
}

void TextFile::close() {
  if (!open_) return;
  aboutThisFile([&] {
    if (mode_ == Mode::writing && !byteAtATime_) {
      flush("close");
      if (writeBehind_ && !writeBehind_->drain()) {
        closeAfterShortWrite();
        throw Failure(kDiskFull, "close");
      }
    }
    open_ = false;
    leaveInlinePaths();
    writeBehind_.reset();  // the helper is done with the handle once stopped
    handle_->close();
  });
}

}  // namespace feldo
