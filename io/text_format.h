#pragma once

#include <string_view>

// How text is laid out on the console and in text files: the item ends and
// the print zones, the line end's bytes and the end-of-file mark.

namespace feldo {

// What follows a printed item: blanks up to the next 14-column print zone,
// or the end of the line (the next row on the screen, CR LF in a file).
enum class ItemEnd { zoneSeparator, lineEnd };

// Print zones are this many columns wide.
constexpr int kZoneWidth = 14;

// The blanks that lead from column counter `column` to the start of the
// next zone: 1 to 14. (Unsigned, so that a 16-bit machine divides in one
// instruction.)
constexpr int blanksToNextZone(unsigned column) {
  return kZoneWidth - static_cast<int>(column % kZoneWidth);
}

// Blanks to copy from: a zone's worth and two more, so that one copy of
// sixteen bytes covers any zone's blanks.
inline constexpr char kBlanks[] = "                ";
static_assert(sizeof kBlanks - 1 >= kZoneWidth);

// A line end written as bytes: in a file, and on standard output.
inline constexpr std::string_view kLineEndBytes = "\r\n";

// Ctrl-Z, the end-of-file mark: it ends the readable content of a disk file
// (not of a device), and what is typed on a console; a device never gets
// one printed to it, as it would take it for its end. On a disk file a
// printed Ctrl-Z is a byte like any other.
constexpr char kEndOfFileMark = 0x1A;

}  // namespace feldo
