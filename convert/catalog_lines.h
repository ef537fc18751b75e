#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/files/text_file_fast.h"
#include "io/item_end.h"

namespace feldo {

// The catalog lines of a file-list line, in one place: the line loop prints
// them to the catalog, and the block converter to a block's bytes, both
// through the same item printing.

// The name: the first 12 bytes of an entry line.
constexpr std::size_t kNameFieldLength = 12;
// What comes after the name of an entry, and after the indent of a text line.
constexpr std::string_view kNameLineMark = "- ";
constexpr std::string_view kTextLineIndent = "  ";

// An entry line names a file; any other line begins with a blank and goes
// on with the description of the entry before it.
inline bool isEntryLine(std::string_view line) {
  return line.empty() || line[0] != ' ';
}

// The description: from column 35 on, or nothing when the line is shorter.
constexpr std::size_t kDescriptionStart = 34;
inline std::string_view descriptionOf(std::string_view line) {
  return line.size() <= kDescriptionStart ? std::string_view() : line.substr(kDescriptionStart);
}

// Prints the catalog lines of `line` on `out`, which prints items as a text
// file does (printItem with one part or two, and an ItemEnd). An entry line
// gives an empty line and a name line: the name field, blanks to the next
// print zone, "- " and the description. A continuation line gives sixteen
// blanks and its description.
template <typename ItemPrinter>
inline void printCatalogLines(std::string_view line, ItemPrinter& out) {
  const std::string_view description = descriptionOf(line);
  if (isEntryLine(line)) {
    out.printItem("", ItemEnd::lineEnd);
    out.printItem(line.substr(0, kNameFieldLength), ItemEnd::zoneSeparator);
    out.printItem(kNameLineMark, description, ItemEnd::lineEnd);
  } else {
    out.printItem("", ItemEnd::zoneSeparator);
    out.printItem(kTextLineIndent, description, ItemEnd::lineEnd);
  }
}

// The same lines written at once, for the usual line: a description of 1 to
// kMostUsualDescription bytes, and for an entry line a name field free of
// control bytes, whose blanks to the zone are then always two. `readable`
// is how far the bytes from the line's start may be read: at least
// kMostUsualDescription bytes from its description's start, which are
// copied whole. `to` has room for kUsualLinesRoom bytes. Returns the end of
// what it wrote, or null (nothing written) for any other line.
constexpr std::size_t kMostUsualDescription = 96;
constexpr std::size_t kUsualLinesRoom = 2 + kNameFieldLength + 4 + kMostUsualDescription + 2;

inline char* printUsualCatalogLines(char* to, std::string_view line, const char* readable) {
  const char* const from = line.data();
  if (line.size() <= kDescriptionStart || line.size() - kDescriptionStart > kMostUsualDescription ||
      readable - (from + kDescriptionStart) < static_cast<std::ptrdiff_t>(kMostUsualDescription)) {
    return nullptr;
  }
  const bool entry = isEntryLine(line);
  if (entry) {
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + kNameFieldLength - 8, 8);
    if (fast::hasControlByte(head) || fast::hasControlByte(tail)) return nullptr;
    std::memcpy(to, "\r\n", 2);
    std::memcpy(to + 2, from, kNameFieldLength);
    std::memcpy(to + 2 + kNameFieldLength, "  - ", 4);
  } else {
    std::memcpy(to, fast::kSixteenBlanks, 16);
  }
  char* const description = to + (entry ? 2 + kNameFieldLength + 4 : 16);
  const std::size_t length = line.size() - kDescriptionStart;
  std::memcpy(description, from + kDescriptionStart, kMostUsualDescription);
  std::memcpy(description + length, "\r\n", 2);
  return description + length + 2;
}

}  // namespace feldo
