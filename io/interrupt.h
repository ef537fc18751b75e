#pragma once

#include <atomic>
#include <csignal>

namespace feldo {

// Raised at a safe point after SIGINT, SIGTERM or SIGHUP (or Ctrl-C on other
// platforms) arrived: the run ends as the ending does, with status 128 + signal.
struct Interrupted {
  int signal;
};

// The requests below are set from a signal handler or from another thread
// (a console's control handler, a timer); they are lock-free atomics, so
// both are safe.

void requestInterrupt(int signal);
// The signal recorded by requestInterrupt, or 0.
int pendingInterrupt();
// Set from a signal handler when the user asks the program to stop for a
// while (Ctrl-Z at the shell); async-signal-safe.
void requestSuspend();
// What is done about such a request at the next safe point: the console
// gives the terminal back, stops the program, and takes the terminal again
// when the program goes on. Null for nothing.
void setSuspendHandler(void (*handler)(void*), void* context);

// Set from a signal handler (or the frame clock's thread) when the terminal
// may have changed under the program: resized, or continued after a stop
// while the shell had it. Async-signal-safe.
void requestRetake();
// What is done about it at the next safe point, after a request to stop for
// a while: the console learns the terminal's size and its cursor's place
// anew and goes on from there. Null for nothing.
void setRetakeHandler(void (*handler)(void*), void* context);

// Set from the frame clock's signal handler: the screen is due for a frame.
void requestFrame();
// What sends that frame at the next safe point, also while a read from a
// pipe or a device waits; null for nothing.
void setFrameHandler(void (*handler)(void*), void* context);

// Raises Interrupted, once, when a signal was recorded.
void raiseIfInterrupted();

namespace detail {
// Raised by either request; cleared once both are acted on.
extern std::atomic<int> requestPending;
static_assert(std::atomic<int>::is_always_lock_free, "requests are set from signal handlers");
void actOnRequests();
}  // namespace detail

// Sends a frame that is due and acts on a recorded request to stop for a
// while and on a change of the terminal; then raises Interrupted, once, when
// a signal was recorded. Blocking transfers call it when a system
// call was interrupted; the conversion calls it once a line, so it costs a
// load when nothing was asked.
inline void checkInterrupt() {
  if (detail::requestPending != 0) detail::actOnRequests();
}

}  // namespace feldo
