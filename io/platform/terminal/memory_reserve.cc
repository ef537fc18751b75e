#include "io/platform/memory_reserve.h"

#include <cstdlib>
#include <new>

#include "io/platform/safe_point.h"
#include "io/platform/terminal/terminal.h"

namespace feldo {

namespace {

// Enough for what the failure path allocates: the error line, the names it
// is about, the screen's text.
constexpr std::size_t kReserveBytes = 64 * 1024;

void* reserve = nullptr;

// Called by operator new when it finds no memory; it tries again after a
// return.
void onNoMemory() {
  if (reserve != nullptr) {
    std::free(reserve);
    reserve = nullptr;
    requestOutOfMemoryFailure();
    return;
  }
  endForLackOfMemory();
}

}  // namespace

void keepMemoryForFailures() {
  reserve = std::malloc(kReserveBytes);
  std::set_new_handler(onNoMemory);
}

// With no handler, operator new gives up at once, and its nothrow form
// gives nullptr.
FailingAllocationsGiveNull::FailingAllocationsGiveNull()
    : previous_(std::set_new_handler(nullptr)) {}

FailingAllocationsGiveNull::~FailingAllocationsGiveNull() {
  std::set_new_handler(previous_);
}

}  // namespace feldo
