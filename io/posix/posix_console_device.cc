#include "io/posix/posix_console_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/failure.h"
#include "io/interrupt.h"
#include "io/posix/posix_errors.h"

namespace feldo {

namespace {

// The terminal gets a new frame at most this often.
constexpr long kFrameIntervalMicroseconds = 40000;
// How long a terminal may take to answer the start-up questions.
constexpr int kAnswerTimeoutMilliseconds = 500;
// The brief pause before waiting for a key, so that a key already on its way
// is not taken as the answer.
constexpr long kPauseBeforeKeyMicroseconds = 300000;

// Where the cursor is, then the primary device attributes: every terminal
// answers the second, so its answer ends the wait early on one that does not
// know the first.
constexpr char kCursorPositionQuery[] = "\x1b[6n";
constexpr char kDeviceAttributesQuery[] = "\x1b[c";

// Acted on at the next safe point, which a read waiting on a pipe reaches too.
void onFrameTimer(int) { requestFrame(); }

void onStopRequest(int) { requestSuspend(); }

long millisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Finds ESC [ row ; column R anywhere in `answer` (keys typed meanwhile may
// stand before it).
bool findCursorReport(const std::string& answer, int& row, int& column) {
  for (size_t i = 0; i + 1 < answer.size(); ++i) {
    if (answer[i] != '\x1b' || answer[i + 1] != '[') continue;
    size_t j = i + 2;
    int numbers[2] = {0, 0};
    int digits[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      while (j < answer.size() && answer[j] >= '0' && answer[j] <= '9' && digits[k] < 6) {
        numbers[k] = numbers[k] * 10 + (answer[j] - '0');
        ++digits[k];
        ++j;
      }
      if (k == 0 && (j >= answer.size() || answer[j] != ';')) break;
      if (k == 0) ++j;
    }
    if (digits[0] > 0 && digits[1] > 0 && j < answer.size() && answer[j] == 'R') {
      row = numbers[0];
      column = numbers[1];
      return true;
    }
  }
  return false;
}

// Finds ESC [ ? ... c, the answer to the device-attributes question.
bool findDeviceAttributes(const std::string& answer) {
  for (size_t i = 0; i + 2 < answer.size(); ++i) {
    if (answer[i] != '\x1b' || answer[i + 1] != '[' || answer[i + 2] != '?') continue;
    size_t j = i + 3;
    while (j < answer.size() && ((answer[j] >= '0' && answer[j] <= '9') || answer[j] == ';')) ++j;
    if (j < answer.size() && answer[j] == 'c') return true;
  }
  return false;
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

}  // namespace

PosixConsoleDevice::~PosixConsoleDevice() { release(); }

std::optional<ConsoleDevice::Terminal> PosixConsoleDevice::openScreen() {
  if (!isatty(STDOUT_FILENO)) return std::nullopt;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return std::nullopt;

  Terminal terminal;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    if (size.ws_row < kFewestRows || size.ws_col < kFewestColumns) return std::nullopt;
    terminal.rows = size.ws_row;
    terminal.columns = size.ws_col;
  }

  terminalFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminalFd_ < 0 && isatty(STDIN_FILENO)) terminalFd_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  // A job in the background may write to the terminal, but changing its mode
  // to ask it something would stop the job.
  if (terminalFd_ >= 0 && tcgetpgrp(terminalFd_) != getpgrp()) {
    ::close(terminalFd_);
    terminalFd_ = -1;
  }

  int row = 0;
  int column = 0;
  if (askCursorPosition(row, column)) {
    terminal.cursorRow = row;
    terminal.cursorColumn = column;
  } else {
    // No answer: take the cursor to be where a shell leaves it most often.
    terminal.cursorRow = terminal.rows;
    terminal.cursorColumn = 1;
  }
  screen_ = true;
  startFrameClock();
  catchStopRequests();
  return terminal;
}

bool PosixConsoleDevice::askCursorPosition(int& row, int& column) {
  if (terminalFd_ < 0) return false;
  termios saved{};
  if (tcgetattr(terminalFd_, &saved) != 0) return false;
  termios quiet = saved;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (tcsetattr(terminalFd_, TCSANOW, &quiet) != 0) return false;

  tcflush(terminalFd_, TCIFLUSH);  // stale answers to someone else's questions
  std::string questions = std::string(kCursorPositionQuery) + kDeviceAttributesQuery;
  bool found = false;
  bool complete = false;
  if (writeAll(terminalFd_, questions.data(), questions.size())) {
    std::string answer;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      const long left = kAnswerTimeoutMilliseconds - millisecondsSince(start);
      if (left <= 0) break;
      pollfd wait{terminalFd_, POLLIN, 0};
      const int ready = poll(&wait, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) {
        if (pendingInterrupt() != 0) break;
        continue;
      }
      if (ready <= 0) break;
      char chunk[256];
      const ssize_t n = ::read(terminalFd_, chunk, sizeof chunk);
      if (n <= 0) break;
      answer.append(chunk, static_cast<size_t>(n));
      found = findCursorReport(answer, row, column);
      if (findDeviceAttributes(answer)) {
        complete = true;
        break;
      }
    }
  }
  lateAnswersPossible_ = !complete;
  tcsetattr(terminalFd_, TCSANOW, &saved);
  return found;
}

void PosixConsoleDevice::write(std::string_view bytes) {
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        raiseIfInterrupted();  // a stop request waits for the next line: this frame goes first
        continue;
      }
      if (errno == EAGAIN) {
        pollfd wait{STDOUT_FILENO, POLLOUT, 0};
        poll(&wait, 1, 100);
        continue;
      }
      throw Failure(failureNumberForErrno(errno, FileOperation::transfer), "write",
                    reasonForErrno(errno));
    }
    if (n == 0) throw Failure(kDiskFull, "write");
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void PosixConsoleDevice::writeOutputLine(std::string_view line) {
  write(std::string(line) + '\n');
}

void PosixConsoleDevice::writeErrorLine(std::string_view line) {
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

bool PosixConsoleDevice::inputIsConsole() {
  // Only the job in the foreground may read keys.
  return screen_ && isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void PosixConsoleDevice::waitForKey() {
  stopFrameClock();
  usleep(kPauseBeforeKeyMicroseconds);
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcflush(STDIN_FILENO, TCIFLUSH);  // keys typed before the prompt do not count
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    // Waits in short steps, so that an interrupt that came before the wait
    // began ends it too.
    while (pendingInterrupt() == 0) {
      pollfd wait{STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&wait, 1, 100);
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0) {
        char key = 0;
        const ssize_t n = ::read(STDIN_FILENO, &key, 1);
        if (n >= 0 || errno != EINTR) break;  // a key, the end of input, or an error
      }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
}

void PosixConsoleDevice::startFrameClock() {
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

void PosixConsoleDevice::stopFrameClock() {
  if (!frameClockRunning_) return;
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  signal(SIGALRM, SIG_DFL);
  frameClockRunning_ = false;
}

// Ctrl-Z would stop the program with the cursor hidden and the last row cut
// off; instead the request is noted and acted on between two lines.
void PosixConsoleDevice::catchStopRequests() {
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  if (current.sa_handler == SIG_IGN) return;  // no job control: nothing will stop us
  struct sigaction action {};
  action.sa_handler = onStopRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns and the request is acted on
  catchingStopRequests_ = sigaction(SIGTSTP, &action, nullptr) == 0;
}

void PosixConsoleDevice::suspendProgram() {
  const bool clockWasRunning = frameClockRunning_;
  stopFrameClock();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until the shell continues the program
  if (catchingStopRequests_) catchStopRequests();
  if (clockWasRunning) startFrameClock();
}

void PosixConsoleDevice::release() {
  if (catchingStopRequests_) {
    signal(SIGTSTP, SIG_DFL);
    catchingStopRequests_ = false;
  }
  stopFrameClock();
  if (terminalFd_ < 0) return;
  // (terminalFd_ is only kept by a job in the foreground, which may flush.)
  if (lateAnswersPossible_) {
    // An answer that missed the wait would reach the shell as typed text.
    usleep(50000);
    tcflush(terminalFd_, TCIFLUSH);
  }
  ::close(terminalFd_);
  terminalFd_ = -1;
}

}  // namespace feldo
