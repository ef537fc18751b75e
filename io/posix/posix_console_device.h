#pragma once

#include "io/console_device.h"

namespace feldo {

// The console on a POSIX terminal: standard output, its size from the
// terminal driver, the cursor's starting place from a cursor-position report,
// and a frame clock driven by an interval timer.
class PosixConsoleDevice : public ConsoleDevice {
 public:
  PosixConsoleDevice() = default;
  ~PosixConsoleDevice() override;

  std::optional<Terminal> openScreen() override;
  void write(std::string_view bytes) override;
  void writeOutputLine(std::string_view line) override;
  void writeErrorLine(std::string_view line) override;
  bool inputIsConsole() override;
  void waitForKey() override;
  void suspendProgram() override;
  void release() override;

 private:
  // Asks the terminal where its cursor is; false when no answer came in time.
  bool askCursorPosition(int& row, int& column);
  void startFrameClock();
  void stopFrameClock();
  void catchStopRequests();

  bool screen_ = false;
  int terminalFd_ = -1;            // the controlling terminal, for questions and keys
  bool lateAnswersPossible_ = false;
  bool frameClockRunning_ = false;
  bool catchingStopRequests_ = false;
};

}  // namespace feldo
