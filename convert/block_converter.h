#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace feldo {

// The conversion of a stretch of the file list's readable content on its
// own: bytes in, catalog bytes out, nothing else touched, so that stretches
// can be converted side by side and their catalogs joined in order. Its
// lines are read and converted exactly as the file list's and the catalog's
// text files read and print them one line at a time.
struct BlockConversion {
  std::size_t lines = 0;     // lines converted
  std::size_t consumed = 0;  // the bytes they took, line ends included
  // The line after them holds 32,767 bytes or more, which no line may.
  bool lineTooLong = false;
};

// Bytes that grow without being cleared first, and keep their memory when
// emptied: a block's catalog, made anew for every block.
class CatalogBytes {
 public:
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }
  void clear() { size_ = 0; }
  // Room for at least `more` bytes from `at` (a place in the bytes, or their
  // end) on; returns where `at` is now.
  char* makeRoom(char* at, std::size_t more) {
    if (static_cast<std::size_t>(data_.get() + capacity_ - at) >= more) return at;
    return grow(at, more);
  }
  char* begin() { return data_.get(); }
  char* end() { return data_.get() + size_; }
  void setEnd(char* at) { size_ = static_cast<std::size_t>(at - data_.get()); }

 private:
  char* grow(char* at, std::size_t more);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Converts the lines of `block`, which begins at a line start, appending
// their catalog lines to `catalog`. With `endsContent` the block ends where
// the readable content does (the file's end, or its first Ctrl-Z), and its
// last line needs no line end. Otherwise a line is converted only when its
// end lies in the block, its line end and what ends its line end included;
// conversion stops before the first line that does not. With `lineEnds`,
// the length of `catalog` after each line is appended to it.
BlockConversion convertBlock(std::string_view block, bool endsContent, CatalogBytes& catalog,
                             std::vector<std::size_t>* lineEnds = nullptr);

// Where a line certainly starts, from the bytes before it alone: right after
// a CR LF whose CR follows a byte that is not CR, LF or NUL. Such a CR ends
// its line whatever came before it. The first such place in [from, to) of
// `bytes`, or `to`.
std::size_t nextCertainLineStart(std::string_view bytes, std::size_t from, std::size_t to);

}  // namespace feldo
