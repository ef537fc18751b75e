#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/platform/console_device.h"
#include "io/platform/terminal/terminal.h"
#include "io/platform/terminal/terminal_console_device.h"

namespace feldo {

// A terminal for tests: of a chosen size and starting cursor (or none, for
// standard-output mode), that records every write.
class RecordingTerminal : public Terminal {
 public:
  // Standard-output mode.
  RecordingTerminal() = default;
  explicit RecordingTerminal(ConsoleDevice::Screen screen, bool colours = true)
      : screen_(screen), colours_(colours) {}

  std::optional<ConsoleDevice::Screen> openScreen() override { return screen_; }
  bool colours() const override { return colours_; }
  // The terminal as the next takeAgain finds it: `changed`, else as it was.
  std::optional<ConsoleDevice::Screen> takeAgain() override {
    ++retakes;
    if (changed) screen_ = changed;
    return screen_;
  }
  Status write(std::string_view bytes) override {
    if (refuseWrites || writes == refuseWritesAfter) return Failure(kDeviceIoError, "write");
    output.append(bytes);
    ++writes;
    return Status();
  }
  Status writeOutputLine(std::string_view line) override {
    if (Status status = write(line); !status.ok()) return status;
    return write("\n");
  }
  void writeErrorLine(std::string_view line) override { errorLines.emplace_back(line); }
  bool inputIsConsole() override { return false; }
  void waitForKey() override {}
  void suspendProgram() override { ++suspensions; }
  void release() override { ++releases; }

  std::string output;
  std::vector<std::string> errorLines;
  int writes = 0;
  int releases = 0;
  int suspensions = 0;
  int retakes = 0;
  std::optional<ConsoleDevice::Screen> changed;
  bool refuseWrites = false;
  int refuseWritesAfter = -1;  // refuses every write once this many went through

 private:
  std::optional<ConsoleDevice::Screen> screen_;
  bool colours_ = true;
};

// The console device of a host drawn on a RecordingTerminal, as the tests
// of the console and what prints on it use it: `terminal` is what was sent,
// `screen()` the model of the terminal's cells.
class RecordingConsoleDevice : public TerminalConsoleDevice {
 public:
  // Standard-output mode.
  RecordingConsoleDevice() : TerminalConsoleDevice(terminal) {}
  explicit RecordingConsoleDevice(ConsoleDevice::Screen screen, bool colours = true)
      : TerminalConsoleDevice(terminal), terminal(screen, colours) {}

  RecordingTerminal terminal;
};

}  // namespace feldo
