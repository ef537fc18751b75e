/*
 * Builds terminal control strings by appending to a string the caller owns, so several sequences
 * can be gathered before being sent; nothing here writes to the terminal or checks the numbers it
 * is given.
 */
#include "io/platform/terminal/vt_sequences.h"

namespace feldo {
namespace vt {

namespace {

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

}  // namespace

void appendMoveCursor(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row);
  out += ';';
  appendNumber(out, column);
  out += 'H';
}

void appendCursorUp(std::string& out, int count) {
  out += "\x1b[";
  appendNumber(out, count);
  out += 'A';
}

void appendCursorRight(std::string& out, int count) {
  out += "\x1b[";
  appendNumber(out, count);
  out += 'C';
}

void appendSetScrollRegion(std::string& out, int top, int bottom) {
  out += "\x1b[";
  appendNumber(out, top);
  out += ';';
  appendNumber(out, bottom);
  out += 'r';
}

// For example, 6 (green and red) becomes 3, and its bright form 14 becomes 11.
int terminalColor(int pcColor) {
  // PC order is blue, green, red in bits 0-2; the terminal's is red, green, blue.
  return ((pcColor & 1) << 2) | (pcColor & 2) | ((pcColor & 4) >> 2) | (pcColor & 8);
}

// The leading 0 clears what an earlier attribute left, such as blinking, so each sequence stands
// alone. 0x1E has foreground 14, mapped to 11 and sent as 93, and background 1, mapped to 4 and
// sent as 44: ESC[0;93;44m.
void appendAttribute(std::string& out, std::uint8_t attribute) {
  const int foreground = terminalColor(attribute & 0x0f);
  const int background = terminalColor((attribute >> 4) & 0x07);
  out += "\x1b[0;";
  if (attribute & 0x80) out += "5;";  // blinking
  appendNumber(out, foreground >= 8 ? 90 + (foreground - 8) : 30 + foreground);
  out += ';';
  appendNumber(out, 40 + background);
  out += 'm';
}

void appendAttributeWithoutColours(std::string& out, std::uint8_t attribute) {
  out += (attribute & 0x80) ? "\x1b[0;5m" : "\x1b[0m";
}

}  // namespace vt
}  // namespace feldo
