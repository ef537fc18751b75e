#pragma once

namespace feldo {

// Raised at a safe point after SIGINT, SIGTERM or SIGHUP (or Ctrl-C on other
// platforms) arrived: the run ends as the ending does, with status 128 + signal.
struct Interrupted {
  int signal;
};

// Set from a signal handler; async-signal-safe.
void requestInterrupt(int signal);
// The signal recorded by requestInterrupt, or 0.
int pendingInterrupt();
// Raises Interrupted, once, when a signal was recorded. Blocking transfers call it
// when a system call was interrupted; the conversion calls it once a line.
void checkInterrupt();

}  // namespace feldo
