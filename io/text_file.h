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

  TextFile(std::unique_ptr<FileHandle> handle, Mode mode, std::string fullName);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The next line without its line end; valid until the next call on this
  // file. Raises 62 when nothing is left, 5 for a line of 32,767 bytes or more.
  std::string_view readLine();
  // True when nothing readable follows the line just read.
  bool atEnd();
  // Appends the text, then the item end.
  void printItem(std::string_view text, ItemEnd end);
  // Makes the pending cut, writes what waits and closes; a no-op once closed.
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
