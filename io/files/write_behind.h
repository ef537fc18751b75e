#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "io/files/file_system.h"

namespace feldo {

// The writes of one disk file made by a helper thread, a chunk at a time and
// in order, so that the system's copying of the catalog's bytes overlaps the
// conversion. A disk file's writes never wait on another program, so the
// main thread never waits long for its helper and still sees every interrupt
// in time.
//
// The file gets the bytes that writes made in place would give it. A failed
// write is reported where the main thread next meets the helper (the next
// hand-over, or the wait at the end), and nothing after it is written.
class WriteBehind {
 public:
  WriteBehind(FileHandle& handle, std::size_t chunkSize, std::size_t chunkCount);
  // Stops the helper; chunks not yet written are dropped. The handle may be
  // closed then.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // The chunk to fill next, chunkSize bytes.
  char* buffer() const { return chunks_[handed_ % chunks_.size()].bytes.get(); }

  // Hands over the first `count` bytes of buffer(), which then names another
  // chunk. Reports a failed write of an earlier chunk: false when the file
  // took fewer bytes than it was handed, or the failure the write raised.
  // Either is reported once, and the chunks handed over between it and its
  // report are dropped.
  bool handOver(std::size_t count);
  // Waits until every chunk handed over is written; reports as handOver.
  bool drain();

 private:
  void run();
  // Reports a failure the helper met, and forgets it; the lock is held.
  bool report(std::unique_lock<std::mutex>& lock);

  FileHandle& handle_;
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t count = 0;
  };
  std::vector<Chunk> chunks_;  // a ring: chunk k in chunks_[k % size]

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t handed_ = 0;      // chunks handed over so far
  std::size_t written_ = 0;     // chunks written, or dropped after a failure
  bool failed_ = false;         // a failure waits to be reported; chunks are dropped meanwhile
  std::exception_ptr failure_;  // null for a short write
  bool writerWaits_ = false;
  bool helperWaits_ = false;
  bool stopping_ = false;
  std::thread helper_;
};

}  // namespace feldo
