#pragma once

// How bytes are put into a text file's buffer, and the file's column
// counter. The catalog's usual lines are made with these once per line, so
// they are tuned for speed (the figures are in bench/README.md).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/files/text_file.h"

namespace feldo::printing {

inline void copy16(char* to, const char* from) {
  std::memcpy(to, from, 16);
}

// Copies the bytes and returns the end of the copy. A catalog line's parts
// are short: up to 64 bytes go in pieces that may overlap, which costs less
// than a call of the library's copy.
inline char* append(char* to, std::string_view bytes) {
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

// Copies 1 to kLineReadAhead bytes of a line a TextReader handed out, or of
// a part of one, in one copy of kLineReadAhead bytes, which costs less than
// a copy of their own length: it reads that far past their end, and writes
// that many bytes at `to`.
inline char* appendReadingAhead(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), kLineReadAhead);
  return to + bytes.size();
}

// Whether 8 to 16 bytes hold no byte below 0x20, told by two overlapping
// words: a byte is below 0x20 exactly when subtracting 0x20 from every byte
// borrows out of a byte whose high bit was clear.
inline bool holdsNoControlByte(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = kOnes * 0x80;
  const auto borrows = [](std::uint64_t word) { return (word - kOnes * 0x20) & ~word; };
  std::uint64_t head;
  std::uint64_t tail;
  std::memcpy(&head, bytes.data(), 8);
  std::memcpy(&tail, bytes.data() + bytes.size() - 8, 8);
  return ((borrows(head) | borrows(tail)) & kHighBits) == 0;
}

// The column counter after `bytes` from `column`: CR sets it to 0, every
// byte of 0x20 and above adds one (modulo 256), other control bytes leave
// it.
inline unsigned columnAfter(unsigned column, std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      column = (column + 1) & 0xff;
    }
  }
  return column;
}

}  // namespace feldo::printing
