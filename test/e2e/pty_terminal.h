#pragma once

// A real terminal for end-to-end tests.
//
// PtyTerminal runs a program on a pseudo-terminal of a chosen size and feeds
// every byte the program writes into a libvterm screen of the same size, so a
// test sees what a user would see: the character in each cell, its colours,
// where the cursor stands and whether it is shown. The emulator answers the
// program's questions (cursor position, device attributes) over the pty as a
// real terminal does, or stays silent like a terminal that does not know them.
// Bytes fed to the emulator before the program starts set up what was on the
// screen before it ran; keys typed before it starts wait in the terminal's
// input. The terminal window can be resized while the program runs.
//
// runRedirected() runs a program with standard output going to a file or a pipe
// instead, standard input from /dev/null and no controlling terminal, and
// returns the exact bytes written.
//
// Children always run in a session of their own, with a clean environment and
// no open descriptors but their standard three, and are always reaped: a child
// still running when its owner goes away is killed. Under job control a child
// runs as a job of a stand-in for a shell, which reports when it stops, goes on
// and ends, and then what the job left unread on the terminal's input.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace feldo::e2e {

// Colour values of a Cell besides the palette indexes 0 to 255.
constexpr int kDefaultColor = -1;  // the terminal's default foreground or background
constexpr int kDirectColor = -2;   // an RGB colour outside the palette

struct Cell {
  char32_t ch = U' ';  // a cell never written reads as a blank
  int fg = kDefaultColor;
  int bg = kDefaultColor;
  bool blink = false;
  bool bold = false;
};

// How a child is started.
struct Launch {
  Launch() = default;
  explicit Launch(std::vector<std::string> args) : argv(std::move(args)) {}

  std::vector<std::string> argv;  // argv[0] is the path of the program
  std::string cwd;                // empty: the test's own working directory
  std::optional<std::string> term = std::string("xterm");  // nullopt: TERM unset
  std::vector<std::string> env;                            // further NAME=value entries
  // PtyTerminal only: when set, standard output goes to this file (created or
  // truncated) while standard input and error stay on the terminal.
  std::string stdoutPath;
  // PtyTerminal only: false leaves the child's session without a controlling
  // terminal (as a daemon's, or a program's that cron starts with its
  // streams on a terminal): the terminal is its standard streams alone.
  bool controllingTerminal = true;
  // PtyTerminal only: the child runs as the foreground job of a stand-in for
  // a shell with job control, so that it can be stopped (SIGTSTP) and
  // continued; see PtyTerminal::waitForStop.
  bool jobControl = false;
  // Under job control: the job starts in the background (as after `&`); the
  // terminal's foreground stays with the stand-in shell.
  bool background = false;
  // PtyTerminal only: keys typed on the terminal's keyboard before the child
  // starts (while a shell still ran something else). They wait in the
  // terminal's input, echoed as a terminal in its default mode echoes them
  // (a return key as a new line, a control byte as ^X). Printable bytes,
  // return and escape only.
  std::string typedAhead;
  // runRedirected() only: standard input is a pipe that gets these bytes and is
  // then closed (instead of /dev/null).
  std::optional<std::string> input;
};

using Millis = std::chrono::milliseconds;
constexpr Millis kGuard{30000};  // a guard against hangs, never a measurement

class PtyTerminal {
 public:
  PtyTerminal(int rows = 25, int cols = 80);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Whether the emulator's replies to queries reach the program (default yes).
  void setAnswering(bool answers) { answering_ = answers; }

  // Feeds bytes straight into the emulator, as if an earlier program had
  // written them. Replies they provoke are dropped.
  void feed(std::string_view bytes);

  // Starts the child on the pty. Throws std::runtime_error when it cannot
  // be started (the program is missing, the directory does not exist).
  void start(const Launch& launch);

  // Reads the child's output until pred() holds, the child's side of the pty
  // is closed, or the guard passes; returns pred().
  bool pumpUntil(const std::function<bool()>& pred, Millis guard = kGuard);

  // Keys typed on the terminal's keyboard.
  void type(std::string_view keys);

  // To the child itself (under job control, not to the stand-in shell).
  void sendSignal(int sig);

  // The terminal window takes a new size, as when the user drags its corner:
  // the emulator's screen changes first (as libvterm does it: rows are added
  // or taken away at the bottom, scrolling the screen up where the cursor or
  // text would fall off), then the pty, which sends SIGWINCH to the
  // terminal's foreground job.
  void resize(int rows, int cols);

  // Under job control: reads output until the child has stopped and then
  // everything it wrote before it stopped; returns the signal that stopped
  // it, or 0 when it ended instead or the guard passed.
  int waitForStop(Millis guard = kGuard);
  // Under job control: reads output until the child has been continued (or
  // has gone on and ended, which the shell reports as the end alone).
  bool waitForContinue(Millis guard = kGuard);

  // Closes the terminal's side of the pty, as when a terminal window is
  // closed or a modem line drops: the child's terminal hangs up. Nothing more
  // is read from it; wait() still reaps the child.
  void hangUp();

  // Reads all output until the child has ended and reaps it; a child still
  // running when the guard passes is killed (see timedOut()). Returns the exit
  // status: the exit code, or 128 + the signal number that ended the child.
  int wait(Millis guard = kGuard);
  // Once wait() has returned: the signal that ended the child, 0 when it
  // exited (with whatever status).
  int endingSignal() const { return endingSignal_; }

  int run(const Launch& launch, Millis guard = kGuard) {
    start(launch);
    return wait(guard);
  }

  // Under job control, once wait() has returned: what the job left unread on
  // the terminal's input, as the stand-in shell reads it right after the job
  // ended (keys typed ahead that the next command would get, or the bytes of
  // an answer the program never took). A return key reads as a new line.
  const std::string& unreadInput() const { return unreadInput_; }

  bool timedOut() const { return timedOut_; }
  // The child's process id (under job control, of the job itself).
  pid_t childPid() const { return jobPid_ > 0 ? jobPid_ : pid_; }

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Rows and columns count from 1.
  Cell cell(int row, int col) const;
  // The characters of columns first..last of a row, blanks included.
  std::string text(int row, int first, int last) const;
  // The whole row without its trailing blanks.
  std::string rowText(int row) const;
  int cursorRow() const;
  int cursorCol() const;
  bool cursorVisible() const { return cursorVisible_; }

  // Every byte the child wrote to the terminal, in order.
  const std::string& received() const { return received_; }

  // The screen as text with row numbers and the cursor, for failure messages.
  std::string dump() const;

 private:
  friend struct PtyTerminalCallbacks;
  void absorb(const char* bytes, size_t len);
  void writeReplies();
  bool readSome(int timeoutMs);
  void reapOrKill();
  // Under job control: the next change of the child's state that the
  // stand-in shell reports within `timeoutMs`, as a wait status.
  std::optional<int> jobEvent(int timeoutMs);
  bool pumpUntilJob(const std::function<bool(int)>& isWanted, Millis guard);

  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool answering_ = true;
  bool childStarted_ = false;
  std::string replies_;
  std::string received_;
  bool cursorVisible_ = true;
  int master_ = -1;
  pid_t pid_ = -1;             // the child, or under job control the stand-in shell
  pid_t jobPid_ = -1;          // under job control, the child itself
  int jobEvents_ = -1;         // the stand-in shell's reports: wait statuses of the child
  std::optional<int> jobEnd_;  // how the child ended, as the shell reported it
  std::string unreadInput_;    // what the shell found on the input after the end
  bool outputClosed_ = false;
  bool timedOut_ = false;
  int exitStatus_ = -1;
  int endingSignal_ = 0;
};

// A terminal beside a PtyTerminal that no one types on, for a child's
// standard output apart from the terminal of its keys (Launch::stdoutPath):
// a pseudo-terminal of the given size whose output is kept as raw bytes. It
// holds its own side open, so that what is written waits in it.
class SecondTerminal {
 public:
  SecondTerminal(int rows = 25, int cols = 80);
  ~SecondTerminal();
  SecondTerminal(const SecondTerminal&) = delete;
  SecondTerminal& operator=(const SecondTerminal&) = delete;

  const std::string& path() const { return path_; }
  // What was written to it since the last call.
  std::string takeOutput();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// Where standard output goes: a file, a pipe that the test reads, or a
// pipe whose reader has gone before the program starts (as after `| head
// -1` has read its line), so that every write fails with EPIPE.
enum class Redirect { file, pipe, closedPipe };

struct RedirectedRun {
  std::string out;  // the exact bytes written to standard output
  std::string err;  // standard error, for failure messages
  int status = -1;  // the exit code, or 128 + signal number
  int signal = 0;   // the signal that ended the program, 0 when it exited
  bool timedOut = false;
};

// Runs the program with standard output to an unnamed temporary file or to a
// pipe, standard input from /dev/null and no controlling terminal.
RedirectedRun runRedirected(const Launch& launch, Redirect to = Redirect::file,
                            Millis guard = kGuard);

// The exit status of a wait status: the code, or 128 + signal number.
int exitStatus(int waitStatus);
// The signal that ended a child, from its wait status; 0 when it exited.
int endingSignal(int waitStatus);

}  // namespace feldo::e2e
