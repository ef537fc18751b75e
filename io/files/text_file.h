#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "io/files/write_behind.h"
#include "io/files/file_system.h"
#include "io/item_end.h"
#include "io/files/line_scan.h"

namespace feldo {

// The blanks that lead from each value of a text file's 8-bit column counter
// to the next zone, looked up rather than divided for.
struct ZoneTable {
  unsigned char counts[256];
  constexpr ZoneTable() : counts() {
    for (int column = 0; column < 256; ++column) {
      counts[column] = static_cast<unsigned char>(kZoneWidth - column % kZoneWidth);
    }
  }
};
inline constexpr ZoneTable kBlanksToNextZone{};

// One open sequential text file: lines read with the end-of-file test, or
// items printed with the zone separator and CR LF line ends, through a buffer.
// The common cases (a line ended by CR LF that lies whole in the buffer, an
// item that fits in the buffer) take an inline path; everything else, and
// every failure, goes through the general one.
class TextFile {
 public:
  enum class Mode { reading, writing };

  // The buffer of a file read, or written in place, a multiple of the
  // 512-byte sector; the size is a tuning choice only, as the bytes on the
  // disk come out the same. Measured converting a 1 GB list: 32 to 64 KiB
  // runs fastest, the buffers staying in the CPU cache; 128 KiB and more took
  // up to 1.5 times as long. A character device goes byte by byte.
  static constexpr std::size_t kDiskBufferSize = 64 * 1024;
  // A disk file written is written behind by a helper thread, through this
  // many buffers of this size: large ones, as each hand-over can cost a
  // wake-up of the other thread (measured: 64 KiB buffers lost more to
  // wake-ups than the helper won; 1 MiB ones win a third of the run).
  static constexpr std::size_t kWriteBehindBufferSize = 1024 * 1024;
  static constexpr std::size_t kWriteBehindBuffers = 4;
  // A line of this many bytes or more is refused with 5.
  static constexpr std::size_t kLineLimit = 32767;

  // `name` is the name as typed, which every failure of the file is about.
  // Tests pass a small buffer size to make refills and flushes frequent;
  // 0 takes the size above that suits the file.
  TextFile(std::unique_ptr<FileHandle> handle, Mode mode, std::string fullName,
           std::string name = "", std::size_t bufferSize = 0);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The next line without its line end; valid until the next call on this
  // file. Raises 62 when nothing is left, 5 for a line of 32,767 bytes or more.
  std::string_view readLine() {
    if (readEnd_ - nextBreak_ > 1 && nextBreak_[0] == '\r' && nextBreak_[1] == '\n' &&
        static_cast<std::size_t>(nextBreak_ - readNext_) < kLineLimit) {
      const std::string_view line(readNext_, static_cast<std::size_t>(nextBreak_ - readNext_));
      readNext_ = nextBreak_ + 2;
      nextBreak_ = findLineBreak(readNext_, readEnd_);
      return line;
    }
    return readAnyLine();
  }
  // True when nothing readable follows the line just read.
  bool atEnd() { return readNext_ < readEnd_ ? false : atEndAfterRefill(); }

  // Appends the text, then the item end. Raises 61 (57 on a character
  // device) when the disk takes fewer bytes than it was handed, and closes
  // the file then; a refused write (70, 75) loses its bytes, the file stays open.
  void printItem(std::string_view text, ItemEnd end) { printItem(text, {}, end); }
  // The same for the item made of `first` and `second` side by side, which
  // spares the caller joining them.
  void printItem(std::string_view first, std::string_view second, ItemEnd end) {
    const std::size_t size = first.size() + second.size();
    if (size + kItemEndRoom <= static_cast<std::size_t>(writeEnd_ - writeNext_)) {
      // The position is kept in a local: the copies may alias any member,
      // which would make the compiler load and store it around each one.
      char* next = writeNext_;
      if (end == ItemEnd::lineEnd) {
        column_ = 0;
        next = append(next, first);
        next = append(next, second);
        std::memcpy(next, "\r\n", 2);
        writeNext_ = next + 2;
        return;
      }
      const std::size_t column = columnAfter(first, second);
      // Sixteen blanks are always copied, of which the zone's count stay.
      const std::size_t blanks = kBlanksToNextZone.counts[column];
      column_ = static_cast<unsigned char>(column + blanks);
      next = append(next, first);
      next = append(next, second);
      std::memcpy(next, kSixteenBlanks, 16);
      writeNext_ = next + blanks;
      return;
    }
    printAnyItem(first, second, end);
  }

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
  static constexpr char kSixteenBlanks[17] = "                ";

  // Copies the bytes and returns the end of the copy. A catalog line's
  // parts are short, so up to 64 bytes are copied inline, in pieces that
  // may overlap, sparing a call of the library's copy for each.
  static char* append(char* to, std::string_view bytes) {
    const std::size_t n = bytes.size();
    const char* from = bytes.data();
    if (n >= 16 && n <= 64) {
      copy16(to, from);
      if (n > 32) {
        copy16(to + 16, from + 16);
        if (n > 48) copy16(to + 32, from + 32);
      }
      copy16(to + n - 16, from + n - 16);
    } else if (n >= 8 && n < 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n != 0) {  // an empty view may hold no pointer at all
      std::memcpy(to, from, n);
    }
    return to + n;
  }
  static void copy16(char* to, const char* from) {
    char piece[16];
    std::memcpy(piece, from, 16);
    std::memcpy(to, piece, 16);
  }
  // The column counter after the item: CR sets it to 0, every byte of 0x20
  // and above adds one (modulo 256), other control bytes leave it. Below 256.
  std::size_t columnAfter(std::string_view first, std::string_view second) const {
    // The usual item before a zone separator is a name field of 8 to 12
    // bytes without control bytes, told by two overlapping eight-byte words.
    if (second.empty() && first.size() >= 8 && first.size() <= 16) {
      std::uint64_t head;
      std::uint64_t tail;
      std::memcpy(&head, first.data(), 8);
      std::memcpy(&tail, first.data() + first.size() - 8, 8);
      if (!hasControlByte(head) && !hasControlByte(tail)) return (column_ + first.size()) & 0xff;
    }
    if (first.empty() && second.empty()) return column_;
    return columnAfterAny(first, second);
  }
  // Whether any of the eight bytes is below 0x20.
  static bool hasControlByte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    return ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
  }
  std::size_t columnAfterAny(std::string_view first, std::string_view second) const;

  void require(Mode wanted, const char* place) const;
  std::string_view readAnyLine();
  std::string_view readAnyLineHere();
  bool atEndAfterRefill();
  bool byteWaits();
  bool refill();
  void gather(const char* from, const char* to);
  void printAnyItem(std::string_view first, std::string_view second, ItemEnd end);
  void printAnyItemHere(std::string_view first, std::string_view second, ItemEnd end);
  void put(std::string_view bytes, const char* place);
  void putToDevice(std::string_view bytes, const char* place);
  void flush(const char* place);
  void cutIfPending();
  void useWriteBuffer(char* start);
  void closeAfterShortWrite();
  // Runs a transfer of the general path; a failure it raises is about this
  // file, unless it came from elsewhere (the console, while a read waited).
  template <typename Transfer>
  auto aboutThisFile(Transfer transfer) -> decltype(transfer());
  // No inline path applies to a file that is closed, or open the other way.
  void leaveInlinePaths();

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

}  // namespace feldo
