#pragma once

// How a text file written prints an item into its buffer: the column
// counter, the zone's blanks and the CR LF line end, in one place. The
// buffer's inline path runs this once per item printed, so it is tuned for
// speed (the figures are in bench/README.md).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/files/text_file.h"
#include "io/text_format.h"

namespace feldo::printing {

inline void copy16(char* to, const char* from) {
  char piece[16];
  std::memcpy(piece, from, 16);
  std::memcpy(to, piece, 16);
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

// Whether any of the eight bytes is below 0x20: a name field of 8 to 12
// bytes is told free of control bytes by two overlapping words.
inline bool hasControlByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  return ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
}

// The column counter after `bytes` from `column`: CR sets it to 0, every
// byte of 0x20 and above adds one (modulo 256), other control bytes leave
// it.
inline unsigned columnAfterBytes(unsigned column, std::string_view bytes) {
  // The usual item before a zone separator is a name field of 8 to 16
  // bytes without a control byte, told so by two words.
  if (bytes.size() >= 8 && bytes.size() <= 16) {
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, bytes.data(), 8);
    std::memcpy(&tail, bytes.data() + bytes.size() - 8, 8);
    if (!hasControlByte(head) && !hasControlByte(tail)) {
      return static_cast<unsigned>((column + bytes.size()) & 0xff);
    }
  }
  for (const char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      column = (column + 1) & 0xff;
    }
  }
  return column;
}

inline unsigned columnAfter(unsigned column, std::string_view first, std::string_view second) {
  return columnAfterBytes(columnAfterBytes(column, first), second);
}

// Copies the bytes of a line a TextReader handed out, or a part of one,
// reading kLineReadAhead bytes past their end: up to that many go in one
// copy of that size, which costs less than a copy of their own length.
inline char* appendReadingAhead(char* to, std::string_view bytes) {
  const std::size_t n = bytes.size();
  if (n == 0 || n > kLineReadAhead) return append(to, bytes);
  for (std::size_t at = 0; at < kLineReadAhead; at += 16) copy16(to + at, bytes.data() + at);
  return to + n;
}

// Room an item needs past its own bytes: the zone's blanks are copied
// sixteen at a time, and a part read ahead in one copy.
constexpr std::size_t kItemEndRoom = kLineReadAhead;
static_assert(kItemEndRoom >= 16 && kLineReadAhead % 16 == 0);

// Prints the item made of `first` and `second` side by side at `to`, which
// has room for it and kItemEndRoom bytes more, then its item end: CR LF, or
// the blanks to the next zone by `column`, the column counter, which it
// keeps. `second` is read ahead (appendReadingAhead). Returns the end of
// what it printed.
inline char* printItem(char* to, unsigned char& column, std::string_view first,
                       std::string_view second, ItemEnd end) {
  unsigned blanks = 0;
  if (end == ItemEnd::lineEnd) {
    column = 0;
  } else {
    const unsigned after = columnAfter(column, first, second);
    blanks = static_cast<unsigned>(blanksToNextZone(after));
    column = static_cast<unsigned char>(after + blanks);
  }
  to = append(to, first);
  to = appendReadingAhead(to, second);
  if (end == ItemEnd::lineEnd) {
    std::memcpy(to, kLineEndBytes.data(), kLineEndBytes.size());
    return to + kLineEndBytes.size();
  }
  // Sixteen blanks are always copied, of which the zone's count stay.
  std::memcpy(to, kBlanks, 16);
  return to + blanks;
}

}  // namespace feldo::printing
