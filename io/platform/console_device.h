#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "io/failure.h"

namespace feldo {

// The platform's side of the console: a PC text screen of rows of cells,
// each a character and an attribute byte (foreground in bits 0-3,
// background in bits 4-6, blinking in bit 7), a text window of every row
// but the last that scrolls, and a cursor; or, when standard output is no
// such screen, standard output itself, which takes the console's text as
// bytes. The console (io/console/console.h) decides what goes in which
// cell; the device shows it: on a PC straight in the screen's memory, on a
// host's terminal through escape sequences sent in frames.
class ConsoleDevice {
 public:
  // A screen's size and where its cursor stands (1-based).
  struct Screen {
    int rows = 25;
    int columns = 80;
    int cursorRow = 25;
    int cursorColumn = 1;
    // False when the cursor is only taken to be in column 1 of the last row:
    // a terminal that was not asked, or did not answer in time.
    bool cursorKnown = true;
  };

  // The smallest screen used as one: the progress row needs a row above the
  // text window's bottom one, and its star and clearing text reach column
  // 49. On a smaller one the console writes as to standard output.
  static constexpr int kFewestRows = 3;
  static constexpr int kFewestColumns = 49;
  static bool fits(const Screen& screen) {
    return screen.rows >= kFewestRows && screen.columns >= kFewestColumns;
  }

  virtual ~ConsoleDevice() = default;

  // Learns, once, whether standard output is such a screen. Nothing means
  // standard-output mode: a file, a pipe, or a terminal that cannot take
  // escape sequences. A terminal's cursor is asked only when no key waits
  // on its input, so that keys typed ahead stay the user's; a terminal not
  // asked, or that does not answer in time, is taken to have its cursor in
  // column 1 of its last row.
  virtual std::optional<Screen> openScreen() = 0;

  // The screen, once open. The first of these makes it the program's: its
  // cursor hidden, rows 1 to `windowBottom` its text window.
  virtual void takeScreen(int windowBottom) = 0;
  // Puts the bytes into `row` from `column` on, with `attribute`; they fit
  // in the row.
  virtual void putCells(int row, int column, std::string_view bytes, std::uint8_t attribute) = 0;
  // Scrolls rows 1 to `bottom` up by one; row `bottom` becomes blanks in
  // `attribute`. Text put before it reaches the screen before the scroll.
  virtual void scrollWindow(int bottom, std::uint8_t attribute) = 0;
  // Shows what was put since the last frame; the hidden cursor then waits
  // at (row, column), the console's choice.
  virtual Status present(int row, int column) = 0;
  // The screen as it was before it was taken: every row scrolls again, and
  // what was put is shown. (row, column) is the print position.
  virtual void giveBackScreen(int row, int column) = 0;
  // The cursor shown at (row, column) with the look it had at the start.
  virtual Status restoreCursor(int row, int column) = 0;

  // Standard-output mode: sends bytes to standard output, all of them.
  virtual Status write(std::string_view bytes) = 0;

  // One line outside the screen, with the platform's line end: the version
  // on standard output, or a failure's report on standard error (a line
  // that cannot be written there is lost).
  virtual Status writeOutputLine(std::string_view line) = 0;
  virtual void writeErrorLine(std::string_view line) = 0;

  // Whether a key can be waited for: a person can answer at the screen,
  // and standard input is its keyboard. Where no one can (a service, a
  // hidden window, a job in the background), a prompt would wait for ever.
  virtual bool inputIsConsole() = 0;
  // Pauses briefly and waits for one key, which it takes. Keys typed before
  // (still waiting then) are left alone for whatever reads next, and it
  // does not wait.
  virtual void waitForKey() = 0;

  // A host's terminal may change under the program: resized, or written on
  // by the shell while the program was stopped. The console follows it
  // through these; a screen that cannot change keeps the defaults.

  // Once the screen may have changed: its size now and where its cursor
  // stands, by the rules of openScreen. Nothing when that cannot be learnt;
  // the screen then stays as it was.
  virtual std::optional<Screen> takeAgain() { return std::nullopt; }
  // Stops the program until it is continued (the shell's job control), with
  // the frame clock stopped meanwhile; the screen has been given back.
  virtual void suspendProgram() {}
  // Once takeAgain has told of a screen, what was made for the screen as
  // it was is not sent. This begins it anew at `screen`'s size: nothing on
  // it is known, frames are no longer withheld, and the cursor is taken to
  // wait where `screen` says it stands.
  virtual void startAgain(const Screen& screen) { static_cast<void>(screen); }
  // A screen too small for frames gets none; what is put meanwhile is
  // kept, to be sent as lines of text from the cursor, which stays where
  // the last frame left it.
  virtual void withholdFrames() {}
  virtual bool withholding() const { return false; }
  // Sends the rows put since the frames stopped, as lines of text, up to
  // the print position (row, column), where the cursor then stands.
  virtual Status showWithheldRows(int row, int column) {
    static_cast<void>(row);
    static_cast<void>(column);
    return Status();
  }
  // Blanks `count` cells from column 1 of the row the cursor stands on,
  // wherever that is.
  virtual void blankCursorRow(int count) { static_cast<void>(count); }

  // Ends the console's use of the screen: stops the frame clock, and takes
  // and drops a late answer to a terminal's start-up questions, so that the
  // shell does not get it as typed text.
  virtual void release() = 0;
};

// The platform's console device.
std::unique_ptr<ConsoleDevice> makeConsoleDevice();

}  // namespace feldo
