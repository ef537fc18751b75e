#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "io/platform/command_tail.h"
#include "io/platform/console_device.h"
#include "io/platform/file_system.h"
#include "io/platform/posix/posix_file_system.h"
#include "io/platform/posix/posix_terminal.h"
#include "io/platform/safe_point.h"
#include "io/platform/terminal/terminal_console_device.h"

namespace feldo {

namespace {

void onInterrupt(int signal) {
  requestInterrupt(signal);
}

}  // namespace

// The shell has split the words and taken its quotes away: each is a name
// or an option as the user gave it.
TypedCommand typedCommand(int argc, char** argv) {
  TypedCommand typed;
  typed.syntax = CommandSyntax::shellArguments;
  for (int i = 1; i < argc; ++i) typed.words.emplace_back(argv[i]);
  return typed;
}

void installInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocked read returns and the interrupt is acted on
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    // A signal the caller chose to ignore (a job started in the background) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
  // A catalog that reaches the file-size limit is a full disk, not a crash.
  ::signal(SIGXFSZ, SIG_IGN);
}

void reserveStandardStreams() {
  for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // Open the other way round, so that reading or writing it still fails.
    const int taken =
        ::open("/dev/null", (stream == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (taken >= 0 && taken != stream) ::close(taken);
  }
}

int endByInterrupt(int signal) {
  // The handler is put away and the signal taken from the mask, so that its
  // default action, ending the program, is what happens now.
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  // A signal whose default is not to end the program (none of ours) ends it
  // as a shell reports it.
  return exitStatusForInterrupt(signal);
}

std::unique_ptr<ConsoleDevice> makeConsoleDevice() {
  return makeTerminalConsoleDevice(std::make_unique<PosixTerminal>());
}

std::unique_ptr<FileSystem> makeFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

const char* howToRestoreCarriageReturns() {
  return "unix2dos, or sed 's/$/\\r/', gives its lines CR LF ends";
}

}  // namespace feldo
