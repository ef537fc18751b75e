#include <utility>

#include "io/platform/helper_thread.h"

namespace feldo {

// Windows sends no signals to threads: the console's control handler and
// the frame clock run on threads of their own and cut short only the main
// thread's waits, so a helper needs nothing set up.
std::thread startHelperThread(std::function<void()> work) {
  return std::thread(std::move(work));
}

}  // namespace feldo
