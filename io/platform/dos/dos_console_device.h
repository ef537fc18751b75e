#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/platform/console_device.h"

namespace feldo::dos {

// The PC text screen itself: cells put straight into the screen's memory
// (B800h, or B000h for a monochrome adapter in its text mode), its size
// from the BIOS data area, the cursor placed and shaped through INT 10h.
// The screen shows each cell the moment it is put, so a frame only moves
// the hidden cursor. Standard output that is no console (a file, NUL, a
// printer), or a screen in a graphics mode, gets the console's bytes
// through DOS.
class DosConsoleDevice : public ConsoleDevice {
 public:
  std::optional<Screen> openScreen() override;
  void takeScreen(int windowBottom) override;
  void putCells(int row, int column, std::string_view bytes, std::uint8_t attribute) override;
  void scrollWindow(int bottom, std::uint8_t attribute) override;
  Status present(int row, int column) override;
  void giveBackScreen(int row, int column) override;
  Status restoreCursor(int row, int column) override;

  Status write(std::string_view bytes) override;
  Status writeOutputLine(std::string_view line) override;
  void writeErrorLine(std::string_view line) override;
  bool inputIsConsole() override;
  void waitForKey() override;
  void release() override;
};

// Around a read of keys typed as the file list (CON), while the screen is
// the program's: the line is typed, with the cursor showing, on the row
// below the drawing or below the line typed before; then the cursor is
// hidden where the console had it waiting. The cursor given back at the
// end stands below the lines typed.
void beginTypedLine();
void endTypedLine();

// Gives the cursor its look at the start back, once the program has taken
// it (hidden): every way out does, the run time's own ends too.
void giveCursorBack();

}  // namespace feldo::dos
