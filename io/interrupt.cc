#include "io/interrupt.h"

#include <csignal>

namespace feldo {

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
}

void requestInterrupt(int signal) { pendingSignal = signal; }

int pendingInterrupt() { return pendingSignal; }

void checkInterrupt() {
  if (pendingSignal != 0) throw Interrupted{pendingSignal};
}

}  // namespace feldo
