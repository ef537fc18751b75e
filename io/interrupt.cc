#include "io/interrupt.h"

#include <csignal>

namespace feldo {

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
// The interrupt is raised once; the ending that follows it runs to its end.
bool raised = false;
}  // namespace

void requestInterrupt(int signal) { pendingSignal = signal; }

int pendingInterrupt() { return pendingSignal; }

void checkInterrupt() {
  if (pendingSignal != 0 && !raised) {
    raised = true;
    throw Interrupted{pendingSignal};
  }
}

}  // namespace feldo
