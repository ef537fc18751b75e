#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "io/file_system.h"
#include "io/item_end.h"

namespace feldo {

// One open sequential text file: lines read with the end-of-file test, or
// items printed with the zone separator and CR LF line ends, through a buffer.
class TextFile {
 public:
  enum class Mode { reading, writing };

  // A disk file's buffer, a multiple of the 512-byte sector; the size is a
  // tuning choice only, as the bytes on the disk come out the same. Measured
  // converting a 1 GB list: 32 to 64 KiB runs fastest, the buffers staying
  // in the CPU cache; 128 KiB and more took up to 1.5 times as long. A
  // character device goes byte by byte.
  static constexpr std::size_t kDiskBufferSize = 64 * 1024;

  // Tests pass a small buffer to make refills and flushes frequent.
  TextFile(std::unique_ptr<FileHandle> handle, Mode mode, std::string fullName,
           std::size_t diskBufferSize = kDiskBufferSize);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The next line without its line end; valid until the next call on this
  // file. Raises 62 when nothing is left, 5 for a line of 32,767 bytes or more.
  std::string_view readLine();
  // True when nothing readable follows the line just read.
  bool atEnd();
  // Appends the text, then the item end. Raises 61 (57 on a character
  // device) when the disk takes fewer bytes than it was handed, and closes
  // the file then; a refused write (70, 75) loses its bytes, the file stays open.
  void printItem(std::string_view text, ItemEnd end);
  // Makes the pending cut, writes what waits and closes; a no-op once closed.
  // Raises as printItem does.
  void close();

  bool isOpen() const;
  Mode mode() const;
  const std::string& fullName() const;
  bool isCharacterDevice() const;
  FileIdentity identity() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace feldo
