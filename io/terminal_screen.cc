#include "io/terminal_screen.h"

#include <algorithm>

#include "io/vt_sequences.h"

namespace feldo {

namespace {

// Only plain ASCII goes to the terminal as it is; anything else could be
// taken as a control or as part of a multi-byte character.
char printable(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b < 0x7f ? c : '?';
}

}  // namespace

TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      model_(static_cast<size_t>(rows) * columns),
      shown_(model_.size()),
      dirtyFirst_(rows + 1, columns + 1),
      dirtyLast_(rows + 1, 0) {}

void TerminalScreen::scrollUp(int bottom, std::uint8_t attribute, std::string& out) {
  render(out);
  vt::appendMoveCursor(out, bottom, 1);
  out += '\n';  // a line feed on the scroll region's bottom row scrolls the region

  const auto rowStart = [this](std::vector<Cell>& cells, int row) {
    return cells.begin() + index(row, 1);
  };
  std::move(rowStart(model_, 2), rowStart(model_, bottom + 1), rowStart(model_, 1));
  std::move(rowStart(shown_, 2), rowStart(shown_, bottom + 1), rowStart(shown_, 1));

  // The terminal fills the new row as it sees fit; send the blanks outright.
  const Cell blank{' ', attribute, true};
  std::fill(rowStart(model_, bottom), rowStart(model_, bottom + 1), blank);
  std::fill(rowStart(shown_, bottom), rowStart(shown_, bottom + 1), Cell{});
  dirtyFirst_[bottom] = 1;
  dirtyLast_[bottom] = columns_;
  anyDirty_ = true;
}

void TerminalScreen::render(std::string& out) {
  if (!anyDirty_) return;
  for (int row = 1; row <= rows_; ++row) {
    if (dirtyFirst_[row] <= dirtyLast_[row]) renderRow(row, out);
  }
  anyDirty_ = false;
}

void TerminalScreen::renderRow(int row, std::string& out) {
  const int last = dirtyLast_[row];
  int column = dirtyFirst_[row];
  while (column <= last) {
    const int i = index(row, column);
    if (!model_[i].known || model_[i] == shown_[i]) {
      ++column;
      continue;
    }
    vt::appendMoveCursor(out, row, column);
    // One run of changed cells, with a colour change wherever it needs one.
    while (column <= last) {
      const int j = index(row, column);
      if (!model_[j].known || model_[j] == shown_[j]) break;
      if (model_[j].attribute != sentAttribute_) {
        vt::appendAttribute(out, model_[j].attribute);
        sentAttribute_ = model_[j].attribute;
      }
      out += printable(model_[j].character);
      shown_[j] = model_[j];
      ++column;
    }
  }
  dirtyFirst_[row] = columns_ + 1;
  dirtyLast_[row] = 0;
}

}  // namespace feldo
