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

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error SystemError(const std::string& what, int err = errno) {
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
void ResetSignals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD,
                  SIGWINCH, SIGALRM, SIGCONT}) {
    signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child: reports errno through the exec-error pipe and leaves.
[[noreturn]] void ChildFail(int error_pipe) {
  int err = errno;
  ssize_t ignored = write(error_pipe, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// In the parent: waits for the exec-error pipe to close (exec succeeded) or to
// deliver the child's errno; throws in the second case after reaping it.
void AwaitExec(int error_pipe, pid_t pid, const std::string& program) {
  int err = 0;
  ssize_t n;
  do {
    n = read(error_pipe, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(error_pipe);
  if (n > 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    throw SystemError("cannot start " + program, err);
  }
}

void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw SystemError("pipe2");
}

std::string ReadAllFrom(int fd) {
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

int TemporaryFile() {
  FILE* f = std::tmpfile();
  if (!f) throw SystemError("tmpfile");
  int fd = fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
  std::fclose(f);
  if (fd < 0) throw SystemError("fcntl");
  return fd;
}

}  // namespace

int ExitStatus(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// libvterm's callbacks, with access to the terminal they belong to.
struct PtyTerminalCallbacks {
  static void Output(const char* bytes, size_t len, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (self->answering_ && self->child_started_) self->replies_.append(bytes, len);
  }
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<PtyTerminal*>(user)->cursor_visible_ = value->boolean != 0;
    }
    return 1;
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                             // damage
    nullptr,                             // moverect
    nullptr,                             // movecursor
    &PtyTerminalCallbacks::SetTermProp,  // settermprop
    nullptr,                             // bell
    nullptr,                             // resize
    nullptr,                             // sb_pushline
    nullptr,                             // sb_popline
};
}  // namespace

PtyTerminal::PtyTerminal(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 0);
  vterm_output_set_callback(vt_, &PtyTerminalCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && exit_status_ < 0) {
    kill(pid_, SIGKILL);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

void PtyTerminal::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void PtyTerminal::absorb(const char* bytes, size_t len) {
  received_.append(bytes, len);
  vterm_input_write(vt_, bytes, len);
  write_replies();
}

void PtyTerminal::write_replies() {
  size_t done = 0;
  while (done < replies_.size()) {
    ssize_t n = write(master_, replies_.data() + done, replies_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child is gone; its questions need no answer
    done += static_cast<size_t>(n);
  }
  replies_.clear();
}

void PtyTerminal::start(const Launch& launch) {
  if (child_started_) throw std::runtime_error("PtyTerminal runs one child only");
  ExecArgs args(launch);

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) throw SystemError("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) throw SystemError("grantpt");
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw SystemError("TIOCSWINSZ");
  // The test keeps the slave open until the child has it, so that the master
  // reports the end of output only once the child's side is closed.
  int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) throw SystemError("open pty slave");
  int out = -1;
  int error_pipe[2] = {-1, -1};
  auto close_all = [&] {
    for (int fd : {slave, out, error_pipe[0], error_pipe[1]}) {
      if (fd >= 0) close(fd);
    }
  };
  if (!launch.stdout_path.empty()) {
    out = open(launch.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
      int err = errno;
      close_all();
      throw SystemError("open " + launch.stdout_path, err);
    }
  }
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    int err = errno;
    close_all();
    throw SystemError("pipe2", err);
  }
  const char* cwd = launch.cwd.empty() ? nullptr : launch.cwd.c_str();

  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close_all();
    throw SystemError("fork", err);
  }
  if (pid == 0) {
    close(error_pipe[0]);
    ResetSignals();
    if (setsid() < 0) ChildFail(error_pipe[1]);
    if (ioctl(slave, TIOCSCTTY, 0) != 0) ChildFail(error_pipe[1]);
    if (dup2(slave, 0) < 0 || dup2(out >= 0 ? out : slave, 1) < 0 || dup2(slave, 2) < 0) {
      ChildFail(error_pipe[1]);
    }
    if (cwd && chdir(cwd) != 0) ChildFail(error_pipe[1]);
    execve(args.argv()[0], args.argv(), args.envp());
    ChildFail(error_pipe[1]);
  }
  close(error_pipe[1]);
  error_pipe[1] = -1;
  if (out >= 0) close(out);
  out = -1;
  pid_ = pid;
  try {
    AwaitExec(error_pipe[0], pid, launch.argv[0]);
  } catch (...) {
    exit_status_ = 127;
    close(slave);
    throw;
  }
  close(slave);
  replies_.clear();
  child_started_ = true;
}

bool PtyTerminal::read_some(int timeout_ms) {
  if (output_closed_) return false;
  struct pollfd p = {master_, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r <= 0) return false;
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) {
    absorb(buf, static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  output_closed_ = true;  // EIO: no process holds the child's side any more
  return false;
}

bool PtyTerminal::pump_until(const std::function<bool()>& pred, Millis guard) {
  if (!child_started_) throw std::runtime_error("pump_until before start");
  auto deadline = Clock::now() + guard;
  while (!pred()) {
    if (output_closed_ || Clock::now() >= deadline) return pred();
    read_some(20);
  }
  return true;
}

void PtyTerminal::send_signal(int sig) {
  if (pid_ > 0 && exit_status_ < 0) kill(pid_, sig);
}

int PtyTerminal::wait(Millis guard) {
  if (!child_started_) throw std::runtime_error("wait before start");
  if (exit_status_ >= 0) return exit_status_;
  auto deadline = Clock::now() + guard;
  auto give_up = deadline + std::chrono::seconds(5);
  while (!output_closed_) {
    auto now = Clock::now();
    if (now >= deadline && !timed_out_) {
      timed_out_ = true;
      kill(pid_, SIGKILL);
    }
    if (now >= give_up) break;  // something else holds the pty; stop reading
    read_some(50);
  }
  reap_or_kill();
  return exit_status_;
}

void PtyTerminal::reap_or_kill() {
  auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (r < 0 && errno != EINTR) throw SystemError("waitpid");
    if (Clock::now() >= deadline) {
      timed_out_ = true;
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  exit_status_ = ExitStatus(status);
}

Cell PtyTerminal::cell(int row, int col) const {
  Cell c;
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return c;
  VTermScreenCell vc;
  VTermPos pos = {row - 1, col - 1};
  vterm_screen_get_cell(screen_, pos, &vc);
  c.ch = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
  auto color = [](const VTermColor& value, bool is_default) {
    if (is_default) return kDefaultColor;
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

std::string PtyTerminal::row_text(int row) const {
  std::string s = text(row, 1, cols_);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

int PtyTerminal::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtyTerminal::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string PtyTerminal::dump() const {
  std::string s = "\n";
  for (int row = 1; row <= rows_; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", row);
    s += number + row_text(row) + "\n";
  }
  s += "cursor at row " + std::to_string(cursor_row()) + ", column " +
       std::to_string(cursor_col()) + (cursor_visible_ ? ", shown" : ", hidden") + "\n";
  return s;
}

RedirectedRun RunRedirected(const Launch& launch, Redirect to, Millis guard) {
  ExecArgs args(launch);
  int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_in < 0) throw SystemError("open /dev/null");
  int out_fds[2] = {-1, -1};  // read end, write end
  if (to == Redirect::kPipe) {
    MakePipe(out_fds);
  } else {
    out_fds[1] = TemporaryFile();
  }
  int err_fd = TemporaryFile();
  int error_pipe[2];
  MakePipe(error_pipe);
  const char* cwd = launch.cwd.empty() ? nullptr : launch.cwd.c_str();

  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    for (int fd : {null_in, out_fds[0], out_fds[1], err_fd, error_pipe[0], error_pipe[1]}) {
      if (fd >= 0) close(fd);
    }
    throw SystemError("fork", err);
  }
  if (pid == 0) {
    close(error_pipe[0]);
    ResetSignals();
    if (setsid() < 0) ChildFail(error_pipe[1]);  // no controlling terminal
    if (dup2(null_in, 0) < 0 || dup2(out_fds[1], 1) < 0 || dup2(err_fd, 2) < 0) {
      ChildFail(error_pipe[1]);
    }
    if (cwd && chdir(cwd) != 0) ChildFail(error_pipe[1]);
    execve(args.argv()[0], args.argv(), args.envp());
    ChildFail(error_pipe[1]);
  }
  close(error_pipe[1]);
  close(null_in);
  RedirectedRun result;
  auto cleanup = [&] {
    if (out_fds[0] >= 0) close(out_fds[0]);
    if (out_fds[1] >= 0) close(out_fds[1]);
    close(err_fd);
  };
  try {
    AwaitExec(error_pipe[0], pid, launch.argv[0]);
  } catch (...) {
    cleanup();
    throw;
  }

  if (to == Redirect::kPipe) {
    close(out_fds[1]);
    out_fds[1] = -1;
  }
  auto deadline = Clock::now() + guard;
  int status = 0;
  bool reaped = false;
  bool pipe_open = to == Redirect::kPipe;
  while (!reaped || pipe_open) {
    if (Clock::now() >= deadline && !result.timed_out) {
      result.timed_out = true;
      kill(pid, SIGKILL);
    }
    if (pipe_open) {
      struct pollfd p = {out_fds[0], POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[65536];
        ssize_t n = read(out_fds[0], buf, sizeof buf);
        if (n > 0) {
          result.out.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          pipe_open = false;
        }
      }
      if (result.timed_out && Clock::now() >= deadline + std::chrono::seconds(5)) {
        pipe_open = false;  // a descendant holds the pipe; stop reading
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!reaped) {
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) reaped = true;
    }
  }
  result.status = ExitStatus(status);
  if (to == Redirect::kFile) result.out = ReadAllFrom(out_fds[1]);
  result.err = ReadAllFrom(err_fd);
  cleanup();
  return result;
}

}  // namespace e2e
