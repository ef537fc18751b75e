/*
 * Counts the processors the program may use, and runs a plain function on a new thread behind a
 * handle that joins it.
 */
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "io/platform/processors.h"

namespace feldo {

namespace {

class PosixHelperThread : public HelperThread {
 public:
  explicit PosixHelperThread(pthread_t thread) : thread_(thread) {}
  // Waits for the work to end, so its context must outlive the handle or an earlier join().
  ~PosixHelperThread() override { join(); }
  void join() override {
    // A thread may be joined only once; the flag lets the destructor follow an explicit join().
    if (!joined_) pthread_join(thread_, nullptr);
    joined_ = true;
  }

 private:
  pthread_t thread_;
  bool joined_ = false;
};

struct Start {
  void (*work)(void*);
  void* context;
};

void* run(void* start) {
  const Start what = *static_cast<Start*>(start);
  // The new thread owns the Start and frees it before the work, which may run long.
  delete static_cast<Start*>(start);
  what.work(what.context);
  return nullptr;
}

}  // namespace

int availableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  // Counts only processors this process is allowed on; if the call fails, the count of those
  // online serves, at least 1 even when sysconf gives -1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

// A new thread inherits the signal mask of the thread that makes it, so every
// signal is blocked just while the thread is made.
Expected<std::unique_ptr<HelperThread>> startHelperThread(void (*work)(void*), void* context) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t thread;
  Start* start = new Start{work, context};
  const int error = pthread_create(&thread, nullptr, run, start);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (error != 0) {
    // run never started, so the Start is still ours to free.
    delete start;
    return Failure(kTooManyFiles, "startHelperThread", std::strerror(error));
  }
  return std::unique_ptr<HelperThread>(new PosixHelperThread(thread));
}

}  // namespace feldo
