#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/console/console_device.h"
#include "io/failure.h"

namespace feldo {

// A console device for tests: a terminal of a chosen size and starting
// cursor (or none, for standard-output mode) that records every write.
class RecordingConsoleDevice : public ConsoleDevice {
 public:
  // Standard-output mode.
  RecordingConsoleDevice() = default;
  explicit RecordingConsoleDevice(Terminal terminal) : terminal_(terminal) {}

  std::optional<Terminal> openScreen() override { return terminal_; }
  // The terminal as the next takeAgain finds it: `changed`, else as it was.
  std::optional<Terminal> takeAgain() override {
    ++retakes;
    if (changed) terminal_ = changed;
    return terminal_;
  }
  void write(std::string_view bytes) override {
    if (refuseWrites || writes == refuseWritesAfter) throw Failure(kDeviceIoError, "write");
    output.append(bytes);
    ++writes;
  }
  void writeOutputLine(std::string_view line) override {
    write(line);
    write("\n");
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
  std::optional<Terminal> changed;
  bool refuseWrites = false;
  int refuseWritesAfter = -1;  // refuses every write once this many went through

 private:
  std::optional<Terminal> terminal_;
};

}  // namespace feldo
