#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "io/files/byte_buffer.h"

namespace feldo {

// Where each of a block's lines ends in its catalog, kept in a ByteBuffer so
// that running out of memory for them is a failure of the block, not of
// the program.
class LineEnds {
 public:
  bool push(std::size_t end) {
    return bytes_.append(reinterpret_cast<const char*>(&end), sizeof end);
  }
  void clear() { bytes_.clear(); }
  std::size_t size() const { return bytes_.size() / sizeof(std::size_t); }
  bool empty() const { return bytes_.empty(); }
  std::size_t operator[](std::size_t line) const {
    std::size_t end;
    std::memcpy(&end, bytes_.view().data() + line * sizeof end, sizeof end);
    return end;
  }
  // How many lines end at or before `length` of the catalog: the lines
  // whose bytes all reached it.
  std::size_t linesWithin(std::size_t length) const {
    std::size_t low = 0;
    std::size_t high = size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if ((*this)[middle] <= length) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low;
  }

 private:
  ByteBuffer bytes_;
};

// The conversion of a stretch of the file list's readable content on its
// own: bytes in, catalog bytes out, nothing else touched, so that stretches
// can be converted side by side and their catalogs joined in order. Its
// lines are read and printed by the same code as the file list's and the
// catalog's text files read and print them one line at a time.
struct BlockConversion {
  std::size_t lines = 0;     // lines converted
  std::size_t consumed = 0;  // the bytes they took, line ends included
  // The line after them holds 32,767 bytes or more, which no line may.
  bool lineTooLong = false;
  // There was no memory for a line, or for the catalog.
  bool outOfMemory = false;
};

// Converts the lines of `block`, which begins at a line start, appending
// their catalog lines to `catalog`. With `endsContent` the block ends where
// the readable content does (the file's end, or its first Ctrl-Z), and its
// last line needs no line end. Otherwise a line is converted only when its
// end lies in the block, its line end and what ends its line end included;
// conversion stops before the first line that does not. With `lineEnds`,
// the length of `catalog` after each line is appended to it.
BlockConversion convertBlock(std::string_view block, bool endsContent, ByteBuffer& catalog,
                             LineEnds* lineEnds = nullptr);

// Where a line certainly starts, from the bytes before it alone: right after
// a CR LF whose CR follows a byte that is not CR, LF or NUL. Such a CR ends
// its line whatever came before it. The first such place in [from, to) of
// `bytes`, or `to`.
std::size_t nextCertainLineStart(std::string_view bytes, std::size_t from, std::size_t to);

}  // namespace feldo
