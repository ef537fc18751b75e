#pragma once

#include <termios.h>

#include <string>

#include "io/platform/console_device.h"
#include "io/platform/terminal/terminal.h"
#include "io/platform/terminal/terminal_answers.h"

namespace feldo {

// The terminal on a POSIX system's standard output: its size from the
// terminal driver, the cursor's place from a cursor-position report, a frame
// clock driven by an interval timer, and SIGWINCH and SIGCONT taken as the
// terminal changing under the program.
class PosixTerminal : public Terminal {
 public:
  PosixTerminal() = default;
  ~PosixTerminal() override;

  std::optional<ConsoleDevice::Screen> openScreen() override;
  bool colours() const override { return colours_; }
  std::optional<ConsoleDevice::Screen> takeAgain() override;
  Status write(std::string_view bytes) override;
  Status writeOutputLine(std::string_view line) override;
  void writeErrorLine(std::string_view line) override;
  bool inputIsConsole() override;
  void waitForKey() override;
  void suspendProgram() override;
  void release() override;

  // Gives the terminal back by system calls alone: the screen's scrolling,
  // colours and cursor as a shell expects them, and the user's mode.
  void giveBackAtOnce() const;

 private:
  bool readSize(int& rows, int& columns) const;
  bool inForeground() const;
  // Asks the terminal where its cursor is; false when it was not asked or
  // no answer came in time.
  bool askCursorPosition(int& row, int& column);
  // The terminal as it is now: its size as last read, and its cursor as
  // answered, or on the last row where it gave no answer.
  ConsoleDevice::Screen describeTerminal();
  void readAnswers(int milliseconds);
  // Ends the questions' business before the terminal is given back: an
  // answer still out is waited for a little, taken and dropped, the keys
  // read meanwhile are put back, and the terminal's mode is restored.
  void settleAnswers();
  bool enterQuietMode();
  void leaveQuietMode();
  void putBack(const std::string& keys);
  void startFrameClock();
  void stopFrameClock();
  void catchStopRequests();
  void catchTerminalChanges();
  void stopCatchingTerminalChanges();

  bool screen_ = false;
  bool colours_ = true;
  int rows_ = 25;
  int columns_ = 80;
  int terminalFd_ = -1;  // the controlling terminal, for questions and keys
  bool quiet_ = false;   // in the mode for reading answers; savedMode_ is the user's
  termios savedMode_{};
  TerminalAnswers answers_;
  bool answersOutstanding_ = false;  // asked, and not both answers have come
  bool mayAsk_ = true;               // no question went unanswered in time
  bool frameClockRunning_ = false;
  bool catchingStopRequests_ = false;
  bool catchingTerminalChanges_ = false;
};

}  // namespace feldo
