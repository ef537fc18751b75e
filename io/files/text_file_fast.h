#pragma once

// How an item is printed into a buffer with room for it, tuned for speed:
// TextFile's inline path, which runs once per item printed, and the block
// converter, which prints a block's catalog lines the same way (the figures
// are in bench/README.md).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/item_end.h"

namespace feldo::fast {

// The blanks that lead from each value of a text file's 8-bit column counter
// to the next zone: looked up, as a division costs more than the lookup.
struct ZoneTable {
  unsigned char counts[256];
  constexpr ZoneTable() : counts() {
    for (int column = 0; column < 256; ++column) {
      counts[column] = static_cast<unsigned char>(kZoneWidth - column % kZoneWidth);
    }
  }
};
inline constexpr ZoneTable kBlanksToNextZone{};

inline constexpr char kSixteenBlanks[17] = "                ";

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

// The column counter after `first` from `column`, when the plain case tells
// it: 8 to 16 bytes without a control byte. -1 otherwise.
inline int columnAfterPlainName(unsigned column, std::string_view first) {
  if (first.size() < 8 || first.size() > 16) return -1;
  std::uint64_t head;
  std::uint64_t tail;
  std::memcpy(&head, first.data(), 8);
  std::memcpy(&tail, first.data() + first.size() - 8, 8);
  if (hasControlByte(head) || hasControlByte(tail)) return -1;
  return static_cast<int>((column + first.size()) & 0xff);
}

// The column counter after `first` and `second` from `column`: CR sets it
// to 0, every byte of 0x20 and above adds one (modulo 256), other control
// bytes leave it.
inline unsigned columnAfterAny(unsigned column, std::string_view first, std::string_view second) {
  for (std::string_view part : {first, second}) {
    for (const char c : part) {
      if (c == '\r') {
        column = 0;
      } else if (static_cast<unsigned char>(c) >= 0x20) {
        column = (column + 1) & 0xff;
      }
    }
  }
  return column;
}

inline unsigned columnAfter(unsigned column, std::string_view first, std::string_view second) {
  // The usual item before a zone separator is a name field of 8 to 12 bytes.
  if (second.empty()) {
    const int plain = columnAfterPlainName(column, first);
    if (plain >= 0) return static_cast<unsigned>(plain);
  }
  if (first.empty() && second.empty()) return column;
  return columnAfterAny(column, first, second);
}

// Room an item end needs past the item: the zone's blanks are copied
// sixteen at a time.
constexpr std::size_t kItemEndRoom = 16;

// Prints the item made of `first` and `second` side by side at `to`, which
// has room for it and kItemEndRoom bytes more, then its item end: CR LF, or
// the blanks to the next 14-column zone by `column`, the column counter,
// which it keeps. Returns the end of what it printed.
inline char* printItem(char* to, unsigned char& column, std::string_view first,
                       std::string_view second, ItemEnd end) {
  if (end == ItemEnd::lineEnd) {
    column = 0;
    to = append(to, first);
    to = append(to, second);
    std::memcpy(to, "\r\n", 2);
    return to + 2;
  }
  const unsigned after = columnAfter(column, first, second);
  // Sixteen blanks are always copied, of which the zone's count stay.
  const unsigned blanks = kBlanksToNextZone.counts[after];
  column = static_cast<unsigned char>(after + blanks);
  to = append(to, first);
  to = append(to, second);
  std::memcpy(to, kSixteenBlanks, 16);
  return to + blanks;
}

}  // namespace feldo::fast
