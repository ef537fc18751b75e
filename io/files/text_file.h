#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/files/byte_buffer.h"
#include "io/files/line_scan.h"
#include "io/files/text_file_fast.h"
#include "io/item_end.h"
#include "io/platform/file_system.h"

namespace feldo {

// One open sequential text file, read or written through a buffer: read
// line by line with the end-of-file test, or printed item by item with the
// zone separator and CR LF line ends. A file is opened for one of the two,
// and the two halves below never meet in one file. The common cases (a line
// ended by CR LF that lies whole in the buffer, an item that fits in it)
// take an inline path; everything else, and every failure, the general one.
//
// A failure is kept by the file until it is taken (takeFailure), as a
// stream's error flag is: a read that fails says so by its result, and the
// printing after a failed print prints nothing, so that the caller need
// look only once a pass.
class TextFile {
 public:
  enum class Mode { reading, writing };

  // The buffer of a file read, or written in place: a multiple of the
  // 512-byte sector, and small enough to stay in the processor's cache. The
  // size is a tuning choice only, as the bytes on the disk come out the
  // same. A character device goes byte by byte.
  static constexpr std::size_t kDiskBufferSize = 64 * 1024;
  // A line of this many bytes or more is refused with kIllegalFunctionCall.
  static constexpr std::size_t kLineLimit = feldo::kLineLimit;

  // `name` is the name as typed, which every failure of the file is about.
  // Tests pass a small buffer size to make refills and flushes frequent;
  // 0 takes the size that suits the file: the handle's preference, else
  // the one above.
  TextFile(std::unique_ptr<FileHandle> handle, Mode mode, std::string fullName,
           std::string name = "", std::size_t bufferSize = 0);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The failure kept since it was last taken, or success; taken, the file
  // goes on (a refused write leaves it open).
  Status takeFailure();
  bool failed() const { return !failure_.ok(); }

  // Reading.

  // The next line without its line end, in `line`, valid until the next
  // call on this file. False when it fails: kInputPastEndOfFile when
  // nothing is left, kIllegalFunctionCall for a line of 32,767 bytes or
  // more, kOutOfStringSpace when there is no memory for it.
  bool readLine(std::string_view& line);
  // True when nothing readable follows the line just read; also true when
  // the test itself failed (failed() then).
  bool atEnd();

  // How far the bytes of `line`, the line just read, may be read: to the
  // end of what the buffer holds where the line lies in it, else to the
  // line's end.
  const char* readableEnd(std::string_view line) const;

  // The lines handed out so far, and whether a line that ended without CR
  // held an LF while none ended with CR: a list whose line ends lost their
  // CR (dos2unix, a transfer in text mode), read as one line.
  std::uint64_t linesRead() const { return linesRead_; }
  bool lostItsCarriageReturns() const { return lfWithoutCr_ && linesRead_ == linesWithoutCr_; }

  // Writing.

  // Appends the text, then the item end. Fails with kDiskFull
  // (kDeviceIoError on a character device) when the disk takes fewer bytes
  // than it was handed, and closes the file then; a refused write
  // (kPermissionDenied, kPathFileAccessError) loses its bytes, and the file
  // stays open.
  void printItem(std::string_view text, ItemEnd end) { printItem(text, {}, end); }
  // The same for the item made of `first` and `second` side by side, which
  // spares the caller joining them.
  void printItem(std::string_view first, std::string_view second, ItemEnd end);

  // Lines made in place: room for `size` bytes where the next byte printed
  // goes, or null when the buffer has not that much (print them item by
  // item then); madeInPlace takes the end of what was made there, whole
  // lines each ended by CR LF.
  char* roomInPlace(std::size_t size) {
    return static_cast<std::size_t>(writeEnd_ - writeNext_) >= size ? writeNext_ : nullptr;
  }
  void madeInPlace(char* end) {
    writeNext_ = end;
    column_ = 0;
  }

  // Either.

  // Makes the pending cut, writes what waits and closes; nothing once
  // closed. Fails as printItem does.
  Status close();
  bool isOpen() const { return open_; }
  // How many bytes a refill reads, or the printed bytes that make a flush.
  std::size_t bufferSize() const { return capacity_; }
  const std::string& fullName() const { return fullName_; }
  const std::string& name() const { return name_; }
  bool isCharacterDevice() const { return characterDevice_; }
  FileIdentity identity() const { return identity_; }

 private:
  // Keeps the failure, about this file unless it came from elsewhere (the
  // console, while a read waited); a writer prints nothing more until it is
  // taken.
  void keep(Status status);
  bool require(Mode wanted, const char* place);
  // No inline path applies to a file that is closed, open the other way or
  // keeping a failure.
  void leaveInlinePaths();

  // Reading.
  bool readAnyLine(std::string_view& line);
  // A failure of the line about to be read, which says its number.
  void keepLineFailure(Failure failure);
  bool atEndAfterRefill();
  bool byteWaits();
  bool refill();

  // Writing.
  void printAnyItem(std::string_view first, std::string_view second, ItemEnd end);
  bool put(std::string_view bytes, const char* place);
  bool putToDevice(std::string_view bytes, const char* place);
  bool flush(const char* place);
  Status cutIfPending();
  void useWriteBuffer(char* start);
  void closeAfterShortWrite();

  std::unique_ptr<FileHandle> handle_;
  const Mode mode_;
  const std::string fullName_;
  const std::string name_;
  const FileKind kind_;
  const bool characterDevice_;
  const FileIdentity identity_;
  // A device other than the null one is transferred a byte at a time.
  const bool byteAtATime_;
  bool open_ = true;
  Status failure_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;

  // Reading: [readNext_, readEnd_) are the bytes not yet handed out.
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
  ByteBuffer line_{kLineLimit};

  // Writing: [writeStart_, writeNext_) are the bytes waiting to be written.
  // writeEnd_ is the buffer's end, or null where every print must take the
  // general path (a character device, a file open for reading, a failure
  // kept).
  char* writeStart_ = nullptr;
  char* writeNext_ = nullptr;
  char* writeEnd_ = nullptr;
  bool cutPending_;
  unsigned char column_ = 0;
};

// The inline paths.

inline bool TextFile::readLine(std::string_view& line) {
  if (const char* lineEnd = plainLineEnd(readNext_, readEnd_)) {
    line = std::string_view(readNext_, static_cast<std::size_t>(lineEnd - readNext_));
    readNext_ = lineEnd + 2;
    ++linesRead_;
    return true;
  }
  return readAnyLine(line);
}

inline const char* TextFile::readableEnd(std::string_view line) const {
  const auto at = reinterpret_cast<std::uintptr_t>(line.data());
  if (buffer_ && at >= reinterpret_cast<std::uintptr_t>(buffer_.get()) &&
      at < reinterpret_cast<std::uintptr_t>(readEnd_)) {
    return readEnd_;
  }
  return line.data() + line.size();
}

inline bool TextFile::atEnd() {
  return readNext_ < readEnd_ ? false : atEndAfterRefill();
}

inline void TextFile::printItem(std::string_view first, std::string_view second, ItemEnd end) {
  const std::size_t size = first.size() + second.size();
  if (size + fast::kItemEndRoom > static_cast<std::size_t>(writeEnd_ - writeNext_)) {
    printAnyItem(first, second, end);
    return;
  }
  writeNext_ = fast::printItem(writeNext_, column_, first, second, end);
}

}  // namespace feldo
