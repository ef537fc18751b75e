#include "io/files/write_behind.h"

#include <utility>

#include "io/platform/helper_thread.h"

namespace feldo {

// Each side wakes the other only when it waits, so a chunk costs a system
// call only when one side has run dry.

WriteBehind::WriteBehind(FileHandle& handle, std::size_t chunkSize, std::size_t chunkCount)
    : handle_(handle), chunks_(chunkCount) {
  for (Chunk& chunk : chunks_) chunk.bytes.reset(new char[chunkSize]);
  helper_ = startHelperThread([this] { run(); });
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  helper_.join();
}

void WriteBehind::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!stopping_ && written_ == handed_) {
      helperWaits_ = true;
      changed_.wait(lock);
      helperWaits_ = false;
    }
    if (stopping_) return;
    if (failed_) {
      written_ = handed_;  // dropped: the writer has yet to learn of the failure
    } else {
      const Chunk& chunk = chunks_[written_ % chunks_.size()];
      lock.unlock();
      std::size_t taken = 0;
      std::exception_ptr failure;
      try {
        taken = handle_.write(chunk.bytes.get(), chunk.count);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure || taken < chunk.count) {
        failed_ = true;
        failure_ = failure;
        written_ = handed_;
      } else {
        ++written_;
      }
    }
    if (writerWaits_) changed_.notify_all();
  }
}

bool WriteBehind::report(std::unique_lock<std::mutex>& lock) {
  if (!failed_) return true;
  failed_ = false;
  const std::exception_ptr failure = std::exchange(failure_, nullptr);
  lock.unlock();
  if (failure) std::rethrow_exception(failure);
  return false;
}

bool WriteBehind::handOver(std::size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  chunks_[handed_ % chunks_.size()].count = count;
  ++handed_;
  if (helperWaits_) changed_.notify_all();
  // The next chunk to fill must be free.
  while (handed_ - written_ == chunks_.size()) {
    writerWaits_ = true;
    changed_.wait(lock);
    writerWaits_ = false;
  }
  return report(lock);
}

bool WriteBehind::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (written_ != handed_) {
    writerWaits_ = true;
    changed_.wait(lock);
    writerWaits_ = false;
  }
  return report(lock);
}

}  // namespace feldo
