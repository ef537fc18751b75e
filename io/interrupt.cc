#include "io/interrupt.h"

namespace feldo {

namespace detail {
std::atomic<int> requestPending = 0;
}  // namespace detail

namespace {
std::atomic<int> pendingSignal = 0;
std::atomic<int> suspendPending = 0;
void (*suspendHandler)(void*) = nullptr;
void* suspendContext = nullptr;
std::atomic<int> retakePending = 0;
void (*retakeHandler)(void*) = nullptr;
void* retakeContext = nullptr;
std::atomic<int> framePending = 0;
void (*frameHandler)(void*) = nullptr;
void* frameContext = nullptr;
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

void requestRetake() {
  retakePending = 1;
  detail::requestPending = 1;
}

void setRetakeHandler(void (*handler)(void*), void* context) {
  retakeHandler = handler;
  retakeContext = context;
}

void requestFrame() {
  framePending = 1;
  detail::requestPending = 1;
}

void setFrameHandler(void (*handler)(void*), void* context) {
  frameHandler = handler;
  frameContext = context;
}

void raiseIfInterrupted() {
  if (pendingSignal != 0 && !raised) {
    raised = true;
    throw Interrupted{pendingSignal};
  }
}

namespace {
void actOnRetake() {
  if (retakePending == 0) return;
  retakePending = 0;
  if (retakeHandler != nullptr) retakeHandler(retakeContext);
}
}  // namespace

void detail::actOnRequests() {
  requestPending = 0;
  // A terminal that changed is taken again before a frame is drawn on it.
  actOnRetake();
  if (framePending != 0) {
    framePending = 0;
    if (frameHandler != nullptr) frameHandler(frameContext);
  }
  if (suspendPending != 0) {
    suspendPending = 0;
    if (suspendHandler != nullptr) suspendHandler(suspendContext);
    // Going on after the stop is itself such a change.
    actOnRetake();
  }
  raiseIfInterrupted();
}

}  // namespace feldo
