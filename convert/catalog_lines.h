#pragma once

#include <cstddef>
#include <string_view>

#include "io/failure.h"
#include "io/files/item_printing.h"
#include "io/files/text_writer.h"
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

// The blanks of the zone separator after a name field free of control
// bytes, and after an empty item at a line's start.
constexpr std::string_view kBlanksAfterName(kBlanks, blanksToNextZone(kNameFieldLength));
constexpr std::string_view kBlanksOfAZone(kBlanks, blanksToNextZone(0));

// The most bytes the usual line's catalog lines take in the catalog's
// buffer, the description's copy of kLineReadAhead bytes among them.
constexpr std::size_t kUsualLinesRoom = kLineEndBytes.size() + kNameFieldLength +
                                        kBlanksAfterName.size() + kNameLineMark.size() +
                                        kLineReadAhead + kLineEndBytes.size();
static_assert(kBlanksOfAZone.size() + kTextLineIndent.size() <=
              kLineEndBytes.size() + kNameFieldLength + kBlanksAfterName.size() +
                  kNameLineMark.size());

// Prints the catalog lines of `line`, a line a TextReader handed out, on
// the catalog. An entry line gives an empty line and a name line: the name
// field, blanks to the next print zone, "- " and the description. A
// continuation line gives a zone of blanks, the indent and its description.
//
// They are printed as items, the empty line and each part followed by its
// item end; for the usual line, which has a description of 1 to
// kLineReadAhead bytes and, for an entry, a name field free of control
// bytes, they are made at once in room of the catalog's buffer, the same
// bytes, as that costs a third of the time. Stops at the first failure.
inline Status printCatalogLines(std::string_view line, TextWriter& catalog) {
  const std::string_view description = descriptionOf(line);
  const bool entry = isEntryLine(line);
  // A line with a description holds the whole name field.
  const bool usual = description.size() - 1 < kLineReadAhead &&
                     (!entry || printing::holdsNoControlByte({line.data(), kNameFieldLength}));
  if (char* to = usual ? catalog.roomFor(kUsualLinesRoom) : nullptr) {
    if (entry) {
      to = printing::append(to, kLineEndBytes);
      to = printing::append(to, {line.data(), kNameFieldLength});
      to = printing::append(to, kBlanksAfterName);
      to = printing::append(to, kNameLineMark);
    } else {
      to = printing::append(to, kBlanksOfAZone);
      to = printing::append(to, kTextLineIndent);
    }
    to = printing::appendReadingAhead(to, description);
    catalog.printedLinesInRoom(printing::append(to, kLineEndBytes));
    return Status();
  }
  if (entry) {
    if (Status status = catalog.printItem("", ItemEnd::lineEnd); !status.ok()) return status;
    if (Status status = catalog.printItem(line.substr(0, kNameFieldLength), ItemEnd::zoneSeparator);
        !status.ok()) {
      return status;
    }
    return catalog.printItem(kNameLineMark, description, ItemEnd::lineEnd);
  }
  if (Status status = catalog.printItem("", ItemEnd::zoneSeparator); !status.ok()) return status;
  return catalog.printItem(kTextLineIndent, description, ItemEnd::lineEnd);
}

}  // namespace feldo
