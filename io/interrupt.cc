#include "io/interrupt.h"

#include <csignal>

namespace feldo {

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t suspendPending = 0;
void (*suspendHandler)(void*) = nullptr;
void* suspendContext = nullptr;
// The interrupt is raised once; the ending that follows it runs to its end.
bool raised = false;
}  // namespace

void requestInterrupt(int signal) { pendingSignal = signal; }

void requestSuspend() { suspendPending = 1; }

void setSuspendHandler(void (*handler)(void*), void* context) {
  suspendHandler = handler;
  suspendContext = context;
}

int pendingInterrupt() { return pendingSignal; }

void checkInterrupt() {
  if (suspendPending != 0) {
    suspendPending = 0;
    if (suspendHandler != nullptr) suspendHandler(suspendContext);
  }
  raiseIfInterrupted();
}

void raiseIfInterrupted() {
  if (pendingSignal != 0 && !raised) {
    raised = true;
    throw Interrupted{pendingSignal};
  }
}

}  // namespace feldo
