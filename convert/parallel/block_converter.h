#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

#include "io/files/byte_buffer.h"

namespace feldo {

// Where each of a block's lines ends in its catalog. Growing asks for
// memory without throwing, so that running out of it is a failure of the
// block, not of the program.
class LineEnds {
 public:
  bool push(std::size_t end) {
    if (size_ == capacity_ && !grow()) return false;
    ends_[size_++] = end;
    return true;
  }
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t operator[](std::size_t line) const { return ends_[line]; }
  // How many lines end at or before `length` of the catalog: the lines
  // whose bytes all reached it.
  std::size_t linesWithin(std::size_t length) const {
    return static_cast<std::size_t>(std::upper_bound(ends_.get(), ends_.get() + size_, length) -
                                    ends_.get());
  }

 private:
  bool grow();

  std::unique_ptr<std::size_t[]> ends_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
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
