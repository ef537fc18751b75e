#include "test/e2e/emulation.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace feldo::e2e {

namespace {

// The program a process's /proc entry says it runs; empty when unreadable.
std::string executableOf(const std::string& pid) {
  std::string target(4096, '\0');
  const ssize_t length = readlink(("/proc/" + pid + "/exe").c_str(), target.data(), target.size());
  return length > 0 ? target.substr(0, static_cast<std::size_t>(length)) : std::string();
}

// An emulator shows the process its own /proc/self/exe as the program it
// emulates, but another process's entry as what the kernel runs: the
// emulator. So a child, a copy of this process, is looked at from here.
bool detectEmulator() {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    pause();
    _exit(0);
  }
  const std::string seenFromOutside = executableOf(std::to_string(child));
  kill(child, SIGKILL);
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return !seenFromOutside.empty() && seenFromOutside != executableOf("self");
}

}  // namespace

bool runsUnderAnEmulator() {
  static const bool emulated = detectEmulator();
  return emulated;
}

}  // namespace feldo::e2e
