#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "io/failure.h"
#include "io/files/write_behind.h"
#include "io/platform/file_system.h"
#include "io/platform/processors.h"

namespace feldo {

// The writes of one disk file made by a helper thread, a buffer at a time
// and in order. A disk file's writes never wait on another program, so the
// main thread never waits long for its helper and still reaches every safe
// point in time.
class WriteBehindThread : public WriteBehind {
 public:
  // A writer of `handle` through `count` buffers of `size` bytes, or
  // nothing when no thread or no memory can be had.
  static std::unique_ptr<WriteBehind> start(FileHandle& handle, std::size_t size,
                                            std::size_t count);
  ~WriteBehindThread() override;
  WriteBehindThread(const WriteBehindThread&) = delete;
  WriteBehindThread& operator=(const WriteBehindThread&) = delete;

  std::size_t bufferSize() const override { return size_; }
  char* buffer() override { return chunks_[handed_ % chunks_.size()].bytes.get(); }
  Expected<bool> handOver(std::size_t count) override;
  Expected<bool> drain() override;

 private:
  WriteBehindThread(FileHandle& handle, std::size_t size, std::size_t count);
  static void runHelper(void* self) { static_cast<WriteBehindThread*>(self)->run(); }
  void run();
  // Reports a failure the helper met, and forgets it; the lock is held.
  Expected<bool> report();

  FileHandle& handle_;
  const std::size_t size_;
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t count = 0;
  };
  std::vector<Chunk> chunks_;  // a ring: chunk k in chunks_[k % size]

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t handed_ = 0;   // chunks handed over so far
  std::size_t written_ = 0;  // chunks written, or dropped after a failure
  bool failed_ = false;      // a failure waits to be reported; chunks are dropped meanwhile
  Status failure_;           // success for a short write
  bool writerWaits_ = false;
  bool helperWaits_ = false;
  bool stopping_ = false;
  std::unique_ptr<HelperThread> helper_;
};

}  // namespace feldo
