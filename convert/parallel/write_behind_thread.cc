#include "convert/parallel/write_behind_thread.h"

#include <new>
#include <utility>

namespace feldo {

// Each side wakes the other only when it waits, so a chunk costs a system
// call only when one side has run dry.

WriteBehindThread::WriteBehindThread(FileHandle& handle, std::size_t size, std::size_t count)
    : handle_(handle), size_(size), chunks_(count) {}

std::unique_ptr<WriteBehind> WriteBehindThread::start(FileHandle& handle, std::size_t size,
                                                      std::size_t count) {
  std::unique_ptr<WriteBehindThread> writer(new WriteBehindThread(handle, size, count));
  for (Chunk& chunk : writer->chunks_) {
    chunk.bytes.reset(new (std::nothrow) char[size]);
    if (!chunk.bytes) return nullptr;  // nor room for the helper's buffers
  }
  Expected<std::unique_ptr<HelperThread>> helper = startHelperThread(runHelper, writer.get());
  if (!helper.ok()) return nullptr;  // no thread to be had: the writes are made in place
  writer->helper_ = std::move(*helper);
  return writer;
}

WriteBehindThread::~WriteBehindThread() {
  if (!helper_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  helper_->join();
}

void WriteBehindThread::run() {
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
      Expected<std::size_t> taken = handle_.write(chunk.bytes.get(), chunk.count);
      lock.lock();
      if (!taken.ok() || *taken < chunk.count) {
        failed_ = true;
        if (!taken.ok()) failure_ = taken.takeStatus();
        written_ = handed_;
      } else {
        ++written_;
      }
    }
    if (writerWaits_) changed_.notify_all();
  }
}

Expected<bool> WriteBehindThread::report() {
  if (!failed_) return true;
  failed_ = false;
  Status failure = std::move(failure_);
  failure_ = Status();
  if (!failure.ok()) return failure;
  return false;
}

Expected<bool> WriteBehindThread::handOver(std::size_t count) {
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
  return report();
}

Expected<bool> WriteBehindThread::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (written_ != handed_) {
    writerWaits_ = true;
    changed_.wait(lock);
    writerWaits_ = false;
  }
  return report();
}

}  // namespace feldo
