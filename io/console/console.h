#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/console/console_device.h"
#include "io/item_end.h"
#include "io/console/terminal_screen.h"

namespace feldo {

// The screen channel: a PC-style text screen with a print position (whose
// column may stand one past the last), a text window of every row but the
// last, colours and a hidden cursor, realised on the terminal through a model
// of its cells sent in coalesced frames. When standard output is not such a
// terminal, the console's text goes to standard output as CR LF lines.
//
// The terminal may change under the program: resized, or written on by the
// shell while the program was stopped. The console then takes it anew from
// where its cursor stands, as if the program started there, and draws none
// of the old cells again; a row kept in place (the progress row) is drawn
// again by its keeper. Between frames the hidden cursor waits on that row,
// past its drawing (else at the print position), so that a terminal that
// moves its rows when resized moves the cursor with them, and keys echoed
// meanwhile land where the drawing does not need them. On a terminal too small
// for the progress row no frame is sent until it is big enough again; what
// was printed meanwhile is sent at the end as lines of text from the cursor.
class Console {
 public:
  explicit Console(ConsoleDevice& device);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Foreground 0 to 31 (16 to 31 blink); raises 5 above 31.
  void setColor(int foreground);
  // Raises 5 for a row or column off the screen, or a visibility not 0 or 1.
  void setCursor(int row, int column) {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) failIllegal("setCursor");
    if (!started_) beginOutput();
    row_ = row;
    column_ = column;
  }
  void setCursor(int row, int column, int visible) {
    if (visible != 0 && visible != 1) failIllegal("setCursor");
    setCursor(row, column);
    cursorVisible_ = visible == 1;
  }
  // The row on which the next character will appear.
  int cursorRow() const {
    if (__builtin_expect(column_ <= columns_, 1)) return row_;
    return row_ < windowBottom_ ? row_ + 1 : windowBottom_;
  }
  // The text at the print position, then the item end.
  void printItem(std::string_view text, ItemEnd end) {
    // Most prints are a text that fits in its row and a line end that does
    // not scroll; those take the short way.
    if (end == ItemEnd::lineEnd && started_ && row_ < windowBottom_ &&
        text.size() <= static_cast<size_t>(columns_ + 1 - column_)) {
      if (!text.empty()) {
        screen_->put(row_, column_, text.data(), static_cast<int>(text.size()), attribute_);
      }
      column_ = 1;
      ++row_;
      return;
    }
    printAnyItem(text, end);
  }

  // setCursor(row, column) and then printItem(text, lineEnd), in one step:
  // the progress row's statements, made once per line read.
  void printLineAt(int row, int column, std::string_view text) {
    if (row >= 1 && row < windowBottom_ && column >= 1 && started_ &&
        text.size() <= static_cast<size_t>(columns_ + 1 - column)) {
      screen_->put(row, column, text.data(), static_cast<int>(text.size()), attribute_);
      row_ = row + 1;
      column_ = 1;
      return;
    }
    setCursor(row, column);
    printItem(text, ItemEnd::lineEnd);
  }
  // Four statements in one step: setCursor(row, column, visible), then
  // printItem(first, lineEnd), setCursor(row, column) and printItem(second,
  // lineEnd). The second text lands in the cells of the first, as the
  // progress row's star is drawn once per line read; the screen ends as the
  // four leave it, and no frame falls between them.
  void printOverAt(int row, int column, int visible, std::string_view first,
                   std::string_view second) {
    if ((visible == 0 || visible == 1) && row >= 1 && row < windowBottom_ && column >= 1 &&
        started_ && first.size() <= second.size() &&
        second.size() <= static_cast<size_t>(columns_ + 1 - column)) {
      screen_->put(row, column, second.data(), static_cast<int>(second.size()), attribute_);
      row_ = row + 1;
      column_ = 1;
      cursorVisible_ = visible == 1;
      return;
    }
    setCursor(row, column, visible);
    printItem(first, ItemEnd::lineEnd);
    setCursor(row, column);
    printItem(second, ItemEnd::lineEnd);
  }
  // The cells of `row` in the model, for a step repeated once per line read
  // (the progress row's star): once printOverAt(row, column, 0, first,
  // second) has drawn it, storing the cells of `second` (cellOf) into the
  // same columns again is the same step over, as long as nothing else is
  // printed or set on the console meanwhile: the print position and the
  // cursor stay as that step left them. Null for a row that is not above the
  // bottom row of the text window, or in standard-output mode.
  std::uint16_t* repeatableRow(int row) {
    if (!started_ || row < 1 || row >= windowBottom_) return nullptr;
    return screen_->rowCells(row);
  }
  // The cell that printing `character` now puts on the screen.
  std::uint16_t cellOf(char character) const {
    return TerminalScreen::cellOf(character, attribute_);
  }
  // What a repeated step may take to be so, checked in debug builds: the
  // print position and the cursor as printOverAt(row, ...) leaves them.
  bool standsBelow(int row) const {
    return row_ == row + 1 && column_ == 1 && !cursorVisible_;
  }

  // Starts a new line unless the print position is at the start of one.
  void startLine();
  // When standard input is this console too: an empty line, then `prompt`;
  // waits for one key and ends the line.
  void promptForKey(std::string_view prompt);
  // Sends the pending frame now. The frame clock's request calls it too, at
  // the next safe point (once a line read, or while a read waits).
  void present();
  // Gives the terminal back as restoreCursor does and stops the program while
  // the user wants it stopped; once it goes on, the terminal is taken again
  // (takeAgain).
  void suspend();
  // After the terminal changed under the program: learns its size and its
  // cursor's place anew, takes it (the scroll region for the new size), and
  // goes on from the cursor: after a stop, in column 1 of a new row at the
  // cursor (of the next row when the cursor is not in column 1); after a
  // resize, where the cursor waited (the kept row's start, or the print
  // position). Nothing drawn before is drawn again but the kept row, by its
  // keeper. A terminal now too small only stops the frames.
  void takeAgain();
  // The row of a drawing that goes on in place (the progress row), whose
  // cells stand before `column`, and what draws it again, from the print
  // position, once the terminal has been taken again; the keeper then says
  // its row anew. A row of 0: none. The cells repeatableRow gave are then no
  // longer the screen's.
  void keepRow(int row, int column, void (*redraw)(void*), void* context) {
    keptRow_ = row;
    keptColumn_ = column;
    keeper_ = redraw;
    keeperContext_ = context;
  }
  // Gives the terminal back: the last frame, the whole screen as the scroll
  // region, default colours, the cursor shown at the print position. Ends
  // the console's use; later calls do nothing.
  void restoreCursor();

  bool isScreen() const { return screen_.has_value(); }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // The model of the terminal's cells; only in screen mode.
  const TerminalScreen& screen() const { return *screen_; }

 private:
  [[noreturn]] static void failIllegal(const char* place);
  void adopt(const ConsoleDevice::Terminal& terminal);
  void parkCursor();
  void appendWithheldRows();
  void printAnyItem(std::string_view text, ItemEnd end);
  long long columnCounter() const;
  void beginOutput();
  void writeBytes(const char* bytes, size_t count);
  void lineEnd();
  void scrollWindow();
  void flushStandardOutput();
  void appendGiveBack();
  void appendTakeOver();

  ConsoleDevice& device_;
  std::optional<TerminalScreen> screen_;  // empty in standard-output mode
  int rows_ = 25;
  int columns_ = 80;
  int windowBottom_ = 24;
  int row_ = 1;
  int column_ = 1;  // columns_ + 1 just after the last column was written
  std::uint8_t attribute_ = 7;
  long long standardOutputColumn_ = 0;
  bool started_ = false;  // only ever in screen mode
  bool scrollPendingAtStart_ = false;
  bool cursorVisible_ = false;
  bool restored_ = false;
  bool colours_ = true;
  int keptRow_ = 0;  // the kept row, 0 for none
  int keptColumn_ = 1;  // the first column past its drawing
  void (*keeper_)(void*) = nullptr;
  void* keeperContext_ = nullptr;
  int parkedRow_ = 1;  // where the last frame left the hidden cursor
  // The terminal is too small: frames are withheld, and the terminal's
  // cursor stands in column 1 of the row that shows frozenRow_.
  bool withheld_ = false;
  int frozenRow_ = 1;
  bool givenBack_ = false;  // given back for a stop, not taken again since
  std::string pending_;  // bytes waiting for the next write to standard output
};

}  // namespace feldo
