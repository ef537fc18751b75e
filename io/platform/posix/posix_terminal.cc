#include "io/platform/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/failure.h"
#include "io/platform/posix/posix_errors.h"
#include "io/platform/safe_point.h"
#include "io/platform/terminal/vt_sequences.h"

namespace feldo {

namespace {

// The terminal gets a new frame at most this often.
constexpr long kFrameIntervalMicroseconds = 40000;
// How long a terminal may take to answer the start-up questions.
constexpr int kAnswerTimeoutMilliseconds = 500;
// How much longer an answer still out is waited for when the terminal is
// given back (at the end, or for Ctrl-Z), so that a terminal on a slow link
// does not hand it to the shell. Only an answer asked for and not yet come
// is waited for, and it ends the wait when it comes.
constexpr int kLateAnswerGraceMilliseconds = 1000;
// The brief pause before waiting for a key, so that a key already on its way
// is not taken as the answer.
constexpr long kPauseBeforeKeyMicroseconds = 300000;

// Where the cursor is, then the primary device attributes: every terminal
// answers the second, so its answer ends the wait early on one that does not
// know the first.
constexpr char kCursorPositionQuery[] = "\x1b[6n";
constexpr char kDeviceAttributesQuery[] = "\x1b[c";

// Acted on at the next safe point, which a read waiting on a pipe reaches too.
void onFrameTimer(int) {
  requestFrame();
}

void onStopRequest(int) {
  requestSuspend();
}

// A resize, or going on after a stop of any kind: the terminal may be
// another size, and the shell may have written on it.
void onTerminalChange(int) {
  requestRetake();
}

long millisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Whether bytes wait to be read: in canonical mode only whole lines count,
// in the mode for answers every byte. A terminal that cannot tell is taken
// to have some.
bool inputWaiting(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) != 0 || count > 0;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The terminal whose screen the program holds, for endForLackOfMemory.
const PosixTerminal* screenHeld = nullptr;

}  // namespace

PosixTerminal::~PosixTerminal() {
  release();
}

void PosixTerminal::giveBackAtOnce() const {
  if (!screen_) return;
  writeAll(STDOUT_FILENO, vt::kShowCursor, std::strlen(vt::kShowCursor));
  writeAll(STDOUT_FILENO, vt::kGiveBackAtOnce, sizeof vt::kGiveBackAtOnce - 1);
  if (quiet_) tcsetattr(terminalFd_, TCSANOW, &savedMode_);
}

void endForLackOfMemory() {
  if (screenHeld != nullptr) screenHeld->giveBackAtOnce();
  static constexpr char kLine[] = "feldo: Out of string space (memory ran out)\n";
  writeAll(STDERR_FILENO, kLine, sizeof kLine - 1);
  _exit(kOutOfStringSpace);
}

std::optional<ConsoleDevice::Screen> PosixTerminal::openScreen() {
  if (!isatty(STDOUT_FILENO)) return std::nullopt;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return std::nullopt;
  // A job started in the background (`feldo ... &`) shares the terminal
  // with the shell and what the user types there: it writes plain lines, as
  // to a file, and never moves or hides the cursor. (A terminal that is not
  // the controlling one has no foreground to ask about.)
  const pid_t foreground = tcgetpgrp(STDOUT_FILENO);
  if (foreground != -1 && foreground != getpgrp()) return std::nullopt;

  // Caught before the size is read, so that no resize goes unnoticed.
  catchTerminalChanges();
  if (readSize(rows_, columns_) && !ConsoleDevice::fits({rows_, columns_})) {
    stopCatchingTerminalChanges();
    return std::nullopt;
  }
  const char* noColor = std::getenv("NO_COLOR");
  colours_ = noColor == nullptr || *noColor == '\0';

  terminalFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminalFd_ < 0 && isatty(STDIN_FILENO))
    terminalFd_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);

  const ConsoleDevice::Screen terminal = describeTerminal();
  screen_ = true;
  screenHeld = this;
  startFrameClock();
  catchStopRequests();
  return terminal;
}

std::optional<ConsoleDevice::Screen> PosixTerminal::takeAgain() {
  if (!screen_) return std::nullopt;
  int rows = 0;
  int columns = 0;
  if (readSize(rows, columns)) {
    rows_ = rows;
    columns_ = columns;
  }
  return describeTerminal();
}

ConsoleDevice::Screen PosixTerminal::describeTerminal() {
  ConsoleDevice::Screen terminal;
  terminal.rows = rows_;
  terminal.columns = columns_;
  int row = 0;
  int column = 0;
  if (askCursorPosition(row, column)) {
    terminal.cursorRow = row;
    terminal.cursorColumn = column;
  } else {
    // No answer: take the cursor to be where a shell leaves it most often.
    terminal.cursorRow = terminal.rows;
    terminal.cursorColumn = 1;
    terminal.cursorKnown = false;
  }
  return terminal;
}

bool PosixTerminal::readSize(int& rows, int& columns) const {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

// A job in the background may write to the terminal, but changing its mode
// to ask it something, or reading from it, would stop the job.
bool PosixTerminal::inForeground() const {
  return terminalFd_ >= 0 && tcgetpgrp(terminalFd_) == getpgrp();
}

bool PosixTerminal::askCursorPosition(int& row, int& column) {
  // One question at a time, and none of a terminal that left one
  // unanswered: its answer would come late again.
  if (answersOutstanding_ || !mayAsk_ || !inForeground()) return false;
  // Keys typed ahead belong to whatever reads next; asking now would mix
  // the answer into them. (Whole lines are seen first, before the mode for
  // answers is set; a line begun only in that mode.)
  if (inputWaiting(terminalFd_)) return false;
  if (!enterQuietMode()) return false;
  const std::string questions = std::string(kCursorPositionQuery) + kDeviceAttributesQuery;
  if (inputWaiting(terminalFd_) || !writeAll(terminalFd_, questions.data(), questions.size())) {
    leaveQuietMode();
    return false;
  }
  answers_ = TerminalAnswers();
  answersOutstanding_ = true;
  readAnswers(kAnswerTimeoutMilliseconds);
  const bool found = answers_.positionKnown();
  if (found) {
    row = answers_.row();
    column = answers_.column();
  }
  if (answers_.complete()) {
    settleAnswers();
  } else {
    // The answers may still come: the terminal stays in the mode for them,
    // so that they are neither echoed nor held back as an unfinished line,
    // and they are taken when it is given back.
    mayAsk_ = false;
    putBack(answers_.takeOthers());
  }
  return found;
}

// Reads one byte at a time, so that nothing after the answers is read, for
// up to `milliseconds`. When keys came before or between the answers, it
// reads on to what waits after them, so that they go back in their order.
void PosixTerminal::readAnswers(int milliseconds) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (answers_.complete() && (!answers_.hasOthers() || !inputWaiting(terminalFd_))) return;
    const long left = milliseconds - millisecondsSince(start);
    if (left <= 0) return;
    pollfd wait{terminalFd_, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) {
      if (pendingInterrupt() != 0) return;
      continue;
    }
    if (ready <= 0) return;
    char byte = 0;
    const ssize_t n = ::read(terminalFd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    answers_.take(byte);
  }
}

void PosixTerminal::settleAnswers() {
  if (!answersOutstanding_) return;
  answersOutstanding_ = false;
  if (inForeground()) readAnswers(kLateAnswerGraceMilliseconds);
  answers_.endHolding();
  putBack(answers_.takeOthers());
  leaveQuietMode();
}

// Not canonical, so that an answer without a line end can be read, and no
// echo, so that it does not show. Signals stay: Ctrl-C and Ctrl-Z work.
bool PosixTerminal::enterQuietMode() {
  if (tcgetattr(terminalFd_, &savedMode_) != 0) return false;
  termios quiet = savedMode_;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (tcsetattr(terminalFd_, TCSANOW, &quiet) != 0) return false;
  quiet_ = true;
  return true;
}

void PosixTerminal::leaveQuietMode() {
  if (!quiet_) return;
  quiet_ = false;
  // The user's mode goes back even when the job has been moved to the
  // background meanwhile (which SIGTTOU would otherwise stop it for).
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &previous);
  tcsetattr(terminalFd_, TCSANOW, &savedMode_);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Keys typed while the answers were on their way came before or between
// them: read to get at the answers, they go back into the terminal's input
// as if typed again (while the echo is still off). Where the system refuses
// that (TIOCSTI, which Linux can be set to allow to root alone), they are
// lost.
void PosixTerminal::putBack(const std::string& keys) {
  for (char key : keys) {
    if (ioctl(terminalFd_, TIOCSTI, &key) != 0) return;
  }
}

Status PosixTerminal::write(std::string_view bytes) {
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        // A stop request waits for the next line: this frame goes first.
        if (Status status = interruptOnce(); !status.ok()) return status;
        continue;
      }
      if (errno == EAGAIN) {
        pollfd wait{STDOUT_FILENO, POLLOUT, 0};
        poll(&wait, 1, 100);
        continue;
      }
      return Failure(failureNumberForErrno(errno, FileOperation::transfer), "write",
                     reasonForErrno(errno));
    }
    if (n == 0) return Failure(kDiskFull, "write");
    data += n;
    size -= static_cast<size_t>(n);
  }
  return Status();
}

Status PosixTerminal::writeOutputLine(std::string_view line) {
  return write(std::string(line) + '\n');
}

void PosixTerminal::writeErrorLine(std::string_view line) {
  const std::string bytes = std::string(line) + '\n';
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// A person can answer only at the terminal the prompt shows on: standard
// input is that terminal too, it is the program's controlling terminal
// (tcgetpgrp fails for any other), and the program is its foreground job,
// the only one that may read keys. Anywhere else (a job in the background,
// a terminal that is not the program's own) it would wait for ever.
bool PosixTerminal::inputIsConsole() {
  struct stat input {};
  struct stat output {};
  if (!screen_ || !isatty(STDIN_FILENO) || fstat(STDIN_FILENO, &input) != 0 ||
      fstat(STDOUT_FILENO, &output) != 0 || input.st_rdev != output.st_rdev) {
    return false;
  }
  return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void PosixTerminal::waitForKey() {
  stopFrameClock();
  settleAnswers();  // an answer still on its way is not taken for the key
  usleep(kPauseBeforeKeyMicroseconds);
  // Keys typed before the prompt are the shell's: left there, and the
  // program does not wait.
  if (inputWaiting(STDIN_FILENO)) return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  // A line begun before the prompt shows only now; it is the shell's too.
  // Otherwise: waits in short steps, so that an interrupt that came before
  // the wait began ends it too.
  const bool typedBefore = inputWaiting(STDIN_FILENO);
  while (!typedBefore && pendingInterrupt() == 0) {
    pollfd wait{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&wait, 1, 100);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    // The key, with the rest of its bytes (an arrow key sends three), which
    // come with it.
    char key[32];
    int count = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &count) != 0 || count < 1) count = 1;
    const ssize_t n = ::read(STDIN_FILENO, key, std::min(sizeof key, static_cast<size_t>(count)));
    if (n < 0 && errno == EINTR) continue;
    break;  // a key, the end of input, or an error
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void PosixTerminal::startFrameClock() {
  struct sigaction action {};
  action.sa_handler = onFrameTimer;
  sigemptyset(&action.sa_mask);
  // No restart: a read that waits for a pipe or a device returns, and the
  // frame drawn before it is sent while it waits.
  action.sa_flags = 0;
  if (sigaction(SIGALRM, &action, nullptr) != 0) return;
  itimerval interval{};
  interval.it_interval.tv_usec = kFrameIntervalMicroseconds;
  interval.it_value.tv_usec = kFrameIntervalMicroseconds;
  frameClockRunning_ = setitimer(ITIMER_REAL, &interval, nullptr) == 0;
}

void PosixTerminal::stopFrameClock() {
  if (!frameClockRunning_) return;
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  signal(SIGALRM, SIG_DFL);
  frameClockRunning_ = false;
}

// Ctrl-Z would stop the program with the cursor hidden and the last row cut
// off; instead the request is noted and acted on between two lines.
void PosixTerminal::catchStopRequests() {
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  if (current.sa_handler == SIG_IGN) return;  // no job control: nothing will stop us
  struct sigaction action {};
  action.sa_handler = onStopRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns and the request is acted on
  catchingStopRequests_ = sigaction(SIGTSTP, &action, nullptr) == 0;
}

void PosixTerminal::suspendProgram() {
  const bool clockWasRunning = frameClockRunning_;
  stopFrameClock();
  settleAnswers();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until the shell continues the program
  if (catchingStopRequests_) catchStopRequests();
  if (clockWasRunning) startFrameClock();
}

void PosixTerminal::catchTerminalChanges() {
  struct sigaction action {};
  action.sa_handler = onTerminalChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns and the change is acted on
  sigaction(SIGWINCH, &action, nullptr);
  sigaction(SIGCONT, &action, nullptr);
  catchingTerminalChanges_ = true;
}

void PosixTerminal::stopCatchingTerminalChanges() {
  if (!catchingTerminalChanges_) return;
  signal(SIGWINCH, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  catchingTerminalChanges_ = false;
}

void PosixTerminal::release() {
  if (screenHeld == this) screenHeld = nullptr;
  if (catchingStopRequests_) {
    signal(SIGTSTP, SIG_DFL);
    catchingStopRequests_ = false;
  }
  stopFrameClock();
  stopCatchingTerminalChanges();
  if (terminalFd_ < 0) return;
  settleAnswers();
  ::close(terminalFd_);
  terminalFd_ = -1;
}

}  // namespace feldo
