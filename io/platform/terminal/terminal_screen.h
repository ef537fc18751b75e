#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace feldo {

// The console's model of the terminal's cells. It knows what the program has
// put into each cell and what the terminal was last sent, so a frame carries
// only the cells that changed since the one before. Cells the program never
// wrote are unknown and never sent: whatever the terminal showed there before
// the program ran stays, in its own colours. Without colours (NO_COLOR) the
// cells keep theirs, but the terminal is sent none.
class TerminalScreen {
 public:
  struct Cell {
    char character = ' ';
    std::uint8_t attribute = 0;
    bool known = false;
  };

  TerminalScreen(int rows, int columns, bool colours = true);

  // Puts `count` bytes into row `row` from column `column` (1-based); the
  // run must fit in the row. Plain stores: a frame finds the changes by
  // comparing every cell with what was sent.
  void put(int row, int column, const char* bytes, int count, std::uint8_t attribute);

  // Scrolls rows 1 to `bottom` up by one; row `bottom` becomes blanks in
  // `attribute`. The terminal is brought up to date first and then sent the
  // scroll itself, so text and scrolls reach it in order.
  void scrollUp(int bottom, std::uint8_t attribute, std::string& out);

  // Appends the escape sequences and text that show every changed cell.
  void render(std::string& out);
  // Appends rows first to last as lines of text from the terminal's cursor
  // on, which stands in column 1 of the row that shows row `first`: no
  // cursor is placed on a row or column, so they land right whatever the
  // terminal's size (a text wider than it wraps). A row's known cells are
  // sent up to its last one that is not blank, and blanks after it as an
  // erase to the row's end; a row with no known cell is passed over. The
  // cursor ends on the last row.
  void renderRowsAsText(int first, int last, std::string& out);

  Cell cell(int row, int column) const {
    const Packed packed = model_[index(row, column)];
    if (packed == kUnknown) return Cell{};
    return Cell{static_cast<char>(packed & 0xff), static_cast<std::uint8_t>(packed >> 8), true};
  }

 private:
  // A cell as its character in the low byte and its attribute in the high
  // one, so that a frame compares two cells in one step.
  using Packed = std::uint16_t;
  // The background is always black, so no attribute has all bits set.
  static constexpr Packed kUnknown = 0xffff;
  static Packed pack(char character, std::uint8_t attribute) {
    return static_cast<Packed>(static_cast<unsigned char>(character) | attribute << 8);
  }

  int index(int row, int column) const { return (row - 1) * columns_ + (column - 1); }
  void appendAttributeOf(Packed cell, std::string& out);

  int rows_;
  int columns_;
  bool colours_;
  std::vector<Packed> model_;  // what the program has put there
  std::vector<Packed> shown_;  // what the terminal was last sent
  int sentAttribute_ = -1;     // the terminal's current colours as sent, -1 when unknown
};

}  // namespace feldo
