#include <pthread.h>
#include <signal.h>

#include <utility>

#include "io/platform/helper_thread.h"

namespace feldo {

// A new thread inherits the signal mask of the thread that makes it, so every
// signal is blocked just while the thread is made.
std::thread startHelperThread(std::function<void()> work) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    std::thread thread(std::move(work));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

}  // namespace feldo
