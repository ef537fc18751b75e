#pragma once

#include <atomic>

#include "io/failure.h"

namespace feldo {

// Safe points: the places between two steps of the run where it acts on
// what was asked of it meanwhile by the platform: its signals, its frame
// clock, its console's control handler. Every request is a lock-free
// atomic, so that any of them may set it, a signal handler too.
//
// The conversion reaches a safe point once a line; a transfer that waits (a
// read from a pipe or a device) reaches one whenever its wait is cut short,
// and then reads on. So a blocked read may call back into the one
// SafePointHandler (the console): to send a frame, to stop the program for
// a while, to take a changed terminal again. And it may learn of an
// interrupt, which ends the run.

// SIGINT, SIGTERM, SIGHUP or SIGQUIT (or Ctrl-C, Ctrl-Break and the closing
// of the console's window, as the signal they stand for) arrived: the run
// ends as the ending does, with status 128 + signal.
void requestInterrupt(int signal);
// The signal recorded by requestInterrupt, or 0.
int pendingInterrupt();
// The user asks the program to stop for a while (Ctrl-Z at the shell).
void requestSuspend();
// The terminal may have changed (resized, or continued after a stop).
void requestRetake();
// The frame clock ticked: the screen is due for a frame.
void requestFrame();
// Memory ran out where the C++ library allocates for itself, and the
// reserve kept for failures was given up so that the allocation could
// succeed (memory_reserve.h): the run fails with kOutOfStringSpace.
void requestOutOfMemoryFailure();

// Where the platform's interrupt handlers can do no more than mark that
// something came (MS-DOS's: the timer, the keyboard), they set
// detail::requestPending, and `poll` learns what came and makes the
// requests above, first thing at the next safe point. Null for none.
void setRequestPoll(void (*poll)());

// Arranges that an interrupt (Ctrl-C or Ctrl-\, a request to terminate, the
// terminal hanging up) is recorded by requestInterrupt instead of killing
// the program outright, and that a closed pipe is reported as a failed
// write. Each platform has its own.
void installInterruptHandlers();

// Ends the program for the interrupt `signal` once its run has ended (the
// catalog closed on a whole line, the screen given back): where the
// platform has signals, by that signal with its default action, so that the
// caller sees a death by it and a script's loop stops, as it does for cat;
// elsewhere by the exit status it gives back (exitStatusForInterrupt), for
// main to return.
int endByInterrupt(int signal);

// The exit status that tells of the interrupt `signal`, as a shell reports
// a death by it.
constexpr int exitStatusForInterrupt(int signal) {
  return 128 + signal;
}

// What is done at a safe point about the requests above.
class SafePointHandler {
 public:
  // The terminal may have changed: learn it anew and go on from where its
  // cursor is. Done first, so that no frame is drawn for a terminal that is
  // gone.
  virtual void takeAgain() = 0;
  // The screen is due for a frame.
  virtual void presentFrame() = 0;
  // Give the terminal back, stop, and take it again when continued.
  virtual void suspend() = 0;

 protected:
  ~SafePointHandler() = default;
};

// The handler of every later safe point; null for none.
void setSafePointHandler(SafePointHandler* handler);

// kInterrupted, once, when a signal was recorded: the ending that follows an
// interrupt runs to its end.
Status interruptOnce();

namespace detail {
// Set by any request; cleared once they are acted on.
extern std::atomic<int> requestPending;
static_assert(std::atomic<int>::is_always_lock_free, "requests are set from signal handlers");
Status actOnRequests();
}  // namespace detail

// A safe point: acts on the requests recorded since the last one, and
// reports the interrupt once when one was recorded. It costs a load when
// nothing was asked.
inline Status actAtSafePoint() {
  if (detail::requestPending == 0) return Status();
  return detail::actOnRequests();
}

}  // namespace feldo
