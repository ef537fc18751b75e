#pragma once

#include <cstddef>
#include <string_view>

#include "io/failure.h"
#include "io/text_format.h"

namespace feldo {

// The catalog lines of a file-list line, in one place.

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

// Prints the catalog lines of `line`, a line a TextReader handed out, on
// `out`, which prints items as a text file does (printItem with one part
// or two, and an ItemEnd, reporting a Status). An entry line gives an
// empty line and a name line: the name field, blanks to the next print
// zone, "- " and the description. A continuation line gives the blanks of
// a whole zone, the indent and its description. The description is always
// printed as a second part, which PrintRoom reads ahead. Stops at the
// first failure.
template <typename ItemPrinter>
inline Status printCatalogLines(std::string_view line, ItemPrinter& out) {
  const std::string_view description = descriptionOf(line);
  if (isEntryLine(line)) {
    if (Status status = out.printItem("", ItemEnd::lineEnd); !status.ok()) return status;
    if (Status status = out.printItem(line.substr(0, kNameFieldLength), ItemEnd::zoneSeparator);
        !status.ok()) {
      return status;
    }
    return out.printItem(kNameLineMark, description, ItemEnd::lineEnd);
  }
  if (Status status = out.printItem("", ItemEnd::zoneSeparator); !status.ok()) return status;
  return out.printItem(kTextLineIndent, description, ItemEnd::lineEnd);
}

// The most bytes the catalog lines of a line take beyond the line's own:
// two line ends, a zone's blanks and the mark (or the indent).
constexpr std::size_t kMostCatalogBytesBeyondTheLine =
    2 * kLineEndBytes.size() + kZoneWidth + kNameLineMark.size();
static_assert(kTextLineIndent.size() <= kNameLineMark.size() + kLineEndBytes.size());

}  // namespace feldo
