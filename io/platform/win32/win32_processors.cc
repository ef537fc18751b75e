#include <windows.h>

#include "io/platform/processors.h"
#include "io/platform/win32/win32_errors.h"

namespace feldo {

namespace {

class Win32HelperThread : public HelperThread {
 public:
  explicit Win32HelperThread(HANDLE thread) : thread_(thread) {}
  ~Win32HelperThread() override {
    join();
    CloseHandle(thread_);
  }
  void join() override {
    if (!joined_) WaitForSingleObject(thread_, INFINITE);
    joined_ = true;
  }

 private:
  HANDLE thread_;
  bool joined_ = false;
};

struct Start {
  void (*work)(void*);
  void* context;
};

DWORD WINAPI run(LPVOID start) {
  const Start what = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  what.work(what.context);
  return 0;
}

}  // namespace

int availableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  int count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

// Windows sends no signals to threads: the console's control handler and
// the frame clock run on threads of their own and cut short only the main
// thread's waits, so a helper needs nothing set up.
Expected<std::unique_ptr<HelperThread>> startHelperThread(void (*work)(void*), void* context) {
  Start* start = new Start{work, context};
  const HANDLE thread = CreateThread(nullptr, 0, run, start, 0, nullptr);
  if (thread == nullptr) {
    const DWORD error = GetLastError();
    delete start;
    return Failure(kTooManyFiles, "startHelperThread", reasonForWindowsError(error));
  }
  return std::unique_ptr<HelperThread>(new Win32HelperThread(thread));
}

}  // namespace feldo
