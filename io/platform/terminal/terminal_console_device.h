#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/platform/console_device.h"
#include "io/platform/terminal/terminal.h"
#include "io/platform/terminal/terminal_screen.h"

namespace feldo {

// The PC screen drawn on a host's terminal: a model of its cells, sent in
// coalesced frames of escape sequences, with the text window as the
// terminal's scroll region. Cells the program never wrote are never sent:
// whatever the terminal showed there stays. Between frames the hidden
// cursor waits where the console says (the progress row, past its drawing),
// so that a terminal that moves its rows when resized moves the cursor with
// them, and keys echoed meanwhile land where the drawing does not need
// them. A terminal too small for frames gets none until it is big enough
// again; what was put meanwhile is sent at the end as lines of text from
// the cursor. Standard output that is no such terminal gets the console's
// bytes as they are.
class TerminalConsoleDevice : public ConsoleDevice {
 public:
  explicit TerminalConsoleDevice(Terminal& terminal) : terminal_(terminal) {}

  std::optional<Screen> openScreen() override;
  void takeScreen(int windowBottom) override;
  void putCells(int row, int column, std::string_view bytes, std::uint8_t attribute) override;
  void scrollWindow(int bottom, std::uint8_t attribute) override;
  Status present(int row, int column) override;
  void giveBackScreen(int row, int column) override;
  Status restoreCursor(int row, int column) override;

  Status write(std::string_view bytes) override { return terminal_.write(bytes); }
  Status writeOutputLine(std::string_view line) override { return terminal_.writeOutputLine(line); }
  void writeErrorLine(std::string_view line) override { terminal_.writeErrorLine(line); }
  bool inputIsConsole() override { return terminal_.inputIsConsole(); }
  void waitForKey() override { terminal_.waitForKey(); }

  std::optional<Screen> takeAgain() override;
  void suspendProgram() override { terminal_.suspendProgram(); }
  void startAgain(const Screen& screen) override;
  void withholdFrames() override;
  bool withholding() const override { return withheld_; }
  Status showWithheldRows(int row, int column) override;
  void blankCursorRow(int count) override;
  void release() override { terminal_.release(); }

  // The model of the terminal's cells; once the screen is open.
  const TerminalScreen& screen() const { return *screen_; }

 private:
  // The rows from the one the terminal's cursor stands on to the print
  // position, as text from the cursor, which then stands there.
  void appendWithheldRows(int row, int column);
  Status send();

  Terminal& terminal_;
  std::optional<TerminalScreen> screen_;
  bool colours_ = true;
  int rows_ = 25;
  int columns_ = 80;
  int windowBottom_ = 24;
  std::string pending_;  // bytes for the next write to the terminal
  int parkedRow_ = 1;    // where the last frame left the hidden cursor
  // The terminal is too small: frames are withheld, and the terminal's
  // cursor stands in column 1 of the row that shows frozenRow_.
  bool withheld_ = false;
  int frozenRow_ = 1;
};

// The console device of a host whose standard output may be a terminal.
std::unique_ptr<ConsoleDevice> makeTerminalConsoleDevice(std::unique_ptr<Terminal> terminal);

}  // namespace feldo
