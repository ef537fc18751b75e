#include "test/e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace feldo::e2e {

namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error systemError(const std::string& what, int err = errno) {
  return std::runtime_error(what + ": " + std::strerror(err));
}

// argv and envp as the exec call wants them, built before fork so that the
// child does nothing between fork and exec that could allocate.
class ExecArgs {
 public:
  explicit ExecArgs(const Launch& launch) {
    if (launch.argv.empty()) throw std::runtime_error("Launch.argv is empty");
    strings_ = launch.argv;
    size_t argc = strings_.size();
    if (launch.term) strings_.push_back("TERM=" + *launch.term);
    for (const auto& e : launch.env) strings_.push_back(e);
    for (size_t i = 0; i < argc; ++i) argv_.push_back(strings_[i].data());
    argv_.push_back(nullptr);
    for (size_t i = argc; i < strings_.size(); ++i) envp_.push_back(strings_[i].data());
    envp_.push_back(nullptr);
  }
  char* const* argv() { return argv_.data(); }
  char* const* envp() { return envp_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// In the child: signals back to their defaults (a test runner may ignore some)
// and none blocked.
void resetSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD,
                  SIGWINCH, SIGALRM, SIGCONT}) {
    signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child: reports errno through the exec-error pipe and leaves.
[[noreturn]] void childFail(int errorPipe) {
  int err = errno;
  ssize_t ignored = write(errorPipe, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// In the child: every descriptor but standard input, output and error is
// closed at exec, also those the test runner left open without asking, so
// that the program starts with a clean table (a test may limit its count).
void closeOthersAtExec() {
  for (int fd = 3; fd < 1024; ++fd) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

// In the child, on its terminal: standard output to `out` when given, else
// like standard input and error to the terminal; then the program.
[[noreturn]] void execOnTerminal(int slave, int out, int errorPipe, ExecArgs& args,
                                 const char* cwd) {
  if (dup2(slave, 0) < 0 || dup2(out >= 0 ? out : slave, 1) < 0 || dup2(slave, 2) < 0) {
    childFail(errorPipe);
  }
  if (cwd && chdir(cwd) != 0) childFail(errorPipe);
  closeOthersAtExec();
  execve(args.argv()[0], args.argv(), args.envp());
  childFail(errorPipe);
}

// In the stand-in shell, once the job has ended: takes the terminal back into
// its foreground, as a shell does before it reads the next command, and sends
// what waits on the terminal's input (a line begun included) on `report`, its
// length first. Only system calls: the test process may have threads.
void reportUnreadInput(int slave, int report) {
  sigset_t backgroundIo;
  sigemptyset(&backgroundIo);
  sigaddset(&backgroundIo, SIGTTOU);
  sigaddset(&backgroundIo, SIGTTIN);
  sigprocmask(SIG_BLOCK, &backgroundIo, nullptr);
  tcsetpgrp(slave, getpgrp());
  struct termios mode;
  if (tcgetattr(slave, &mode) == 0) {
    mode.c_lflag &= static_cast<tcflag_t>(~ICANON);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &mode);
  }
  char unread[4096];
  int length = 0;
  for (;;) {
    ssize_t n = read(slave, unread + length, sizeof unread - static_cast<size_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    length += static_cast<int>(n);
    if (length == static_cast<int>(sizeof unread)) break;
  }
  if (write(report, &length, sizeof length) == sizeof length && length > 0) {
    ssize_t ignored = write(report, unread, static_cast<size_t>(length));
    (void)ignored;
  }
}

// In the child, the leader of the terminal's session: a stand-in for a shell
// with job control. It starts the program as a job in a process group of its
// own (a stop request reaches a job only when its group has a parent outside
// it in the same session), the terminal's foreground group unless the job is
// to run in the background; it reports the job's process id and then every
// change of its state, as a wait status, on `report`, and once the job has
// ended what it left unread on the terminal's input; then it leaves.
[[noreturn]] void runAsJob(int slave, int out, int errorPipe, int report, bool background,
                           ExecArgs& args, const char* cwd) {
  pid_t job = fork();
  if (job < 0) childFail(errorPipe);
  if (job == 0) {
    close(report);
    setpgid(0, 0);
    // Taking the terminal from the background needs SIGTTOU held off.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    if (!background && tcsetpgrp(slave, getpid()) != 0) childFail(errorPipe);
    sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    execOnTerminal(slave, out, errorPipe, args, cwd);
  }
  setpgid(job, job);  // whichever of the two comes first
  // Hold nothing of the test's open but the terminal, whose input it reads
  // at the end: an end of a pipe kept here would keep it from ever reporting
  // its end. (The terminal's end of output comes when this shell leaves.)
  for (int fd = 0; fd < 1024; ++fd) {
    if (fd != report && fd != slave) close(fd);
  }
  if (write(report, &job, sizeof job) != sizeof job) _exit(1);
  for (;;) {
    int status;
    if (waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (write(report, &status, sizeof status) != sizeof status) _exit(1);
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      reportUnreadInput(slave, report);
      _exit(0);
    }
  }
}

// What a terminal in its default mode (ICRNL, ECHO, ECHOCTL, ONLCR) echoes
// for keys typed at it.
std::string echoOf(std::string_view keys) {
  std::string echo;
  for (char key : keys) {
    const auto byte = static_cast<unsigned char>(key);
    if (byte >= 0x20 && byte < 0x7f) {
      echo += key;
    } else if (key == '\r') {
      echo += "\r\n";
    } else if (key == '\x1b') {
      echo += "^[";
    } else {
      throw std::runtime_error("typedAhead takes printable bytes, return and escape only");
    }
  }
  return echo;
}

// In the parent: waits for the exec-error pipe to close (exec succeeded) or to
// deliver the child's errno; throws in the second case after reaping it.
void awaitExec(int errorPipe, pid_t pid, const std::string& program) {
  int err = 0;
  ssize_t n;
  do {
    n = read(errorPipe, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(errorPipe);
  if (n > 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    throw systemError("cannot start " + program, err);
  }
}

// Reads exactly `size` bytes; false at an early end.
bool readFully(int fd, void* buffer, size_t size) {
  auto* at = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void makePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw systemError("pipe2");
}

std::string readAllFrom(int fd) {
  std::string out;
  char buf[65536];
  off_t offset = 0;
  for (;;) {
    ssize_t n = pread(fd, buf, sizeof buf, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    offset += n;
  }
  return out;
}

int temporaryFile() {
  FILE* f = std::tmpfile();
  if (!f) throw systemError("tmpfile");
  int fd = fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
  std::fclose(f);
  if (fd < 0) throw systemError("fcntl");
  return fd;
}

}  // namespace

int exitStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

int endingSignal(int waitStatus) {
  return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
}

// libvterm's callbacks, with access to the terminal they belong to.
struct PtyTerminalCallbacks {
  static void output(const char* bytes, size_t len, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (self->answering_ && self->childStarted_) self->replies_.append(bytes, len);
  }
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<PtyTerminal*>(user)->cursorVisible_ = value->boolean != 0;
    }
    return 1;
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                             // damage
    nullptr,                             // moverect
    nullptr,                             // movecursor
    &PtyTerminalCallbacks::setTermProp,  // settermprop
    nullptr,                             // bell
    nullptr,                             // resize
    nullptr,                             // sb_pushline
    nullptr,                             // sb_popline
};
}  // namespace

PtyTerminal::PtyTerminal(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 0);
  vterm_output_set_callback(vt_, &PtyTerminalCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && exitStatus_ < 0) {
    // The stand-in shell reaps the job and then leaves by itself.
    kill(jobPid_ > 0 ? jobPid_ : pid_, SIGKILL);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  if (jobEvents_ >= 0) close(jobEvents_);
  vterm_free(vt_);
}

void PtyTerminal::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void PtyTerminal::absorb(const char* bytes, size_t len) {
  received_.append(bytes, len);
  vterm_input_write(vt_, bytes, len);
  writeReplies();
}

void PtyTerminal::writeReplies() {
  if (master_ < 0) {
    replies_.clear();
    return;
  }
  size_t done = 0;
  while (done < replies_.size()) {
    ssize_t n = write(master_, replies_.data() + done, replies_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child is gone; its questions need no answer
    done += static_cast<size_t>(n);
  }
  replies_.clear();
}

SecondTerminal::SecondTerminal(int rows, int cols) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (master_ < 0) throw systemError("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) throw systemError("grantpt");
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw systemError("TIOCSWINSZ");
  path_ = ptsname(master_);
  slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw systemError("open pty slave");
}

SecondTerminal::~SecondTerminal() {
  close(slave_);
  close(master_);
}

std::string SecondTerminal::takeOutput() {
  std::string output;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return output;
    output.append(chunk, static_cast<size_t>(n));
  }
}

void PtyTerminal::start(const Launch& launch) {
  if (childStarted_) throw std::runtime_error("PtyTerminal runs one child only");
  ExecArgs args(launch);

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) throw systemError("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) throw systemError("grantpt");
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw systemError("TIOCSWINSZ");
  // The test keeps the slave open until the child has it, so that the master
  // reports the end of output only once the child's side is closed.
  int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) throw systemError("open pty slave");
  int out = -1;
  int errorPipe[2] = {-1, -1};
  auto closeAll = [&] {
    for (int fd : {slave, out, errorPipe[0], errorPipe[1]}) {
      if (fd >= 0) close(fd);
    }
  };
  if (!launch.stdoutPath.empty()) {
    out = open(launch.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
      int err = errno;
      closeAll();
      throw systemError("open " + launch.stdoutPath, err);
    }
  }
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    int err = errno;
    closeAll();
    throw systemError("pipe2", err);
  }
  int jobPipe[2] = {-1, -1};
  if (launch.jobControl && pipe2(jobPipe, O_CLOEXEC) != 0) {
    int err = errno;
    closeAll();
    throw systemError("pipe2", err);
  }
  const char* cwd = launch.cwd.empty() ? nullptr : launch.cwd.c_str();
  if (!launch.typedAhead.empty()) {
    // Typed while the terminal had no program but the shell's: they are
    // echoed, and the program finds them waiting once their echo is back.
    const std::string echo = echoOf(launch.typedAhead);
    type(launch.typedAhead);
    auto deadline = Clock::now() + kGuard;
    while (received_.size() < echo.size() && Clock::now() < deadline) readSome(20);
    if (received_ != echo) {
      closeAll();
      for (int fd : jobPipe) {
        if (fd >= 0) close(fd);
      }
      throw std::runtime_error("the keys typed ahead were not echoed as expected");
    }
  }

  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    closeAll();
    for (int fd : jobPipe) {
      if (fd >= 0) close(fd);
    }
    throw systemError("fork", err);
  }
  if (pid == 0) {
    close(errorPipe[0]);
    resetSignals();
    if (setsid() < 0) childFail(errorPipe[1]);
    if (launch.controllingTerminal && ioctl(slave, TIOCSCTTY, 0) != 0) childFail(errorPipe[1]);
    if (launch.jobControl) {
      runAsJob(slave, out, errorPipe[1], jobPipe[1], launch.background, args, cwd);
    }
    execOnTerminal(slave, out, errorPipe[1], args, cwd);
  }
  close(errorPipe[1]);
  errorPipe[1] = -1;
  if (out >= 0) close(out);
  out = -1;
  pid_ = pid;
  if (launch.jobControl) {
    close(jobPipe[1]);
    jobEvents_ = jobPipe[0];
  }
  try {
    awaitExec(errorPipe[0], pid, launch.argv[0]);
    if (launch.jobControl) {
      pid_t job = -1;
      ssize_t n;
      do {
        n = read(jobEvents_, &job, sizeof job);
      } while (n < 0 && errno == EINTR);
      if (n != sizeof job) throw std::runtime_error("the stand-in shell did not start the job");
      jobPid_ = job;
    }
  } catch (...) {
    exitStatus_ = 127;
    close(slave);
    throw;
  }
  close(slave);
  replies_.clear();
  childStarted_ = true;
}

bool PtyTerminal::readSome(int timeoutMs) {
  if (outputClosed_) return false;
  struct pollfd p = {master_, POLLIN, 0};
  int r = poll(&p, 1, timeoutMs);
  if (r <= 0) return false;
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) {
    absorb(buf, static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  outputClosed_ = true;  // EIO: no process holds the child's side any more
  return false;
}

bool PtyTerminal::pumpUntil(const std::function<bool()>& pred, Millis guard) {
  if (!childStarted_) throw std::runtime_error("pumpUntil before start");
  auto deadline = Clock::now() + guard;
  while (!pred()) {
    if (outputClosed_ || Clock::now() >= deadline) return pred();
    readSome(20);
  }
  return true;
}

void PtyTerminal::type(std::string_view keys) {
  if (master_ >= 0) replies_.append(keys);
  writeReplies();
}

void PtyTerminal::sendSignal(int sig) {
  if (pid_ > 0 && exitStatus_ < 0) kill(jobPid_ > 0 ? jobPid_ : pid_, sig);
}

void PtyTerminal::resize(int rows, int cols) {
  vterm_set_size(vt_, rows, cols);
  rows_ = rows;
  cols_ = cols;
  if (master_ < 0) return;
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw systemError("TIOCSWINSZ");
}

std::optional<int> PtyTerminal::jobEvent(int timeoutMs) {
  if (jobEvents_ < 0 || jobEnd_) return std::nullopt;
  struct pollfd p = {jobEvents_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
  int status;
  ssize_t n = read(jobEvents_, &status, sizeof status);
  if (n != sizeof status) return std::nullopt;
  if (WIFEXITED(status) || WIFSIGNALED(status)) {
    jobEnd_ = status;
    // The shell sends the unread input right after the end.
    int length = 0;
    if (readFully(jobEvents_, &length, sizeof length) && length > 0) {
      unreadInput_.resize(static_cast<size_t>(length));
      if (!readFully(jobEvents_, unreadInput_.data(), unreadInput_.size())) {
        unreadInput_.clear();
      }
    }
  }
  return status;
}

bool PtyTerminal::pumpUntilJob(const std::function<bool(int)>& isWanted, Millis guard) {
  if (jobEvents_ < 0) throw std::runtime_error("the child does not run under job control");
  auto deadline = Clock::now() + guard;
  while (!jobEnd_ && Clock::now() < deadline) {
    readSome(0);
    if (std::optional<int> status = jobEvent(10)) {
      if (isWanted(*status)) return true;
    }
  }
  return false;
}

int PtyTerminal::waitForStop(Millis guard) {
  int sig = 0;
  pumpUntilJob(
      [&](int status) {
        if (WIFSTOPPED(status)) sig = WSTOPSIG(status);
        return WIFSTOPPED(status);
      },
      guard);
  return sig;
}

bool PtyTerminal::waitForContinue(Millis guard) {
  if (pumpUntilJob([](int status) { return WIFCONTINUED(status); }, guard)) return true;
  // A job that ends right after it goes on is reported as ended only.
  return jobEnd_ && WIFEXITED(*jobEnd_);
}

void PtyTerminal::hangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  outputClosed_ = true;
}

int PtyTerminal::wait(Millis guard) {
  if (!childStarted_) throw std::runtime_error("wait before start");
  if (exitStatus_ >= 0) return exitStatus_;
  auto deadline = Clock::now() + guard;
  auto giveUp = deadline + std::chrono::seconds(5);
  while (!outputClosed_) {
    auto now = Clock::now();
    if (now >= deadline && !timedOut_) {
      timedOut_ = true;
      kill(jobPid_ > 0 ? jobPid_ : pid_, SIGKILL);
    }
    if (now >= giveUp) break;  // something else holds the pty; stop reading
    readSome(50);
  }
  reapOrKill();
  if (jobPid_ > 0) {
    // The shell has reported everything before it left.
    while (jobEvent(0)) {
    }
    exitStatus_ = jobEnd_ ? exitStatus(*jobEnd_) : -1;
    endingSignal_ = jobEnd_ ? e2e::endingSignal(*jobEnd_) : 0;
  }
  return exitStatus_;
}

void PtyTerminal::reapOrKill() {
  auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (r < 0 && errno != EINTR) throw systemError("waitpid");
    if (Clock::now() >= deadline) {
      timedOut_ = true;
      if (jobPid_ > 0) kill(jobPid_, SIGKILL);
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  exitStatus_ = exitStatus(status);
  endingSignal_ = e2e::endingSignal(status);
}

Cell PtyTerminal::cell(int row, int col) const {
  Cell c;
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return c;
  VTermScreenCell vc;
  VTermPos pos = {row - 1, col - 1};
  vterm_screen_get_cell(screen_, pos, &vc);
  c.ch = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
  auto color = [](const VTermColor& value, bool isDefault) {
    if (isDefault) return kDefaultColor;
    if (VTERM_COLOR_IS_INDEXED(&value)) return static_cast<int>(value.indexed.idx);
    return kDirectColor;
  };
  c.fg = color(vc.fg, VTERM_COLOR_IS_DEFAULT_FG(&vc.fg));
  c.bg = color(vc.bg, VTERM_COLOR_IS_DEFAULT_BG(&vc.bg));
  c.blink = vc.attrs.blink != 0;
  c.bold = vc.attrs.bold != 0;
  return c;
}

std::string PtyTerminal::text(int row, int first, int last) const {
  std::string s;
  for (int col = first; col <= last; ++col) {
    char32_t ch = cell(row, col).ch;
    s.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
  }
  return s;
}

std::string PtyTerminal::rowText(int row) const {
  std::string s = text(row, 1, cols_);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

int PtyTerminal::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtyTerminal::cursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string PtyTerminal::dump() const {
  std::string s = "\n";
  for (int row = 1; row <= rows_; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    s += number + rowText(row) + "\n";
  }
  s += "cursor at row " + std::to_string(cursorRow()) + ", column " + std::to_string(cursorCol()) +
       (cursorVisible_ ? ", shown" : ", hidden") + "\n";
  return s;
}

RedirectedRun runRedirected(const Launch& launch, Redirect to, Millis guard) {
  ExecArgs args(launch);
  // Standard input: /dev/null, or a pipe that the loop below fills.
  int inFds[2] = {-1, -1};  // read end, write end
  if (launch.input) {
    // A child that leaves before it has read everything must not end the test.
    signal(SIGPIPE, SIG_IGN);
    makePipe(inFds);
    fcntl(inFds[1], F_SETFL, O_NONBLOCK);
  } else {
    inFds[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (inFds[0] < 0) throw systemError("open /dev/null");
  }
  int stdinFd = inFds[0];
  int outFds[2] = {-1, -1};  // read end, write end
  if (to == Redirect::file) {
    outFds[1] = temporaryFile();
  } else {
    makePipe(outFds);
  }
  if (to == Redirect::closedPipe) {
    close(outFds[0]);
    outFds[0] = -1;
  }
  int errFd = temporaryFile();
  int errorPipe[2];
  makePipe(errorPipe);
  const char* cwd = launch.cwd.empty() ? nullptr : launch.cwd.c_str();

  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    for (int fd : {stdinFd, inFds[1], outFds[0], outFds[1], errFd, errorPipe[0], errorPipe[1]}) {
      if (fd >= 0) close(fd);
    }
    throw systemError("fork", err);
  }
  if (pid == 0) {
    close(errorPipe[0]);
    resetSignals();
    if (setsid() < 0) childFail(errorPipe[1]);  // no controlling terminal
    if (dup2(stdinFd, 0) < 0 || dup2(outFds[1], 1) < 0 || dup2(errFd, 2) < 0) {
      childFail(errorPipe[1]);
    }
    if (cwd && chdir(cwd) != 0) childFail(errorPipe[1]);
    closeOthersAtExec();
    execve(args.argv()[0], args.argv(), args.envp());
    childFail(errorPipe[1]);
  }
  close(errorPipe[1]);
  close(stdinFd);
  RedirectedRun result;
  auto cleanup = [&] {
    if (inFds[1] >= 0) close(inFds[1]);
    inFds[1] = -1;
    if (outFds[0] >= 0) close(outFds[0]);
    if (outFds[1] >= 0) close(outFds[1]);
    close(errFd);
  };
  size_t inputSent = 0;
  // Hands the child the next part of its input; closes the pipe once all of
  // it is sent, or when the child no longer reads.
  auto sendInput = [&] {
    if (inFds[1] < 0) return;
    const std::string& input = *launch.input;
    while (inputSent < input.size()) {
      ssize_t n = write(inFds[1], input.data() + inputSent, input.size() - inputSent);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) break;
      inputSent += static_cast<size_t>(n);
    }
    close(inFds[1]);
    inFds[1] = -1;
  };
  try {
    awaitExec(errorPipe[0], pid, launch.argv[0]);
  } catch (...) {
    cleanup();
    throw;
  }

  if (to != Redirect::file) {
    close(outFds[1]);
    outFds[1] = -1;
  }
  auto deadline = Clock::now() + guard;
  int status = 0;
  bool reaped = false;
  bool pipeOpen = to == Redirect::pipe;
  while (!reaped || pipeOpen) {
    if (Clock::now() >= deadline && !result.timedOut) {
      result.timedOut = true;
      kill(pid, SIGKILL);
    }
    sendInput();
    if (reaped && inFds[1] >= 0) {
      close(inFds[1]);
      inFds[1] = -1;
    }
    if (pipeOpen) {
      struct pollfd p = {outFds[0], POLLIN, 0};
      if (poll(&p, 1, inFds[1] >= 0 ? 1 : 20) > 0) {
        char buf[65536];
        ssize_t n = read(outFds[0], buf, sizeof buf);
        if (n > 0) {
          result.out.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          pipeOpen = false;
        }
      }
      if (result.timedOut && Clock::now() >= deadline + std::chrono::seconds(5)) {
        pipeOpen = false;  // a descendant holds the pipe; stop reading
      }
    } else if (inFds[1] >= 0) {
      struct pollfd p = {inFds[1], POLLOUT, 0};
      poll(&p, 1, 2);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!reaped) {
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) reaped = true;
    }
  }
  result.status = exitStatus(status);
  result.signal = endingSignal(status);
  if (to == Redirect::file) result.out = readAllFrom(outFds[1]);
  result.err = readAllFrom(errFd);
  cleanup();
  return result;
}

}  // namespace feldo::e2e
