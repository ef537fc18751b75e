#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace feldo {

// The console's model of the terminal's cells. It knows what the program has
// put into each cell and what the terminal was last sent, so a frame carries
// only the cells that changed since the one before. Cells the program never
// wrote are unknown and never sent: whatever the terminal showed there before
// the program ran stays, in its own colours.
class TerminalScreen {
 public:
  struct Cell {
    char character = ' ';
    std::uint8_t attribute = 0;
    bool known = false;
    bool operator==(const Cell& o) const {
      return character == o.character && attribute == o.attribute && known == o.known;
    }
    bool operator!=(const Cell& o) const { return !(*this == o); }
  };

  TerminalScreen(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Puts `count` bytes into row `row` from column `column` (1-based); the
  // run must fit in the row.
  void put(int row, int column, const char* bytes, int count, std::uint8_t attribute) {
    Cell* cell = &model_[index(row, column)];
    for (int i = 0; i < count; ++i) cell[i] = Cell{bytes[i], attribute, true};
    if (column < dirtyFirst_[row]) dirtyFirst_[row] = column;
    if (column + count - 1 > dirtyLast_[row]) dirtyLast_[row] = column + count - 1;
    anyDirty_ = true;
  }

  // Scrolls rows 1 to `bottom` up by one; row `bottom` becomes blanks in
  // `attribute`. The terminal is brought up to date first and then sent the
  // scroll itself, so text and scrolls reach it in order.
  void scrollUp(int bottom, std::uint8_t attribute, std::string& out);

  // Appends the escape sequences and text that show every changed cell.
  void render(std::string& out);

  const Cell& cell(int row, int column) const { return model_[index(row, column)]; }

 private:
  int index(int row, int column) const { return (row - 1) * columns_ + (column - 1); }
  void renderRow(int row, std::string& out);

  int rows_;
  int columns_;
  std::vector<Cell> model_;  // what the program has put there
  std::vector<Cell> shown_;  // what the terminal was last sent
  // Per row, the columns that may differ from what the terminal shows;
  // dirtyFirst_ > dirtyLast_ when the row is clean.
  std::vector<int> dirtyFirst_;
  std::vector<int> dirtyLast_;
  bool anyDirty_ = false;
  int sentAttribute_ = -1;  // the terminal's current colours, -1 when unknown
};

}  // namespace feldo
