#pragma once

namespace feldo {

// Keeps memory back, at the start, so that running out of it ends a run as
// any other failure does. Where the C++ library allocates for itself (a
// string that grows), a failure cannot come back as a value: the first
// allocation that finds no memory gives up the reserve and so succeeds, and
// the run fails with kOutOfStringSpace at its next safe point (the usage
// screen, the error line, the screen given back, the old catalog kept).
// Should memory run out again, the reserve gone, the platform ends the
// program at once with that status, the terminal given back first. (On
// MS-DOS the run time ends the program so itself, from the first time.)
void keepMemoryForFailures();

// For the lifetime of one, an allocation that finds no memory gives nullptr
// at once, with the reserve kept: for the allocations whose failure the
// caller reports itself, as a value (new (std::nothrow) of a file's buffer
// or of a long line).
class FailingAllocationsGiveNull {
 public:
  FailingAllocationsGiveNull();
  ~FailingAllocationsGiveNull();
  FailingAllocationsGiveNull(const FailingAllocationsGiveNull&) = delete;
  FailingAllocationsGiveNull& operator=(const FailingAllocationsGiveNull&) = delete;

 private:
  // The handler to put back (none on MS-DOS, whose run time has none).
  [[maybe_unused]] void (*previous_)() = nullptr;
};

}  // namespace feldo
