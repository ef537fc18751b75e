#pragma once

#include <functional>
#include <thread>

namespace feldo {

// Starts `work` on a thread of its own that takes no signals: interrupts, the
// frame clock and Ctrl-Z must reach the main thread, as they are meant to cut
// its waits short and are acted on there. Raises std::system_error when the
// system refuses a thread.
std::thread startHelperThread(std::function<void()> work);

}  // namespace feldo
