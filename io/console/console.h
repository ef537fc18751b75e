#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/platform/console_device.h"
#include "io/platform/safe_point.h"
#include "io/text_format.h"

namespace feldo {

// How a row kept in place on the screen (the progress row) is laid out: the
// cells its owner draws in, from `firstCellColumn` on; the first column past
// its drawing, where the hidden cursor waits between frames; and what the
// console prints, in `foreground`, at the print position to begin the row
// anew once a changed terminal has been taken again.
struct KeptRowLayout {
  int firstCellColumn = 1;
  int cellCount = 0;
  int pastColumn = 1;
  int foreground = 7;
  std::string_view again;
};

// The screen channel: a PC-style text screen with a print position (whose
// column may stand one past the last), a text window of every row but the
// last, colours and a hidden cursor, drawn by the platform's ConsoleDevice.
//
// A host's terminal may change under the program: resized, or written on
// by the shell while the program was stopped. The console then takes it
// anew from where its cursor stands, as if the program started there, and
// draws none of the old cells again; a kept row begins anew at the print
// position.
//
// Standard-output mode (standard output no such screen): the console's
// text goes to standard output as CR LF lines, and the print position only
// moves where setCursor puts it.
//
// Standard output that refuses bytes (a closed pipe, a closed descriptor,
// a full disk) is no failure of the run's steps: the console's text is
// decoration, and the catalog is the job. From then on nothing more is
// sent, and the console keeps the failure for the run's end (takeFailure).
class Console : private SafePointHandler {
 public:
  // The cells a kept row may have.
  static constexpr int kMostKeptCells = 40;
  // A kept row's cell that the owner has not drawn: the screen keeps what
  // it had there.
  static constexpr char kUndrawn = 0;

  explicit Console(ConsoleDevice& device);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The failure that standard output met first, or success; taken once.
  Status takeFailure();

  // Foreground 0 to 31 (16 to 31 blink); kIllegalFunctionCall above 31.
  Status setColor(int foreground);
  // kIllegalFunctionCall for a row or column off the screen. The cursor
  // stays hidden from the first print to the end.
  Status setCursor(int row, int column);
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
  // later calls do nothing. Both try even after standard output failed.
  void restoreCursor();

  // Keeps row `row` in place, laid out as `layout` says (screen mode only),
  // and gives its owner the row's cells, all undrawn: characters the owner
  // puts there at will, a few stores at a time, and which reach the screen
  // only when it is to be seen (a frame, anything else printed, the screen
  // given back). The row moves with the window's scrolls, and to the print
  // position when a changed terminal has been taken again (keptRow()).
  // `layout.again` must last as long as the row is kept.
  char* keepRow(int row, const KeptRowLayout& layout);
  // The kept row's cells put on the screen, and the row kept no more.
  void releaseRow();
  // The kept row where it is now, 0 for none.
  int keptRow() const { return keptRow_; }

  bool isScreen() const { return screen_; }

 private:
  // What the safe points ask for.
  void takeAgain() override;
  void presentFrame() override;
  void suspend() override;

  // The output's failure, which ends the sending.
  void lose(Status status);
  // The kept row's cells that changed, put before the screen is shown or
  // changed.
  void putKeptCells();
  // The kept row begun anew at the print position, its cells undrawn.
  void drawKeptRowAgain();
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
  bool screenGivenBack_ = false;
  bool givenBack_ = false;  // given back for a stop, not taken again since
  // The kept row (0 when it scrolled away, or for none), its layout, the
  // cells its owner draws and the same as they were last put.
  bool keeping_ = false;
  int keptRow_ = 0;
  KeptRowLayout layout_;
  char keptCells_[kMostKeptCells] = {};
  char putCells_[kMostKeptCells] = {};
};

}  // namespace feldo
