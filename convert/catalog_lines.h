#pragma once

#include <cstddef>
#include <string_view>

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
inline std::string_view descriptionOf(std::string_view line) {
  constexpr std::size_t kDescriptionColumn = 35;
  return line.size() < kDescriptionColumn ? std::string_view()
                                          : line.substr(kDescriptionColumn - 1);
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

}  // namespace feldo
