#pragma once

#include <optional>
#include <string_view>

namespace feldo {

// The platform's side of the console: where its bytes go, and what the
// terminal on standard output is like when the program starts.
class ConsoleDevice {
 public:
  // A terminal that takes escape sequences: its size, where its cursor
  // stands (1-based), and whether the user lets programs colour their text
  // (NO_COLOR unset or empty).
  struct Terminal {
    int rows = 25;
    int columns = 80;
    int cursorRow = 25;
    int cursorColumn = 1;
    // False when the cursor is only taken to be in column 1 of the last row:
    // the terminal was not asked, or did not answer in time.
    bool cursorKnown = true;
    bool colours = true;
  };

  // The smallest terminal used as a screen: the progress row needs a row
  // above the text window's bottom one, and its star and clearing text reach
  // column 49. A smaller terminal is written to as standard output is.
  static constexpr int kFewestRows = 3;
  static constexpr int kFewestColumns = 49;

  virtual ~ConsoleDevice() = default;

  // Learns, once, whether standard output is such a terminal. Nothing means
  // standard-output mode: a file, a pipe, or a terminal that cannot take
  // escape sequences. The cursor's place is asked of the terminal only when
  // no key waits on its input, so that keys typed ahead stay the user's;
  // a terminal not asked, or that does not answer in time, is taken to have
  // its cursor in column 1 of its last row.
  virtual std::optional<Terminal> openScreen() = 0;

  // Once the terminal may have changed under the program (it was resized,
  // or the shell wrote on it while the program was stopped): its size now
  // and where its cursor stands, learnt by the rules of openScreen. Nothing
  // when that cannot be learnt; the screen then stays as it was.
  virtual std::optional<Terminal> takeAgain() = 0;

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
  // Pauses briefly and waits for one key, which it takes. Keys typed before
  // (still waiting then) are left alone for whatever reads next, and it
  // does not wait.
  virtual void waitForKey() = 0;

  // Stops the program until it is continued (the shell's job control), with
  // the frame clock stopped meanwhile; the console is to be taken again
  // afterwards (takeAgain).
  virtual void suspendProgram() = 0;

  // Ends the console's use of the terminal: stops the frame clock, and takes
  // and drops a late answer to the start-up questions, so that the shell
  // does not get it as typed text.
  virtual void release() = 0;
};

}  // namespace feldo
