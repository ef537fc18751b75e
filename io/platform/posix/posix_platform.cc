#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "io/interrupt.h"
#include "io/platform/platform.h"
#include "io/platform/posix/posix_console_device.h"
#include "io/platform/posix/posix_file_system.h"

namespace feldo {

namespace {

void onInterrupt(int signal) {
  requestInterrupt(signal);
}

}  // namespace

std::string commandTail(int argc, char** argv) {
  // The shell has split the words already; joined by single blanks they are
  // the tail as typed in all but runs of blanks and quoting.
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

CommandSyntax commandSyntax() {
  return CommandSyntax::shellArguments;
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

int availableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

std::unique_ptr<ConsoleDevice> makeConsoleDevice() {
  return std::make_unique<PosixConsoleDevice>();
}

std::unique_ptr<FileSystem> makeFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

}  // namespace feldo
