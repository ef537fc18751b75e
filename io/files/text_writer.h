#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/files/item_printing.h"
#include "io/files/text_file.h"
#include "io/platform/file_system.h"
#include "io/text_format.h"

namespace feldo {

// Room in a text file's buffer, where items are printed with no check of
// their own once the caller knows how many bytes they take at most: as
// TextWriter::printItem prints them, but for the second part of an item,
// which must be a line a TextReader handed out, or a part of one, as it is
// read kLineReadAhead bytes past its end. The writer takes what was printed
// there back (TextWriter::printedInRoom). The place and the column counter
// it works on are its own, so that they stay in registers.
class PrintRoom {
 public:
  Status printItem(std::string_view text, ItemEnd end) { return printItem(text, {}, end); }
  Status printItem(std::string_view first, std::string_view lineText, ItemEnd end) {
    next_ = printing::printItem(next_, column_, first, lineText, end);
    return Status();
  }

 private:
  friend class TextWriter;
  PrintRoom(char* next, unsigned char column) : next_(next), column_(column) {}

  char* next_;
  unsigned char column_;
};

// A text file open for writing: printed item by item through a buffer,
// with the zone separator and CR LF line ends (item_printing.h).
class TextWriter : public TextFile {
 public:
  TextWriter(std::unique_ptr<FileHandle> handle, std::string fullName, std::string name = "",
             std::size_t bufferSize = 0);
  // Writes what waits; closeAll is where its failures are reported.
  ~TextWriter() override;

  // Appends the text, then the item end. Fails with kDiskFull
  // (kDeviceIoError on a character device) when the disk takes fewer bytes
  // than it was handed, and closes the file then; a refused write
  // (kPermissionDenied, kPathFileAccessError) loses its bytes, and the file
  // stays open.
  Status printItem(std::string_view text, ItemEnd end) { return printItem(text, {}, end); }
  // The same for the item made of `first` and `second` side by side, which
  // spares the caller joining them.
  Status printItem(std::string_view first, std::string_view second, ItemEnd end);

  // Room for items of up to `size` bytes where the next byte printed goes;
  // nothing when the buffer has not that much (print them item by item
  // then). Whatever is printed there is the file's once printedInRoom has
  // it, before anything else is printed.
  std::optional<PrintRoom> roomFor(std::size_t size) {
    if (static_cast<std::size_t>(writeEnd_ - writeNext_) < size + printing::kItemEndRoom) {
      return std::nullopt;
    }
    return PrintRoom(writeNext_, column_);
  }
  void printedInRoom(const PrintRoom& room) {
    writeNext_ = room.next_;
    column_ = room.column_;
  }

  // Makes the pending cut, writes what waits and closes; nothing once
  // closed. Fails as printItem does.
  Status close() override;

 private:
  Status put(std::string_view bytes, const char* place);
  Status putToDevice(std::string_view bytes, const char* place);
  // Hands the waiting bytes to the file, which makes room for more.
  Status flush(const char* place);
  Status cutIfPending();
  // The file took fewer bytes than it was handed: it is closed, and
  // `place`'s failure says so.
  Status shortWrite(const char* place);

  std::unique_ptr<char[]> buffer_;
  // [buffer_, writeNext_) are the bytes waiting to be written; writeEnd_
  // is the buffer's end, or null where every print must take the general
  // path (a character device, a file closed).
  char* writeNext_ = nullptr;
  char* writeEnd_ = nullptr;
  bool cutPending_;
  unsigned char column_ = 0;
};

}  // namespace feldo
