#include "io/interrupt.h"

namespace feldo {

namespace detail {
volatile std::sig_atomic_t requestPending = 0;
}  // namespace detail

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t suspendPending = 0;
void (*suspendHandler)(void*) = nullptr;
void* suspendContext = nullptr;
// The interrupt is raised once; the ending that follows it runs to its end.
bool raised = false;
}  // namespace

void requestInterrupt(int signal) {
  pendingSignal = signal;
  detail::requestPending = 1;
}

int pendingInterrupt() { return pendingSignal; }

void requestSuspend() {
  suspendPending = 1;
  detail::requestPending = 1;
}

void setSuspendHandler(void (*handler)(void*), void* context) {
  suspendHandler = handler;
  suspendContext = context;
}

void raiseIfInterrupted() {
  if (pendingSignal != 0 && !raised) {
    raised = true;
    throw Interrupted{pendingSignal};
  }
}

void detail::actOnRequests() {
  requestPending = 0;
  if (suspendPending != 0) {
    suspendPending = 0;
    if (suspendHandler != nullptr) suspendHandler(suspendContext);
  }
  raiseIfInterrupted();
}

}  // namespace feldo
