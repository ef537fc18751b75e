#pragma once

#include <memory>

#include "io/failure.h"

namespace feldo {

// The processors the program may run on (its affinity), at least 1.
int availableProcessors();

// A thread that helps the main one (convert/parallel/). It takes no
// signals: interrupts, the frame clock and Ctrl-Z must reach the main
// thread, as they are meant to cut its waits short and are acted on there.
class HelperThread {
 public:
  // Waits for the thread's work to end, unless join() did.
  virtual ~HelperThread() = default;
  virtual void join() = 0;
};

// Starts `work(context)` on a helper thread; kTooManyFiles when the system
// refuses one (no memory for its stack, too many threads).
Expected<std::unique_ptr<HelperThread>> startHelperThread(void (*work)(void*), void* context);

}  // namespace feldo
