#pragma once

#include <atomic>
#include <csignal>

namespace feldo {

// Safe points: the places between two steps of the run where it acts on
// what was asked of it meanwhile, from a signal handler, the frame clock's
// thread or a console's control handler. Every request is a lock-free
// atomic, so it may be set from any of them.
//
// The conversion reaches a safe point once a line; a transfer that waits (a
// read from a pipe or a device) reaches one whenever its wait is cut short,
// and then reads on. So a blocked read may call back into the one
// SafePointHandler (the console): to send a frame, to stop the program for
// a while, to take a changed terminal again. And it may raise Interrupted,
// which ends the run.

// Raised at a safe point after SIGINT, SIGTERM or SIGHUP (or Ctrl-C on other
// platforms) arrived: the run ends as the ending does, with status 128 + signal.
struct Interrupted {
  int signal;
};

// What is done at a safe point about the requests below.
class SafePointHandler {
 public:
  // The terminal may have changed (resized, or continued after a stop while
  // the shell had it): learn it anew and go on from where its cursor is.
  // Done first, so no frame is drawn for a terminal that is gone.
  virtual void takeAgain() = 0;
  // The screen is due for a frame.
  virtual void presentFrame() = 0;
  // The user asks the program to stop for a while (Ctrl-Z at the shell):
  // give the terminal back, stop, and take it again when continued.
  virtual void suspend() = 0;

 protected:
  ~SafePointHandler() = default;
};

// The handler of every later safe point; null for none.
void setSafePointHandler(SafePointHandler* handler);

void requestInterrupt(int signal);
// The signal recorded by requestInterrupt, or 0.
int pendingInterrupt();
// Async-signal-safe, as are the two below.
void requestSuspend();
void requestRetake();
void requestFrame();

// Raises Interrupted, once, when a signal was recorded.
void raiseIfInterrupted();

namespace detail {
// Raised by any request; cleared once they are acted on.
extern std::atomic<int> requestPending;
static_assert(std::atomic<int>::is_always_lock_free, "requests are set from signal handlers");
void actOnRequests();
}  // namespace detail

// A safe point: acts on the requests recorded since the last one, then
// raises Interrupted, once, when a signal was recorded. It costs a load when
// nothing was asked.
inline void checkInterrupt() {
  if (detail::requestPending != 0) detail::actOnRequests();
}

}  // namespace feldo
