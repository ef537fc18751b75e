#include "io/platform/safe_point.h"

namespace feldo {

namespace detail {
std::atomic<int> requestPending = 0;
}  // namespace detail

namespace {
std::atomic<int> pendingSignal = 0;
std::atomic<int> suspendPending = 0;
std::atomic<int> retakePending = 0;
std::atomic<int> framePending = 0;
std::atomic<int> outOfMemoryPending = 0;
SafePointHandler* handler = nullptr;
void (*requestPoll)() = nullptr;
// The interrupt is reported once; the ending that follows it runs to its end.
bool reported = false;

void request(std::atomic<int>& pending) {
  pending = 1;
  detail::requestPending = 1;
}

void actOnRetake() {
  if (retakePending == 0) return;
  retakePending = 0;
  if (handler != nullptr) handler->takeAgain();
}
}  // namespace

void setSafePointHandler(SafePointHandler* newHandler) {
  handler = newHandler;
}

void setRequestPoll(void (*poll)()) {
  requestPoll = poll;
}

void requestInterrupt(int signal) {
  pendingSignal = signal;
  detail::requestPending = 1;
}

int pendingInterrupt() {
  return pendingSignal;
}

void requestSuspend() {
  request(suspendPending);
}

void requestRetake() {
  request(retakePending);
}

void requestFrame() {
  request(framePending);
}

void requestOutOfMemoryFailure() {
  request(outOfMemoryPending);
}

Status interruptOnce() {
  if (pendingSignal == 0 || reported) return Status();
  reported = true;
  return Failure(kInterrupted, "interrupt");
}

Status detail::actOnRequests() {
  // What the poll asks for is acted on now; a mark that comes meanwhile
  // waits for the next one.
  if (requestPoll != nullptr) requestPoll();
  requestPending = 0;
  actOnRetake();
  if (framePending != 0) {
    framePending = 0;
    if (handler != nullptr) handler->presentFrame();
  }
  if (suspendPending != 0) {
    suspendPending = 0;
    if (handler != nullptr) handler->suspend();
    // Going on after the stop is itself such a change.
    actOnRetake();
  }
  if (Status interrupt = interruptOnce(); !interrupt.ok()) return interrupt;
  if (outOfMemoryPending != 0) {
    outOfMemoryPending = 0;
    return Failure(kOutOfStringSpace, "memory", "memory ran out");
  }
  return Status();
}

}  // namespace feldo
