#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/item_end.h"
#include "io/platform/console_device.h"
#include "io/platform/safe_point.h"

namespace feldo {

// A drawing kept in place on one row of the console (the progress row) and
// brought up to date by its owner only when it is to be seen: the console
// asks for that before it sends a frame, gives the screen back or prints
// anything else; and once a changed screen has been taken again, it asks
// the owner to draw the row anew at the print position.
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
// last, colours and a hidden cursor, drawn by the platform's ConsoleDevice.
//
// A host's terminal may change under the program: resized, or written on
// by the shell while the program was stopped. The console then takes it
// anew from where its cursor stands, as if the program started there, and
// draws none of the old cells again; the kept row is drawn again by its
// owner.
//
// Standard-output mode (standard output no such screen): the console's
// text goes to standard output as CR LF lines, and the print position only
// moves where setCursor puts it.
//
// A failure of an operation (an illegal argument) is kept until it is
// taken (takeFailure), as a stream's error flag is; the printing after it
// prints nothing, so that the caller need look only once a step. Standard
// output that refuses bytes (a closed pipe, a closed descriptor, a full
// disk) is no failure of the run's steps: the console's text is decoration,
// and the catalog is the job. From then on nothing more is sent, and the
// run learns of it at its end (takeLostOutput).
class Console : private SafePointHandler {
 public:
  explicit Console(ConsoleDevice& device);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The failure kept since it was last taken, or success; taken, the
  // console goes on.
  Status takeFailure();
  bool failed() const { return !failure_.ok(); }
  // The failure that standard output met first, or success; taken once.
  Status takeLostOutput();

  // Foreground 0 to 31 (16 to 31 blink); kIllegalFunctionCall above 31.
  void setColor(int foreground);
  // kIllegalFunctionCall for a row or column off the screen. The cursor
  // stays hidden from the first print to the end.
  void setCursor(int row, int column);
  // The row on which the next character will appear.
  int cursorRow() const;
  // The text at the print position, then the item end.
  void printItem(std::string_view text, ItemEnd end);
  // Starts a new line unless the print position is at the start of one.
  void startLine();
  // When standard input is this console too: an empty line, then `prompt`;
  // waits for one key and ends the line.
  void promptForKey(std::string_view prompt);

  // Shows the pending frame now; the frame clock asks for one at the next
  // safe point.
  void present();

  // Gives the screen back as it was taken: the last frame, every row
  // scrolling again. Nothing is drawn after it.
  void giveBackScreen();
  // Shows the cursor at the print position with the look it had when the
  // program started, on a screen given back (or gives it back first). The
  // console's last operation: it ends the console's use of the device, and
  // later calls do nothing. Both try even after a failure.
  void restoreCursor();

  // The kept row, `row`, whose drawing stands before `pastColumn`; null for
  // none, as its owner must say before it goes. Screen mode only.
  void keepRow(KeptRow* owner, int row, int pastColumn);
  // Puts `text` into `row` from `column` on, in `foreground`, without
  // moving the print position or the cursor: the kept row's drawing. The
  // text must fit in the row.
  void putAt(int row, int column, std::string_view text, int foreground);

  bool isScreen() const { return screen_; }

 private:
  // The safe points' requests; each reports what failed, taken.
  Status takeAgain() override;
  Status presentFrame() override;
  Status suspend() override;

  void keep(Status status);
  // The output's failure, which ends the sending.
  void lose(Status status);
  // The kept row brought up to date, before the screen is shown or changed.
  void settleKeptRow();
  void adopt(const ConsoleDevice::Screen& screen);
  long long columnCounter() const;
  void beginOutput();
  void writeBytes(const char* bytes, size_t count);
  void lineEnd();
  void scrollWindow();
  void flushStandardOutput();
  // Where the hidden cursor waits between frames.
  int waitingRow() const;
  int waitingColumn() const;

  ConsoleDevice& device_;
  Status failure_;
  Status lostOutput_;
  bool outputLost_ = false;
  // Both modes: the PC screen's print position, colour and cursor.
  int rows_ = 25;
  int columns_ = 80;
  int windowBottom_ = 24;
  int row_ = 1;
  int column_ = 1;  // columns_ + 1 just after the last column was written
  std::uint8_t attribute_ = 7;
  bool restored_ = false;

  // Standard-output mode: the bytes waiting for the next write, and the
  // bytes written since the last line end.
  std::string pending_;
  long long standardOutputColumn_ = 0;

  // Screen mode.
  bool screen_ = false;
  bool started_ = false;
  bool scrollPendingAtStart_ = false;
  KeptRow* rowOwner_ = nullptr;
  bool settling_ = false;  // the kept row is being brought up to date
  int keptRow_ = 0;        // the kept row, 0 for none
  int keptColumn_ = 1;     // the first column past its drawing
  bool screenGivenBack_ = false;
  bool givenBack_ = false;  // given back for a stop, not taken again since
};

}  // namespace feldo
