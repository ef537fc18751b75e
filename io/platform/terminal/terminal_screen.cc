#include "io/platform/terminal/terminal_screen.h"

#include <algorithm>

#include "io/platform/terminal/vt_sequences.h"

namespace feldo {

namespace {

// Only plain ASCII goes to the terminal as it is; anything else could be
// taken as a control or as part of a multi-byte character.
char printable(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b < 0x7f ? c : '?';
}

}  // namespace

TerminalScreen::TerminalScreen(int rows, int columns, bool colours)
    : rows_(rows),
      columns_(columns),
      colours_(colours),
      model_(static_cast<size_t>(rows) * columns, kUnknown),
      shown_(model_.size(), kUnknown) {}

void TerminalScreen::put(int row, int column, const char* bytes, int count,
                         std::uint8_t attribute) {
  Packed* cell = &model_[index(row, column)];
  for (int i = 0; i < count; ++i) cell[i] = pack(bytes[i], attribute);
}

void TerminalScreen::scrollUp(int bottom, std::uint8_t attribute, std::string& out) {
  render(out);
  vt::appendMoveCursor(out, bottom, 1);
  out += '\n';  // a line feed on the scroll region's bottom row scrolls the region

  const auto rowStart = [this](std::vector<Packed>& cells, int row) {
    return cells.begin() + index(row, 1);
  };
  std::move(rowStart(model_, 2), rowStart(model_, bottom + 1), rowStart(model_, 1));
  std::move(rowStart(shown_, 2), rowStart(shown_, bottom + 1), rowStart(shown_, 1));

  // The terminal fills the new row as it sees fit; send the blanks outright.
  std::fill(rowStart(model_, bottom), rowStart(model_, bottom + 1), pack(' ', attribute));
  std::fill(rowStart(shown_, bottom), rowStart(shown_, bottom + 1), kUnknown);
}

void TerminalScreen::render(std::string& out) {
  // A frame compares every cell: a few thousand comparisons, a few dozen
  // times a second, where keeping track of changes would cost on every put.
  const auto changed = [&](size_t i) { return model_[i] != kUnknown && model_[i] != shown_[i]; };
  for (int row = 1; row <= rows_; ++row) {
    int column = 1;
    while (column <= columns_) {
      if (!changed(static_cast<size_t>(index(row, column)))) {
        ++column;
        continue;
      }
      vt::appendMoveCursor(out, row, column);
      // One run of changed cells, with a colour change wherever it needs one.
      for (; column <= columns_ && changed(static_cast<size_t>(index(row, column))); ++column) {
        const size_t i = static_cast<size_t>(index(row, column));
        appendAttributeOf(model_[i], out);
        out += printable(static_cast<char>(model_[i] & 0xff));
        shown_[i] = model_[i];
      }
    }
  }
}

void TerminalScreen::renderRowsAsText(int first, int last, std::string& out) {
  for (int row = first; row <= last; ++row) {
    if (row > first) out += "\r\n";
    int lastKnown = 0;
    int lastText = 0;
    for (int column = 1; column <= columns_; ++column) {
      const Packed cell = model_[index(row, column)];
      if (cell == kUnknown) continue;
      lastKnown = column;
      if ((cell & 0xff) != ' ') lastText = column;
    }
    if (lastKnown == 0) continue;
    out += '\r';
    for (int column = 1; column <= lastText; ++column) {
      const size_t i = static_cast<size_t>(index(row, column));
      // A cell never written amid the text can only be passed by writing it.
      if (model_[i] != kUnknown) appendAttributeOf(model_[i], out);
      out += model_[i] == kUnknown ? ' ' : printable(static_cast<char>(model_[i] & 0xff));
      shown_[i] = model_[i];
    }
    if (lastKnown > lastText) {
      // The blanks after the text, in the background of the first of them.
      bool erased = false;
      for (int column = lastText + 1; column <= lastKnown; ++column) {
        const size_t i = static_cast<size_t>(index(row, column));
        if (model_[i] == kUnknown) continue;
        if (!erased) {
          appendAttributeOf(model_[i], out);
          out += vt::kEraseToRowEnd;
          erased = true;
        }
        shown_[i] = model_[i];
      }
    }
  }
}

void TerminalScreen::appendAttributeOf(Packed cell, std::string& out) {
  const auto attribute = static_cast<std::uint8_t>(cell >> 8);
  const int sent = colours_ ? attribute : attribute & 0x80;
  if (sent == sentAttribute_) return;
  if (colours_) {
    vt::appendAttribute(out, attribute);
  } else {
    vt::appendAttributeWithoutColours(out, attribute);
  }
  sentAttribute_ = sent;
}

}  // namespace feldo
