#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/console/console_device.h"
#include "io/console/terminal_screen.h"
#include "io/interrupt.h"
#include "io/item_end.h"

namespace feldo {

// A drawing kept in place on one row of the console (the progress row) and
// brought up to date by its owner only when it is to be seen: the console
// asks for that before it sends a frame, gives the terminal back or prints
// anything else; and once the terminal has been taken again, it asks the
// owner to draw the row anew at the print position.
class KeptRow {
 public:
  // Puts the row's cells as they are now (Console::putAt).
  virtual void bringUpToDate() = 0;
  // Draws the row again from the print position and keeps it there anew
  // (Console::keepRow); the row's old cells are gone.
  virtual void drawAgain() = 0;

 protected:
  ~KeptRow() = default;
};

// The screen channel: a PC-style text screen with a print position (whose
// column may stand one past the last), a text window of every row but the
// last, colours and a hidden cursor.
//
// Screen mode: realised on the terminal through a model of its cells, sent
// in coalesced frames at the safe points. The terminal may change under the
// program: resized, or written on by the shell while the program was
// stopped. The console then takes it anew from where its cursor stands, as
// if the program started there, and draws none of the old cells again; the
// kept row is drawn again by its owner. Between frames the hidden cursor
// waits on that row, past its drawing (else at the print position), so that
// a terminal that moves its rows when resized moves the cursor with them,
// and keys echoed meanwhile land where the drawing does not need them. On a
// terminal too small for the progress row no frame is sent until it is big
// enough again; what was printed meanwhile is sent at the end as lines of
// text from the cursor.
//
// Standard-output mode (standard output no such terminal): the console's
// text goes to standard output as CR LF lines, and the print position only
// moves where setCursor puts it.
class Console : private SafePointHandler {
 public:
  explicit Console(ConsoleDevice& device);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Foreground 0 to 31 (16 to 31 blink); raises kIllegalFunctionCall above 31.
  void setColor(int foreground);
  // Raises kIllegalFunctionCall for a row or column off the screen, or a
  // visibility not 0 or 1.
  void setCursor(int row, int column);
  void setCursor(int row, int column, int visible);
  // The row on which the next character will appear.
  int cursorRow() const;
  // The text at the print position, then the item end.
  void printItem(std::string_view text, ItemEnd end);
  // Starts a new line unless the print position is at the start of one.
  void startLine();
  // When standard input is this console too: an empty line, then `prompt`;
  // waits for one key and ends the line.
  void promptForKey(std::string_view prompt);
  // Gives the terminal back: the last frame, the whole screen as the scroll
  // region, default colours, the cursor shown at the print position. Ends
  // the console's use; later calls do nothing.
  void restoreCursor();

  // Sends the pending frame now; the frame clock asks for one at the next
  // safe point.
  void present();

  // The kept row, `row`, whose drawing stands before `pastColumn`; null for
  // none, as its owner must say before it goes. Screen mode only.
  void keepRow(KeptRow* owner, int row, int pastColumn);
  // Puts `text` into `row` from `column` on, in `foreground`, without
  // moving the print position or the cursor: the kept row's drawing. The
  // text must fit in the row.
  void putAt(int row, int column, std::string_view text, int foreground);

  bool isScreen() const { return screen_.has_value(); }
  int columns() const { return columns_; }
  // The model of the terminal's cells; only in screen mode.
  const TerminalScreen& screen() const { return *screen_; }

 private:
  // The safe points' requests.
  void takeAgain() override;
  void presentFrame() override { present(); }
  void suspend() override;

  [[noreturn]] static void failIllegal(const char* place);
  // The kept row brought up to date, before the screen is shown or changed.
  void settleKeptRow();
  void adopt(const ConsoleDevice::Terminal& terminal);
  void parkCursor();
  void appendWithheldRows();
  long long columnCounter() const;
  void beginOutput();
  void writeBytes(const char* bytes, size_t count);
  void lineEnd();
  void scrollWindow();
  void flushStandardOutput();
  void appendGiveBack();
  void appendTakeOver();

  ConsoleDevice& device_;
  // Both modes: the PC screen's print position, colour and cursor.
  int rows_ = 25;
  int columns_ = 80;
  int windowBottom_ = 24;
  int row_ = 1;
  int column_ = 1;  // columns_ + 1 just after the last column was written
  std::uint8_t attribute_ = 7;
  bool cursorVisible_ = false;
  bool restored_ = false;
  std::string pending_;  // bytes waiting for the next write to standard output

  // Standard-output mode: the bytes written since the last line end.
  long long standardOutputColumn_ = 0;

  // Screen mode.
  std::optional<TerminalScreen> screen_;  // empty in standard-output mode
  bool started_ = false;
  bool scrollPendingAtStart_ = false;
  bool colours_ = true;
  KeptRow* rowOwner_ = nullptr;
  bool settling_ = false;  // the kept row is being brought up to date
  int keptRow_ = 0;        // the kept row, 0 for none
  int keptColumn_ = 1;     // the first column past its drawing
  int parkedRow_ = 1;      // where the last frame left the hidden cursor
  // The terminal is too small: frames are withheld, and the terminal's
  // cursor stands in column 1 of the row that shows frozenRow_.
  bool withheld_ = false;
  int frozenRow_ = 1;
  bool givenBack_ = false;  // given back for a stop, not taken again since
};

}  // namespace feldo
