#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/files/byte_buffer.h"
#include "io/files/line_scan.h"
#include "io/files/text_file.h"
#include "io/platform/file_system.h"

namespace feldo {

// A text file open for reading: read line by line through a buffer, with
// the end-of-file test. The usual line, ended by CR LF and lying whole in
// the buffer, is handed out by an inline path; everything else, and every
// failure, by the general one.
class TextReader : public TextFile {
 public:
  TextReader(std::unique_ptr<FileHandle> handle, std::string fullName, std::string name = "",
             std::size_t bufferSize = 0);
  ~TextReader() override;

  // The next line without its line end, valid until the next call on this
  // file; kLineReadAhead bytes past its end may be read too. Fails with kInputPastEndOfFile when
  // nothing is left, kIllegalFunctionCall for a line of 32,767 bytes or more (kLineLimit),
  // kOutOfStringSpace when there is no memory for it, or as the read did.
  Expected<std::string_view> readLine();
  // Whether nothing readable follows the line just read; fails as a read.
  Expected<bool> atEnd();

  // Whether a line that ended without CR held an LF while none ended with
  // CR: a list whose line ends lost their CR (dos2unix, a transfer in text
  // mode), read as one line.
  bool lostItsCarriageReturns() const { return lfWithoutCr_ && linesRead_ == linesWithoutCr_; }

  Status close() override;

  // Whether memory was found for its buffer; a file without one is never
  // read from.
  bool hasBuffer() const { return buffer_ != nullptr; }

 private:
  Expected<std::string_view> readAnyLine();
  // A failure of the line about to be read, which says its number.
  Status lineFailure(Failure failure) const;
  Expected<bool> atEndAfterRefill();
  // Refills the buffer when every byte in it was handed out. A NUL counts
  // as a byte waiting: it is a byte of the file, dropped only when it is
  // gathered into a line.
  Status fillIfEmpty();

  // capacity_ bytes, and kLineReadAhead more that are never filled.
  std::unique_ptr<char[]> buffer_;
  // [readNext_, readEnd_) are the bytes not yet handed out.
  const char* readNext_ = nullptr;
  const char* readEnd_ = nullptr;
  bool moreData_ = true;
  bool bufferEndsAtMark_ = false;
  std::uint64_t linesRead_ = 0;
  // Of those, the lines that ended without CR (at the end of the content),
  // and whether one of them held an LF.
  std::uint64_t linesWithoutCr_ = 0;
  bool lfWithoutCr_ = false;
  // A line that the inline path could not hand out from the buffer; reused,
  // so it keeps its memory, which it takes for the longest line at once.
  ByteBuffer line_{kLineLimit, kLineReadAhead};
};

inline Expected<std::string_view> TextReader::readLine() {
  if (const char* lineEnd = plainLineEnd(readNext_, readEnd_)) {
    const std::string_view line(readNext_, static_cast<std::size_t>(lineEnd - readNext_));
    readNext_ = lineEnd + 2;
    ++linesRead_;
    return line;
  }
  return readAnyLine();
}

inline Expected<bool> TextReader::atEnd() {
  if (readNext_ < readEnd_) return false;
  return atEndAfterRefill();
}

}  // namespace feldo
