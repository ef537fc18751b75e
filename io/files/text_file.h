#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "io/files/file_system.h"
#include "io/files/line_scan.h"
#include "io/files/text_file_fast.h"
#include "io/files/write_behind.h"
#include "io/item_end.h"

namespace feldo {

// One open sequential text file, read or written through a buffer: read
// line by line with the end-of-file test, or printed item by item with the
// zone separator and CR LF line ends. A file is opened for one of the two,
// and the two halves below never meet in one file. The common cases (a line
// ended by CR LF that lies whole in the buffer, an item that fits in it)
// take an inline path; everything else, and every failure, the general one.
class TextFile {
 public:
  enum class Mode { reading, writing };

  // The buffer of a file read, or written in place: a multiple of the
  // 512-byte sector, and small enough to stay in the processor's cache. The
  // size is a tuning choice only, as the bytes on the disk come out the
  // same. A character device goes byte by byte.
  static constexpr std::size_t kDiskBufferSize = 64 * 1024;
  // A disk file written is written behind by a helper thread, through this
  // many buffers of this size: large ones, as each hand-over may cost a
  // wake-up of the other thread.
  static constexpr std::size_t kWriteBehindBufferSize = 1024 * 1024;
  static constexpr std::size_t kWriteBehindBuffers = 4;
  // A line of this many bytes or more is refused with kIllegalFunctionCall.
  static constexpr std::size_t kLineLimit = feldo::kLineLimit;

  // `name` is the name as typed, which every failure of the file is about.
  // Tests pass a small buffer size to make refills and flushes frequent;
  // 0 takes the size above that suits the file.
  TextFile(std::unique_ptr<FileHandle> handle, Mode mode, std::string fullName,
           std::string name = "", std::size_t bufferSize = 0);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Reading.

  // The next line without its line end; valid until the next call on this
  // file. Raises kInputPastEndOfFile when nothing is left, and
  // kIllegalFunctionCall for a line of 32,767 bytes or more.
  std::string_view readLine();
  // True when nothing readable follows the line just read.
  bool atEnd();

  // A disk file of which nothing has been read yet may also be read in
  // blocks, from several threads at once, and then on from a line start.
  bool readsInBlocks() const;
  // Its length when it was opened.
  std::uint64_t size() const { return handle_->sizeAtOpen(); }
  // Up to `size` bytes from `offset` on; safe from several threads at once.
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) const;
  // Reads on, line by line, from `offset`: a line start with no end-of-file
  // mark before it.
  void readOnFrom(std::uint64_t offset);

  // Writing.

  // Appends the text, then the item end. Raises kDiskFull (kDeviceIoError
  // on a character device) when the disk takes fewer bytes than it was
  // handed, and closes the file then; a refused write (kPermissionDenied,
  // kPathFileAccessError) loses its bytes, and the file stays open.
  void printItem(std::string_view text, ItemEnd end) { printItem(text, {}, end); }
  // The same for the item made of `first` and `second` side by side, which
  // spares the caller joining them.
  void printItem(std::string_view first, std::string_view second, ItemEnd end);
  // Appends catalog lines made elsewhere, each ended by CR LF, as printing
  // them item by item would have. `printed` counts the bytes taken, so that
  // after a failure the caller knows in which line it came.
  void printLines(std::string_view lines, std::size_t& printed);

  // Either.

  // Makes the pending cut, writes what waits and closes; a no-op once closed.
  // Raises as printItem does.
  void close();
  bool isOpen() const { return open_; }
  // How many bytes a refill reads, or the printed bytes that make a flush.
  std::size_t bufferSize() const { return capacity_; }
  const std::string& fullName() const { return fullName_; }
  const std::string& name() const { return name_; }
  bool isCharacterDevice() const { return characterDevice_; }
  FileIdentity identity() const { return identity_; }

 private:
  // Room an item end needs in the buffer on the inline path.
  static constexpr std::size_t kItemEndRoom = 16;

  void require(Mode wanted, const char* place) const;
  // Runs a transfer of the general path; a failure it raises is about this
  // file, unless it came from elsewhere (the console, while a read waited).
  template <typename Transfer>
  auto aboutThisFile(Transfer transfer) -> decltype(transfer());
  // No inline path applies to a file that is closed, or open the other way.
  void leaveInlinePaths();

  // Reading.
  std::string_view readAnyLine();
  std::string_view readAnyLineHere();
  bool atEndAfterRefill();
  bool byteWaits();
  bool refill();

  // Writing.
  // The column counter after the item: CR sets it to 0, every byte of 0x20
  // and above adds one (modulo 256), other control bytes leave it. Below 256.
  std::size_t columnAfter(std::string_view first, std::string_view second) const;
  std::size_t columnAfterAny(std::string_view first, std::string_view second) const;
  void printAnyItem(std::string_view first, std::string_view second, ItemEnd end);
  void printAnyItemHere(std::string_view first, std::string_view second, ItemEnd end);
  void put(std::string_view bytes, const char* place);
  void putToDevice(std::string_view bytes, const char* place);
  void flush(const char* place);
  void cutIfPending();
  void useWriteBuffer(char* start);
  void closeAfterShortWrite();

  std::unique_ptr<FileHandle> handle_;
  const Mode mode_;
  const std::string fullName_;
  const std::string name_;
  const bool characterDevice_;
  const FileIdentity identity_;
  // A device other than the null one is transferred a byte at a time.
  const bool byteAtATime_;
  bool open_ = true;
  std::size_t capacity_;
  // The buffer of transfers made in place; a helper that writes has its own.
  std::unique_ptr<char[]> buffer_;
  std::unique_ptr<WriteBehind> writeBehind_;

  // Reading: [readNext_, readEnd_) are the bytes not yet handed out, and
  // nextBreak_ the first CR, LF or NUL among them (readEnd_ when none).
  const char* readNext_ = nullptr;
  const char* readEnd_ = nullptr;
  const char* nextBreak_ = nullptr;
  bool moreData_ = true;
  bool bufferEndsAtMark_ = false;
  // A line that the inline path could not hand out from the buffer; reused,
  // so it keeps its memory.
  std::string line_;

  // Writing: [writeStart_, writeNext_) are the bytes waiting to be written.
  // writeEnd_ is the buffer's end, or null where every print must take the
  // general path (a character device, a file open for reading).
  char* writeStart_ = nullptr;
  char* writeNext_ = nullptr;
  char* writeEnd_ = nullptr;
  bool cutPending_;
  unsigned char column_ = 0;
};

// The inline paths.

inline std::string_view TextFile::readLine() {
  if (readEnd_ - nextBreak_ > 1 && nextBreak_[0] == '\r' && nextBreak_[1] == '\n' &&
      static_cast<std::size_t>(nextBreak_ - readNext_) < kLineLimit) {
    const std::string_view line(readNext_, static_cast<std::size_t>(nextBreak_ - readNext_));
    readNext_ = nextBreak_ + 2;
    nextBreak_ = findLineBreak(readNext_, readEnd_);
    return line;
  }
  return readAnyLine();
}

inline bool TextFile::atEnd() {
  return readNext_ < readEnd_ ? false : atEndAfterRefill();
}

inline void TextFile::printItem(std::string_view first, std::string_view second, ItemEnd end) {
  const std::size_t size = first.size() + second.size();
  if (size + kItemEndRoom > static_cast<std::size_t>(writeEnd_ - writeNext_)) {
    printAnyItem(first, second, end);
    return;
  }
  // The position is kept in a local: the copies may alias any member, which
  // would make the compiler load and store it around each one.
  char* next = writeNext_;
  if (end == ItemEnd::lineEnd) {
    column_ = 0;
    next = fast::append(next, first);
    next = fast::append(next, second);
    std::memcpy(next, "\r\n", 2);
    writeNext_ = next + 2;
    return;
  }
  const std::size_t column = columnAfter(first, second);
  // Sixteen blanks are always copied, of which the zone's count stay.
  const std::size_t blanks = fast::kBlanksToNextZone.counts[column];
  column_ = static_cast<unsigned char>(column + blanks);
  next = fast::append(next, first);
  next = fast::append(next, second);
  std::memcpy(next, fast::kSixteenBlanks, 16);
  writeNext_ = next + blanks;
}

inline std::size_t TextFile::columnAfter(std::string_view first, std::string_view second) const {
  // The usual item before a zone separator is a name field of 8 to 12 bytes.
  if (second.empty()) {
    const int plain = fast::columnAfterPlainName(column_, first);
    if (plain >= 0) return static_cast<std::size_t>(plain);
  }
  if (first.empty() && second.empty()) return column_;
  return columnAfterAny(first, second);
}

}  // namespace feldo
