#pragma once

#include <cstdint>
#include <string>

namespace feldo {

// The escape sequences (VT100 / ECMA-48) the console sends, by name.
namespace vt {

constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kResetAttributes = "\x1b[0m";
// Also homes the cursor, so a cursor move must follow.
constexpr const char* kResetScrollRegion = "\x1b[r";
// The cursor's place (and colours) kept, and brought back.
constexpr const char* kSaveCursor =
    "\x1b"
    "7";
constexpr const char* kRestoreCursor =
    "\x1b"
    "8";
// The terminal given back by one write, which needs no memory (when memory
// has run out): the whole screen to scroll again with the cursor kept where
// it is, the default colours, and a line of its own for what follows. The
// cursor is shown apart, as the platform does it.
constexpr char kGiveBackAtOnce[] =
    "\x1b"
    "7\x1b[r\x1b"
    "8\x1b[0m\r\n";
// Blanks from the cursor to the end of its row, in the current background.
constexpr const char* kEraseToRowEnd = "\x1b[K";

// Cursor to (row, column), 1-based.
void appendMoveCursor(std::string& out, int row, int column);
// Cursor up, or right, by `count` (more than 0); it stops at the edge.
void appendCursorUp(std::string& out, int count);
void appendCursorRight(std::string& out, int count);
// Rows top to bottom scroll; the rest of the screen stays. Homes the cursor.
void appendSetScrollRegion(std::string& out, int top, int bottom);
// The colours of a PC attribute byte: foreground in bits 0-3, background
// in bits 4-6, blinking in bit 7.
void appendAttribute(std::string& out, std::uint8_t attribute);
// The same without its colours: the terminal's own, and blinking in bit 7.
void appendAttributeWithoutColours(std::string& out, std::uint8_t attribute);

// The terminal's colour index (ANSI order: red is 1, blue 4) of a PC colour
// index (blue is 1, red 4); bit 3, the bright half, stays where it is.
int terminalColor(int pcColor);

}  // namespace vt
}  // namespace feldo
