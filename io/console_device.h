#pragma once

#include <optional>
#include <string_view>

namespace feldo {

// The platform's side of the console: where its bytes go, and what the
// terminal on standard output is like when the program starts.
class ConsoleDevice {
 public:
  // A terminal that takes escape sequences: its size and where its cursor
  // stood at the start (1-based).
  struct Terminal {
    int rows = 25;
    int columns = 80;
    int cursorRow = 25;
    int cursorColumn = 1;
  };

  // The smallest terminal used as a screen: the progress row needs a row
  // above the text window's bottom one, and its star and clearing text reach
  // column 49. A smaller terminal is written to as standard output is.
  static constexpr int kFewestRows = 3;
  static constexpr int kFewestColumns = 49;

  virtual ~ConsoleDevice() = default;

  // Learns, once, whether standard output is such a terminal. Nothing means
  // standard-output mode: a file, a pipe, or a terminal that cannot take
  // escape sequences.
  virtual std::optional<Terminal> openScreen() = 0;

  // Sends bytes to standard output, all of them; raises a Failure when the
  // output refuses them.
  virtual void write(std::string_view bytes) = 0;

  // One line outside the screen, with the platform's line end: the version
  // on standard output (raises as write does), or a failure's report on
  // standard error (a line that cannot be written there is lost).
  virtual void writeOutputLine(std::string_view line) = 0;
  virtual void writeErrorLine(std::string_view line) = 0;

  // Whether standard input is the same console (a key can be waited for).
  virtual bool inputIsConsole() = 0;
  // Pauses briefly, discards keys already typed and waits for one key.
  virtual void waitForKey() = 0;

  // Stops the program until it is continued (the shell's job control), with
  // the frame clock stopped meanwhile.
  virtual void suspendProgram() = 0;

  // Ends the console's use of the terminal: stops the frame clock and throws
  // away late answers to the start-up questions.
  virtual void release() = 0;
};

}  // namespace feldo
