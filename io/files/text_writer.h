#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/files/text_file.h"
#include "io/platform/file_system.h"
#include "io/text_format.h"

namespace feldo {

// A text file open for writing: printed item by item through a buffer,
// with the zone separator and CR LF line ends, or a line at a time into
// the buffer's room.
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

  // Room for `size` bytes where the next byte printed goes, or null when
  // the buffer has not that much (print item by item then): for whole
  // lines, each ended by CR LF, that the caller makes there at once and
  // hands over with printedLinesInRoom, before anything else is printed.
  char* roomFor(std::size_t size) {
    return static_cast<std::size_t>(writeEnd_ - writeNext_) >= size ? writeNext_ : nullptr;
  }
  void printedLinesInRoom(char* end) {
    writeNext_ = end;
    column_ = 0;
  }

  // Makes the pending cut, writes what waits and closes; nothing once
  // closed. Fails as printItem does.
  Status close() override;

  // Whether memory was found for its buffer (a device written a byte at a
  // time needs none); a file without one is never written to.
  bool hasBuffer() const { return byteAtATime_ || buffer_ != nullptr; }
  Status abandon() override;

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
