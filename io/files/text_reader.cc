#include "io/files/text_reader.h"

#include <cstring>
#include <utility>

#include "io/platform/safe_point.h"

namespace feldo {

TextReader::TextReader(std::unique_ptr<FileHandle> handle, std::string fullName, std::string name,
                       std::size_t bufferSize)
    : TextFile(std::move(handle), std::move(fullName), std::move(name), bufferSize),
      buffer_(allocateBuffer(kLineReadAhead)) {
  // Never filled, but defined all the same.
  if (buffer_) std::memset(buffer_.get() + capacity_, 0, kLineReadAhead);
}

TextReader::~TextReader() {
  // A destructor cannot report; closeAll is where failures are reported.
  close().ignore();
}

// Refills the buffer once every byte in it is handed out. No byte waits
// after it once the end of the readable content is met, for good.
Status TextReader::fillIfEmpty() {
  if (readNext_ < readEnd_ || !moreData_) return Status();
  // A device that never ends a line (endless NULs) still reaches safe points.
  if (Status status = actAtSafePoint(); !status.ok()) return status;
  if (!bufferEndsAtMark_) {
    Expected<std::size_t> count = handle_->read(buffer_.get(), capacity_);
    if (!count.ok()) return about(count.takeStatus());
    const char* end = buffer_.get() + *count;
    if (!isCharacterDevice()) {
      if (const void* mark = std::memchr(buffer_.get(), kEndOfFileMark, *count)) {
        end = static_cast<const char*>(mark);
        bufferEndsAtMark_ = true;
      }
    }
    readNext_ = buffer_.get();
    readEnd_ = end;
    if (readNext_ < readEnd_) return Status();
  }
  moreData_ = false;
  return Status();
}

Expected<bool> TextReader::atEndAfterRefill() {
  if (!isOpen()) return about(Failure(kBadFileNameOrNumber, "atEnd"));
  if (Status status = fillIfEmpty(); !status.ok()) return status;
  return readNext_ == readEnd_;
}

Expected<std::string_view> TextReader::readAnyLine() {
  static constexpr const char* kPlace = "readLine";
  if (!isOpen()) return about(Failure(kBadFileNameOrNumber, kPlace));
  if (Status status = fillIfEmpty(); !status.ok()) return status;
  if (readNext_ == readEnd_) return about(Failure(kInputPastEndOfFile, kPlace, "nothing to read"));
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
      return lineFailure(Failure(kOutOfStringSpace, kPlace));
    }
    readNext_ = next;
    // Checked after every stretch, so that a file without line ends never
    // fills memory.
    if (line_.size() >= kLineLimit) {
      std::string reason = "a line of 32,767 bytes or more";
      // No CR yet, but LFs: a list whose line ends lost their CR, its lines
      // run together.
      if (linesRead_ == 0 && std::memchr(line_.view().data(), '\n', line_.size()) != nullptr) {
        reason += std::string("; no line ends with CR, so its lines ran together: ") +
                  howToRestoreCarriageReturns();
      }
      return lineFailure(Failure(kIllegalFunctionCall, kPlace, std::move(reason)));
    }
    if (Status status = fillIfEmpty(); !status.ok()) return status;
    const bool byteWaits = readNext_ < readEnd_;
    if (ended) {
      // An LF right after the CR belongs to the line end, any other byte
      // begins the next line.
      if (byteWaits && *readNext_ == '\n') ++readNext_;
      break;
    }
    if (!byteWaits) {
      // The content ends the line, which has no CR.
      ++linesWithoutCr_;
      if (!line_.empty() && std::memchr(line_.view().data(), '\n', line_.size()) != nullptr) {
        lfWithoutCr_ = true;
      }
      break;
    }
  }
  ++linesRead_;
  return line_.view();
}

Status TextReader::lineFailure(Failure failure) const {
  failure.setLine(linesRead_ + 1);
  return about(std::move(failure));
}

Status TextReader::close() {
  if (!isOpen()) return Status();
  readNext_ = readEnd_ = nullptr;
  return closeHandle();
}

}  // namespace feldo
